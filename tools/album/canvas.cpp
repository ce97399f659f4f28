/*
 * Paints shapes, textures and simulated scan effects into an RGB pixel buffer held row by row,
 * three bytes a pixel. Shapes work out how much of each pixel they cover and pass that as alpha to
 * Canvas::blend, which mixes the colour in and writes it through set, where clipping happens.
 * Textures and text bars take their variation from an Rng passed by the caller; each draw advances
 * its state, so the order of calls and the number of draws decide the resulting picture. onScanBed
 * leaves its page as it is and returns a new, larger canvas.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>

namespace folvane::album {

namespace {

// The limits are tested before the cast because converting an out-of-range value to uint8_t would
// wrap: 260 would turn into 4 instead of 255.
uint8_t clampByte(double v) {
    if (v <= 0.0) return 0;
    if (v >= 255.0) return 255;
    return static_cast<uint8_t>(std::lround(v));
}

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// Does no bounds check, so x and y must already be inside the canvas. Widening to size_t first
// keeps the product from overflowing int on large canvases.
size_t offsetOf(const Canvas& c, int x, int y) {
    return (static_cast<size_t>(y) * static_cast<size_t>(c.width) + static_cast<size_t>(x)) * 3;
}

// The box of pixels a round shape of radius r around (cx, cy) can touch.
struct Box {
    // Both ends are inclusive. For a shape wholly off the canvas a start lies beyond its end, and
    // the loops over the box do not run.
    int x0, y0, x1, y1;
};
Box boxAround(const Canvas& c, double cx, double cy, double r) {
    // The extra pixel on each side leaves room for the soft edge: centre 10 and radius 3 give 6 to
    // 14 before clipping.
    return {std::max(0, static_cast<int>(std::floor(cx - r - 1))), std::max(0, static_cast<int>(std::floor(cy - r - 1))),
            std::min(c.width - 1, static_cast<int>(std::ceil(cx + r + 1))),
            std::min(c.height - 1, static_cast<int>(std::ceil(cy + r + 1)))};
}

// Keeps 0 and 1 in place but is flat at both, so neighbouring noise cells meet without a visible
// crease. A quarter becomes 0.15625.
double smooth(double t) { return t * t * (3.0 - 2.0 * t); }

// Value noise on a grid of `cell` pixels: smooth hills between -1 and 1.
class ValueNoise {
public:
    // at() reads the grid point to the right and below as well, hence the 2 extra. Width 100 with
    // cell 48 gives 4 columns; x = 99 lies in cell 2 and reads columns 2 and 3. Filling the grid
    // takes one draw per point.
    ValueNoise(int width, int height, int cell, Rng& rng)
        : cell_(cell), cols_(width / cell + 2), rows_(height / cell + 2),
          values_(static_cast<size_t>(cols_) * static_cast<size_t>(rows_)) {
        for (double& v : values_) v = rng.unit() * 2.0 - 1.0;
    }
    // Blends the four surrounding grid values, first across and then down. The weights stay within
    // 0 and 1, so the result never leaves the range of the grid values.
    double at(int x, int y) const {
        int gx = x / cell_;
        int gy = y / cell_;
        double tx = smooth(static_cast<double>(x % cell_) / cell_);
        double ty = smooth(static_cast<double>(y % cell_) / cell_);
        double top = value(gx, gy) + (value(gx + 1, gy) - value(gx, gy)) * tx;
        double bottom = value(gx, gy + 1) + (value(gx + 1, gy + 1) - value(gx, gy + 1)) * tx;
        return top + (bottom - top) * ty;
    }

private:
    double value(int gx, int gy) const {
        return values_[static_cast<size_t>(gy) * static_cast<size_t>(cols_) + static_cast<size_t>(gx)];
    }
    // values_ is sized from cols_ and rows_, and members are initialised in the order declared, so
    // it has to stay after them.
    int cell_, cols_, rows_;
    std::vector<double> values_;
};

} // namespace

Rgb mix(Rgb a, Rgb b, double t) {
    // Clamping lets callers pass a ratio that overshoots, as shadedDisc does near its far rim.
    t = clamp01(t);
    return {clampByte(a.r + (b.r - a.r) * t), clampByte(a.g + (b.g - a.g) * t), clampByte(a.b + (b.b - a.b) * t)};
}

Rgb scaled(Rgb c, double factor) { return {clampByte(c.r * factor), clampByte(c.g * factor), clampByte(c.b * factor)}; }

uint32_t Rng::next() {
    // splitmix64
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

// Divides by 2 to the 32nd, so the result can be 0 but never reaches 1.
double Rng::unit() { return next() / 4294967296.0; }

// The sum of two even draws favours the middle: values lie between -1 and 1 and cluster around 0.
// Uses two draws.
double Rng::centred() { return unit() + unit() - 1.0; }

int Rng::range(int low, int high) {
    // Returns without drawing, so an empty or single-value range does not advance the generator.
    if (high <= low) return low;
    // Both ends are included: range(0, 3) takes the remainder by 4 and gives 0 to 3.
    return low + static_cast<int>(next() % static_cast<uint32_t>(high - low + 1));
}

Canvas::Canvas(int w, int h, Rgb fill) : width(w), height(h), rgb(static_cast<size_t>(w) * static_cast<size_t>(h) * 3) {
    for (size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = fill.r;
        rgb[i + 1] = fill.g;
        rgb[i + 2] = fill.b;
    }
}

// Unlike set, this does not check its coordinates; the caller has to stay inside.
Rgb Canvas::at(int x, int y) const {
    size_t o = offsetOf(*this, x, y);
    return {rgb[o], rgb[o + 1], rgb[o + 2]};
}

void Canvas::set(int x, int y, Rgb c) {
    if (!inside(x, y)) return;
    size_t o = offsetOf(*this, x, y);
    rgb[o] = c.r;
    rgb[o + 1] = c.g;
    rgb[o + 2] = c.b;
}

void Canvas::blend(int x, int y, Rgb c, double alpha) {
    // The check must come before at(), which would otherwise read outside the buffer.
    if (!inside(x, y) || alpha <= 0.0) return;
    set(x, y, mix(at(x, y), c, alpha));
}

void Canvas::fill(int x, int y, int w, int h, Rgb c, double alpha) {
    // Clipping the rectangle first avoids visiting pixels off the canvas: x = -3 with w = 10
    // paints columns 0 to 6.
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    int x1 = std::min(x + w, width), y1 = std::min(y + h, height);
    for (int py = y0; py < y1; ++py)
        for (int px = x0; px < x1; ++px) blend(px, py, c, alpha);
}

void Canvas::blit(const Canvas& src, int dx, int dy) {
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x) set(dx + x, dy + y, src.at(x, y));
}

void verticalGradient(Canvas& c, int x, int y, int w, int h, Rgb top, Rgb bottom) {
    for (int py = 0; py < h; ++py) {
        // Dividing by h - 1 makes the last row exactly `bottom`; a single row takes `top`,
        // avoiding a division by zero.
        Rgb row = mix(top, bottom, h > 1 ? static_cast<double>(py) / (h - 1) : 0.0);
        c.fill(x, y + py, w, 1, row);
    }
}

void diagonalGradient(Canvas& c, Rgb a, Rgb b) {
    // This is x + y at the bottom right pixel, so that corner gets exactly `b`. It is 0 for a
    // single pixel.
    double span = static_cast<double>(c.width + c.height - 2);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) c.set(x, y, mix(a, b, span > 0 ? (x + y) / span : 0.0));
}

void disc(Canvas& c, double cx, double cy, double r, Rgb colour, double alpha) {
    Box b = boxAround(c, cx, cy, r);
    for (int y = b.y0; y <= b.y1; ++y)
        for (int x = b.x0; x <= b.x1; ++x) {
            double d = std::hypot(x - cx, y - cy);
            // The edge fades over one pixel: with r = 5, full cover up to distance 4.5, half at 5
            // and none from 5.5.
            c.blend(x, y, colour, alpha * clamp01(r - d + 0.5));
        }
}

void shadedDisc(Canvas& c, double cx, double cy, double r, Rgb light, Rgb dark, double alpha) {
    // The highlight sits up and to the left of the centre. The far rim is about 1.53 r away from
    // it, beyond the 1.4 r where the colour is fully `dark`.
    double hx = cx - r * 0.35, hy = cy - r * 0.4;
    Box b = boxAround(c, cx, cy, r);
    for (int y = b.y0; y <= b.y1; ++y)
        for (int x = b.x0; x <= b.x1; ++x) {
            double d = std::hypot(x - cx, y - cy);
            double cover = clamp01(r - d + 0.5);
            if (cover <= 0.0) continue;
            double t = std::hypot(x - hx, y - hy) / (r * 1.4);
            c.blend(x, y, mix(light, dark, t), alpha * cover);
        }
}

void ring(Canvas& c, double cx, double cy, double r, double thickness, Rgb colour, double alpha) {
    Box b = boxAround(c, cx, cy, r + thickness);
    for (int y = b.y0; y <= b.y1; ++y)
        for (int x = b.x0; x <= b.x1; ++x) {
            // Distance from the circle itself, so the thickness is split to both sides of r.
            // Radius 10 with thickness 2 is half covered at 9 and 11.
            double d = std::fabs(std::hypot(x - cx, y - cy) - r);
            c.blend(x, y, colour, alpha * clamp01(thickness / 2 - d + 0.5));
        }
}

void line(Canvas& c, double x0, double y0, double x1, double y1, double thickness, Rgb colour, double alpha) {
    double dx = x1 - x0, dy = y1 - y0;
    double length2 = dx * dx + dy * dy;
    int bx0 = std::max(0, static_cast<int>(std::floor(std::min(x0, x1) - thickness - 1)));
    int by0 = std::max(0, static_cast<int>(std::floor(std::min(y0, y1) - thickness - 1)));
    int bx1 = std::min(c.width - 1, static_cast<int>(std::ceil(std::max(x0, x1) + thickness + 1)));
    int by1 = std::min(c.height - 1, static_cast<int>(std::ceil(std::max(y0, y1) + thickness + 1)));
    for (int y = by0; y <= by1; ++y)
        for (int x = bx0; x <= bx1; ++x) {
            // The nearest point on the segment, as a fraction of its length. Clamping it gives the
            // line round ends, and a segment of no length becomes a dot.
            double t = length2 > 0 ? clamp01(((x - x0) * dx + (y - y0) * dy) / length2) : 0.0;
            double d = std::hypot(x - (x0 + t * dx), y - (y0 + t * dy));
            c.blend(x, y, colour, alpha * clamp01(thickness / 2 - d + 0.5));
        }
}

void paper(Canvas& c, Rgb tone, Rng& rng) {
    // Broad clouds and fine fibres draw from the same generator, so swapping these two lines would
    // change the paper.
    ValueNoise clouds(c.width, c.height, 48, rng);
    ValueNoise fibres(c.width, c.height, 7, rng);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            // Stays within 2.6 percent of the tone. One factor for all three channels varies the
            // brightness and keeps the hue, apart from rounding and clamping.
            double v = 1.0 + 0.018 * clouds.at(x, y) + 0.008 * fibres.at(x, y);
            c.set(x, y, scaled(tone, v));
        }
}

void grain(Canvas& c, Rng& rng, double amount) {
    for (size_t i = 0; i < c.rgb.size(); i += 3) {
        // One shift is shared by the three channels and a weaker one added to each, so the grain
        // is mostly grey with a slight tint.
        double luma = rng.centred() * amount;
        for (size_t k = 0; k < 3; ++k) c.rgb[i + k] = clampByte(c.rgb[i + k] + luma + rng.centred() * amount * 0.3);
    }
}

void dust(Canvas& c, Rng& rng, int count) {
    for (int i = 0; i < count; ++i) {
        double x = rng.unit() * c.width, y = rng.unit() * c.height;
        bool dark = rng.unit() < 0.7;
        Rgb colour = dark ? rgb(0x302c28) : rgb(0xffffff);
        if (rng.unit() < 0.25) {
            // a bit of fluff: a short bent hair
            double angle = rng.unit() * 6.283, length = rng.between(6, 18);
            // The middle of the hair is pushed up to 3 pixels off the straight path on each axis;
            // the two segments meeting there make the bend.
            double mx = x + std::cos(angle) * length * 0.5 + rng.centred() * 3;
            double my = y + std::sin(angle) * length * 0.5 + rng.centred() * 3;
            line(c, x, y, mx, my, 0.8, colour, 0.35);
            line(c, mx, my, x + std::cos(angle) * length, y + std::sin(angle) * length, 0.8, colour, 0.35);
        } else {
            disc(c, x, y, rng.between(0.4, 1.3), colour, rng.between(0.25, 0.6));
        }
    }
}

void lampFalloff(Canvas& c, double falloff) {
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            // Squaring t below keeps the left side nearly even: a falloff of 0.2 leaves 0.95
            // halfway and 0.8 at the right edge. The max keeps a canvas one pixel wide from
            // dividing by zero.
            double t = static_cast<double>(x) / std::max(1, c.width - 1);
            c.set(x, y, scaled(c.at(x, y), 1.0 - falloff * t * t));
        }
}

// Goes over the output pixels and looks each one up in the page, so the turn leaves no holes.
// Positive degrees turn the page clockwise on screen. The output grows only by the margin, so
// corners that swing out beyond it are cut off.
Canvas onScanBed(const Canvas& page, int margin, double degrees, Rgb bed) {
    Canvas out(page.width + 2 * margin, page.height + 2 * margin, bed);
    double a = degrees * 3.14159265358979 / 180.0;
    double cs = std::cos(a), sn = std::sin(a);
    double ocx = (out.width - 1) / 2.0, ocy = (out.height - 1) / 2.0;
    double pcx = (page.width - 1) / 2.0, pcy = (page.height - 1) / 2.0;
    // How far a point lies inside the nearest page edge, negative outside. Pixel centres are whole
    // numbers, so the edges are at -0.5 and width - 0.5.
    auto insideDistance = [&](double u, double v) {
        return std::min(std::min(u + 0.5, page.width - 0.5 - u), std::min(v + 0.5, page.height - 0.5 - v));
    };
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            // back into the page's own coordinates
            double rx = x - ocx, ry = y - ocy;
            double u = cs * rx + sn * ry + pcx;
            double v = -sn * rx + cs * ry + pcy;
            double cover = clamp01(insideDistance(u, v) + 0.5);
            Rgb under = bed;
            if (cover < 1.0) {
                // the lid's light throws the page's shadow down and to the right
                double s = insideDistance(u - 2.5, v - 3.5);
                // Full shade inside the shifted page outline, then fading outward: 3 pixels beyond
                // it 0.22 has dropped to about 0.08.
                double shade = s >= 0 ? 0.22 : 0.22 * std::exp(s / 3.0);
                under = scaled(bed, 1.0 - shade);
            }
            if (cover <= 0.0) {
                out.set(x, y, under);
                continue;
            }
            // A partly covered edge pixel can map slightly outside the page; clamping makes it
            // take the colour of the nearest edge pixel.
            double cu = std::clamp(u, 0.0, page.width - 1.0), cv = std::clamp(v, 0.0, page.height - 1.0);
            int u0 = static_cast<int>(cu), v0 = static_cast<int>(cv);
            int u1 = std::min(u0 + 1, page.width - 1), v1 = std::min(v0 + 1, page.height - 1);
            double fu = cu - u0, fv = cv - v0;
            Rgb top = mix(page.at(u0, v0), page.at(u1, v0), fu);
            Rgb bottom = mix(page.at(u0, v1), page.at(u1, v1), fu);
            out.set(x, y, mix(under, mix(top, bottom, fv), cover));
        }
    return out;
}

int textBars(Canvas& c, Rng& rng, const TextBlock& block) {
    // A bar height of 10 gives letters 5 wide. The minimum of 2 keeps the ascender, drawn one
    // pixel narrower, visible.
    int charWidth = std::max(2, block.barHeight * 11 / 20);
    for (int i = 0; i < block.lines; ++i) {
        int target = block.width;
        if (block.centred)
            target = static_cast<int>(block.width * rng.between(0.45, 0.95));
        else if (block.lastShort && i == block.lines - 1)
            target = static_cast<int>(block.width * rng.between(0.25, 0.7));
        // lay out the words first so a centred line can be placed as a whole
        std::vector<std::pair<int, int>> words; // start, length
        int cursor = 0;
        for (;;) {
            // about five letters a word, a one-letter word now and then
            int letters = rng.unit() < 0.1 ? 1 : 2 + rng.range(0, 3) + rng.range(0, 3);
            int length = letters * charWidth;
            // The first word that does not fit ends the line, giving a ragged right edge. A target
            // narrower than that word leaves the line empty.
            if (cursor + length > target) break;
            words.emplace_back(cursor, length);
            cursor += length + charWidth * 6 / 5 + rng.range(0, 1);
        }
        // Measured to the end of the last word, without the gap after it, so centring is not
        // pulled to the left.
        int used = words.empty() ? 0 : words.back().first + words.back().second;
        int x0 = block.x + (block.centred ? (block.width - used) / 2 : 0);
        int y = block.y + i * block.pitch;
        for (auto [start, length] : words) {
            // One alpha for the whole word, ascender included, makes the inking vary from word to
            // word.
            double alpha = rng.between(0.55, 0.75);
            c.fill(x0 + start, y, length, block.barHeight, block.ink, alpha);
            // a capital or an ascender poking up now and then
            if (rng.unit() < 0.3) c.fill(x0 + start, y - block.barHeight / 3, charWidth - 1, block.barHeight / 3, block.ink, alpha);
        }
    }
    // The top of the line that would follow, for stacking blocks: y 40 with 3 lines at pitch 12
    // returns 76.
    return block.y + block.lines * block.pitch;
}

} // namespace folvane::album
