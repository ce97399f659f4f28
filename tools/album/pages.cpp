/*
 * Composes the five pictures by painting in layers: background first, then artwork, text and bars,
 * each covering what lies below. Layout flows down the page through the y values that the text
 * helpers return, while footers are placed from the bottom edge. Within a page one generator
 * serves the paper, the text bars and other random widths, so adding, removing or reordering a
 * draw changes what follows it. The artwork and the scan finish take seeds of their own and are
 * not disturbed by that. All pages but the front cover are laid on a scanner bed before the finish
 * is applied.
 */
#include "pages.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "blocky_font.h"

namespace folvane::album {

const char* const ALBUM_ARTIST = "The Folvane Ensemble";
const char* const ALBUM_TITLE = "Printed Insert";
const char* const ALBUM_YEAR = "2026";
// The back card prints the sum as fixed text (3:41 + 4:05 = 7:46), so a changed length needs that
// string changed as well.
const TrackEntry TRACKS[2] = {{"Opening", "3:41"}, {"Second Song", "4:05"}};

namespace {

// The insert's print colours.
constexpr Rgb NIGHT = rgb(0x1c2150);
constexpr Rgb PLUM = rgb(0x6d2f5e);
constexpr Rgb EMBER = rgb(0xe4744c);
constexpr Rgb SUN_LIGHT = rgb(0xffdc8a);
constexpr Rgb SUN_DARK = rgb(0xe4523c);
constexpr Rgb CREAM = rgb(0xf4ead0);
constexpr Rgb PAPER = rgb(0xeee5d0);
constexpr Rgb WHITE_PAPER = rgb(0xf3f0e8);
constexpr Rgb INK = rgb(0x2a2420);
constexpr Rgb GREY_INK = rgb(0x5a534c);
constexpr Rgb SCAN_LID = rgb(0xeaeae6);

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// Two gradients joined at t = 0.55, where both give PLUM, so no step shows. For t = 0.775 the
// second is half way: 0.225 / 0.45 = 0.5.
Rgb skyAt(double t) { return t < 0.55 ? mix(NIGHT, PLUM, t / 0.55) : mix(PLUM, EMBER, (t - 0.55) / 0.45); }

// The setting sun over the sea that every printed part of the album carries,
// drawn at any size.
Canvas artwork(int w, int h, uint64_t seed) {
    Rng rng(seed);
    Canvas art(w, h, NIGHT);
    // Round shapes and stroke widths scale with the shorter side, so the wide strip on the back
    // card keeps them in proportion to its height.
    double m = std::min(w, h);
    int horizon = static_cast<int>(h * 0.68);
    for (int y = 0; y < horizon; ++y) art.fill(0, y, w, 1, skyAt(static_cast<double>(y) / horizon));
    verticalGradient(art, 0, horizon, w, h - horizon, scaled(PLUM, 0.7), scaled(NIGHT, 0.8));

    // a few faint stars high up
    for (int i = 0; i < w * h / 9000; ++i)
        disc(art, rng.unit() * w, rng.unit() * horizon * 0.5, rng.between(0.5, 1.4), CREAM, rng.between(0.3, 0.8));

    // big soft circles behind everything
    disc(art, w * 0.86, h * 0.14, m * 0.24, CREAM, 0.07);
    disc(art, w * 0.08, h * 0.86, m * 0.34, EMBER, 0.12);
    // The rings grow fainter outward: alpha falls from 0.27 for the first to 0.09 for the seventh.
    for (int k = 1; k <= 7; ++k) ring(art, w * 0.2, h * 0.26, m * 0.045 * k, std::max(1.0, m / 400), CREAM, 0.3 - k * 0.03);

    // the sun, sunk to the horizon, its lower half cut by bands of sky
    double cx = w * 0.6, r = m * 0.25, cy = horizon - r * 0.45;
    double period = r * 0.11;
    // Stopping at the horizon is what sinks the sun: the part of the disc below it is never
    // painted.
    for (int y = std::max(0, static_cast<int>(cy - r - 1)); y < horizon; ++y) {
        if (y > cy) {
            // the gaps widen toward the horizon
            double t = (y - cy) / (horizon - cy);
            // A skipped row keeps the sky painted earlier. On the 600-pixel cover the period is
            // 16.5 rows; half way to the horizon (t = 0.5) about the first 6.2 rows of a period
            // are gap, and close to the horizon about three quarters are.
            if (std::fmod(y - cy, period) < period * t * 0.75) continue;
        }
        for (int x = std::max(0, static_cast<int>(cx - r - 1)); x <= std::min(w - 1, static_cast<int>(cx + r + 1)); ++x) {
            double d = std::hypot(x - cx, y - cy);
            // Gives a one-pixel soft edge: full cover at r - 0.5, half at r, none from r + 0.5
            // outward.
            double cover = clamp01(r - d + 0.5);
            // The horizon lies 1.45 r below the sun's top, so the shade gets to about 0.9 of the
            // way to SUN_DARK there.
            if (cover > 0) art.blend(x, y, mix(SUN_LIGHT, SUN_DARK, clamp01((y - (cy - r)) / (1.6 * r))), cover);
        }
    }
    ring(art, cx, cy, r * 1.25, std::max(1.5, m / 250), SUN_LIGHT, 0.25);

    // its trail on the water
    for (int y = horizon + 2; y < h; y += std::max(3, static_cast<int>(m / 90))) {
        double t = static_cast<double>(y - horizon) / (h - horizon);
        // The strokes narrow from 0.9 r at the horizon toward 0.3 r at the bottom edge, then are
        // shortened at random; their alpha fades toward zero over the same distance.
        double half = r * (0.9 - 0.6 * t) * rng.between(0.5, 1.0);
        double shift = rng.centred() * r * 0.15;
        line(art, cx - half + shift, y, cx + half + shift, y, std::max(1.0, m / 300), SUN_LIGHT, 0.55 * (1.0 - t));
    }
    art.fill(0, horizon, w, std::max(1, static_cast<int>(m / 300)), SUN_LIGHT, 0.35);
    return art;
}

// The last steps of every scan: the glass's dust, the lamp and the sensor.
void finishScan(Canvas& c, uint64_t seed, int specks) {
    Rng rng(seed);
    // The order matters: the lamp dims the dust together with the page, and the grain comes last
    // so that its strength is not scaled by the lamp.
    dust(c, rng, specks);
    lampFalloff(c, 0.035);
    grain(c, rng, 3.0);
}

// Draws the border wholly outside the given rectangle, so a picture of that size can be blitted
// into it afterwards without covering the border. The top and bottom strips include the corners.
void frame(Canvas& c, int x, int y, int w, int h, int thickness, Rgb colour) {
    c.fill(x - thickness, y - thickness, w + 2 * thickness, thickness, colour);
    c.fill(x - thickness, y + h, w + 2 * thickness, thickness, colour);
    c.fill(x - thickness, y, thickness, h, colour);
    c.fill(x + w, y, thickness, h, colour);
}

// Changes ASCII letters only, whatever the locale; other bytes pass through.
std::string upper(std::string s) {
    for (char& ch : s)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return s;
}

// The track list of the back card: number, title, a dotted leader and the length.
int trackList(Canvas& c, int x, int y, int right, int cell) {
    // The returned y is one pitch below the last song, which is the row where the caller prints
    // the total.
    int pitch = textHeight(cell) + cell * 4;
    for (size_t i = 0; i < std::size(TRACKS); ++i) {
        std::string number = std::to_string(i + 1);
        std::string title = upper(TRACKS[i].title);
        std::string length = TRACKS[i].length;
        drawText(c, x, y, number + ".", cell, INK, 1);
        // The column is measured from a fixed two-digit sample, so titles line up whatever the
        // width of their number.
        int titleX = x + textWidth("00.", cell) + 3 * cell;
        drawText(c, titleX, y, title, cell, INK, 1);
        int lengthX = right - textWidth(length, cell);
        drawText(c, lengthX, y, length, cell, INK, 1);
        // The dots start two cells after the title and stop short of the length by at least a
        // cell. With cell = 3 that is a 2-pixel dot every 6 pixels.
        for (int dx = titleX + textWidth(title, cell) + 2 * cell; dx + cell < lengthX - cell; dx += 2 * cell)
            c.fill(dx, y + 6 * cell, cell - 1, cell - 1, GREY_INK);
        y += pitch;
    }
    return y;
}

// The bars are random widths and encode nothing; the printed number is fixed text.
void barcode(Canvas& c, Rng& rng, int x, int y, int w, int h) {
    c.fill(x, y, w, h, rgb(0xfbfaf6));
    int bx = x + 8, right = x + w - 8, barsBottom = y + h - 22;
    while (bx < right) {
        int bar = rng.range(1, 3), gap = rng.range(1, 3);
        // A bar that would run into the right margin is dropped whole, which keeps 8 clear pixels
        // on both sides.
        if (bx + bar > right) break;
        c.fill(bx, y + 8, bar, barsBottom - y - 8, INK);
        bx += bar + gap;
    }
    drawTextCentred(c, x + w / 2, barsBottom + 5, "4 260012 026", 2, INK);
}

} // namespace

Canvas makeFrontCover() {
    Canvas cover = artwork(600, 600, 11);
    std::string title = upper(ALBUM_TITLE), artist = upper(ALBUM_ARTIST);
    // the title block: bold cream capitals with a soft drop of shadow
    drawTextCentred(cover, 303, 47, title, 6, NIGHT, 1, 0.45);
    // Drawn after its shadow and 3 pixels up and to the left of it, so the shadow shows only at
    // the lower right.
    drawTextCentred(cover, 300, 44, title, 6, CREAM, 1);
    cover.fill(130, 104, 340, 2, CREAM, 0.7);
    drawTextCentred(cover, 300, 118, artist, 3, CREAM, 0, 0.9);
    drawText(cover, 600 - 24 - textWidth(ALBUM_YEAR, 2), 600 - 24 - textHeight(2), ALBUM_YEAR, 2, CREAM, 0, 0.8);
    finishScan(cover, 12, 18);
    return cover;
}

Canvas makeBackCard() {
    constexpr int W = 760, H = 600, SPINE = 38;
    Rng rng(21);
    Canvas card(W, H, PAPER);
    paper(card, PAPER, rng);
    std::string spine = upper(ALBUM_ARTIST) + "  " + upper(ALBUM_TITLE);
    for (int x : {0, W - SPINE}) {
        card.fill(x, 0, SPINE, H, NIGHT);
        // The text is turned, so its height is centred across the spine and its width along the
        // card.
        drawTextDown(card, x + (SPINE - textHeight(2)) / 2, (H - textWidth(spine, 2)) / 2, spine, 2, CREAM);
    }
    // the folds, pressed into the card
    card.fill(SPINE, 0, 1, H, scaled(PAPER, 0.82));
    card.fill(W - SPINE - 1, 0, 1, H, scaled(PAPER, 0.82));

    // The artwork is 682 pixels wide and covers columns 39 to 720, which leaves the fold lines at
    // 38 and 721 visible.
    card.blit(artwork(W - 2 * SPINE - 2, 170, 22), SPINE + 1, 0);
    drawText(card, SPINE + 34, 58, upper(ALBUM_TITLE), 4, CREAM, 1);
    drawText(card, SPINE + 36, 102, upper(ALBUM_ARTIST), 2, CREAM, 0, 0.85);

    int y = trackList(card, SPINE + 34, 214, W - SPINE - 60, 3);
    drawText(card, W - SPINE - 60 - textWidth("TOTAL 7:46", 2), y, "TOTAL 7:46", 2, GREY_INK);

    TextBlock credits;
    credits.x = SPINE + 34;
    credits.y = y + 50;
    credits.width = 420;
    credits.lines = 5;
    credits.pitch = 19;
    credits.barHeight = 8;
    credits.ink = GREY_INK;
    textBars(card, rng, credits);

    barcode(card, rng, W - SPINE - 60 - 140, H - 120, 140, 86);
    // the label's mark
    ring(card, SPINE + 70, H - 76, 30, 3, INK);
    drawTextCentred(card, SPINE + 70, H - 76 - textHeight(3) / 2, "FV", 3, INK, 1);
    // The copy keeps the ink and the alignment flags; only place and size are changed below.
    TextBlock small = credits;
    small.x = SPINE + 120;
    small.y = H - 86;
    small.width = 300;
    small.lines = 3;
    small.pitch = 13;
    small.barHeight = 5;
    textBars(card, rng, small);

    // Everything printed must be on the card by now, so that it tilts with it; dust and grain
    // belong to the scanner and are added to the tilted result.
    Canvas scan = onScanBed(card, 14, -0.35, SCAN_LID);
    finishScan(scan, 23, 22);
    return scan;
}

Canvas makeBookletPage() {
    // The page plus the bed margin on both sides gives the picture's size: 1160 + 2 * 20 = 1200.
    constexpr int W = 1160, H = 1160, BAND = 250;
    Rng rng(31);
    Canvas page(W, H, PAPER);
    paper(page, PAPER, rng);

    // the title block across the top of the page
    verticalGradient(page, 0, 0, W, BAND, NIGHT, scaled(PLUM, 0.85));
    std::string title = upper(ALBUM_TITLE);
    drawTextCentred(page, W / 2 + 4, 58, title, 11, scaled(NIGHT, 0.5), 3, 0.6);
    drawTextCentred(page, W / 2, 54, title, 11, CREAM, 3);
    drawTextCentred(page, W / 2, 168, upper(ALBUM_ARTIST), 4, rgb(0xf2b27a), 1);
    page.fill(0, BAND, W, 6, EMBER);

    // The text column ends at 550, 50 pixels short of the artwork, and the artwork ends at 1080,
    // leaving the same 80-pixel margin as on the left.
    constexpr int LEFT = 80, COLUMN = 470, ART_X = 600, ART = 480;
    int y = 310;
    for (size_t t = 0; t < std::size(TRACKS); ++t) {
        std::string heading = std::to_string(t + 1) + "  " + upper(TRACKS[t].title);
        drawText(page, LEFT, y, heading, 4, PLUM, 1);
        y += textHeight(4) + 30;
        // Each number is one paragraph's line count. The temporary vector lives until the loop
        // ends.
        for (int lines : t == 0 ? std::vector<int>{5, 4, 6} : std::vector<int>{5, 2}) {
            TextBlock p;
            p.x = LEFT;
            p.y = y;
            p.width = COLUMN;
            p.lines = lines;
            p.pitch = 22;
            p.barHeight = 10;
            p.ink = INK;
            // Each paragraph starts 18 pixels below the end of the one before, so line counts can
            // change without fixing positions by hand.
            y = textBars(page, rng, p) + 18;
        }
        y += 40;
    }

    frame(page, ART_X, 310, ART, ART, 4, INK);
    page.blit(artwork(ART, ART, 32), ART_X, 310);
    TextBlock caption;
    caption.x = ART_X;
    caption.y = 310 + ART + 24;
    caption.width = ART;
    caption.lines = 2;
    caption.pitch = 20;
    caption.barHeight = 8;
    caption.ink = GREY_INK;
    int below = textBars(page, rng, caption) + 40;

    // a pull quote in larger type, set off by a rule
    page.fill(ART_X, below, 6, 150, EMBER);
    TextBlock quote;
    quote.x = ART_X + 30;
    quote.y = below + 14;
    quote.width = ART - 40;
    quote.lines = 4;
    quote.pitch = 34;
    quote.barHeight = 16;
    quote.ink = PLUM;
    textBars(page, rng, quote);
    for (int k = 0; k < 3; ++k) ring(page, ART_X + ART - 40 - k * 36, below + 200, 12, 3, EMBER, 0.9);

    page.fill(LEFT, H - 80, W - 2 * LEFT, 2, GREY_INK);
    drawText(page, LEFT, H - 60, upper(ALBUM_TITLE), 2, GREY_INK);
    drawTextCentred(page, W / 2, H - 62, "1", 3, INK, 1);

    Canvas scan = onScanBed(page, 20, -0.5, SCAN_LID);
    finishScan(scan, 33, 40);
    return scan;
}

Canvas makeLyricsPage() {
    constexpr int W = 604, H = 534, STRIP = 18;
    Rng rng(41);
    Canvas page(W, H, PAPER);
    paper(page, PAPER, rng);
    verticalGradient(page, 0, 0, STRIP, H, PLUM, EMBER);

    // Centres on the paper beside the coloured strip, not on the whole page: 18 + 586 / 2 = 311.
    int centre = STRIP + (W - STRIP) / 2;
    drawTextCentred(page, centre, 36, upper(TRACKS[1].title), 4, PLUM, 1);
    int oy = 36 + textHeight(4) + 26;
    ring(page, centre, oy, 9, 2, EMBER);
    disc(page, centre - 34, oy, 3, EMBER);
    disc(page, centre + 34, oy, 3, EMBER);
    // This rule and the next mirror each other, covering the span from 50 to 110 pixels out from
    // the centre.
    page.fill(centre - 110, oy, 60, 1, EMBER);
    page.fill(centre + 50, oy, 60, 1, EMBER);

    int y = oy + 34;
    for (int stanza = 0; stanza < 4; ++stanza) {
        TextBlock verse;
        verse.x = centre - 170;
        verse.y = y;
        verse.width = 340;
        verse.lines = 4;
        verse.pitch = 16;
        verse.barHeight = 7;
        verse.ink = INK;
        verse.centred = true;
        y = textBars(page, rng, verse) + 14;
    }
    drawTextCentred(page, centre, H - 34, "2", 2, GREY_INK, 1);

    Canvas scan = onScanBed(page, 13, 0.8, SCAN_LID);
    finishScan(scan, 42, 16);
    return scan;
}

Canvas makeCreditsPage() {
    constexpr int W = 396, H = 570, PHOTO_W = 336, PHOTO_H = 170;
    Rng rng(51);
    Canvas page(W, H, WHITE_PAPER);
    paper(page, WHITE_PAPER, rng);
    drawText(page, 30, 30, "CREDITS", 4, INK, 1);

    // a group picture of the ensemble: five silhouettes against a lit wall
    Canvas photo(PHOTO_W, PHOTO_H, {});
    verticalGradient(photo, 0, 0, PHOTO_W, PHOTO_H, rgb(0xb8b4ae), rgb(0x57524c));
    disc(photo, PHOTO_W * 0.7, PHOTO_H * 0.3, 90, rgb(0xe6e2da), 0.35);
    // Each row holds the head's centre as fractions of the photo's width and height, then a size
    // factor that scales the whole figure.
    const double kPeople[][3] = {{0.14, 0.52, 0.9}, {0.33, 0.44, 1.05}, {0.52, 0.5, 0.95}, {0.7, 0.42, 1.1}, {0.88, 0.55, 0.85}};
    for (const auto& p : kPeople) {
        double px = PHOTO_W * p[0], py = PHOTO_H * p[1], s = p[2];
        Rgb tone = scaled(rgb(0x35302c), rng.between(0.8, 1.2));
        // shoulders rounding into a body that runs out of the picture
        double body = 25 * s, shoulders = py + 48 * s;
        disc(photo, px, shoulders, body, tone);
        // The height runs past the photo's lower edge, where the canvas drops it. For the first
        // figure the left edge is 47.04 - 22.5 + 0.5, cut to 25, and the width is 45.
        photo.fill(static_cast<int>(px - body + 0.5), static_cast<int>(shoulders), static_cast<int>(2 * body), PHOTO_H, tone);
        disc(photo, px, py + 14 * s, 7 * s, tone); // neck
        disc(photo, px, py, 16 * s, tone);         // head
        // The highlight fades to the figure's own tone at its rim, so it blends into the head
        // without an outline.
        shadedDisc(photo, px - 4 * s, py - 3 * s, 12 * s, rgb(0x8a847c), tone, 0.35);
    }
    // A separate generator keeps the photo's noise from shifting the page's later random widths.
    // The noise goes on before the blit, so only the photo gets this coarser grain.
    Rng photoGrain(52);
    grain(photo, photoGrain, 7.0);
    frame(page, 30, 80, PHOTO_W, PHOTO_H, 2, INK);
    page.blit(photo, 30, 80);

    TextBlock caption;
    caption.x = 30;
    caption.y = 80 + PHOTO_H + 16;
    caption.width = PHOTO_W;
    caption.lines = 2;
    caption.pitch = 15;
    caption.barHeight = 6;
    caption.ink = GREY_INK;
    int y = textBars(page, rng, caption) + 20;

    // role on the left, name on the right
    for (int i = 0; i < 6; ++i) {
        // The longest role bar ends at 30 + 120 = 150, clear of the names that start at 190.
        page.fill(30, y, rng.range(50, 120), 7, GREY_INK, 0.6);
        int nx = 190;
        for (int words = rng.range(2, 3); words > 0; --words) {
            int len = rng.range(30, 70);
            // Three long words could reach 190 + 3 * 70 + 2 * 5 = 410, beyond the right margin at
            // 366, so a word that does not fit ends the name.
            if (nx + len > W - 30) break;
            page.fill(nx, y, len, 8, INK, 0.75);
            nx += len + 5;
        }
        y += 22;
    }
    y += 12;
    drawText(page, 30, y, "RECORDED 2026", 2, INK, 1);
    page.fill(30, H - 52, W - 60, 1, GREY_INK);
    drawTextCentred(page, W / 2, H - 38, "(P) 2026 " + upper(ALBUM_ARTIST), 2, GREY_INK);

    Canvas scan = onScanBed(page, 12, -0.6, SCAN_LID);
    finishScan(scan, 53, 14);
    return scan;
}

} // namespace folvane::album
