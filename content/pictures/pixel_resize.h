// Resizes of bottom-up 32-bit pixel arrays, for drawing an image smaller
// than it is where StretchBlt would smear it: the nearest pixel, or the mean
// of the source area each destination pixel covers (legible scanned type).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "content/pictures/pixel_buffer.h"

namespace folvane {

// Destination pixel (i, j), rows counted from the bottom, is source pixel
// (i * srcWidth / dstWidth, j * srcHeight / dstHeight), the ratios taken once
// in double precision and the products cut toward zero. All sizes must be
// positive; dst holds dstWidth * dstHeight pixels. False when memory for
// the column table is short (dst is then not written).
bool resizePixels(const uint8_t* src, int32_t srcWidth, int32_t srcHeight, uint8_t* dst, int32_t dstWidth,
                  int32_t dstHeight);

// The same choice made in the coordinates of the picture at its own size,
// fullWidth x fullHeight, when src is a reduced copy of it (a JPEG decoded at
// a fraction of its size): the chosen column c of the picture is read from
// the copy's column c * srcWidth / fullWidth, cut toward zero. With the
// copy at the full size this is exactly resizePixels.
bool resizePixelsFrom(const uint8_t* src, int32_t srcWidth, int32_t srcHeight, int32_t fullWidth, int32_t fullHeight,
                      uint8_t* dst, int32_t dstWidth, int32_t dstHeight);

// Area averaging: each destination pixel is the mean of the source area it
// covers, partly covered pixels weighted by the part covered; all four bytes
// of a pixel are averaged. Enlarging an axis blends at most two neighbours.
// All sizes must be positive and at most 2^24. False when memory for the
// weights is short (dst is then not written).
bool averagePixels(const uint8_t* src, int32_t srcWidth, int32_t srcHeight, uint8_t* dst, int32_t dstWidth,
                   int32_t dstHeight);

// Only the destination rows [firstRow, endRow) of averagePixels, rows
// counted from the bottom, so that parts of one picture can be made at once
// on several threads; each row comes out as averagePixels makes it.
bool averagePixelRows(const uint8_t* src, int32_t srcWidth, int32_t srcHeight, uint8_t* dst, int32_t dstWidth,
                      int32_t dstHeight, int32_t firstRow, int32_t endRow);

// The reductions of resizePixels and averagePixels made as the source rows
// arrive, the top row first, so that a decoder never holds more than a row
// of the picture at its own size. Each destination row comes out as the
// whole-picture function makes it, once its last source row has come.
class RowReducer {
public:
    RowReducer();
    ~RowReducer();
    RowReducer(const RowReducer&) = delete;
    RowReducer& operator=(const RowReducer&) = delete;
    // dst holds dstWidth x dstHeight pixels, bottom-up, every one written by
    // the time all srcHeight rows have been added. Averaging takes only a
    // destination no taller than the source. False when a size is not
    // positive or too large, or memory is short.
    bool start(int32_t srcWidth, int32_t srcHeight, uint8_t* dst, int32_t dstWidth, int32_t dstHeight, bool average);
    // The next source row, srcWidth pixels; rows past the last are ignored.
    void addRow(const uint8_t* row);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The same reductions made of pixels that arrive in any order, each once
// (an interlaced PNG's passes): each pixel goes at once to the destination
// pixels it falls in, so that nothing of the picture at its own size is
// held. Averaging keeps a sum for every destination pixel (16 bytes each)
// and gives what averagePixels gives, within a step of rounding; the
// nearest pixel gives what resizePixels gives.
class PixelReducer {
public:
    PixelReducer();
    ~PixelReducer();
    PixelReducer(const PixelReducer&) = delete;
    PixelReducer& operator=(const PixelReducer&) = delete;
    // The bytes start holds for a reduction (the sums and the tables).
    static uint64_t heldBytes(int32_t srcWidth, int32_t srcHeight, int32_t dstWidth, int32_t dstHeight, bool average);
    // As RowReducer::start: a destination no larger than the source.
    bool start(int32_t srcWidth, int32_t srcHeight, uint8_t* dst, int32_t dstWidth, int32_t dstHeight, bool average);
    // count pixels of source row y (counted from the top), at columns x0,
    // x0 + dx, ...
    void addPixels(int32_t y, int32_t x0, int32_t dx, const uint8_t* pixels, int32_t count);
    // Writes the averages into dst (the nearest pixels are there already).
    void finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// None when a size is not positive or too large, or memory is short.
std::optional<PixelBuffer> resizePixels(const PixelBuffer& src, int32_t width, int32_t height);
std::optional<PixelBuffer> averagePixels(const PixelBuffer& src, int32_t width, int32_t height);

} // namespace folvane
