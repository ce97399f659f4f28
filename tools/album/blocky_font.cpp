/*
 * Turns strings into lit cells on a Canvas from a small built-in table of letter shapes.
 * forEachCell walks a text, looks each character up with glyphFor and hands every lit cell to a
 * callback in cell units, so the drawing functions differ only in how they place and paint a cell.
 * drawText collects the cells in a mask and blends that once, while drawTextDown swaps the axes
 * and fills squares directly. Sizes come from textWidth and textHeight, which have to agree with
 * the spacing forEachCell uses.
 */
#include "blocky_font.h"

#include <cctype>

namespace folvane::album {

namespace {

// Rows run from top to bottom, with '#' for a lit cell. Each string needs GLYPH_COLUMNS
// characters, because forEachCell indexes that many without looking for the terminator.
struct Glyph {
    char code;
    const char* rows[GLYPH_ROWS];
};

// Letters are listed as capitals only: glyphFor raises its argument first, so an entry under a
// lower-case code would never be found.
constexpr Glyph kGlyphs[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'J', {"..###", "...#.", "...#.", "...#.", "#..#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "##..#", "##..#", "#.#.#", "#..##", "#..##", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {'-', {".....", ".....", ".....", ".###.", ".....", ".....", "....."}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
    {',', {".....", ".....", ".....", ".....", ".##..", "..#..", ".#..."}},
    {':', {".....", ".##..", ".##..", ".....", ".##..", ".##..", "....."}},
    {'\'', {"..#..", "..#..", ".#...", ".....", ".....", ".....", "....."}},
    {'/', {"....#", "....#", "...#.", "..#..", ".#...", "#....", "#...."}},
    {'&', {".##..", "#..#.", "#.#..", ".#...", "#.#.#", "#..#.", ".##.#"}},
    {'!', {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},
    {'?', {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."}},
    {'(', {"...#.", "..#..", ".#...", ".#...", ".#...", "..#..", "...#."}},
    {')', {".#...", "..#..", "...#.", "...#.", "...#.", "..#..", ".#..."}},
};

const Glyph* glyphFor(char ch) {
    // The cast to unsigned char matters where char is signed: toupper is undefined for negative
    // values other than EOF, which bytes above 127 would become.
    char up = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    for (const Glyph& g : kGlyphs)
        if (g.code == up) return &g;
    return nullptr;
}

// One cell more than the glyph, for the gap between letters.
constexpr int ADVANCE = GLYPH_COLUMNS + 1;

// Calls put(column, row) in glyph-cell units for every lit cell of the text.
template <typename Put>
void forEachCell(const std::string& text, Put put) {
    // The column comes from the byte's index, not from a running count of glyphs drawn, so a
    // character without a glyph still takes up its six columns. A multi-byte UTF-8 character
    // leaves one such blank for each of its bytes.
    for (size_t i = 0; i < text.size(); ++i) {
        const Glyph* g = glyphFor(text[i]);
        if (!g) continue;
        for (int row = 0; row < GLYPH_ROWS; ++row)
            for (int col = 0; col < GLYPH_COLUMNS; ++col)
                if (g->rows[row][col] == '#') put(static_cast<int>(i) * ADVANCE + col, row);
    }
}

} // namespace

int textWidth(const std::string& text, int cell) {
    if (text.empty()) return 0;
    // The gap after the last letter is dropped: two letters at cell 3 give (2 * 6 - 1) * 3 = 33
    // pixels.
    return (static_cast<int>(text.size()) * ADVANCE - 1) * cell;
}

void drawText(Canvas& c, int x, int y, const std::string& text, int cell, Rgb colour, int weight, double alpha) {
    // Cells of a stroke overlap by `weight`; painting a mask first keeps an
    // overlap from being blended twice.
    int w = textWidth(text, cell) + weight, h = textHeight(cell) + weight;
    // Empty text with no weight ends here. With a weight the mask is a few pixels wide but stays
    // blank, so nothing is drawn either.
    if (w <= 0) return;
    std::vector<uint8_t> mask(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    // Each cell paints a square of cell + weight pixels. The last column of the last letter then
    // ends exactly at w - 1 and the bottom row at h - 1, which is why w and h include the weight;
    // leaving it out would write past the mask.
    forEachCell(text, [&](int col, int row) {
        for (int py = 0; py < cell + weight; ++py)
            for (int px = 0; px < cell + weight; ++px)
                mask[static_cast<size_t>(row * cell + py) * static_cast<size_t>(w) + static_cast<size_t>(col * cell + px)] = 1;
    });
    // The mask has no clipping of its own. Text may hang over the canvas edge because blend skips
    // pixels outside.
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px)
            if (mask[static_cast<size_t>(py) * static_cast<size_t>(w) + static_cast<size_t>(px)]) c.blend(x + px, y + py, colour, alpha);
}

void drawTextCentred(Canvas& c, int centreX, int y, const std::string& text, int cell, Rgb colour, int weight, double alpha) {
    // The weight counts as part of the width, so thickened text is centred as it appears: 33
    // pixels plus weight 1 starts 17 left of centreX.
    drawText(c, centreX - (textWidth(text, cell) + weight) / 2, y, text, cell, colour, weight, alpha);
}

void drawTextDown(Canvas& c, int x, int y, const std::string& text, int cell, Rgb colour) {
    // With cell 2 the text is 14 pixels across: row 0, the top of the letters, lands at x + 12 and
    // row 6 at x. Columns become the distance down from y. Cells do not overlap here, so no mask
    // is needed.
    int h = textHeight(cell);
    forEachCell(text, [&](int col, int row) {
        // a quarter turn clockwise: the glyph's rows run from right to left
        c.fill(x + h - (row + 1) * cell, y + col * cell, cell, cell, colour);
    });
}

} // namespace folvane::album
