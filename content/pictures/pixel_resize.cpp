#include "content/pictures/pixel_resize.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace folvane {

namespace {

int32_t sourceIndex(int32_t i, double ratio, int32_t limit) {
    int32_t s = static_cast<int32_t>(i * ratio);
    // Cannot happen for i below the destination size, but a read past the
    // row must be impossible whatever the rounding.
    return s < limit ? s : limit - 1;
}

// The nearest choice in the full picture, then its place in the copy.
int32_t copyIndex(int32_t i, double ratio, int32_t full, int32_t copy) {
    int64_t c = sourceIndex(i, ratio, full);
    int64_t s = c * copy / full;
    return static_cast<int32_t>(s < copy ? s : copy - 1);
}

// Weights of one axis in 16-bit fixed point: destination pixel d covers
// [d * src, (d + 1) * src) in units of 1/dst source pixel, and source pixel
// s covers [s * dst, (s + 1) * dst); the overlap over src is the weight.
// The last weight of each destination pixel takes the rounding, so that
// every destination pixel's weights add up to exactly 1 << 16.
constexpr uint32_t WEIGHT_ONE = 1u << 16;

struct AxisSpan {
    int32_t first;  // the first source pixel
    int32_t count;  // how many source pixels
    size_t weights; // where their weights start
};

struct Axis {
    std::vector<AxisSpan> spans;
    std::vector<uint32_t> weights;
};

Axis axisWeights(int32_t src, int32_t dst) {
    Axis axis;
    axis.spans.resize(size_t(dst));
    axis.weights.reserve(size_t(dst) + size_t(src) + 1);
    for (int32_t d = 0; d < dst; ++d) {
        const int64_t begin = int64_t{d} * src, end = begin + src;
        const int32_t first = static_cast<int32_t>(begin / dst);
        const int32_t last = static_cast<int32_t>((end - 1) / dst);
        AxisSpan& span = axis.spans[size_t(d)];
        span.first = first;
        span.count = last - first + 1;
        span.weights = axis.weights.size();
        uint32_t given = 0;
        for (int32_t s = first; s <= last; ++s) {
            const int64_t lo = std::max<int64_t>(begin, int64_t{s} * dst);
            const int64_t hi = std::min<int64_t>(end, int64_t{s + 1} * dst);
            uint32_t w = s == last ? WEIGHT_ONE - given : static_cast<uint32_t>((hi - lo) * WEIGHT_ONE / src);
            given += w;
            axis.weights.push_back(w);
        }
    }
    return axis;
}

// One source row reduced across: 4 values a pixel, each the weighted sum
// shifted down by 8 bits, so at most 255 << 8.
void averageRow(const uint8_t* row, const Axis& across, uint32_t* out) {
    const uint32_t* weights = across.weights.data();
    for (const AxisSpan& span : across.spans) {
        const uint8_t* p = row + size_t(span.first) * 4;
        const uint32_t* w = weights + span.weights;
        uint32_t b, g, r, x;
        // Reductions by less than two, the viewer's usual case, cover one to
        // three source pixels: those without a loop.
        switch (span.count) {
        case 1:
            b = p[0] << 16, g = p[1] << 16, r = p[2] << 16, x = p[3] << 16;
            break;
        case 2:
            b = p[0] * w[0] + p[4] * w[1];
            g = p[1] * w[0] + p[5] * w[1];
            r = p[2] * w[0] + p[6] * w[1];
            x = p[3] * w[0] + p[7] * w[1];
            break;
        case 3:
            b = p[0] * w[0] + p[4] * w[1] + p[8] * w[2];
            g = p[1] * w[0] + p[5] * w[1] + p[9] * w[2];
            r = p[2] * w[0] + p[6] * w[1] + p[10] * w[2];
            x = p[3] * w[0] + p[7] * w[1] + p[11] * w[2];
            break;
        default:
            b = g = r = x = 0;
            for (int32_t k = 0; k < span.count; ++k, p += 4) {
                b += p[0] * w[k];
                g += p[1] * w[k];
                r += p[2] * w[k];
                x += p[3] * w[k];
            }
            break;
        }
        out[0] = (b + 128) >> 8;
        out[1] = (g + 128) >> 8;
        out[2] = (r + 128) >> 8;
        out[3] = (x + 128) >> 8;
        out += 4;
    }
}

} // namespace

bool resizePixels(const uint8_t* src, int32_t srcWidth, int32_t srcHeight, uint8_t* dst, int32_t dstWidth,
                  int32_t dstHeight) {
    return resizePixelsFrom(src, srcWidth, srcHeight, srcWidth, srcHeight, dst, dstWidth, dstHeight);
}

bool resizePixelsFrom(const uint8_t* src, int32_t srcWidth, int32_t srcHeight, int32_t fullWidth, int32_t fullHeight,
                      uint8_t* dst, int32_t dstWidth, int32_t dstHeight) {
    const double widthRatio = static_cast<double>(fullWidth) / dstWidth;
    const double heightRatio = static_cast<double>(fullHeight) / dstHeight;
    const size_t srcRowBytes = size_t(srcWidth) * 4;
    // The columns are the same for every row: found once.
    std::vector<int32_t> columns;
    try {
        columns.resize(size_t(dstWidth));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int32_t i = 0; i < dstWidth; ++i)
        columns[size_t(i)] = copyIndex(i, widthRatio, fullWidth, srcWidth);
    for (int32_t j = 0; j < dstHeight; ++j) {
        const uint8_t* srcRow = src + size_t(copyIndex(j, heightRatio, fullHeight, srcHeight)) * srcRowBytes;
        uint8_t* out = dst + size_t(j) * size_t(dstWidth) * 4;
        for (int32_t i = 0; i < dstWidth; ++i, out += 4)
            std::memcpy(out, srcRow + size_t(columns[size_t(i)]) * 4, 4);
    }
    return true;
}

bool averagePixels(const uint8_t* src, int32_t srcWidth, int32_t srcHeight, uint8_t* dst, int32_t dstWidth,
                   int32_t dstHeight) {
    return averagePixelRows(src, srcWidth, srcHeight, dst, dstWidth, dstHeight, 0, dstHeight);
}

bool averagePixelRows(const uint8_t* src, int32_t srcWidth, int32_t srcHeight, uint8_t* dst, int32_t dstWidth,
                      int32_t dstHeight, int32_t firstRow, int32_t endRow) {
    firstRow = std::max<int32_t>(firstRow, 0);
    endRow = std::min<int32_t>(endRow, dstHeight);
    Axis across, down;
    std::vector<uint32_t> rows[3], sum;
    try {
        across = axisWeights(srcWidth, dstWidth);
        down = axisWeights(srcHeight, dstHeight);
        for (std::vector<uint32_t>& r : rows)
            r.resize(size_t(dstWidth) * 4);
        sum.resize(size_t(dstWidth) * 4);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const size_t srcRowBytes = size_t(srcWidth) * 4;
    const size_t values = size_t(dstWidth) * 4;
    // A source row on the border of two destination rows serves both: the
    // rows reduced across last are kept for the next destination row.
    // Three buffers, taken in turn: the rows of one destination row (up to
    // three at once) never push out each other.
    int32_t held[3] = {-1, -1, -1};
    int next = 0;
    auto reducedRow = [&](int32_t index) -> const uint32_t* {
        for (int b = 0; b < 3; ++b)
            if (held[b] == index) return rows[b].data();
        averageRow(src + size_t(index) * srcRowBytes, across, rows[next].data());
        held[next] = index;
        const uint32_t* r = rows[next].data();
        next = (next + 1) % 3;
        return r;
    };
    for (int32_t j = firstRow; j < endRow; ++j) {
        const AxisSpan& span = down.spans[size_t(j)];
        const uint32_t* w = down.weights.data() + span.weights;
        {
            const uint32_t* row = reducedRow(span.first);
            for (size_t v = 0; v < values; ++v)
                sum[v] = row[v] * w[0];
        }
        for (int32_t k = 1; k < span.count; ++k) {
            const uint32_t* row = reducedRow(span.first + k);
            // (255 << 8) * (1 << 16) in all stays below 2^32.
            for (size_t v = 0; v < values; ++v)
                sum[v] += row[v] * w[k];
        }
        uint8_t* out = dst + size_t(j) * values;
        for (size_t v = 0; v < values; ++v)
            out[v] = static_cast<uint8_t>((sum[v] + (1u << 23)) >> 24);
    }
    return true;
}

namespace {

// What both reducers are given.
struct Reduction {
    int32_t srcWidth, srcHeight, dstWidth, dstHeight;
    uint8_t* dst;
    bool average;
};

// Every side positive and at most 2^24.
bool sidesTaken(const Reduction& r) {
    constexpr int32_t LARGEST = 1 << 24;
    for (int32_t side : {r.srcWidth, r.srcHeight, r.dstWidth, r.dstHeight})
        if (side <= 0 || side > LARGEST) return false;
    return true;
}

} // namespace

struct RowReducer::State : Reduction {
    int32_t next = 0;   // the source rows come from the top: the next one's index counted from the bottom is srcHeight - 1 - next
    int32_t pending;    // the highest destination row not yet written
    Axis across, down;  // averaging
    std::vector<uint32_t> reduced, sums[2];
    std::vector<int32_t> columns, sourceRow; // the nearest pixel: a destination row's source row, from the bottom
};

RowReducer::RowReducer() = default;
RowReducer::~RowReducer() = default;

bool RowReducer::start(int32_t srcWidth, int32_t srcHeight, uint8_t* dst, int32_t dstWidth, int32_t dstHeight,
                       bool average) {
    state_.reset();
    const Reduction r{srcWidth, srcHeight, dstWidth, dstHeight, dst, average};
    if (!sidesTaken(r) || (average && dstHeight > srcHeight)) return false;
    try {
        auto s = std::make_unique<State>();
        static_cast<Reduction&>(*s) = r;
        s->pending = dstHeight - 1;
        const size_t values = size_t(dstWidth) * 4;
        if (average) {
            s->across = axisWeights(srcWidth, dstWidth);
            s->down = axisWeights(srcHeight, dstHeight);
            s->reduced.resize(values);
            for (std::vector<uint32_t>& sum : s->sums) sum.assign(values, 0);
        } else {
            const double widthRatio = static_cast<double>(srcWidth) / dstWidth;
            const double heightRatio = static_cast<double>(srcHeight) / dstHeight;
            s->columns.resize(size_t(dstWidth));
            for (int32_t i = 0; i < dstWidth; ++i) s->columns[size_t(i)] = copyIndex(i, widthRatio, srcWidth, srcWidth);
            s->sourceRow.resize(size_t(dstHeight));
            for (int32_t j = 0; j < dstHeight; ++j)
                s->sourceRow[size_t(j)] = copyIndex(j, heightRatio, srcHeight, srcHeight);
        }
        state_ = std::move(s);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void RowReducer::addRow(const uint8_t* row) {
    State* s = state_.get();
    if (!s || s->next >= s->srcHeight) return;
    const int32_t index = s->srcHeight - 1 - s->next++;
    const size_t values = size_t(s->dstWidth) * 4;
    if (!s->average) {
        // Nearest rows are chosen bottom-up, so they come down with the source.
        for (; s->pending >= 0 && s->sourceRow[size_t(s->pending)] == index; --s->pending) {
            uint8_t* out = s->dst + size_t(s->pending) * values;
            for (int32_t i = 0; i < s->dstWidth; ++i, out += 4)
                std::memcpy(out, row + size_t(s->columns[size_t(i)]) * 4, 4);
        }
        return;
    }
    // A source row lies in one destination row or on the border of two (the
    // destination is no taller); each has its own sum, kept by parity.
    averageRow(row, s->across, s->reduced.data());
    for (int32_t j = s->pending; j >= 0 && j >= s->pending - 1; --j) {
        const AxisSpan& span = s->down.spans[size_t(j)];
        if (index < span.first || index >= span.first + span.count) continue;
        const uint32_t w = s->down.weights[span.weights + size_t(index - span.first)];
        uint32_t* sum = s->sums[size_t(j) & 1].data();
        for (size_t v = 0; v < values; ++v) sum[v] += s->reduced[v] * w;
    }
    while (s->pending >= 0 && s->down.spans[size_t(s->pending)].first == index) {
        uint32_t* sum = s->sums[size_t(s->pending) & 1].data();
        uint8_t* out = s->dst + size_t(s->pending) * values;
        for (size_t v = 0; v < values; ++v) {
            out[v] = static_cast<uint8_t>((sum[v] + (1u << 23)) >> 24);
            sum[v] = 0;
        }
        --s->pending;
    }
}

namespace {

// The destination pixels a source pixel of one axis falls in, at most two
// for a reduction, with the weights axisWeights gives them.
struct Share {
    int32_t first = -1;
    float firstWeight = 0;
    int32_t second = -1;
    float secondWeight = 0;
};

std::vector<Share> sharesOf(int32_t src, int32_t dst) {
    const Axis axis = axisWeights(src, dst);
    std::vector<Share> shares(static_cast<size_t>(src));
    for (int32_t d = 0; d < dst; ++d) {
        const AxisSpan& span = axis.spans[size_t(d)];
        for (int32_t k = 0; k < span.count; ++k) {
            Share& sh = shares[size_t(span.first + k)];
            const float w = float(axis.weights[span.weights + size_t(k)]) / float(WEIGHT_ONE);
            if (sh.first < 0)
                sh.first = d, sh.firstWeight = w;
            else
                sh.second = d, sh.secondWeight = w;
        }
    }
    return shares;
}

} // namespace

struct PixelReducer::State : Reduction {
    std::vector<Share> across, down; // averaging: the source column's and row's (from the bottom) shares
    std::vector<float> sums;          // averaging: 4 a destination pixel
    std::vector<int32_t> column, row; // the nearest pixel: the destination column of a source column, -1 none; rows from the bottom
};

PixelReducer::PixelReducer() = default;
PixelReducer::~PixelReducer() = default;

uint64_t PixelReducer::heldBytes(int32_t srcWidth, int32_t srcHeight, int32_t dstWidth, int32_t dstHeight,
                                 bool average) {
    const uint64_t tables = (uint64_t(srcWidth) + uint64_t(srcHeight)) * (average ? sizeof(Share) : sizeof(int32_t)) +
                            (uint64_t(dstWidth) + uint64_t(dstHeight)) * 2 * sizeof(uint32_t) + uint64_t(srcWidth) * 4;
    return tables + (average ? uint64_t(dstWidth) * uint64_t(dstHeight) * 4 * sizeof(float) : 0) + 4096;
}

bool PixelReducer::start(int32_t srcWidth, int32_t srcHeight, uint8_t* dst, int32_t dstWidth, int32_t dstHeight,
                         bool average) {
    state_.reset();
    const Reduction r{srcWidth, srcHeight, dstWidth, dstHeight, dst, average};
    if (!sidesTaken(r) || dstWidth > srcWidth || dstHeight > srcHeight) return false;
    try {
        auto s = std::make_unique<State>();
        static_cast<Reduction&>(*s) = r;
        if (average) {
            s->across = sharesOf(srcWidth, dstWidth);
            s->down = sharesOf(srcHeight, dstHeight);
            s->sums.assign(size_t(dstWidth) * size_t(dstHeight) * 4, 0.0f);
        } else {
            // As RowReducer and resizePixels choose them.
            const double widthRatio = static_cast<double>(srcWidth) / dstWidth;
            const double heightRatio = static_cast<double>(srcHeight) / dstHeight;
            s->column.assign(size_t(srcWidth), -1);
            s->row.assign(size_t(srcHeight), -1);
            for (int32_t i = 0; i < dstWidth; ++i) s->column[size_t(copyIndex(i, widthRatio, srcWidth, srcWidth))] = i;
            for (int32_t j = 0; j < dstHeight; ++j) s->row[size_t(copyIndex(j, heightRatio, srcHeight, srcHeight))] = j;
        }
        state_ = std::move(s);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void PixelReducer::addPixels(int32_t y, int32_t x0, int32_t dx, const uint8_t* pixels, int32_t count) {
    State* s = state_.get();
    if (!s || y < 0 || y >= s->srcHeight || x0 < 0 || dx <= 0) return;
    const int32_t fromBottom = s->srcHeight - 1 - y;
    if (!s->average) {
        const int32_t j = s->row[size_t(fromBottom)];
        if (j < 0) return;
        uint8_t* out = s->dst + size_t(j) * size_t(s->dstWidth) * 4;
        for (int32_t k = 0, x = x0; k < count && x < s->srcWidth; ++k, x += dx) {
            const int32_t i = s->column[size_t(x)];
            if (i >= 0) std::memcpy(out + size_t(i) * 4, pixels + size_t(k) * 4, 4);
        }
        return;
    }
    const Share& down = s->down[size_t(fromBottom)];
    const size_t rowValues = size_t(s->dstWidth) * 4;
    float* rows[2] = {s->sums.data() + size_t(down.first) * rowValues,
                      down.second >= 0 ? s->sums.data() + size_t(down.second) * rowValues : nullptr};
    for (int32_t k = 0, x = x0; k < count && x < s->srcWidth; ++k, x += dx) {
        const Share& across = s->across[size_t(x)];
        const uint8_t* p = pixels + size_t(k) * 4;
        for (int r = 0; r < 2; ++r) {
            if (!rows[r]) continue;
            const float wy = r == 0 ? down.firstWeight : down.secondWeight;
            for (int c = 0; c < 2; ++c) {
                const int32_t d = c == 0 ? across.first : across.second;
                if (d < 0) continue;
                const float w = wy * (c == 0 ? across.firstWeight : across.secondWeight);
                float* sum = rows[r] + size_t(d) * 4;
                sum[0] += w * p[0];
                sum[1] += w * p[1];
                sum[2] += w * p[2];
                sum[3] += w * p[3];
            }
        }
    }
}

void PixelReducer::finish() {
    State* s = state_.get();
    if (!s || !s->average) return;
    for (size_t v = 0; v < s->sums.size(); ++v)
        s->dst[v] = static_cast<uint8_t>(std::min(255.0f, s->sums[v] + 0.5f));
}

std::optional<PixelBuffer> resizePixels(const PixelBuffer& src, int32_t width, int32_t height) {
    if (!src.data || pixelArrayBytes(src.width, src.height) == 0)
        return std::nullopt;
    std::optional<PixelBuffer> dst = allocatePixelBuffer(width, height);
    if (!dst)
        return std::nullopt;
    if (!resizePixels(src.data.get(), src.width, src.height, dst->data.get(), width, height))
        return std::nullopt;
    return dst;
}

std::optional<PixelBuffer> averagePixels(const PixelBuffer& src, int32_t width, int32_t height) {
    if (!src.data || pixelArrayBytes(src.width, src.height) == 0)
        return std::nullopt;
    std::optional<PixelBuffer> dst = allocatePixelBuffer(width, height);
    if (!dst)
        return std::nullopt;
    if (!averagePixels(src.data.get(), src.width, src.height, dst->data.get(), width, height))
        return std::nullopt;
    return dst;
}

} // namespace folvane
