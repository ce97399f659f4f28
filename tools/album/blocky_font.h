// A blocky capital font for the titles printed on the album's pictures: 5 x 7
// glyphs written as pixel rows, each glyph pixel drawn as a square cell.
#pragma once

#include <string>

#include "canvas.h"

namespace folvane::album {

constexpr int GLYPH_COLUMNS = 5;
constexpr int GLYPH_ROWS = 7;

// Width in pixels of `text` drawn with cells of `cell` pixels (lower case is
// drawn as upper case; characters without a glyph are blank).
int textWidth(const std::string& text, int cell);
inline int textHeight(int cell) { return GLYPH_ROWS * cell; }

// `weight` thickens each stroke by that many pixels to the right and below.
void drawText(Canvas& c, int x, int y, const std::string& text, int cell, Rgb colour, int weight = 0, double alpha = 1.0);
void drawTextCentred(Canvas& c, int centreX, int y, const std::string& text, int cell, Rgb colour, int weight = 0,
                     double alpha = 1.0);
// Turned a quarter clockwise, reading downward, as printed on a spine; the
// text occupies textHeight(cell) pixels to the right of x.
void drawTextDown(Canvas& c, int x, int y, const std::string& text, int cell, Rgb colour);

} // namespace folvane::album
