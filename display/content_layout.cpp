/*
 * Works out where content goes and draws nothing itself. contentArea gives the rectangle and
 * textBlockTop the start of the text block; visibleTextLines and textLineRect take both, to choose
 * the lines and to place each one. Positions are computed in 64 bits and narrowed last, so a long
 * text does not overflow. The two lettering functions return lists of font-cell copies, and the
 * strip's list must be painted in order, as later copies cover earlier ones.
 */
#include "display/content_layout.h"

#include <algorithm>
#include <climits>

#include "display/skin_rules.h"

namespace folvane {

namespace {

int32_t saturate32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Quotients rounded down and up, for a positive divisor.
int64_t floorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
// Integer division truncates toward zero, so negative values are handled apart: -7 by 5 gives -2
// from floorDiv and -1 here.
int64_t ceilDiv(int64_t a, int64_t b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); }

// Looked up at compile time, so a font table without this cell fails the build and its uses need
// no test.
constexpr Point SPACE_CELL = *findTextFontCell(FONT_SPACE_CODE);
constexpr Point TRUNCATION_MARK_CELL = *findTextFontCell(FONT_TRUNCATION_MARK_CODE);

} // namespace

Rect contentArea(int32_t W, int32_t H, bool fullScreen) {
    W = std::max<int32_t>(W, 0);
    H = std::max<int32_t>(H, 0);
    if (fullScreen) return {0, 0, W, H};
    // A window smaller than its frame can put the right edge left of the left one;
    // visibleTextLines shows no lines in such an area.
    return {LEFT_BORDER_WIDTH, TITLE_BAR_HEIGHT, W - RIGHT_BORDER_WIDTH, H - BOTTOM_BORDER_HEIGHT};
}

DecodeTarget decodeTargetFor(int32_t W, int32_t H, bool fullScreen, const PluginSettings& s, bool win9xFamily,
                             uint32_t background) {
    DecodeTarget t{contentArea(W, H, fullScreen), s.fitImage, s.keepRatio, s.smoothResize, win9xFamily};
    t.background = background;
    t.exifOrientation = s.exifOrientation;
    t.colourManagement = s.colourManagement;
    return t;
}

int64_t textBlockTop(int32_t H, bool fullScreen, int32_t alignVer, int32_t lineHeight, int32_t lineCount) {
    const int64_t total = int64_t{lineHeight} * lineCount;
    const int64_t h = H;
    switch (alignVer) {
    case TEXT_ALIGN_MIDDLE:
        // In full screen, 10 lines of 20 pixels at a height of 100 start at 50 - 100 = -50, cut
        // off equally above and below.
        return fullScreen ? h / 2 - total / 2 : (h - 36) / 2 - total / 2 + 20;
    case TEXT_ALIGN_BOTTOM:
        return fullScreen ? h - total : h - total - BOTTOM_BORDER_HEIGHT;
    default:
        // TEXT_ALIGN_TOP, and whatever else a hand-edited file holds.
        return fullScreen ? 0 : TITLE_BAR_HEIGHT;
    }
}

Rect textLineRect(const Rect& area, int64_t blockTop, int32_t index, int32_t lineHeight) {
    const int64_t top = blockTop + int64_t{index} * lineHeight;
    return {area.left, saturate32(top), area.right, saturate32(top + lineHeight)};
}

LineRange visibleTextLines(const Rect& area, int64_t blockTop, int32_t lineHeight, int32_t lineCount) {
    // This also keeps the divisor positive, as floorDiv and ceilDiv require.
    if (lineHeight <= 0 || lineCount <= 0 || area.bottom <= area.top || area.right <= area.left) return {0, 0};
    // Line i spans [blockTop + i*h, blockTop + (i+1)*h) and shows when that
    // meets [area.top, area.bottom).
    const int64_t first = floorDiv(int64_t{area.top} - blockTop, lineHeight);
    const int64_t last = ceilDiv(int64_t{area.bottom} - blockTop, lineHeight);
    const int64_t begin = std::clamp<int64_t>(first, 0, lineCount);
    const int64_t end = std::clamp<int64_t>(last, begin, lineCount);
    return {static_cast<int32_t>(begin), static_cast<int32_t>(end)};
}

std::vector<Blit> titleTextBlits(std::string_view name, int32_t W) noexcept {
    if (name.size() > size_t{INT32_MAX} / 8) return {};
    const int64_t w = std::max<int32_t>(W, 0);
    const int64_t cells = static_cast<int64_t>(name.size()) + 2;
    const int64_t start = w / 2 - FONT_CELL_WIDTH * cells / 2;
    constexpr int64_t CORNER = 25; // the title bar's corner pieces
    std::vector<Blit> out;
    try {
        for (int64_t k = 0; k < cells; ++k) {
            const int64_t x = start + FONT_CELL_WIDTH * k;
            // Cells are kept or dropped whole, and those kept lie inside the window, so x fits 32
            // bits below.
            if (x < CORNER || x + FONT_CELL_WIDTH > w - CORNER) continue;
            std::optional<Point> found;
            // Cell 0 is the leading space, so the name's bytes sit one cell further on; the last
            // cell is the closing space.
            if (k > 0 && k <= static_cast<int64_t>(name.size()))
                found = findTextFontCell(static_cast<uint8_t>(name[static_cast<size_t>(k - 1)]));
            const Point src = found ? *found : SPACE_CELL;
            out.push_back({src.x, src.y, FONT_CELL_WIDTH, FONT_CELL_HEIGHT, static_cast<int32_t>(x), TITLE_TEXT_Y});
        }
    } catch (...) {
        return {};
    }
    return out;
}

std::vector<Blit> shadeTextBlits(std::string_view text, int32_t W, int32_t alignment) noexcept {
    // No text that fits a 32-bit process comes near; the bound keeps 5n in range.
    if (text.size() > size_t{INT32_MAX}) return {};
    const int64_t w = std::max<int32_t>(W, 0);
    const int64_t n = static_cast<int64_t>(text.size());
    const int64_t bandEnd = w - 35; // the last cell of the band starts here
    if (alignment != 1 && alignment != 2) alignment = 0;

    int64_t start = 5;
    if (alignment == 2) start = w - 30 - 5 * n;
    // At W = 275, 10 characters start at (245 - 55) / 2 + 5 = 100 and end at 150, midway between 5
    // and 245.
    if (alignment == 1) start = ((w - 30) - (5 * n + 5)) / 2 + 5;

    const int64_t bandCells = w - 40 >= 5 ? (w - 40 - 5) / 5 + 1 : 0;
    // The characters whose cells start from 5 to bandEnd. At W = 275, 60 characters set to the
    // right start at -55, so characters 12 to 59 are drawn, at 5 to 240.
    const int64_t kBegin = std::max<int64_t>(0, ceilDiv(5 - start, 5));
    const int64_t kEnd = std::min<int64_t>(n, floorDiv(bandEnd - start, 5) + 1);
    // At W = 275 bandEnd is 240: 48 characters just fit, and 49 are truncated.
    const bool truncated = 5 * n > bandEnd;
    const int64_t marks = truncated ? (alignment == 1 ? 2 : 1) : 0;

    auto cell = [](Point src, int64_t x) {
        return Blit{src.x, src.y, FONT_CELL_WIDTH, FONT_CELL_HEIGHT, static_cast<int32_t>(x), SHADE_TEXT_Y};
    };
    std::vector<Blit> out;
    try {
        // This is the exact number of copies pushed below, so none of those calls allocates. They
        // stand outside the try, and an exception there would end the program, as the function is
        // noexcept. A new push needs its place in this sum.
        out.reserve(static_cast<size_t>(bandCells + 1 + std::max<int64_t>(0, kEnd - kBegin) + marks));
    } catch (...) {
        return {};
    }
    for (int64_t x = 5; x <= w - 40; x += 5) out.push_back(cell(SPACE_CELL, x));
    out.push_back(cell(SPACE_CELL, bandEnd));
    for (int64_t k = kBegin; k < kEnd; ++k) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed.
        const auto found = findTextFontCell(static_cast<uint8_t>(text[static_cast<size_t>(k)]));
        out.push_back(cell(found ? *found : SPACE_CELL, start + 5 * k));
    }
    // The marks come last so that they cover the characters already placed at the band's ends.
    if (truncated) {
        if (alignment != 2) out.push_back(cell(TRUNCATION_MARK_CELL, bandEnd));
        if (alignment != 0) out.push_back(cell(TRUNCATION_MARK_CELL, 5));
    }
    return out;
}

} // namespace folvane
