// An RGB picture in memory and the drawing that the album's pictures are made
// of: gradients, anti-aliased discs and rings, paper, scanner grain and the
// slight tilt of a page laid on a scanner bed. Plain standard C++, built for
// the build machine only.
#pragma once

#include <cstdint>
#include <vector>

namespace folvane::album {

struct Rgb {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
};

constexpr Rgb rgb(uint32_t hex) {
    return {static_cast<uint8_t>(hex >> 16), static_cast<uint8_t>(hex >> 8), static_cast<uint8_t>(hex)};
}

// a + (b - a) * t, t in 0..1.
Rgb mix(Rgb a, Rgb b, double t);
Rgb scaled(Rgb c, double factor);

// A small deterministic generator, so every run makes the same files.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint32_t next();
    double unit();                 // 0 <= x < 1
    double centred();              // -1 < x < 1, peaked at 0
    int range(int low, int high);  // low <= x <= high
    double between(double low, double high) { return low + (high - low) * unit(); }

private:
    uint64_t state_;
};

struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb; // 3 bytes a pixel, red first, top row first

    Canvas() = default;
    Canvas(int w, int h, Rgb fill);
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    Rgb at(int x, int y) const;
    // Writes outside the canvas are dropped, so shapes may run past an edge.
    void set(int x, int y, Rgb c);
    void blend(int x, int y, Rgb c, double alpha);
    void fill(int x, int y, int w, int h, Rgb c, double alpha = 1.0);
    void blit(const Canvas& src, int dx, int dy);
};

void verticalGradient(Canvas& c, int x, int y, int w, int h, Rgb top, Rgb bottom);
// From the top-left corner (a) to the bottom-right corner (b).
void diagonalGradient(Canvas& c, Rgb a, Rgb b);
void disc(Canvas& c, double cx, double cy, double r, Rgb colour, double alpha = 1.0);
// Lit from the upper left: `light` at the highlight, `dark` at the rim.
void shadedDisc(Canvas& c, double cx, double cy, double r, Rgb light, Rgb dark, double alpha = 1.0);
void ring(Canvas& c, double cx, double cy, double r, double thickness, Rgb colour, double alpha = 1.0);
// A thin anti-aliased line.
void line(Canvas& c, double x0, double y0, double x1, double y1, double thickness, Rgb colour, double alpha = 1.0);

// Paper of the given tone with soft cloudy unevenness.
void paper(Canvas& c, Rgb tone, Rng& rng);
// Sensor noise, mostly in brightness.
void grain(Canvas& c, Rng& rng, double amount);
// Specks of dust and fluff on the glass.
void dust(Canvas& c, Rng& rng, int count);
// The lamp's light falling off toward the right edge by up to `falloff`.
void lampFalloff(Canvas& c, double falloff);

// The page laid on a scanner bed of colour `bed`, turned by `degrees`, with a
// margin of bed all round and the page's soft shadow on it.
Canvas onScanBed(const Canvas& page, int margin, double degrees, Rgb bed);

// Lines of "text": words as grey bars. Returns the y below the block.
struct TextBlock {
    int x = 0;
    int y = 0;
    int width = 0;
    int lines = 0;
    int pitch = 0;     // from one line's top to the next
    int barHeight = 0; // height of a word bar
    Rgb ink{};
    bool centred = false;
    bool lastShort = true; // the last line of a paragraph stops early
};
int textBars(Canvas& c, Rng& rng, const TextBlock& block);

} // namespace folvane::album
