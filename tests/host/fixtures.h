// Files that the host tests make: images of one colour, songs with tags.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace host {

// A baseline JPEG of one colour (0x00RRGGBB), made with libjpeg's compressor.
bool makeJpeg(const std::string& path, int width, int height, uint32_t rgb, int quality = 90);
// A 24-bit bottom-up BMP; pixel (x, y) from the top left is colourAt(x, y).
bool makeBmp(const std::string& path, int width, int height, uint32_t (*colourAt)(int x, int y));
bool makeBmp(const std::string& path, int width, int height, uint32_t rgb);
// A song file: an ID3v2.3 tag with the given frames (id, text), if any, and
// a little filler.
bool makeSong(const std::string& path, const std::string& title = "", const std::string& artist = "");

// Channel distance of two 0x00RRGGBB colours: the largest of the three.
int colourDistance(uint32_t a, uint32_t b);

} // namespace host
