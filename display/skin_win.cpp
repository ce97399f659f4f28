// Loading the skin: the frame and font bitmaps from the host's current skin
// folder or the built-in art, the text colours from Pledit.txt or the user's
// settings, the font and the height of one text line.

#include "display/skin_win.h"

#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <utility>

#include "display/frame_mouse_win.h"
#include "core/file_stamp_win.h"
#include "core/gdi_win.h"
#include "core/utf8.h"
#include "core/utf8_win.h"
#include "display/skin_rules.h"
#include "ground/host_interface.h"
#include "ground/player_ipc_win.h"
#include "ground/settings.h"
#include "ground/settings_store_win.h"
#include "ground/shell_state_win.h"
#include "res/resource_ids.h"

namespace folvane {

// The skin as loaded and the surfaces drawn with it: one for the process,
// which the viewer window and the preference pages draw with alike.
Surface frameSurface;
Surface fontSurface;
Surface backBuffer;
bool usingBuiltInFrame;
COLORREF activeColours[COLOUR_COUNT];
LOGFONTA activeFont;
int lineHeight;

static_assert(sizeof(LogFont) == sizeof(LOGFONTA), "the settings' font record must be a LOGFONTA");
static_assert(offsetof(LogFont, lfFaceName) == offsetof(LOGFONTA, lfFaceName));
static_assert(offsetof(LogFont, lfCharSet) == offsetof(LOGFONTA, lfCharSet));

namespace {

HINSTANCE hostModule() {
    return reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(viewer().host.hostMain, GWLP_HINSTANCE));
}

// The folder and a file name, or an empty text when they do not fit.
void skinFilePath(char* out, const char* folder, const char* name) {
    size_t need = std::strlen(folder) + std::strlen(name) + 1;
    if (need > MAX_PATH) {
        out[0] = '\0';
        return;
    }
    lstrcpyA(out, folder);
    lstrcatA(out, name);
}

// The host's built-in bitmap, or our own copy of the same art for a host
// that has none.
HBITMAP builtInBitmap(int hostId, int ownId) {
    HBITMAP b = LoadBitmapA(hostModule(), MAKEINTRESOURCEA(hostId));
    if (!b) b = LoadBitmapA(pluginModule(), MAKEINTRESOURCEA(ownId));
    return b;
}

void loadBuiltInFrame() {
    loadSurface(&frameSurface, nullptr, builtInBitmap(HOST_FRAME_BITMAP_ID, IDB_BUILTIN_FRAME));
    Surface caption{};
    if (frameSurface.dc && loadSurface(&caption, nullptr, LoadBitmapA(pluginModule(), MAKEINTRESOURCEA(IDB_CAPTION)))) {
        BitBlt(frameSurface.dc, 26, 0, 100, 41, caption.dc, 0, 0, SRCCOPY);
    }
    freeSurface(&caption);
    usingBuiltInFrame = true;
}

// A skin file of a size that a skin's can have (read before the platform's
// reader would make a bitmap of whatever size the headers claim).
bool skinFileFits(const char* ansiPath, bool bitmap) {
    std::FILE* f = openForReading(utf8FromAnsi(ansiPath).c_str());
    if (!f) return false;
    uint8_t head[54] = {};
    const size_t n = std::fread(head, 1, sizeof head, f);
    const bool sized = std::fseek(f, 0, SEEK_END) == 0;
    const long size = sized ? std::ftell(f) : -1;
    std::fclose(f);
    if (size < 0) return false;
    if (!bitmap) return static_cast<uint64_t>(size) <= MAX_SKIN_TEXT_BYTES;
    return skinBitmapFits(std::span<const uint8_t>(head, n), static_cast<uint64_t>(size));
}

void loadSkinBitmaps(const char* folder) {
    bool useSkin = folder[0] != '\0' && settings.useWinampSkin;
    char path[MAX_PATH];

    freeSurface(&frameSurface);
    skinFilePath(path, folder, "\\Pledit.bmp");
    if (useSkin && path[0] && skinFileFits(path, true) && loadSurface(&frameSurface, path, nullptr))
        usingBuiltInFrame = false;
    else
        loadBuiltInFrame();

    freeSurface(&fontSurface);
    skinFilePath(path, folder, "\\Text.bmp");
    if (!(useSkin && path[0] && skinFileFits(path, true) && loadSurface(&fontSurface, path, nullptr)))
        loadSurface(&fontSurface, nullptr, builtInBitmap(HOST_FONT_BITMAP_ID, IDB_BUILTIN_FONT));
}

void loadColours(const char* pleditTxt) {
    int depth = GetDeviceCaps(WindowDc(nullptr).get(), BITSPIXEL);
    const uint32_t user[COLOUR_COUNT] = {settings.normalColor, settings.currentColor, settings.normalBgColor,
                                         settings.selectedBgColor};
    for (int i = 0; i < COLOUR_COUNT; ++i) {
        char text[SKIN_COLOUR_TEXT_CHARS + 1] = "";
        GetPrivateProfileStringA(SKIN_TEXT_SECTION, SKIN_COLOUR_KEYS[i].key, SKIN_COLOUR_KEYS[i].defaultText, text,
                                 sizeof text, pleditTxt);
        activeColours[i] = activeColour(text, depth, settings.useSkinColor != 0, user[i]);
    }
}

void loadFont(const char* pleditTxt) {
    if (settings.useSkinFont) {
        GetPrivateProfileStringA(SKIN_TEXT_SECTION, "Font", "Arial", activeFont.lfFaceName,
                                 sizeof activeFont.lfFaceName, pleditTxt);
        activeFont.lfFaceName[FACE_NAME_CHARS] = '\0';
        activeFont.lfHeight = hostIniInt(HOST_KEY_FONT_SIZE, 10);
        activeFont.lfWeight = FW_NORMAL;
        activeFont.lfItalic = 0;
        activeFont.lfCharSet = DEFAULT_CHARSET;
    } else {
        std::memcpy(&activeFont, &settings.font, sizeof activeFont);
    }
    activeFont.lfHeight = clampFontSize(activeFont.lfHeight); // the text is drawn -lfHeight high
}

void measureLineHeight() {
    MemoryDc dc;
    GdiObject<HFONT> font(CreateFontA(-activeFont.lfHeight, 0, 0, 0, activeFont.lfWeight, activeFont.lfItalic, 0,
                                      0, activeFont.lfCharSet, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                      DEFAULT_QUALITY, 0, activeFont.lfFaceName));
    Selection selected(dc.get(), font.get());
    SIZE size{};
    GetTextExtentPoint32A(dc.get(), "test", 4, &size);
    lineHeight = size.cy;
}

} // namespace

void querySkinFolder(char* folder) {
    folder[0] = '\0';
    askPlayer(IPC_GET_SKIN_FOLDER, reinterpret_cast<WPARAM>(folder));
    folder[MAX_PATH - 1] = '\0';
}

namespace {

// What the skin was loaded from: the folder, its three files and the
// player's settings file (the font size), each as size and write time.
struct SkinSource {
    std::string folder;
    FileStamp files[4];
    bool operator==(const SkinSource&) const = default;
};
// Of the one skin above, file-wide as it is.
SkinSource loadedFrom;
bool skinLoaded;

SkinSource currentSkinSource(const char* folder) {
    SkinSource s;
    s.folder = folder;
    const char* names[] = {"\\Pledit.bmp", "\\Text.bmp", "\\Pledit.txt"};
    for (int i = 0; i < 3; ++i) {
        char path[MAX_PATH];
        skinFilePath(path, folder, names[i]);
        if (folder[0] && path[0]) stampOfFile(path, s.files[i]);
    }
    stampOfFile(hostSettingsFilePath, s.files[3]);
    return s;
}

} // namespace

namespace {

// The skin of this folder, whose files are as source says.
void loadSkinFrom(const char* folder, SkinSource&& source) {
    loadedFrom = std::move(source);
    skinLoaded = true;
    freeSkinCursors();
    loadSkinBitmaps(folder);
    char pleditTxt[MAX_PATH];
    skinFilePath(pleditTxt, folder, "\\Pledit.txt");
    // As for the built-in skin: a text that no skin's could be reads as none.
    if (!pleditTxt[0] || !skinFileFits(pleditTxt, false)) lstrcpyA(pleditTxt, "\\Pledit.txt");
    loadColours(pleditTxt);
    loadFont(pleditTxt);
    measureLineHeight();
}

} // namespace

bool reloadSkinIfChanged() {
    char folder[MAX_PATH];
    querySkinFolder(folder);
    SkinSource now = currentSkinSource(folder);
    if (skinLoaded && now == loadedFrom) return false;
    loadSkinFrom(folder, std::move(now));
    return true;
}

void reloadSkin() {
    char folder[MAX_PATH];
    querySkinFolder(folder);
    loadSkinFrom(folder, currentSkinSource(folder));
}

void resetSkinState() {
    skinLoaded = false;
    loadedFrom = {};
    frameSurface = {};
    fontSurface = {};
    backBuffer = {};
    activeFont = {};
    usingBuiltInFrame = false;
    lineHeight = 0;
}

bool resizeBackBuffer(int width, int height) {
    freeSurface(&backBuffer);
    const bool made = createSurface(&backBuffer, width, height);
    if (backBuffer.dc) SetBkMode(backBuffer.dc, TRANSPARENT);
    return made;
}

void freeSkinSurfaces() {
    freeSkinCursors();
    freeSurface(&frameSurface);
    freeSurface(&fontSurface);
    freeSurface(&backBuffer);
}

} // namespace folvane
