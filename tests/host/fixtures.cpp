/*
 * Builds the images, tagged songs and skin folders that the host tests feed to the plug-in, and
 * runs programs to collect what they print. The image makers take one path: an array of colours
 * becomes packed RGB rows, an encoder turns those into file bytes, and writeBytes stores them.
 * Songs are assembled byte by byte as ID3v2.3 tags, either from title and artist or from frames
 * the caller has built. Measuring helpers then compare colours and find the drawn area in a
 * capture. No state is kept between calls, and failures come back as false or an empty result.
 */
#include "tests/host/fixtures.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tests/host/test_host.h"
#include "tools/imagewrite/image_write.h"

namespace host {

namespace {

// An empty buffer counts as failure, so callers can pass an encoder's result straight in without
// testing it first.
bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string error;
    return !bytes.empty() && folvane::imagewrite::writeFile(path, bytes, error);
}

} // namespace

bool makeJpeg(const std::string& path, int width, int height, uint32_t rgb, int quality) {
    if (width <= 0 || height <= 0) return false;
    // Both factors are widened before multiplying, so the pixel count is not computed in int.
    std::vector<uint32_t> colours(static_cast<size_t>(width) * static_cast<size_t>(height), rgb);
    std::vector<uint8_t> rows = folvane::imagewrite::rgbBytes(colours.data(), colours.size());
    folvane::imagewrite::JpegOptions options;
    options.quality = quality;
    std::vector<uint8_t> bytes;
    std::string error;
    return folvane::imagewrite::encodeJpeg({width, height, 3, rows.data()}, options, bytes, error) && writeBytes(path, bytes);
}

bool makeBmp(const std::string& path, int width, int height, uint32_t (*colourAt)(int, int)) {
    if (width <= 0 || height <= 0) return false;
    std::vector<uint32_t> colours;
    colours.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    // Row by row from the top, so pixel (x, y) lands at index y * width + x, the layout the
    // encoder is handed.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) colours.push_back(colourAt(x, y));
    std::vector<uint8_t> rows = folvane::imagewrite::rgbBytes(colours.data(), colours.size());
    return writeBytes(path, folvane::imagewrite::encodeBmp24({width, height, 3, rows.data()}));
}

bool makeBmp(const std::string& path, int width, int height, uint32_t rgb) {
    if (width <= 0 || height <= 0) return false;
    std::vector<uint32_t> colours(static_cast<size_t>(width) * static_cast<size_t>(height), rgb);
    std::vector<uint8_t> rows = folvane::imagewrite::rgbBytes(colours.data(), colours.size());
    return writeBytes(path, folvane::imagewrite::encodeBmp24({width, height, 3, rows.data()}));
}

bool writePng(const std::string& path, const Capture& image) {
    std::vector<uint8_t> rows = folvane::imagewrite::rgbBytes(image.pixels.data(), image.pixels.size());
    return writeBytes(path, folvane::imagewrite::encodePng({image.width, image.height, 3, rows.data()}));
}

// Header and body of one frame: id, size, two flag bytes. The id must be four characters, as
// nothing pads or cuts it. The size covers the body alone and uses all 8 bits of its bytes, unlike
// the tag's size: a body of 300 bytes gives 00 00 01 2C.
std::string id3Frame(const char* id, const std::string& body) {
    std::string frame = id;
    const uint32_t size = static_cast<uint32_t>(body.size());
    for (int shift = 24; shift >= 0; shift -= 8) frame += static_cast<char>(size >> shift & 0xFF);
    frame += std::string(2, '\0'); // flags
    return frame + body;
}

// The length is passed with the literal because a string built from "\0" alone would stop at the
// null and lose the encoding byte.
std::string id3TextFrame(const char* id, const std::string& text) { return id3Frame(id, std::string("\0", 1) + text); }

// The body in order: encoding 0, the MIME type and its terminator, the picture type, an empty
// description (just its terminator), then the picture's bytes to the frame's end.
std::string id3PictureFrame(const std::string& picture, uint8_t type, const char* mime) {
    return id3Frame("APIC", std::string("\0", 1) + mime + std::string("\0", 1) + static_cast<char>(type) +
                                std::string("\0", 1) + picture);
}

bool makeSongOfFrames(const std::string& path, const std::string& frames, size_t fillerBytes) {
    const uint32_t n = static_cast<uint32_t>(frames.size());
    std::string tag = "ID3";
    // Major version 3; the two zero bytes after it are the revision and the tag's flags.
    tag += static_cast<char>(3);
    tag += std::string(2, '\0');
    // Seven bits to a byte with the top bit clear, so 300 bytes of frames are written as 00 00 02
    // 2C (2 * 128 + 44). The size leaves out the 10-byte header and the filler, and four such
    // bytes hold 28 bits.
    for (int shift = 21; shift >= 0; shift -= 7) tag += static_cast<char>(n >> shift & 0x7F); // syncsafe
    return writeFile(path, tag + frames + std::string(fillerBytes, '\x55'));
}

// With both title and artist empty no tag is written at all, and the file is filler only; an empty
// one of the two just omits its frame.
bool makeSong(const std::string& path, const std::string& title, const std::string& artist) {
    std::string frames;
    auto frame = [&](const char* id, const std::string& text) {
        if (text.empty()) return;
        // One more than the text for the encoding byte: "One" has size 4.
        uint32_t size = static_cast<uint32_t>(text.size() + 1);
        frames += id;
        for (int sh = 24; sh >= 0; sh -= 8) frames += static_cast<char>((size >> sh) & 0xFF);
        frames += std::string("\0\0\0", 3); // flags, encoding 0
        frames += text;
    };
    frame("TIT2", title);
    frame("TPE1", artist);
    std::string s;
    if (!frames.empty()) {
        uint32_t n = static_cast<uint32_t>(frames.size());
        s = std::string("ID3\x03\x00\x00", 6);
        for (int sh = 21; sh >= 0; sh -= 7) s += static_cast<char>((n >> sh) & 0x7F);
        s += frames;
    }
    s += std::string(512, '\xFF');
    return writeFile(path, s);
}

// Channels are widened to int before subtracting, so the difference can go negative. 0xE01010
// against 0x10E010 gives 208, from red and green alike; the top byte is ignored.
int colourDistance(uint32_t a, uint32_t b) {
    int d = 0;
    for (int sh = 0; sh <= 16; sh += 8) {
        int diff = std::abs(static_cast<int>((a >> sh) & 0xFF) - static_cast<int>((b >> sh) & 0xFF));
        if (diff > d) d = diff;
    }
    return d;
}

// The place (279, 185) becomes 0x17B981: red 0x17 is 279 & 0xFF, and the ninth bit of x goes into
// blue beside the 0x80 mark. Green has 8 bits, so rows repeat from y = 256. The mark also keeps
// these pixels from being black.
uint32_t placeColour(int x, int y) {
    return static_cast<uint32_t>((x & 0xFF) << 16 | (y & 0xFF) << 8 | 0x80 | (x >> 8));
}

const char* const kPlainSkinText = "[Text]\r\nNormal=#00FF00\r\nCurrent=#FFFFFF\r\nNormalBG=#000000\r\n"
                                   "SelectedBG=#0000C8\r\nFont=Arial\r\n";

std::string makeTestSkin(const char* name, const char* pleditTxt) {
    std::string skin = tempFolder(name);
    makeBmp(skin + "\\Pledit.bmp", 280, 186, placeColour);
    makeBmp(skin + "\\Text.bmp", 155, 18, placeColour);
    writeFile(skin + "\\Pledit.txt", pleditTxt);
    return skin;
}

bool notBlack(uint32_t pixel) { return pixel != 0; }

folvane::Rect inkBounds(const Capture& shot, const folvane::Rect& area, bool (*isInk)(uint32_t)) {
    // Starting from the opposite extremes lets the first ink pixel set all four sides.
    folvane::Rect b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (isInk(shot.at(x, y))) {
                b.left = std::min(b.left, x);
                b.top = std::min(b.top, y);
                // Right and bottom are exclusive: a single ink pixel at (12, 40) gives {12, 40,
                // 13, 41}.
                b.right = std::max(b.right, x + 1);
                b.bottom = std::max(b.bottom, y + 1);
            }
    return b;
}

// The order is left as found, since sorting would break the match with the plug-in's list. Entries
// are full paths; a folder without matches gives an empty list.
std::vector<std::string> listedJpegs(const std::string& folder) {
    std::vector<std::string> out;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\*.jpg").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return out;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) out.push_back(folder + "\\" + fd.cFileName);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return out;
}

std::string makeNestedFolders(std::string folder, int levels, const std::string& name) {
    for (int i = 0; i < levels; ++i) {
        folder += "\\" + name;
        // CreateDirectoryW makes one level at a time, so the starting folder must exist. A level
        // left from an earlier run is accepted.
        if (!CreateDirectoryW(longPath(folder).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return "";
    }
    return folder;
}

bool moveFileTo(const std::string& from, const std::string& to) {
    return MoveFileW(longPath(from).c_str(), longPath(to).c_str()) != 0;
}

std::string runProgram(const std::string& exe, const std::wstring& args, const char* folder, DWORD* code,
                       DWORD timeoutMs) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE readEnd, writeEnd;
    if (!CreatePipe(&readEnd, &writeEnd, &sa, 0)) return "";
    // The pipe was created with both ends inheritable; the child needs only the writing end.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = writeEnd;
    si.hStdError = writeEnd;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi{};
    std::wstring cmd = L"\"" + std::wstring(exe.begin(), exe.end()) + L"\" " + args;
    const std::wstring dir = folder ? std::wstring(folder, folder + std::strlen(folder)) : L"";
    // CreateProcessW may write into its command line, hence the mutable buffer. A null folder must
    // stay null, not an empty string, for the child to take over the current folder.
    const BOOL ok = CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                   folder ? dir.c_str() : nullptr, &si, &pi);
    // The parent's copy must be closed before reading: while it is open the pipe never reports its
    // end, and the loop below would not finish.
    CloseHandle(writeEnd);
    std::string out;
    // If the program did not start, the output is empty and *code is left untouched.
    if (ok) {
        char buf[4096];
        DWORD n;
        while (ReadFile(readEnd, buf, sizeof buf, &n, nullptr) && n) out.append(buf, n);
        // Waiting comes after the output has been drained, because a child that fills the pipe
        // blocks until someone reads it.
        WaitForSingleObject(pi.hProcess, timeoutMs);
        if (code) GetExitCodeProcess(pi.hProcess, code);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    CloseHandle(readEnd);
    return out;
}

std::string runProbe(const std::string& args, const char* folder, DWORD* code) {
    return runProgram(hostFolder() + "\\folvane-probe.exe", std::wstring(args.begin(), args.end()), folder, code);
}

} // namespace host
