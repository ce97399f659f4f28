// The picture shown, taken elsewhere: three items of the viewer's popup menu
// hand it to the system. "Open in image viewer" gives the file to the
// system's handler for its kind; a picture inside a song is first written to
// a file of its own in the user's temporary folder, which goes at quit.
// "Copy picture" puts the whole picture, at its own size, on the clipboard
// as a device-independent bitmap; the viewer mostly holds a reduced copy, so
// the picture is decoded again for this. "Show in folder" opens the file
// manager with the file (or the song holding the picture) selected. While the
// text is shown there is no picture, and the items are greyed.
//
// Paths come from outside: they are handed to the shell as whole arguments,
// never spliced into a command line, except for the file manager's own
// /select form, which quotes a path that quotes cannot break.

#include "plugin/picture_actions_win.h"

#include <windows.h>
#include <objbase.h>

#include <climits>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "content/loader/content_loader_win.h"
#include "content/loader/image_decode_win.h"
#include "content/loader/song_pictures_win.h"
#include "content/search/embedded_entry.h"
#include "content/tags/embedded_pictures.h"
#include "core/file_stamp_win.h"
#include "core/late_imports_win.h"
#include "core/utf8.h"
#include "core/utf8_win.h"
#include "display/draw_win.h"
#include "ground/shell_state_win.h"
#include "plugin/picture_actions.h"
#include "res/resource_ids.h"

namespace folvane {

namespace {

constexpr UINT PICTURE_ACTIONS[] = {CMD_OPEN_PICTURE, CMD_COPY_PICTURE, CMD_SHOW_IN_FOLDER};

bool pictureShown() { return viewer().state.textMode == 0 && imageList.bitmap != nullptr; }

// The shown picture, held for the length of a command: a message box runs a
// message loop, in which a new song's content may replace it.
class ShownPicture {
public:
    ShownPicture() : image_(pictureShown() ? retainImage(static_cast<DecodedImage*>(imageList.bitmap)) : nullptr) {}
    ~ShownPicture() { releaseImage(image_); }
    ShownPicture(const ShownPicture&) = delete;
    ShownPicture& operator=(const ShownPicture&) = delete;
    DecodedImage* get() const { return image_; }

private:
    DecodedImage* image_;
};

void tell(HWND owner, const std::string& text) {
    MessageBoxA(owner, text.c_str(), PLUGIN_NAME, MB_OK | MB_ICONWARNING);
}

// The shell's calls want COM on the calling thread; the player's thread may
// have it already, in whichever model, and keeps it as it was.
class ComScope {
public:
    ComScope() : result_(lateCoInitializeEx(COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
    ~ComScope() {
        if (SUCCEEDED(result_)) lateCoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    HRESULT result_;
};

bool fileExists(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// ---- pictures inside songs, as files of their own ------------------------------

struct TemporaryPicture {
    std::string entry; // the image list's entry it was written for
    FileStamp stamp;   // of the song then
    std::wstring path;
};
// Of the process, not of a window: the files written are removed at quit.
std::vector<TemporaryPicture> temporaries;
unsigned lastTemporary;

std::optional<std::vector<uint8_t>> embeddedBytes(const EmbeddedEntry& entry) {
    return readSongPictureBytes(entry.song, entry.index);
}

// A new file in the user's temporary folder, named by us alone (never after
// the song: its name is outside input) and made only where no file stands,
// so nothing of anybody's is overwritten. Empty when it cannot be written.
std::wstring writeTemporaryPicture(const std::vector<uint8_t>& bytes, const char16_t* extension) {
    wchar_t folder[MAX_PATH + 1] = L"";
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH || bytes.size() > MAXDWORD) return {};
    const std::wstring ext(extension, extension + std::char_traits<char16_t>::length(extension));
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring path = std::wstring(folder) + L"Folvane-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                            std::to_wstring(++lastTemporary) + ext;
        if (path.size() >= MAX_PATH) return {};
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS) continue;
            return {};
        }
        DWORD written = 0;
        const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
        if (!ok || written != bytes.size()) {
            DeleteFileW(path.c_str());
            return {};
        }
        return path;
    }
    return {};
}

// The file standing for a picture inside a song: the one written before for
// the same picture of the same song while it is still there, else a new one.
std::wstring temporaryFileFor(const std::string& entryPath, const EmbeddedEntry& entry) {
    FileStamp stamp;
    const bool stamped = stampOfFile(entry.song.c_str(), stamp);
    for (const TemporaryPicture& t : temporaries)
        if (stamped && t.entry == entryPath && t.stamp == stamp && fileExists(t.path)) return t.path;
    std::optional<std::vector<uint8_t>> bytes = embeddedBytes(entry);
    if (!bytes) return {};
    const char16_t* extension = temporaryPictureExtension(pictureFormatOf(*bytes));
    if (!extension) return {};
    std::wstring path = writeTemporaryPicture(*bytes, extension);
    if (path.empty()) return {};
    try {
        temporaries.push_back({entryPath, stamp, path});
    } catch (...) {
        DeleteFileW(path.c_str()); // what is not remembered could not be removed at quit
        return {};
    }
    return path;
}

// ---- the commands ---------------------------------------------------------------

void openPicture(HWND owner, const DecodedImage& shown) {
    std::wstring file;
    if (std::optional<EmbeddedEntry> entry = parseEmbeddedEntry(shown.path)) {
        file = temporaryFileFor(shown.path, *entry);
        if (file.empty()) {
            tell(owner, "The picture cannot be opened: it could not be written from the song to a file of its own "
                        "in the temporary folder.");
            return;
        }
    } else {
        file = wideFromUtf8(shown.path);
    }
    // The system tells of a file it cannot open (none there, no program for
    // its kind) in its own words.
    ComScope com;
    lateShellExecuteW(owner, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// The picture whole, at its own size: the copy the viewer holds when it is
// that already, else decoded anew within the decoders' limits. Null when it
// cannot be had; why then holds the decoder's word, if it had one.
DecodedImage* pictureAtOwnSize(DecodedImage& shown, std::string& why) {
    if (shown.pixels.data && shown.pixels.width == shown.width && shown.pixels.height == shown.height)
        return retainImage(&shown);
    // Nothing is larger than this area, and nothing is fitted into it.
    DecodeTarget target = currentDecodeTarget();
    target.area = {0, 0, INT32_MAX, INT32_MAX};
    target.fitImage = 0;
    target.keepRatio = 0;
    DecodedImage* full = loadDecodedImage(shown.path.c_str(), shown.extension.c_str(), target,
                                          [&why](const char* message) { why = message; });
    if (full && (!full->pixels.data || full->pixels.width != full->width || full->pixels.height != full->height)) {
        releaseImage(full);
        return nullptr;
    }
    return full;
}

// The clipboard's form of the picture, in memory that the clipboard takes.
HGLOBAL dibBlockOf(const PixelBuffer& pixels) {
    const size_t bytes = packedDibBytes(pixels.width, pixels.height);
    if (bytes == 0) return nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!block) return nullptr;
    void* p = GlobalLock(block);
    const bool written = p && writePackedDib(pixels, static_cast<uint8_t*>(p), bytes);
    if (p) GlobalUnlock(block);
    if (!written) {
        GlobalFree(block);
        return nullptr;
    }
    return block;
}

// Another program may hold the clipboard open for a moment.
bool putOnClipboard(HWND owner, HGLOBAL block) {
    bool open = false;
    for (int attempt = 0; attempt < 10 && !open; ++attempt) {
        open = OpenClipboard(owner) != FALSE;
        if (!open) Sleep(20);
    }
    if (!open) return false;
    const bool put = EmptyClipboard() && SetClipboardData(CF_DIB, block) != nullptr;
    CloseClipboard();
    return put;
}

void copyPicture(HWND owner, DecodedImage& shown) {
    std::string why;
    HGLOBAL block = nullptr;
    {
        HCURSOR before = SetCursor(LoadCursorA(nullptr, IDC_WAIT)); // a large scan takes a moment
        if (DecodedImage* full = pictureAtOwnSize(shown, why)) {
            block = dibBlockOf(full->pixels);
            if (!block && why.empty()) why = "There is not memory enough for it.\n";
            releaseImage(full); // before the clipboard makes its copies
        }
        SetCursor(before);
    }
    if (!block) {
        std::string text = "The picture cannot be copied: it could not be read whole at its own size.";
        if (!why.empty()) text += "\r\n\r\n" + why;
        tell(owner, text);
        return;
    }
    if (!putOnClipboard(owner, block)) {
        GlobalFree(block); // the clipboard took it only if it was put
        tell(owner, "The picture cannot be copied: another program holds the clipboard.");
    }
}

void showInFolder(HWND owner, const DecodedImage& shown) {
    std::optional<EmbeddedEntry> entry = parseEmbeddedEntry(shown.path);
    const std::wstring path = wideFromUtf8(entry ? entry->song : shown.path);
    if (!fileExists(path)) {
        tell(owner, "The folder cannot be shown: the file is no longer there.");
        return;
    }
    ComScope com;
    void* items = nullptr;
    if (SUCCEEDED(lateSHParseDisplayName(path.c_str(), &items)) && items) {
        const HRESULT opened = lateSHOpenFolderAndSelectItems(items);
        lateCoTaskMemFree(items);
        if (SUCCEEDED(opened)) return;
    }
    // A shell without the call: the file manager's own command line, the
    // path as one quoted argument, from the system's folder rather than by a
    // search of the path.
    std::optional<std::u16string> parameters = explorerSelectParameters(std::u16string(path.begin(), path.end()));
    wchar_t windows[MAX_PATH] = L"";
    const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
    if (!parameters || length == 0 || length >= MAX_PATH) {
        tell(owner, "The folder cannot be shown: the file manager cannot be given this file.");
        return;
    }
    std::wstring explorer(windows);
    if (explorer.back() != L'\\') explorer += L'\\';
    explorer += L"explorer.exe";
    const std::wstring arguments(parameters->begin(), parameters->end());
    lateShellExecuteW(owner, L"open", explorer.c_str(), arguments.c_str(), nullptr, SW_SHOWNORMAL);
}

} // namespace

void markPictureActions(HMENU popup) {
    const UINT state = pictureShown() ? MF_ENABLED : MF_GRAYED;
    for (UINT id : PICTURE_ACTIONS) EnableMenuItem(popup, id, MF_BYCOMMAND | state);
}

bool runPictureAction(HWND viewerWindow, WORD id) {
    if (id != CMD_OPEN_PICTURE && id != CMD_COPY_PICTURE && id != CMD_SHOW_IN_FOLDER) return false;
    ShownPicture shown; // none in the text view, whatever sent the command
    if (!shown.get()) return true;
    try {
        if (id == CMD_OPEN_PICTURE) openPicture(viewerWindow, *shown.get());
        if (id == CMD_COPY_PICTURE) copyPicture(viewerWindow, *shown.get());
        if (id == CMD_SHOW_IN_FOLDER) showInFolder(viewerWindow, *shown.get());
    } catch (...) {
        // Memory short for a path or a message: the command does nothing.
    }
    return true;
}

void removeTemporaryPictures() {
    // One still open in an image viewer cannot go; it stays in the
    // temporary folder, which the system cleans.
    for (const TemporaryPicture& t : temporaries) DeleteFileW(t.path.c_str());
    temporaries.clear();
    temporaries.shrink_to_fit();
}

} // namespace folvane
