// The module's own art. Every picture is painted here from bevel and tile
// helpers and from pixel rows with a legend; nothing is read from anywhere.
//
// The frame pieces are not drawn one by one: a whole window is painted (and a
// whole rolled-up strip) and the pieces are cut out of it at the places the
// playlist-editor layout names. That keeps every join between a corner, a
// border tile and a filler seamless by construction.
#include "art.h"

#include "display/frame_layout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <map>
#include <numbers>

namespace folvane::artgen {

// ---------------------------------------------------------------------------
// Image

Image::Image(int w, int h, uint32_t fill) : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h), fill) {}

void Image::set(int x, int y, uint32_t c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = c;
}

void Image::fill(int x, int y, int w, int h, uint32_t c) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) set(i, j, c);
}

void Image::blit(const Image& src, int sx, int sy, int w, int h, int dx, int dy) {
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            int x = sx + i, y = sy + j;
            if (x < 0 || y < 0 || x >= src.width || y >= src.height) continue;
            set(dx + i, dy + j, src.at(x, y));
        }
}

Image Image::crop(int x, int y, int w, int h) const {
    Image out(w, h);
    out.blit(*this, x, y, w, h, 0, 0);
    return out;
}

namespace {

// ---------------------------------------------------------------------------
// Drawing helpers

struct Ink {
    char key;
    uint32_t colour;
};

// Paints rows of characters; a character without an ink ('.' by habit) is
// left alone, so rows can be laid over anything.
void drawRows(Image& img, int x, int y, std::initializer_list<const char*> rows, std::initializer_list<Ink> inks) {
    int j = 0;
    for (const char* row : rows) {
        for (int i = 0; row[i] != 0; ++i)
            for (const Ink& ink : inks)
                if (ink.key == row[i]) img.set(x + i, y + j, ink.colour);
        ++j;
    }
}

void drawRows(Image& img, int x, int y, const char* const* rows, int count, uint32_t colour) {
    for (int j = 0; j < count; ++j)
        for (int i = 0; rows[j][i] != 0; ++i)
            if (rows[j][i] == '#') img.set(x + i, y + j, colour);
}

// One ring of a bevel: top row and left column in `tl`, then bottom row and
// right column in `br` (so the two far corners belong to `br`, as in the
// system's own 3-D edges).
void ring(Image& img, int x, int y, int w, int h, uint32_t tl, uint32_t br) {
    img.hline(x, y, w, tl);
    img.vline(x, y, h, tl);
    img.hline(x, y + h - 1, w, br);
    img.vline(x + w - 1, y, h, br);
}

uint32_t mix(uint32_t a, uint32_t b, double t) {
    auto ch = [&](int shift) {
        double va = (a >> shift) & 0xFF, vb = (b >> shift) & 0xFF;
        return static_cast<uint32_t>(std::lround(va + (vb - va) * t)) << shift;
    };
    return ch(16) | ch(8) | ch(0);
}

// 4 x 4 ordered dither, thresholds in (0, 1).
double bayer(int x, int y) {
    static constexpr int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return (m[y & 3][x & 3] + 0.5) / 16.0;
}

// A colour from a ramp of a few steps at position t (0..1), dithered so that
// a smooth gradient needs only the ramp's colours.
uint32_t ramp(const std::vector<uint32_t>& steps, double t, int x, int y) {
    t = std::clamp(t, 0.0, 1.0) * static_cast<double>(steps.size() - 1);
    int i = static_cast<int>(t);
    double f = t - i;
    if (i >= static_cast<int>(steps.size()) - 1) return steps.back();
    return f > bayer(x, y) ? steps[static_cast<size_t>(i) + 1] : steps[static_cast<size_t>(i)];
}

// ---------------------------------------------------------------------------
// Colours of the frame: a cool grey-blue metal lit from the top left, with
// gold details that dim to slate when the window is inactive.

constexpr uint32_t kOutline = 0x090B13;
constexpr uint32_t kDeep = 0x141826;
constexpr uint32_t kShadow = 0x20253B;
constexpr uint32_t kBody = 0x2C324C;
constexpr uint32_t kLight = 0x3F4766;
constexpr uint32_t kHigh = 0x646E96;
constexpr uint32_t kFace = 0x383F5E;
constexpr uint32_t kFaceDown = 0x232840;
constexpr uint32_t kChannel = 0x0E111C;
// What the layout leaves unused; no piece uses it.
constexpr uint32_t kUnused = 0x101320;

constexpr uint32_t kGold = 0xDDB95A;
constexpr uint32_t kGoldDim = 0x8E7338;
constexpr uint32_t kGoldBright = 0xFFE69E;
constexpr uint32_t kGoldDeep = 0x4E3F22;
constexpr uint32_t kSlate = 0x7B839D;
constexpr uint32_t kSlateDim = 0x4A5270;
constexpr uint32_t kSlateBright = 0x9CA4BC;

// The bitmap font: pale green on near black, like a small display.
constexpr uint32_t kFontInk = 0x9CEB8C;
constexpr uint32_t kFontBack = 0x04060A;

struct Look {
    uint32_t accent;       // glyphs, caption text
    uint32_t accentDim;    // title ridges
    uint32_t accentBright; // the gem's spark
};
constexpr Look kActive = {kGold, kGoldDim, kGoldBright};
constexpr Look kInactive = {kSlate, kSlateDim, kSlateBright};

// ---------------------------------------------------------------------------
// The bitmap font: 4 x 5 glyphs in 5 x 6 cells (one blank column and row).

struct Glyph {
    uint8_t code;
    const char* rows[5];
};

// clang-format off
constexpr Glyph kGlyphs[] = {
    {'A', {".##.", "#..#", "####", "#..#", "#..#"}},
    {'B', {"###.", "#..#", "###.", "#..#", "###."}},
    {'C', {".###", "#...", "#...", "#...", ".###"}},
    {'D', {"###.", "#..#", "#..#", "#..#", "###."}},
    {'E', {"####", "#...", "###.", "#...", "####"}},
    {'F', {"####", "#...", "###.", "#...", "#..."}},
    {'G', {".###", "#...", "#.##", "#..#", ".###"}},
    {'H', {"#..#", "#..#", "####", "#..#", "#..#"}},
    {'I', {"###.", ".#..", ".#..", ".#..", "###."}},
    {'J', {"...#", "...#", "...#", "#..#", ".##."}},
    {'K', {"#..#", "#.#.", "##..", "#.#.", "#..#"}},
    {'L', {"#...", "#...", "#...", "#...", "####"}},
    {'M', {"#..#", "####", "####", "#..#", "#..#"}},
    {'N', {"#..#", "##.#", "#.##", "#..#", "#..#"}},
    {'O', {".##.", "#..#", "#..#", "#..#", ".##."}},
    {'P', {"###.", "#..#", "###.", "#...", "#..."}},
    {'Q', {".##.", "#..#", "#..#", "#.#.", ".#.#"}},
    {'R', {"###.", "#..#", "###.", "#.#.", "#..#"}},
    {'S', {".###", "#...", ".##.", "...#", "###."}},
    {'T', {"###.", ".#..", ".#..", ".#..", ".#.."}},
    {'U', {"#..#", "#..#", "#..#", "#..#", ".##."}},
    {'V', {"#.#.", "#.#.", "#.#.", "#.#.", ".#.."}},
    {'W', {"#..#", "#..#", "####", "####", "#..#"}},
    {'X', {"#..#", "#..#", ".##.", "#..#", "#..#"}},
    {'Y', {"#.#.", "#.#.", ".#..", ".#..", ".#.."}},
    {'Z', {"####", "...#", ".##.", "#...", "####"}},
    {'"', {"#.#.", "#.#.", "....", "....", "...."}},
    {'@', {".##.", "#..#", "#.##", "#...", ".###"}},
    {'0', {".##.", "#.##", "##.#", "#..#", ".##."}},
    {'1', {".#..", "##..", ".#..", ".#..", "###."}},
    {'2', {"###.", "...#", ".##.", "#...", "####"}},
    {'3', {"###.", "...#", ".##.", "...#", "###."}},
    {'4', {"#..#", "#..#", "####", "...#", "...#"}},
    {'5', {"####", "#...", "###.", "...#", "###."}},
    {'6', {".##.", "#...", "###.", "#..#", ".##."}},
    {'7', {"####", "...#", "..#.", ".#..", ".#.."}},
    {'8', {".##.", "#..#", ".##.", "#..#", ".##."}},
    {'9', {".##.", "#..#", ".###", "...#", ".##."}},
    {0xA8, {".....", ".....", ".....", ".....", "#.#.#"}}, // three dots: text cut here
    {'.', {"....", "....", "....", "....", ".#.."}},
    {':', {"....", ".#..", "....", ".#..", "...."}},
    {'(', {"..#.", ".#..", ".#..", ".#..", "..#."}},
    {')', {".#..", "..#.", "..#.", "..#.", ".#.."}},
    {'-', {"....", "....", "###.", "....", "...."}},
    {'\'', {".#..", ".#..", "....", "....", "...."}},
    {'!', {".#..", ".#..", ".#..", "....", ".#.."}},
    {'_', {"....", "....", "....", "....", "####"}},
    {'+', {"....", ".#..", "###.", ".#..", "...."}},
    {'\\', {"#...", ".#..", ".#..", "..#.", "...#"}},
    {'/', {"...#", "..#.", ".#..", ".#..", "#..."}},
    {'[', {".##.", ".#..", ".#..", ".#..", ".##."}},
    {']', {".##.", "..#.", "..#.", "..#.", ".##."}},
    {'^', {".#..", "#.#.", "....", "....", "...."}},
    {'&', {".#..", "#.#.", ".#..", "#.#.", ".#.#"}},
    {'%', {"#..#", "...#", "..#.", ".#..", "#..#"}},
    {',', {"....", "....", "....", ".#..", "#..."}},
    {'=', {"....", "###.", "....", "###.", "...."}},
    {'$', {".###", "##..", ".##.", "..##", "###."}},
    {'#', {"#.#.", "####", "#.#.", "####", "#.#."}},
    {0xC4, {"#..#", ".##.", "#..#", "####", "#..#"}}, // A with diaeresis
    {0xD6, {"#..#", ".##.", "#..#", "#..#", ".##."}}, // O with diaeresis
    {0xDC, {"#..#", "....", "#..#", "#..#", ".##."}}, // U with diaeresis
    {'?', {"###.", "...#", ".##.", "....", ".#.."}},
    {'*', {"....", "#.#.", ".#..", "#.#.", "...."}},
};
// clang-format on

// The cell order of Text.bmp: one string per cell row, each byte a code.
struct FontRow {
    int y;
    const char* codes;
    int count; // NUL is one of the codes, so the length is explicit
};
constexpr FontRow kFontRows[] = {
    {0, "ABCDEFGHIJKLMNOPQRSTUVWXYZ\"@\0\t ", 31},
    {6, "0123456789\xA8.:()-'!_+\\/[]^&%,=$#", 31},
    {12, "\xC4\xD6\xDC?*", 5},
};

void drawText(Image& img, int x, int y, const char* text, uint32_t colour) {
    for (int k = 0; text[k] != 0; ++k) {
        if (const char* const* rows = glyphRows(static_cast<uint8_t>(text[k]))) drawRows(img, x + 5 * k, y, rows, 5, colour);
    }
}

int textWidth(const char* text) { return static_cast<int>(std::strlen(text)) * 5 - 1; }

// ---------------------------------------------------------------------------
// Buttons: 9 x 9, raised when released, sunk with the glyph moved one pixel
// down and right when pressed.

enum class ButtonGlyph { RollUp, RollDown, Close };

void drawButton(Image& img, int x, int y, ButtonGlyph glyph, bool pressed, const Look& look) {
    if (pressed) {
        img.fill(x, y, 9, 9, kFaceDown);
        ring(img, x, y, 9, 9, kOutline, kLight);
        img.hline(x + 1, y + 1, 7, kDeep);
        img.vline(x + 1, y + 1, 7, kDeep);
    } else {
        img.fill(x, y, 9, 9, kFace);
        ring(img, x, y, 9, 9, kHigh, kOutline);
        img.hline(x + 1, y + 7, 7, kShadow);
        img.vline(x + 7, y + 1, 7, kShadow);
    }
    int gx = x + 2 + (pressed ? 1 : 0), gy = y + 2 + (pressed ? 1 : 0);
    uint32_t ink = pressed ? kGoldBright : look.accent;
    switch (glyph) {
    case ButtonGlyph::RollUp: // the window folds to a strip
        drawRows(img, gx, gy, {"#####", "#...#", "#####", ".....", "....."}, {{'#', ink}});
        break;
    case ButtonGlyph::RollDown: // the strip opens to a window
        drawRows(img, gx, gy, {"#####", "#...#", "#...#", "#...#", "#####"}, {{'#', ink}});
        break;
    case ButtonGlyph::Close:
        drawRows(img, gx, gy, {"#...#", ".#.#.", "..#..", ".#.#.", "#...#"}, {{'#', ink}});
        break;
    }
}

// ---------------------------------------------------------------------------
// The window in its normal shape: title bar 20 high, borders 12 left and 20
// right, bottom 16 high, around a sunken content well at (12, 20).

constexpr int kTitleHeight = 20;
constexpr int kLeftBorder = 12;
constexpr int kRightBorder = 20;
constexpr int kBottomBorder = 16;

// The title bar's grille: a sunken band (a shadowed top row, a lit bottom
// row) holding three ridges in the look's colour with dark grooves between.
constexpr int kGrilleTop = 6;
constexpr int kGrilleBottom = 12;

void drawRidges(Image& img, int x0, int x1, const Look& look) {
    for (int x = x0; x <= x1; ++x) {
        img.set(x, kGrilleTop, kShadow);
        for (int y = kGrilleTop + 1; y < kGrilleBottom; ++y) img.set(x, y, (y - kGrilleTop) % 2 ? look.accentDim : kDeep);
        img.set(x, kGrilleBottom, kLight);
    }
}

// The buttons sit where the mouse handling copies their images from.
constexpr int shadeButtonX(int w) { return w - buttonArt(ButtonImage::SHADE_PRESSED).fromRight; }
constexpr int closeButtonX(int w) { return w - buttonArt(ButtonImage::CLOSE_PRESSED).fromRight; }

void drawGem(Image& img, int x, int y, const Look& look) {
    drawRows(img, x, y,
             {
                 ".ooo.",
                 "oodoo",
                 "odabo",
                 "obcao",
                 "ooaoo",
                 ".ooo.",
             },
             {{'o', kOutline}, {'d', look.accentDim}, {'a', look.accent}, {'b', look.accentBright}, {'c', look.accentDim}});
}

Image paintWindow(int w, int h, const Look& look) {
    Image img(w, h, kBody);
    // Outer raised edge.
    ring(img, 0, 0, w, h, kOutline, kOutline);
    ring(img, 1, 1, w - 2, h - 2, kHigh, kDeep);
    ring(img, 2, 2, w - 4, h - 4, kLight, kShadow);
    // The sunken well around the content area.
    int cx = kLeftBorder, cy = kTitleHeight, cw = w - kLeftBorder - kRightBorder, ch = h - kTitleHeight - kBottomBorder;
    ring(img, cx - 3, cy - 3, cw + 6, ch + 6, kShadow, kLight);
    ring(img, cx - 2, cy - 2, cw + 4, ch + 4, kDeep, kHigh);
    ring(img, cx - 1, cy - 1, cw + 2, ch + 2, kOutline, kOutline);
    img.fill(cx, cy, cw, ch, 0x000000);

    // Title bar: the gem at the left, the grille up to the buttons.
    drawGem(img, 4, 6, look);
    drawRidges(img, 11, shadeButtonX(w) - 3, look);
    img.vline(10, kGrilleTop + 1, kGrilleBottom - kGrilleTop - 1, kShadow);
    img.vline(shadeButtonX(w) - 2, kGrilleTop + 1, kGrilleBottom - kGrilleTop - 1, kShadow);
    drawButton(img, shadeButtonX(w), BUTTON_Y, ButtonGlyph::RollUp, false, look);
    drawButton(img, closeButtonX(w), BUTTON_Y, ButtonGlyph::Close, false, look);

    // Left border: an engraved line that turns along the bottom.
    int gy1 = h - 8;
    img.vline(5, 17, gy1 - 17, kShadow);
    img.vline(6, 18, gy1 - 18, kLight);
    img.hline(5, gy1, w - 26 - 5, kShadow);
    img.hline(6, gy1 + 1, w - 26 - 6, kLight);

    // Right border: a dark channel with a thin gold thread.
    int rx = w - kRightBorder;
    int top = 17, bottom = h - 14;
    img.fill(rx + 7, top + 1, 6, bottom - top - 1, kChannel);
    img.vline(rx + 9, top + 2, bottom - top - 3, kGoldDeep);
    img.vline(rx + 10, top + 2, bottom - top - 3, kGoldDim);
    ring(img, rx + 6, top, 8, bottom - top + 1, kDeep, kLight);

    // Resize grip in the bottom-right corner.
    drawRows(img, w - 13, h - 12,
             {
                 "........hd",
                 ".......hd.",
                 "......hd..",
                 ".....hd.hd",
                 "....hd.hd.",
                 "...hd.hd..",
                 "..hd.hd.hd",
                 ".hd.hd.hd.",
                 "hd.hd.hd..",
             },
             {{'h', kHigh}, {'d', kOutline}});
    // A gold stud on the bottom-left corner.
    drawRows(img, 3, h - 6, {".g.", "gGd", ".d."}, {{'g', kGold}, {'G', kGoldBright}, {'d', kGoldDeep}});
    return img;
}

// The rolled-up strip: 14 high, a recessed display band for the bitmap font
// (x 4 to W - 30, text cells at y 4 to 9), a width grip and the two buttons.
Image paintShade(int w, const Look& look) {
    Image img(w, 14, kBody);
    ring(img, 0, 0, w, 14, kOutline, kOutline);
    ring(img, 1, 1, w - 2, 12, kHigh, kDeep);
    ring(img, 2, 2, w - 4, 10, kLight, kShadow);
    img.fill(5, 4, w - 35, 6, kFontBack);
    ring(img, 4, 3, w - 33, 8, kDeep, kLight);
    for (int i = 0; i < 3; ++i) {
        int gx = w - 28 + 3 * i;
        img.vline(gx, 4, 6, i == 1 ? look.accentDim : kHigh);
        img.vline(gx + 1, 4, 6, kOutline);
    }
    drawButton(img, shadeButtonX(w), BUTTON_Y, ButtonGlyph::RollDown, false, look);
    drawButton(img, closeButtonX(w), BUTTON_Y, ButtonGlyph::Close, false, look);
    return img;
}

// A 100 x 20 caption: the title bar's grille runs through it from edge to
// edge, so it joins the fillers wherever it lands. In the middle the ridges
// give way to their groove, and in the groove sits either a text, in the
// lettering of the button glyphs and the bitmap font (5 rows, one-pixel
// strokes, no shadow), or, for the host's own frame, a small ornament.
Image paintCaption(const Look& look, const char* text) {
    Image cap = paintWindow(400, 116, look).crop(100, 0, CAPTION_WIDTH, kTitleHeight);
    constexpr int kMargin = 2; // of groove on either side of what it holds
    const int top = kGrilleTop + 1, rows = kGrilleBottom - kGrilleTop - 1;
    const int w = text ? textWidth(text) : 7;
    const int x = (CAPTION_WIDTH - w) / 2;
    cap.fill(x - kMargin, top, w + 2 * kMargin, rows, kDeep);
    if (text)
        drawText(cap, x, top, text, look.accent);
    else
        drawRows(cap, x, top, {"...o...", "..oao..", ".oabao.", "..oao..", "...o..."},
                 {{'o', look.accentDim}, {'a', look.accent}, {'b', look.accentBright}});
    return cap;
}

// The button images go where the mouse handling copies them from: the pressed
// ones into the frame's free space, the released pair over the active right
// corner and rolled-up right end, where the same buttons already are.
void paintButtonImages(Image& frame) {
    for (const ButtonArt& a : kButtonArt) {
        // Where each button of the pair lies inside a released image.
        const int shade = a.fromRight - buttonArt(ButtonImage::SHADE_PRESSED).fromRight;
        const int close = a.fromRight - buttonArt(ButtonImage::CLOSE_PRESSED).fromRight;
        switch (a.image) {
        case ButtonImage::SHADE_PRESSED:
            drawButton(frame, a.srcX, a.srcY, ButtonGlyph::RollUp, true, kActive);
            break;
        case ButtonImage::SHADE_PRESSED_ROLLED_UP:
            drawButton(frame, a.srcX, a.srcY, ButtonGlyph::RollDown, true, kActive);
            break;
        case ButtonImage::CLOSE_PRESSED:
            drawButton(frame, a.srcX, a.srcY, ButtonGlyph::Close, true, kActive);
            break;
        case ButtonImage::RELEASED:
            drawButton(frame, a.srcX + shade, a.srcY, ButtonGlyph::RollUp, false, kActive);
            drawButton(frame, a.srcX + close, a.srcY, ButtonGlyph::Close, false, kActive);
            break;
        case ButtonImage::RELEASED_ROLLED_UP:
            drawButton(frame, a.srcX + shade, a.srcY, ButtonGlyph::RollDown, false, kActive);
            drawButton(frame, a.srcX + close, a.srcY, ButtonGlyph::Close, false, kActive);
            break;
        }
    }
}

// Piece of a bottom part of the layout: the 38-row part of which the window
// shows the top 4 rows and the bottom 12; rows between repeat the 4th.
void putBottomPiece(Image& frame, const Image& win, int sx, int w, int dx, int dy) {
    int h = win.height;
    frame.blit(win, sx, h - 16, w, 4, dx, dy);
    for (int r = 4; r < 26; ++r) frame.blit(win, sx, h - 13, w, 1, dx, dy + r);
    frame.blit(win, sx, h - 12, w, 12, dx, dy + 26);
}

} // namespace

// ---------------------------------------------------------------------------
// Public pictures

const char* const* glyphRows(uint8_t code) {
    for (const Glyph& g : kGlyphs)
        if (g.code == code) return g.rows;
    return nullptr;
}

std::vector<FontCell> fontCells() {
    std::vector<FontCell> cells;
    for (const FontRow& row : kFontRows)
        for (int i = 0; i < row.count; ++i) cells.push_back({static_cast<uint8_t>(row.codes[i]), 5 * i, row.y});
    return cells;
}

Image makeFrame() {
    constexpr int kW = 300, kH = 145;
    Image frame(FRAME_WIDTH, FRAME_HEIGHT, kUnused);
    const Look* looks[2] = {&kActive, &kInactive};
    for (int i = 0; i < 2; ++i) {
        const Look& look = *looks[i];
        int row = 21 * i;
        Image win = paintWindow(kW, kH, look);
        frame.blit(win, 0, 0, 25, 20, 0, row);        // title left corner
        frame.blit(paintCaption(look, nullptr), 26, row); // caption, an ornament in place of text
        frame.blit(win, 50, 0, 25, 20, 127, row);     // title filler
        frame.blit(win, kW - 25, 0, 25, 20, 153, row); // title right corner with the buttons
        Image shade = paintShade(kW, look);
        frame.blit(shade, kW - 50, 0, 50, 14, 99, 42 + 15 * i); // rolled-up right end
        if (i == 0) {
            frame.hline(0, 20, 178, kOutline);
            putBottomPiece(frame, win, 50, 25, 179, 0);         // bottom filler
            frame.blit(win, 0, 20, 12, 29, 0, 42);              // left border
            frame.blit(win, kW - 20, 20, 20, 29, 31, 42);       // right border
            frame.blit(shade, 0, 0, 25, 14, 72, 42);            // rolled-up left end
            frame.blit(shade, 25, 0, 25, 14, 72, 57);           // rolled-up filler
            putBottomPiece(frame, win, 0, 125, 0, 72);          // bottom left part
            putBottomPiece(frame, win, kW - 150, 150, 126, 72); // bottom right part, grip in its last 20 columns
        }
    }
    paintButtonImages(frame);
    return frame;
}

Image makeFont() {
    Image font(FONT_WIDTH, FONT_HEIGHT, kFontBack);
    for (const FontCell& c : fontCells())
        if (const char* const* rows = glyphRows(c.code)) drawRows(font, c.x, c.y, rows, 5, kFontInk);
    return font;
}

Image makeCaption() {
    Image cap(CAPTION_WIDTH, CAPTION_HEIGHT, kOutline);
    cap.blit(paintCaption(kActive, "WINAMP FOLVANE"), 0, 0);
    cap.blit(paintCaption(kInactive, "WINAMP FOLVANE"), 0, 21);
    return cap;
}

namespace {

// The viewer's frame composed the way the display code composes it, for a
// window of w x h, so previews and the credits picture show every seam as it
// will be seen. Tiles run past the window's edge and are clipped by it.
Image composeNormal(const Image& frame, int w, int h, bool active) {
    Image out(w, h, 0x000000);
    int row = active ? 0 : 21;
    auto put = [&](int sx, int sy, int pw, int ph, int dx, int dy) { out.blit(frame, sx, sy, pw, ph, dx, dy); };
    for (int x = 25; x < w - 25; x += 25) put(127, row, 25, 20, x, 0);
    put(0, row, 25, 20, 0, 0);
    put(153, row, 25, 20, w - 25, 0);
    put(26, row, 100, 20, w / 2 - 50, 0);
    for (int y = 20; y < h; y += 29) put(0, 42, 12, 29, 0, y);
    for (int y = 20; y < h; y += 29) put(31, 42, 20, 29, w - 20, y);
    for (int x = 12; x < w - 20; x += 25) put(179, 0, 25, 4, x, h - 16);
    for (int x = 12; x < w - 20; x += 25) put(179, 26, 25, 12, x, h - 12);
    put(0, 72, 12, 4, 0, h - 16);
    put(256, 72, 20, 4, w - 20, h - 16);
    put(0, 98, 12, 12, 0, h - 12);
    put(256, 98, 20, 12, w - 20, h - 12);
    return out;
}

// The first cell of a code, or the space cell for a code the font lacks.
FontCell fontCell(uint8_t code) {
    const std::vector<FontCell> cells = fontCells();
    for (uint8_t want : {code, static_cast<uint8_t>(' ')})
        for (const FontCell& c : cells)
            if (c.code == want) return c;
    return cells.front();
}

// The rolled-up strip with a text centred in its band, as the display draws it.
Image composeShade(const Image& frame, const Image& font, int w, bool active, const char* text) {
    Image out(w, 14, 0x000000);
    auto put = [&](const Image& src, int sx, int sy, int pw, int ph, int dx, int dy) { out.blit(src, sx, sy, pw, ph, dx, dy); };
    put(frame, 72, 42, 25, 14, 0, 0);
    for (int x = 25; x < w - 50; x += 25) put(frame, 72, 57, 25, 14, x, 0);
    put(frame, 99, active ? 42 : 57, 50, 14, w - 50, 0);
    int n = static_cast<int>(std::strlen(text));
    FontCell space = fontCell(' ');
    for (int x = 5; x <= w - 40; x += 5) put(font, space.x, space.y, 5, 6, x, 4);
    put(font, space.x, space.y, 5, 6, w - 35, 4);
    int start = ((w - 30) - (5 * n + 5)) / 2 + 5;
    for (int k = 0; k < n; ++k) {
        int x = start + 5 * k;
        if (x < 5 || x > w - 35) continue;
        FontCell c = fontCell(static_cast<uint8_t>(text[k]));
        put(font, c.x, c.y, 5, 6, x, 4);
    }
    return out;
}

bool inDisc(double x, double y, double cx, double cy, double r) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; }

// The album cover shown in the miniature viewer: a sun setting behind two
// ranges of hills over still water.
Image paintCover(int w, int h) {
    Image img(w, h);
    const std::vector<uint32_t> sky = {0x140E2A, 0x2C1646, 0x55215E, 0x8E3163, 0xC94F5A, 0xEE8152, 0xFDB865};
    const std::vector<uint32_t> sun = {0xFFF2B0, 0xFFD36E, 0xFFA24C, 0xF2703E};
    const std::vector<uint32_t> water = {0x3A2456, 0x24183E, 0x150E28};
    const int horizon = h * 66 / 100;
    const double scx = w / 2.0, sr = h * 0.30, scy = horizon - sr * 0.45;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double px = x + 0.5, py = y + 0.5;
            uint32_t c;
            if (y < horizon) {
                c = ramp(sky, py / horizon, x, y);
                // The sun, cut by bands that widen toward the horizon.
                double below = py - (scy - sr * 0.15);
                bool band = below > 0 && std::fmod(below, 6.0) < 1.0 + below / 8.0;
                if (inDisc(px, py, scx, scy, sr)) c = band ? 0xC94F5A : ramp(sun, (py - (scy - sr)) / (1.6 * sr), x, y);
            } else {
                double t = (py - horizon) / (h - horizon);
                c = ramp(water, t, x, y);
                // The sun's glitter on the water: short strokes that narrow with depth.
                int k = y - horizon;
                double half = sr * (1.0 - t) * 0.8;
                if (k % 3 == 1 && std::fabs(px - scx) < half && (static_cast<int>(px - scx + 200) / 3 + k) % 4 != 0) c = t < 0.4 ? 0xFFA24C : 0xC94F5A;
            }
            img.set(x, y, c);
        }
    // Two ranges of hills, the far one lighter.
    for (int layer = 0; layer < 2; ++layer) {
        uint32_t c = layer == 0 ? 0x3B2150 : 0x1B1230;
        uint32_t rim = layer == 0 ? 0x6A3266 : 0x3B2150;
        for (int x = 0; x < w; ++x) {
            double fx = x / static_cast<double>(w);
            double top = layer == 0 ? horizon - 14 - 10 * std::sin(fx * 9.0 + 1.0) - 6 * std::sin(fx * 23.0)
                                    : horizon - 4 - 9 * std::fabs(std::sin(fx * 4.2 + 0.6)) - 3 * std::sin(fx * 31.0);
            int t = static_cast<int>(std::lround(top));
            if (layer == 1 && fx > 0.3 && fx < 0.7) t = std::max(t, horizon - 3);
            for (int y = t; y < horizon; ++y) img.set(x, y, y == t ? rim : c);
        }
    }
    return img;
}

// A compact disc, lit from the top left: a silver body whose sheen turns
// through a few tints with the angle, a clear hub and the hole.
void paintDisc(Image& img, double cx, double cy, double r) {
    const std::vector<uint32_t> sheen = {0x6C7896, 0x9AA6C4, 0xD4DCEC, 0xB4C6E0, 0xC9B4DA, 0x8E9AB8, 0x6C7896};
    for (int y = static_cast<int>(cy - r) - 1; y <= static_cast<int>(cy + r) + 1; ++y)
        for (int x = static_cast<int>(cx - r) - 1; x <= static_cast<int>(cx + r) + 1; ++x) {
            double px = x + 0.5, py = y + 0.5;
            double d = std::hypot(px - cx, py - cy);
            if (d > r) continue;
            uint32_t c;
            if (d > r - 1.2) c = 0x2E3450;
            else if (d > r - 2.2) c = 0xA8B2CC;
            else if (d < r * 0.12) continue; // the hole shows what lies behind
            else if (d < r * 0.16) c = 0x8E9AB8;
            else if (d < r * 0.34) c = d < r * 0.31 ? 0x4A5474 : 0x6C7896;
            else {
                double a = std::atan2(py - cy, px - cx); // -pi..pi
                double t = std::fmod(a / (2 * std::numbers::pi) + 1.0 + 0.1, 1.0);
                t = std::fmod(t * 2.0, 1.0); // the sheen repeats on the far side
                c = ramp(sheen, t, x, y);
                if (static_cast<int>(d) % 7 == 0) c = mix(c, 0x2E3450, 0.25);
            }
            img.set(x, y, c);
        }
}

// A booklet page seen behind the viewer: paper with lines of print.
void paintBooklet(Image& img, int x, int y, int w, int h) {
    img.fill(x + 3, y + 3, w, h, 0x0A0C16); // its shadow
    img.fill(x, y, w, h, 0xE8E2D2);
    ring(img, x, y, w, h, 0xF6F2E8, 0xB8B0A0);
    img.fill(x + 6, y + 8, w - 12, 3, 0x5A5070);
    for (int line = 0; line < 12; ++line) {
        int ly = y + 18 + 6 * line;
        if (ly + 2 > y + h - 6) break;
        int len = w - 12 - ((line * 7) % 5) * 3;
        if (line % 4 == 3) len /= 2;
        img.fill(x + 6, ly, len, 2, line % 4 == 0 ? 0x8A8070 : 0xA89E8C);
    }
}

// Big letters for the title: the font's glyphs at three times their size in a
// gold ramp, outlined, with a drop shadow.
void drawTitle(Image& img, int x, int y, const char* text) {
    const int s = 3;
    const int w = textWidth(text) * s, h = 5 * s;
    Image mask(w + 2, h + 2, 0);
    for (int k = 0; text[k] != 0; ++k)
        if (const char* const* rows = glyphRows(static_cast<uint8_t>(text[k])))
            for (int j = 0; j < 5; ++j)
                for (int i = 0; rows[j][i] != 0; ++i)
                    if (rows[j][i] == '#') mask.fill(1 + (5 * k + i) * s, 1 + j * s, s, s, 1);
    const std::vector<uint32_t> gold = {0xFFF0B8, 0xFFD874, 0xE8B04C, 0xB87A2C};
    for (int j = 0; j < mask.height; ++j)
        for (int i = 0; i < mask.width; ++i) {
            if (mask.at(i, j)) continue;
            bool edge = false;
            for (int dj = -1; dj <= 1; ++dj)
                for (int di = -1; di <= 1; ++di) {
                    int a = i + di, b = j + dj;
                    if (a >= 0 && b >= 0 && a < mask.width && b < mask.height && mask.at(a, b) == 1) edge = true;
                }
            if (edge) mask.set(i, j, 2);
        }
    for (int j = 0; j < mask.height; ++j)
        for (int i = 0; i < mask.width; ++i)
            if (mask.at(i, j) != 0) img.set(x + i - 1 + 2, y + j - 1 + 2, 0x05060C);
    for (int j = 0; j < mask.height; ++j)
        for (int i = 0; i < mask.width; ++i) {
            uint32_t m = mask.at(i, j);
            if (m == 2) img.set(x + i - 1, y + j - 1, 0x2A1C08);
            if (m == 1) img.set(x + i - 1, y + j - 1, ramp(gold, (j - 1) / static_cast<double>(h - 1), i, j));
        }
}

} // namespace

// ---------------------------------------------------------------------------
// Credits picture
//
// The page paints two lines of white text over the top band (at y 5 and 25),
// so that band stays dark and plain. The outer ring of pixels has a colour of
// its own: the loader makes the colour of the first pixel transparent, and
// only that ring may change with it.

constexpr uint32_t kCreditsEdge = 0xF4F4F8;

Image makeCredits() {
    const int w = CREDITS_WIDTH, h = CREDITS_HEIGHT;
    Image img(w, h);
    const std::vector<uint32_t> night = {0x0E111C, 0x131726, 0x181D30, 0x1E2439, 0x232A42};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double t = y < 48 ? 0.0 : (y - 48) / static_cast<double>(h - 48);
            // A soft glow behind the miniature viewer.
            double g = std::hypot((x - w / 2.0) / 150.0, (y - 195.0) / 120.0);
            img.set(x, y, ramp(night, std::max(t * 0.5, 1.0 - g), x, y));
        }
    img.fill(1, 1, w - 2, 46, 0x0E111C);
    img.hline(8, 46, w - 16, kGoldDeep);
    img.hline(8, 47, w - 16, 0x07080E);

    drawTitle(img, (w - textWidth("WINAMP FOLVANE") * 3) / 2, 66, "WINAMP FOLVANE");
    const char* sub = "THE ALBUM BOOKLET VIEWER";
    drawText(img, (w - textWidth(sub)) / 2, 89, sub, kSlateBright);

    // Behind the viewer: the booklet on the left, the disc on the right.
    paintBooklet(img, 10, 128, 62, 112);
    paintDisc(img, 238, 160, 42);

    Image frame = makeFrame();
    frame.blit(makeCaption(), 26, 0);
    const int vw = 175, vh = 145, vx = (w - vw) / 2, vy = 110;
    Image viewer = composeNormal(frame, vw, vh, true);
    viewer.blit(paintCover(vw - 32, vh - 36), 12, 20);
    img.fill(vx + 3, vy + 3, vw, vh, 0x05060C);
    img.blit(viewer, vx, vy);

    Image font = makeFont();
    Image strip = composeShade(frame, font, vw, true, "FRONT.JPG 1/4");
    img.fill(vx + 3, 272 + 3, vw, 14, 0x05060C);
    img.blit(strip, vx, 272);

    ring(img, 0, 0, w, h, kCreditsEdge, kCreditsEdge);
    // The system's 3-D greys would be swapped for its own colours on loading.
    for (uint32_t& c : img.pixels)
        if (c == 0x808080 || c == 0xC0C0C0 || c == 0xDFDFDF) c ^= 1;
    return img;
}

// ---------------------------------------------------------------------------
// Cursors: white shapes outlined in black, so they show on any backdrop.

namespace {

Cursor cursorFromRows(int id, const char* role, int hotX, int hotY, std::initializer_list<const char*> rows) {
    Cursor c;
    c.id = id;
    c.role = role;
    c.hotX = hotX;
    c.hotY = hotY;
    c.pixels.assign(CURSOR_SIZE * CURSOR_SIZE, CursorPixel::Clear);
    int y = 0;
    for (const char* row : rows) {
        for (int x = 0; row[x] != 0 && x < CURSOR_SIZE; ++x) {
            CursorPixel p = row[x] == 'k' ? CursorPixel::Black : row[x] == 'w' ? CursorPixel::White : row[x] == 'i' ? CursorPixel::Invert : CursorPixel::Clear;
            c.pixels[static_cast<size_t>(y * CURSOR_SIZE + x)] = p;
        }
        if (++y == CURSOR_SIZE) break;
    }
    return c;
}

} // namespace

std::vector<Cursor> makeCursors() {
    std::vector<Cursor> all;
    // 205: over the title bar, where a drag moves the window.
    all.push_back(cursorFromRows(205, "title bar: drag to move", 10, 10,
                                 {
                                     "..........k..........",
                                     ".........kwk.........",
                                     "........kwwwk........",
                                     ".......kwwwwwk.......",
                                     ".......kkkwkkk.......",
                                     ".........kwk.........",
                                     ".........kwk.........",
                                     "...kk....kwk....kk...",
                                     "..kwk....kwk....kwk..",
                                     ".kwwkkkkkkwkkkkkkwwk.",
                                     "kwwwwwwwwwwwwwwwwwwwk",
                                     ".kwwkkkkkkwkkkkkkwwk.",
                                     "..kwk....kwk....kwk..",
                                     "...kk....kwk....kk...",
                                     ".........kwk.........",
                                     ".........kwk.........",
                                     ".......kkkwkkk.......",
                                     ".......kwwwwwk.......",
                                     "........kwwwk........",
                                     ".........kwk.........",
                                     "..........k..........",
                                 }));
    // 206: the width grip of the rolled-up strip, which sizes sideways only.
    all.push_back(cursorFromRows(206, "rolled-up strip: size the width", 10, 5,
                                 {
                                     ".........kkk.........",
                                     ".........kwk.........",
                                     "...kk....kwk....kk...",
                                     "..kwk....kwk....kwk..",
                                     ".kwwkkkkkkwkkkkkkwwk.",
                                     "kwwwwwwwwwwwwwwwwwwwk",
                                     ".kwwkkkkkkwkkkkkkwwk.",
                                     "..kwk....kwk....kwk..",
                                     "...kk....kwk....kk...",
                                     ".........kwk.........",
                                     ".........kkk.........",
                                 }));
    // 207: over the close button.
    all.push_back(cursorFromRows(207, "close button", 0, 0,
                                 {
                                     "k...........",
                                     "kk..........",
                                     "kwk.........",
                                     "kwwk........",
                                     "kwwwk.......",
                                     "kwwwwk......",
                                     "kwwwwwk.....",
                                     "kwwwwwwk....",
                                     "kwwwwwwwk...",
                                     "kwwwwwwwwk..",
                                     "kwwwwkkkkkk.",
                                     "kwwkwk.......kk...kk",
                                     "kwk.kwk......kwk.kwk",
                                     "kk..kwk.......kwkwk.",
                                     "k....kwk.......kwk..",
                                     ".....kwk......kwkwk.",
                                     "......kk.....kwk.kwk",
                                     ".............kk...kk",
                                 }));
    // 208: the plain pointer, over the content, the borders and the buttons.
    all.push_back(cursorFromRows(208, "normal pointer", 0, 0,
                                 {
                                     "k...........",
                                     "kk..........",
                                     "kwk.........",
                                     "kwwk........",
                                     "kwwwk.......",
                                     "kwwwwk......",
                                     "kwwwwwk.....",
                                     "kwwwwwwk....",
                                     "kwwwwwwwk...",
                                     "kwwwwwwwwk..",
                                     "kwwwwkkkkkk.",
                                     "kwwkwk......",
                                     "kwk.kwk.....",
                                     "kk..kwk.....",
                                     "k....kwk....",
                                     ".....kwk....",
                                     "......kk....",
                                 }));
    // 209: the pointer over the rolled-up strip; a small strip rides beside it.
    all.push_back(cursorFromRows(209, "rolled-up strip: normal pointer", 0, 0,
                                 {
                                     "k...........",
                                     "kk..........",
                                     "kwk.........",
                                     "kwwk........",
                                     "kwwwk.......",
                                     "kwwwwk......",
                                     "kwwwwwk.....",
                                     "kwwwwwwk....",
                                     "kwwwwwwwk...",
                                     "kwwwwwwwwk..",
                                     "kwwwwkkkkkk.",
                                     "kwwkwk.......",
                                     "kwk.kwk.kkkkkkkkkkk",
                                     "kk..kwk.kwwwwwwwwwk",
                                     "k....kwkkwkkkkkkkwk",
                                     ".....kwkkwwwwwwwwwk",
                                     "......kkkkkkkkkkkkk",
                                 }));
    // 210: the resize grip in the bottom-right corner.
    all.push_back(cursorFromRows(210, "resize grip: size the window", 7, 7,
                                 {
                                     "kkkkkk.........",
                                     "kwwwwk.........",
                                     "kwwwk..........",
                                     "kwwwwk.........",
                                     "kwkwwwk........",
                                     "kk.kwwwk.......",
                                     "....kwwwk......",
                                     ".....kwwwk.....",
                                     "......kwwwk....",
                                     ".......kwwwk.kk",
                                     "........kwwwkwk",
                                     ".........kwwwwk",
                                     "..........kwwwk",
                                     ".........kwwwwk",
                                     ".........kkkkkk",
                                 }));
    return all;
}

// ---------------------------------------------------------------------------
// The plug-in's icon
//
// The frame's metal in a one- or two-ring bevel, a gold rim, and inside it a
// picture: a dusk sky, the sun low over a range of hills, dark water. At 16
// pixels the rings are thinner, so that the picture keeps ten pixels.

Image makeIcon(int s) {
    const bool big = s >= 32;
    Image img(s, s, kBody);
    ring(img, 0, 0, s, s, kOutline, kOutline);
    ring(img, 1, 1, s - 2, s - 2, kHigh, kDeep);
    if (big) ring(img, 2, 2, s - 4, s - 4, kLight, kShadow);
    const int rim = big ? 4 : 2;
    ring(img, rim, rim, s - 2 * rim, s - 2 * rim, kGoldBright, kGoldDeep);
    if (big) ring(img, rim + 1, rim + 1, s - 2 * rim - 2, s - 2 * rim - 2, kGold, kGoldDim);
    const int px = rim + (big ? 2 : 1), pw = s - 2 * px;

    const std::vector<uint32_t> sky = {0x2C1646, 0x55215E, 0x8E3163, 0xC94F5A, 0xEE8152, 0xFDB865};
    const std::vector<uint32_t> water = {0x3A2456, 0x150E28};
    const int horizon = pw * 65 / 100;
    const double scx = pw * 0.62, sr = pw * 0.22, scy = horizon - sr * 0.35;
    for (int y = 0; y < pw; ++y)
        for (int x = 0; x < pw; ++x) {
            double fx = (x + 0.5) / pw;
            double hill = horizon - pw * (0.10 + 0.09 * std::sin(fx * 6.0 + 0.4));
            uint32_t c;
            if (y >= horizon) c = ramp(water, (y - horizon + 0.5) / (pw - horizon), x, y);
            else if (y + 0.5 > hill) c = fx < 0.5 ? 0x3B2150 : 0x2A1840;
            else if (inDisc(x + 0.5, y + 0.5, scx, scy, sr)) c = y + 0.5 < scy ? 0xFFE69E : 0xFFA24C;
            else c = ramp(sky, (y + 0.5) / horizon, x, y);
            img.set(px + x, px + y, c);
        }
    // The sun's path on the water.
    for (int y = horizon + 1; y < pw; y += 2) img.hline(px + static_cast<int>(scx) - 1, px + y, big ? 3 : 2, 0xC94F5A);

    // Rounded corners: one pixel at 16, a step of three at 32.
    for (int cx : {0, s - 1})
        for (int cy : {0, s - 1}) {
            img.set(cx, cy, ICON_CLEAR);
            if (big) {
                img.set(cx == 0 ? 1 : s - 2, cy, ICON_CLEAR);
                img.set(cx, cy == 0 ? 1 : s - 2, ICON_CLEAR);
            }
        }
    if (big)
        for (int cx : {1, s - 2})
            for (int cy : {1, s - 2}) img.set(cx, cy, kOutline);
    return img;
}

Image makeWizardPicture() {
    const int w = WIZARD_WIDTH, h = WIZARD_HEIGHT;
    Image img(w, h);
    const std::vector<uint32_t> metal = {0x2C324C, 0x20253B, 0x141826, 0x0E111C};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.set(x, y, ramp(metal, y / static_cast<double>(h - 1), x, y));
    // The icon at four times its size, each pixel a block.
    const Image icon = makeIcon(32);
    const int scale = 4, ix = (w - 32 * scale) / 2, iy = 44;
    img.fill(ix + 6, iy + 6, 32 * scale, 32 * scale, kOutline); // its shadow
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const uint32_t c = icon.at(x, y);
            if (c != ICON_CLEAR) img.fill(ix + x * scale, iy + y * scale, scale, scale, c);
        }
    const char* const name = "FOLVANE";
    drawTitle(img, (w - textWidth(name) * 3) / 2, 206, name);
    img.hline(24, 232, w - 48, kGoldDim);
    const char* const line = "FOR WINAMP";
    drawText(img, (w - textWidth(line)) / 2, 240, line, kGold);
    return img;
}

// ---------------------------------------------------------------------------
// The stand-in player's windows (the demo's pictures only)

namespace {

// A sunken black well: a shadowed ring outside, an outline inside.
void well(Image& img, int x, int y, int w, int h, uint32_t inside = 0x000000) {
    ring(img, x - 2, y - 2, w + 4, h + 4, kShadow, kLight);
    ring(img, x - 1, y - 1, w + 2, h + 2, kOutline, kOutline);
    img.fill(x, y, w, h, inside);
}

// The metal body with its raised edge and a title bar: the grille on both
// sides of a centred name, the two buttons at the right.
Image playerBody(const char* title) {
    const int w = PLAYER_WIDTH, h = PLAYER_HEIGHT;
    Image img(w, h, kBody);
    ring(img, 0, 0, w, h, kOutline, kOutline);
    ring(img, 1, 1, w - 2, h - 2, kHigh, kDeep);
    ring(img, 2, 2, w - 4, h - 4, kLight, kShadow);
    drawGem(img, 4, 6, kActive);
    const int tw = textWidth(title), tx = (w - tw) / 2;
    drawRidges(img, 11, tx - 5, kActive);
    drawRidges(img, tx + tw + 4, shadeButtonX(w) - 3, kActive);
    drawText(img, tx, 7, title, kGold);
    drawButton(img, shadeButtonX(w), BUTTON_Y, ButtonGlyph::RollUp, false, kActive);
    drawButton(img, closeButtonX(w), BUTTON_Y, ButtonGlyph::Close, false, kActive);
    return img;
}

// A horizontal slider: a dark groove and a gold-rimmed knob at `at` (0..1).
void hslider(Image& img, int x, int y, int w, double at) {
    img.fill(x, y, w, 4, kChannel);
    ring(img, x, y, w, 4, kDeep, kLight);
    const int kx = x + static_cast<int>(std::lround(at * (w - 10)));
    img.fill(kx, y - 3, 10, 10, kFace);
    ring(img, kx, y - 3, 10, 10, kGoldBright, kGoldDeep);
    img.vline(kx + 4, y - 1, 6, kGoldDim);
}

// A vertical slider of the equalizer, its knob at `at` (0 bottom, 1 top).
void vslider(Image& img, int x, int y, int h, double at) {
    img.fill(x, y, 5, h, kChannel);
    ring(img, x, y, 5, h, kDeep, kLight);
    const int ky = y + static_cast<int>(std::lround((1.0 - at) * (h - 7)));
    img.fill(x - 3, ky, 11, 7, kFace);
    ring(img, x - 3, ky, 11, 7, kGoldBright, kGoldDeep);
    img.hline(x - 1, ky + 3, 7, kGoldDim);
}

// A small raised button with a label in the font or a glyph from rows.
void smallButton(Image& img, int x, int y, int w, int h, const char* label, bool lit = false) {
    img.fill(x, y, w, h, kFace);
    ring(img, x, y, w, h, kHigh, kOutline);
    img.hline(x + 1, y + h - 2, w - 2, kShadow);
    if (label) drawText(img, x + (w - textWidth(label)) / 2, y + (h - 5) / 2, label, lit ? kFontInk : kGold);
}

void glyphButton(Image& img, int x, int y, std::initializer_list<const char*> glyph) {
    smallButton(img, x, y, 23, 18, nullptr);
    const int gw = static_cast<int>(std::strlen(*glyph.begin())), gh = static_cast<int>(glyph.size());
    drawRows(img, x + (23 - gw) / 2, y + (18 - gh) / 2, glyph, {{'#', kGold}, {'o', kGoldDeep}});
}

// The font's glyphs at twice their size: the time display.
void drawBigText(Image& img, int x, int y, const char* text, uint32_t colour) {
    for (int k = 0; text[k] != 0; ++k)
        if (const char* const* rows = glyphRows(static_cast<uint8_t>(text[k])))
            for (int j = 0; j < 5; ++j)
                for (int i = 0; rows[j][i] != 0; ++i)
                    if (rows[j][i] == '#') img.fill(x + (5 * k + i) * 2, y + j * 2, 2, 2, colour);
}

Image playerMain() {
    Image img = playerBody("WINAMP");
    // The display: the time, a play mark and a spectrum.
    well(img, 12, 22, 90, 40);
    drawRows(img, 16, 26, {"#...", "##..", "###.", "##..", "#..."}, {{'#', kFontInk}});
    drawBigText(img, 36, 25, "1:23", kFontInk);
    const std::vector<uint32_t> bars = {0x2FA83A, 0x6CD050, 0xC8E060, 0xF0B040};
    for (int b = 0; b < 19; ++b) {
        const int bh = 3 + static_cast<int>(std::lround(9.0 * std::fabs(std::sin(b * 0.9 + 0.5)) * (1.0 - b / 30.0)));
        for (int j = 0; j < bh; ++j) img.hline(16 + 4 * b, 58 - j, 3, ramp(bars, j / 12.0, b, j));
    }
    // The title display (the host writes the song into it), bit rate and
    // sample rate, and the mono / stereo marks.
    well(img, PLAYER_TITLE_AREA.x, PLAYER_TITLE_AREA.y, PLAYER_TITLE_AREA.w, PLAYER_TITLE_AREA.h, kFontBack);
    well(img, 112, 41, 17, 8, kFontBack);
    drawText(img, 113, 43, "192", kFontInk);
    drawText(img, 133, 43, "KBPS", kGold);
    well(img, 160, 41, 12, 8, kFontBack);
    drawText(img, 161, 43, "44", kFontInk);
    drawText(img, 176, 43, "KHZ", kGold);
    drawText(img, 212, 43, "MONO", kSlateDim);
    drawText(img, 236, 43, "STEREO", kFontInk);
    // Volume and balance, the position in the song.
    hslider(img, 112, 57, 68, 0.7);
    hslider(img, 186, 57, 40, 0.5);
    smallButton(img, 232, 53, 14, 11, "EQ", true);
    smallButton(img, 248, 53, 14, 11, "PL", true);
    hslider(img, 14, 75, 247, 0.31);
    // Previous, play, pause, stop, next; eject.
    const int by = 88;
    glyphButton(img, 14, by, {"#..#", "#.##", "####", "#.##", "#..#"});
    glyphButton(img, 37, by, {"#...", "##..", "###.", "##..", "#..."});
    glyphButton(img, 60, by, {"##.##", "##.##", "##.##", "##.##", "##.##"});
    glyphButton(img, 83, by, {"#####", "#####", "#####", "#####", "#####"});
    glyphButton(img, 106, by, {"#..#", "##.#", "####", "##.#", "#..#"});
    glyphButton(img, 133, by, {"..#..", ".###.", "#####", ".....", "#####"});
    smallButton(img, 166, by + 3, 44, 12, "SHUFFLE");
    smallButton(img, 212, by + 3, 26, 12, "REP");
    drawGem(img, 250, by + 6, kActive);
    return img;
}

Image playerEqualizer() {
    Image img = playerBody("EQUALIZER");
    smallButton(img, 14, 18, 25, 11, "ON", true);
    smallButton(img, 41, 18, 30, 11, "AUTO");
    smallButton(img, 219, 18, 42, 11, "PRESETS");
    // The curve the sliders make, in a small well.
    const double bands[10] = {0.72, 0.66, 0.55, 0.44, 0.40, 0.46, 0.58, 0.66, 0.70, 0.74};
    well(img, 86, 18, 113, 19);
    img.hline(86, 27, 113, kShadow);
    for (int x = 0; x < 113; ++x) {
        const double f = x / 112.0 * 9.0;
        const int i = std::min(static_cast<int>(f), 8);
        const double v = bands[i] + (bands[i + 1] - bands[i]) * (f - i);
        img.set(86 + x, 18 + static_cast<int>(std::lround((1.0 - v) * 18)), kGold);
    }
    // Preamp and the ten bands, with their scale marks.
    vslider(img, 21, 44, 60, 0.58);
    drawText(img, 10, 106, "PREAMP", kGoldDim);
    drawText(img, 36, 45, "+12", kGoldDim);
    drawText(img, 41, 72, "0", kGoldDim);
    drawText(img, 36, 99, "-12", kGoldDim);
    for (int i = 0; i < 10; ++i) vslider(img, 80 + 18 * i, 44, 60, bands[i]);
    const char* const labels[] = {"60", "170", "310", "600", "1K", "3K", "6K", "12K", "14K", "16K"};
    for (int i = 0; i < 10; ++i) drawText(img, 82 + 18 * i - textWidth(labels[i]) / 2, 106, labels[i], kGoldDim);
    return img;
}

Image playerPlaylist() {
    const int w = PLAYER_WIDTH, h = PLAYER_HEIGHT;
    Image img = playerBody("PLAYLIST");
    well(img, 12, 20, w - 24, h - 42);
    const char* const songs[] = {"1. OPENING", "2. HARBOUR LIGHTS", "3. THE LONG ROAD", "4. PAPER MOONS",
                                 "5. EVENING TIDE", "6. NO SCANS", "7. LAST CALL", "8. HOMEWARD", "9. CODA"};
    const char* const times[] = {"3:12", "4:05", "2:48", "5:31", "3:57", "4:20", "3:03", "6:14", "1:58"};
    for (int i = 0; i < 9; ++i) {
        const int y = 23 + 8 * i;
        if (y + 6 > h - 22) break;
        if (i == 0) img.fill(13, y - 1, w - 26, 7, 0x1C2448);
        const uint32_t ink = i == 0 ? 0xFFFFFF : kFontInk;
        drawText(img, 15, y, songs[i], ink);
        drawText(img, w - 14 - textWidth(times[i]), y, times[i], ink);
    }
    // The bottom bar: the list's buttons and the running time.
    const int by = h - 17;
    smallButton(img, 12, by, 24, 12, "ADD");
    smallButton(img, 38, by, 24, 12, "REM");
    smallButton(img, 64, by, 24, 12, "SEL");
    smallButton(img, 90, by, 28, 12, "MISC");
    well(img, 172, by + 2, 50, 8, kFontBack);
    drawText(img, 174, by + 3, "1:23/3:12", kFontInk);
    smallButton(img, 236, by, 27, 12, "LIST");
    return img;
}

} // namespace

Image makePlayerWindow(PlayerWindow which) {
    switch (which) {
    case PLAYER_MAIN: return playerMain();
    case PLAYER_EQUALIZER: return playerEqualizer();
    case PLAYER_PLAYLIST: break;
    case PLAYER_WINDOW_COUNT: break;
    }
    return playerPlaylist();
}

// ---------------------------------------------------------------------------
// Palette reduction

bool toPaletted(const Image& image, PalettedImage& out) {
    out = PalettedImage{};
    out.width = image.width;
    out.height = image.height;
    if (image.pixels.empty()) return false;
    std::map<uint32_t, uint8_t> index;
    out.indices.reserve(image.pixels.size());
    for (uint32_t c : image.pixels) {
        auto it = index.find(c);
        if (it == index.end()) {
            if (out.palette.size() == 256) return false;
            it = index.emplace(c, static_cast<uint8_t>(out.palette.size())).first;
            out.palette.push_back(c);
        }
        out.indices.push_back(it->second);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Encoders

using imagewrite::appendLe16;
using imagewrite::appendLe32;

std::vector<uint8_t> encodeBmp24(const Image& image) {
    const std::vector<uint8_t> rgb = imagewrite::rgbBytes(image.pixels.data(), image.pixels.size());
    return imagewrite::encodeBmp24({image.width, image.height, 3, rgb.data()});
}

std::vector<uint8_t> encodeCur(const Cursor& cursor) {
    constexpr uint32_t kMaskBytes = CURSOR_SIZE * CURSOR_SIZE / 8;
    constexpr uint32_t kImageBytes = 40 + 8 + 2 * kMaskBytes;
    std::vector<uint8_t> b;
    appendLe16(b, 0); // reserved
    appendLe16(b, 2); // a cursor file
    appendLe16(b, 1); // one image
    b.push_back(CURSOR_SIZE);
    b.push_back(CURSOR_SIZE);
    b.push_back(2); // colours of the XOR image
    b.push_back(0);
    appendLe16(b, static_cast<uint32_t>(cursor.hotX));
    appendLe16(b, static_cast<uint32_t>(cursor.hotY));
    appendLe32(b, kImageBytes);
    appendLe32(b, 22); // the image follows the one directory entry
    // The image's height counts the XOR and the AND mask together.
    imagewrite::appendBmpInfoHeader(b, CURSOR_SIZE, 2 * CURSOR_SIZE, 1, 2 * kMaskBytes, 2);
    appendLe32(b, 0x000000); // index 0 black
    appendLe32(b, 0xFFFFFF); // index 1 white
    auto mask = [&](bool andMask) {
        for (int y = CURSOR_SIZE - 1; y >= 0; --y)
            for (int x0 = 0; x0 < CURSOR_SIZE; x0 += 8) {
                uint8_t byte = 0;
                for (int k = 0; k < 8; ++k) {
                    CursorPixel p = cursor.pixels[static_cast<size_t>(y * CURSOR_SIZE + x0 + k)];
                    bool bit = andMask ? (p == CursorPixel::Clear || p == CursorPixel::Invert)
                                       : (p == CursorPixel::White || p == CursorPixel::Invert);
                    if (bit) byte |= static_cast<uint8_t>(0x80 >> k);
                }
                b.push_back(byte);
            }
    };
    mask(false);
    mask(true);
    return b;
}

std::vector<uint8_t> encodeIco(const std::vector<Image>& images) {
    std::vector<uint8_t> b;
    appendLe16(b, 0); // reserved
    appendLe16(b, 1); // an icon file
    appendLe16(b, static_cast<uint32_t>(images.size()));
    auto maskStride = [](int w) { return static_cast<uint32_t>((w + 31) / 32 * 4); };
    auto imageBytes = [&](const Image& im) {
        return 40 + static_cast<uint32_t>(im.width * im.height * 4) + maskStride(im.width) * static_cast<uint32_t>(im.height);
    };
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
    for (const Image& im : images) {
        b.push_back(static_cast<uint8_t>(im.width)); // 256 would be 0; ours are small
        b.push_back(static_cast<uint8_t>(im.height));
        b.push_back(0); // no palette
        b.push_back(0);
        appendLe16(b, 1);  // planes
        appendLe16(b, 32); // bits per pixel
        appendLe32(b, imageBytes(im));
        appendLe32(b, offset);
        offset += imageBytes(im);
    }
    for (const Image& im : images) {
        // The height counts the colour image and the AND mask together.
        imagewrite::appendBmpInfoHeader(b, im.width, 2 * im.height, 32, imageBytes(im) - 40, 0, 0);
        for (int y = im.height - 1; y >= 0; --y)
            for (int x = 0; x < im.width; ++x) {
                uint32_t c = im.at(x, y);
                bool clear = c == ICON_CLEAR;
                appendLe32(b, clear ? 0 : (0xFF000000u | (c & 0xFFFFFF))); // blue, green, red, alpha
            }
        for (int y = im.height - 1; y >= 0; --y) {
            std::vector<uint8_t> row(maskStride(im.width), 0);
            for (int x = 0; x < im.width; ++x)
                if (im.at(x, y) == ICON_CLEAR) row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
            b.insert(b.end(), row.begin(), row.end());
        }
    }
    return b;
}

std::vector<uint8_t> encodePng(const Image& image, int scale) {
    scale = std::max(scale, 1);
    Image big(image.width * scale, image.height * scale);
    for (int y = 0; y < big.height; ++y)
        for (int x = 0; x < big.width; ++x) big.set(x, y, image.at(x / scale, y / scale));
    const std::vector<uint8_t> rgb = imagewrite::rgbBytes(big.pixels.data(), big.pixels.size());
    return imagewrite::encodePng({big.width, big.height, 3, rgb.data()});
}

// ---------------------------------------------------------------------------
// Previews

Image cursorPreview(const Cursor& cursor) {
    Image img(CURSOR_SIZE, CURSOR_SIZE);
    for (int y = 0; y < CURSOR_SIZE; ++y)
        for (int x = 0; x < CURSOR_SIZE; ++x) {
            uint32_t back = ((x / 4 + y / 4) & 1) ? 0x9098A8 : 0x5A6070;
            uint32_t c = back;
            switch (cursor.pixels[static_cast<size_t>(y * CURSOR_SIZE + x)]) {
            case CursorPixel::Clear: break;
            case CursorPixel::Black: c = 0x000000; break;
            case CursorPixel::White: c = 0xFFFFFF; break;
            case CursorPixel::Invert: c = back ^ 0xFFFFFF; break;
            }
            img.set(x, y, c);
        }
    if (cursor.hotX >= 0 && cursor.hotX < CURSOR_SIZE && cursor.hotY >= 0 && cursor.hotY < CURSOR_SIZE) img.set(cursor.hotX, cursor.hotY, 0xFF2020);
    return img;
}


namespace {

// A button image drawn into a window as a press draws it.
void putButton(Image& window, const Image& frame, ButtonImage image) {
    const Blit b = buttonBlit(image, window.width);
    window.blit(frame, b.srcX, b.srcY, b.w, b.h, b.dstX, b.dstY);
}

} // namespace

Image windowPreview(const Image& frame, const Image& caption, const Image& font) {
    Image withCaption = frame;
    withCaption.blit(caption, 26, 0);
    Image out(2 * 275 + 30, 116 + 145 + 2 * 14 + 60, 0x707888);
    out.blit(composeNormal(withCaption, 275, 116, true), 10, 10);
    out.blit(composeNormal(withCaption, 275, 116, false), 295, 10);
    out.blit(composeNormal(withCaption, 150, 145, true), 10, 136);
    // Pressed buttons drawn over active windows, as a press shows them.
    Image pressed = composeNormal(withCaption, 175, 145, true);
    putButton(pressed, frame, ButtonImage::CLOSE_PRESSED);
    out.blit(pressed, 170, 136);
    // The host's own frame, whose caption holds an ornament in place of text.
    Image host = composeNormal(frame, 200, 145, true);
    putButton(host, frame, ButtonImage::SHADE_PRESSED);
    out.blit(host, 355, 136);
    out.blit(composeShade(withCaption, font, 275, true, "WINAMP FOLVANE"), 10, 291);
    out.blit(composeShade(withCaption, font, 275, false, "WINAMP FOLVANE"), 295, 291);
    out.blit(composeShade(withCaption, font, 150, true, "WINAMP FOLVANE"), 10, 315);
    Image shade = composeShade(withCaption, font, 200, true, "0123456789 .:()-'!_+\\/[]^&%,=$#");
    putButton(shade, frame, ButtonImage::SHADE_PRESSED_ROLLED_UP);
    out.blit(shade, 170, 315);
    return out;
}

// ---------------------------------------------------------------------------
// Writing

namespace {

bool writeFile(const std::string& dir, const char* name, const std::vector<uint8_t>& data, std::string& error) {
    if (data.empty()) {
        error = std::string("nothing to write for ") + name;
        return false;
    }
    return imagewrite::writeFile(dir + "/" + name, data, error);
}

} // namespace

bool writeArt(const std::string& dir, std::string& error) {
    PalettedImage credits;
    if (!toPaletted(makeCredits(), credits)) {
        error = "the credits picture holds more than 256 colours";
        return false;
    }
    if (!writeFile(dir, "frame.bmp", encodeBmp24(makeFrame()), error) || !writeFile(dir, "font.bmp", encodeBmp24(makeFont()), error) ||
        !writeFile(dir, "caption.bmp", encodeBmp24(makeCaption()), error) || !writeFile(dir, "credits.bmp", encodeBmp8(credits), error))
        return false;
    for (const Cursor& c : makeCursors()) {
        std::string name = "cursor_" + std::to_string(c.id) + ".cur";
        if (!writeFile(dir, name.c_str(), encodeCur(c), error)) return false;
    }
    std::vector<Image> icons;
    for (int size : ICON_SIZES) icons.push_back(makeIcon(size));
    if (!writeFile(dir, "folvane.ico", encodeIco(icons), error)) return false;
    if (!writeFile(dir, "wizard.bmp", encodeBmp24(makeWizardPicture()), error)) return false;
    // The stand-in player's windows, for the demo's pictures.
    const char* const players[PLAYER_WINDOW_COUNT] = {"player_main.bmp", "player_equalizer.bmp", "player_playlist.bmp"};
    for (int i = 0; i < PLAYER_WINDOW_COUNT; ++i)
        if (!writeFile(dir, players[i], encodeBmp24(makePlayerWindow(static_cast<PlayerWindow>(i))), error)) return false;
    return true;
}

bool writePreviews(const std::string& dir, std::string& error) {
    Image frame = makeFrame(), font = makeFont(), caption = makeCaption();
    if (!writeFile(dir, "frame.png", encodePng(frame, 4), error) || !writeFile(dir, "font.png", encodePng(font, 6), error) ||
        !writeFile(dir, "caption.png", encodePng(caption, 6), error) || !writeFile(dir, "credits.png", encodePng(makeCredits(), 2), error) ||
        !writeFile(dir, "credits_x4.png", encodePng(makeCredits().crop(50, 100, 240, 200), 4), error) ||
        !writeFile(dir, "window.png", encodePng(windowPreview(frame, caption, font), 2), error) ||
        !writeFile(dir, "window_x4.png", encodePng(windowPreview(frame, caption, font).crop(90, 0, 195, 130), 6), error))
        return false;
    std::vector<Cursor> cursors = makeCursors();
    Image sheet(static_cast<int>(cursors.size()) * (CURSOR_SIZE + 4) + 4, CURSOR_SIZE + 8, 0x303440);
    for (size_t i = 0; i < cursors.size(); ++i) sheet.blit(cursorPreview(cursors[i]), 4 + static_cast<int>(i) * (CURSOR_SIZE + 4), 4);
    if (!writeFile(dir, "cursors.png", encodePng(sheet, 6), error)) return false;
    Image icons(16 + 32 + 12, 32 + 8, 0x9098A8);
    int at = 4;
    for (int size : ICON_SIZES) {
        Image icon = makeIcon(size);
        for (uint32_t& c : icon.pixels)
            if (c == ICON_CLEAR) c = 0x9098A8;
        icons.blit(icon, at, 4);
        at += size + 4;
    }
    if (!writeFile(dir, "icon.png", encodePng(icons, 8), error)) return false;
    if (!writeFile(dir, "wizard.png", encodePng(makeWizardPicture(), 2), error)) return false;
    Image player(PLAYER_WIDTH, PLAYER_HEIGHT * PLAYER_WINDOW_COUNT);
    for (int i = 0; i < PLAYER_WINDOW_COUNT; ++i) player.blit(makePlayerWindow(static_cast<PlayerWindow>(i)), 0, PLAYER_HEIGHT * i);
    return writeFile(dir, "player.png", encodePng(player, 3), error);
}

} // namespace folvane::artgen
