// Files that the host tests make: images of one colour, songs with tags.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "tests/host/test_host.h"

namespace host {

// A baseline JPEG of one colour (0x00RRGGBB), made with libjpeg's compressor.
bool makeJpeg(const std::string& path, int width, int height, uint32_t rgb, int quality = 90);
// A 24-bit bottom-up BMP; pixel (x, y) from the top left is colourAt(x, y).
bool makeBmp(const std::string& path, int width, int height, uint32_t (*colourAt)(int x, int y));
bool makeBmp(const std::string& path, int width, int height, uint32_t rgb);
// A song file: an ID3v2.3 tag with the given frames (id, text), if any, and
// a little filler.
bool makeSong(const std::string& path, const std::string& title = "", const std::string& artist = "");
// ID3v2.3 frames as such a tag holds them: a frame of a body, a text frame
// (encoding 0), a picture (APIC) of a MIME type and picture type; and a song
// of frames, an ID3v2.3 tag of them followed by fillerBytes of filler.
std::string id3Frame(const char* id, const std::string& body);
std::string id3TextFrame(const char* id, const std::string& text);
std::string id3PictureFrame(const std::string& picture, uint8_t type, const char* mime = "image/jpeg");
bool makeSongOfFrames(const std::string& path, const std::string& frames, size_t fillerBytes = 2048);

// A skin pixel that names its own source place: red and the low bits of blue
// hold x, green holds y, and the top bit of blue marks it as skin art.
uint32_t placeColour(int x, int y);
// A test skin folder: a Pledit.bmp and a Text.bmp of named places and a
// Pledit.txt, by default with plain colours (text green on black).
extern const char* const kPlainSkinText;
std::string makeTestSkin(const char* name, const char* pleditTxt = kPlainSkinText);

// The bounding box of the pixels of a capture inside area that isInk takes
// (by default every pixel that is not black); left and top INT32_MAX, right
// and bottom INT32_MIN when there is none.
bool notBlack(uint32_t pixel);
folvane::Rect inkBounds(const Capture& shot, const folvane::Rect& area, bool (*isInk)(uint32_t) = notBlack);

// Channel distance of two 0x00RRGGBB colours: the largest of the three.
int colourDistance(uint32_t a, uint32_t b);

// levels folders, each inside the one before, below folder, each named name,
// made through the long-path functions; the deepest's path, or empty when
// one could not be made.
std::string makeNestedFolders(std::string folder, int levels, const std::string& name);
// A file made at a short path moved to one of any length.
bool moveFileTo(const std::string& from, const std::string& to);

// The .jpg files of a folder in the order in which the file system lists
// them, which is the order of the plug-in's image list.
std::vector<std::string> listedJpegs(const std::string& folder);

// Runs a program of ours with a wide command line, as the shell starts it,
// and gives what it printed, its output and its errors as they came. folder:
// its current folder (null: the host's); code: its exit code.
std::string runProgram(const std::string& exe, const std::wstring& args, const char* folder = nullptr,
                       DWORD* code = nullptr, DWORD timeoutMs = 60000);
// folvane-probe.exe beside the host, with the arguments given in ASCII.
std::string runProbe(const std::string& args, const char* folder = nullptr, DWORD* code = nullptr);

} // namespace host
