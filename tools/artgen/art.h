// The built-in art of the module, drawn from pixel rows and small bevel and
// tile helpers, and written as BMP, CUR and PNG files. Plain standard C++,
// built for the build machine: the cross builds run the generator.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/imagewrite/image_write.h"

namespace folvane::artgen {

// Colours are 0xRRGGBB.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // row-major, top row first

    Image() = default;
    Image(int w, int h, uint32_t fill = 0);
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
    // Writes outside the image are dropped, so shapes may run past an edge.
    void set(int x, int y, uint32_t c);
    void fill(int x, int y, int w, int h, uint32_t c);
    void hline(int x, int y, int w, uint32_t c) { fill(x, y, w, 1, c); }
    void vline(int x, int y, int h, uint32_t c) { fill(x, y, 1, h, c); }
    void blit(const Image& src, int sx, int sy, int w, int h, int dx, int dy);
    void blit(const Image& src, int dx, int dy) { blit(src, 0, 0, src.width, src.height, dx, dy); }
    Image crop(int x, int y, int w, int h) const;
};

// A monochrome cursor: per pixel one of the four things a 1-bit cursor can do.
enum class CursorPixel : uint8_t { Clear, Black, White, Invert };

struct Cursor {
    int id = 0;            // the resource id it is carried under
    const char* role = ""; // what the pointer is for
    int hotX = 0;
    int hotY = 0;
    std::vector<CursorPixel> pixels; // 32 x 32, top row first
};

constexpr int CURSOR_SIZE = 32;

// Sizes fixed by the layouts the pictures are read in.
constexpr int FRAME_WIDTH = 280;
constexpr int FRAME_HEIGHT = 186;
constexpr int FONT_WIDTH = 155;
constexpr int FONT_HEIGHT = 18;
constexpr int CAPTION_WIDTH = 100;
constexpr int CAPTION_HEIGHT = 41;
constexpr int CREDITS_WIDTH = 287;
constexpr int CREDITS_HEIGHT = 310;

// The frame in the playlist-editor layout whose caption carries no text (the
// host's own frame; the plug-in blits its caption over it).
Image makeFrame();
// The bitmap font in the Text.bmp layout.
Image makeFont();
// "WINAMP FOLVANE" in the title-bar style, active over inactive: the title
// bar's grille runs through it, and its letters are the frame's lettering.
Image makeCaption();
// The picture of the Credits page; white text is painted over its top band.
Image makeCredits();
// The cursors of ids 205 to 210, in id order.
std::vector<Cursor> makeCursors();

// The stand-in player's windows for the demo's pictures, in the frame's metal
// and gold: the main window (time, title display, sliders, transport
// buttons), the equalizer and the playlist editor, each PLAYER_WIDTH by
// PLAYER_HEIGHT. The main window's title display is left empty at
// PLAYER_TITLE_AREA for the host to write the song's title into.
constexpr int PLAYER_WIDTH = 275;
constexpr int PLAYER_HEIGHT = 116;
struct PlayerArea {
    int x, y, w, h;
};
constexpr PlayerArea PLAYER_TITLE_AREA = {112, 24, 152, 11};
enum PlayerWindow { PLAYER_MAIN, PLAYER_EQUALIZER, PLAYER_PLAYLIST, PLAYER_WINDOW_COUNT };
Image makePlayerWindow(PlayerWindow which);

// The plug-in's icon at one of ICON_SIZES: a small picture, the sun over
// hills, in a gold rim on the frame's metal. Its rounded corners are
// ICON_CLEAR, which no drawn colour is.
constexpr int ICON_SIZES[] = {16, 32};
constexpr uint32_t ICON_CLEAR = 0xFF000000u;
Image makeIcon(int size);

// The picture at the left of the installer's welcome and finish pages, in
// the size the installer's pages show it: the icon enlarged over the frame's
// metal, and the name.
constexpr int WIZARD_WIDTH = 164;
constexpr int WIZARD_HEIGHT = 314;
Image makeWizardPicture();

// The 4 x 5 glyph of a code of the font map as five rows of '#' and '.', or
// null for a code that has no glyph (space, tab and NUL are blank cells).
const char* const* glyphRows(uint8_t code);

// The character map of the font as the generator lays it out: the code and the
// top-left corner of its 5 x 6 cell.
struct FontCell {
    uint8_t code;
    int x;
    int y;
};
std::vector<FontCell> fontCells();

// A picture reduced to an 8-bit palette. Index 0 is the colour of the outline
// pixel that the loader treats as transparent; it is used by nothing else.
using PalettedImage = imagewrite::PalettedPixels;
// Fails (returns false) when the picture holds more than 256 colours.
bool toPaletted(const Image& image, PalettedImage& out);

// File images. Each returns the complete file contents.
std::vector<uint8_t> encodeBmp24(const Image& image);
using imagewrite::encodeBmp8;
std::vector<uint8_t> encodeCur(const Cursor& cursor);
// An icon file of the pictures, one 32-bit image each (alpha from
// ICON_CLEAR, and the AND mask to match for older readers).
std::vector<uint8_t> encodeIco(const std::vector<Image>& images);
// A PNG, each pixel scaled up `scale` times.
std::vector<uint8_t> encodePng(const Image& image, int scale);

// A cursor shown over a checkered backdrop, for looking at it.
Image cursorPreview(const Cursor& cursor);
// A mock-up of the viewer built from the frame pieces (normal and rolled-up
// shapes, both looks, pressed buttons), for looking at the frame as a whole.
Image windowPreview(const Image& frame, const Image& caption, const Image& font);

// Writes every art file into `dir`; false when a file could not be written.
bool writeArt(const std::string& dir, std::string& error);
// Writes enlarged PNG previews of every picture into `dir`.
bool writePreviews(const std::string& dir, std::string& error);

} // namespace folvane::artgen
