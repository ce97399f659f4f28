#include "content/pictures/gif_decode.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <gif_lib.h>

#include "content/pictures/pixel_resize.h"

namespace folvane {

namespace {

constexpr size_t MESSAGE_BYTES = 256;

struct MemoryReader {
    std::span<const uint8_t> file;
    size_t pos = 0;
};

// giflib reads through this; a short count is its "ended early".
int readFromMemory(GifFileType* gif, GifByteType* out, int length) {
    auto* reader = static_cast<MemoryReader*>(gif->UserData);
    const size_t n = std::min(size_t(std::max(length, 0)), reader->file.size() - reader->pos);
    if (n > 0) std::memcpy(out, reader->file.data() + reader->pos, n);
    reader->pos += n;
    return static_cast<int>(n);
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifPtr = std::unique_ptr<GifFileType, GifCloser>;

// The rows of an interlaced image come in four passes: every eighth row from
// row 0, every eighth from 4, every fourth from 2, every second from 1.
struct InterlacePass {
    int first;
    int step;
};
constexpr InterlacePass kPasses[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};

struct Failure {
    char message[MESSAGE_BYTES + 1];
    bool stopped; // no longer wanted: nothing to report
};

void setMessage(Failure& f, const char* text) { std::snprintf(f.message, sizeof f.message, "%s\n", text); }

void setGifError(Failure& f, int code) {
    const char* text = GifErrorString(code);
    std::snprintf(f.message, sizeof f.message, "GIF: %s\n", text ? text : "unknown error");
}

struct FirstFrame {
    int transparent = -1; // colour index shown as the background, or -1
};

// Reads records up to the first image descriptor, taking the transparency
// of the graphic control block that stands before it.
bool findFirstImage(GifFileType* gif, FirstFrame& frame, Failure& failure) {
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return setGifError(failure, gif->Error), false;
        if (type == TERMINATE_RECORD_TYPE) return setMessage(failure, "GIF file without an image"), false;
        if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) == GIF_ERROR) return setGifError(failure, gif->Error), false;
            return true;
        }
        if (type != EXTENSION_RECORD_TYPE) continue;
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return setGifError(failure, gif->Error), false;
        // Block bytes: its length, packed flags (bit 0: transparency), delay (2), index.
        if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4)
            frame.transparent = (block[1] & 0x01) ? block[4] : -1;
        while (block != nullptr)
            if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return setGifError(failure, gif->Error), false;
    }
}

void fillBackground(uint8_t* pixels, size_t count, uint32_t background) {
    const uint8_t bgrx[4] = {uint8_t(background >> 16), uint8_t(background >> 8), uint8_t(background), 255};
    for (size_t i = 0; i < count; ++i) std::memcpy(pixels + i * 4, bgrx, 4);
}

// What the request asks of a canvas of this size, when it is smaller.
bool wantsReduction(const DecodeRequest& request, int64_t width, int64_t height, RowReduction& reduction) {
    if (!request.reduceFor) return false;
    reduction = request.reduceFor(int32_t(width), int32_t(height));
    if (reduction.width <= 0 || reduction.height <= 0) return false;
    return reduction.width != width || reduction.height != height;
}

std::optional<DecodedPicture> decode(std::span<const uint8_t> file, const DecodeRequest& request, uint64_t budget,
                                     Failure& failure) {
    MemoryReader reader{file};
    int error = 0;
    GifPtr gif(DGifOpen(&reader, readFromMemory, &error));
    if (!gif) return setGifError(failure, error), std::nullopt;
    FirstFrame frame;
    if (!findFirstImage(gif.get(), frame, failure)) return std::nullopt;

    const GifImageDesc& desc = gif->Image;
    const ColorMapObject* colours = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (colours == nullptr || colours->ColorCount <= 0) return setMessage(failure, "GIF image without colours"), std::nullopt;
    if (desc.Left < 0 || desc.Top < 0 || desc.Width < 0 || desc.Height < 0)
        return setMessage(failure, "GIF image outside its canvas"), std::nullopt;
    // An image that reaches past the declared canvas widens it, as browsers do.
    const int64_t width = std::max<int64_t>(gif->SWidth, int64_t{desc.Left} + desc.Width);
    const int64_t height = std::max<int64_t>(gif->SHeight, int64_t{desc.Top} + desc.Height);
    const size_t bytes = pixelArrayBytes(width, height);
    if (bytes == 0) return setMessage(failure, width > 0 && height > 0 ? "Image too large to be shown" : "GIF image is empty"), std::nullopt;

    // Reduced as the canvas rows come, which holds one row of the canvas and
    // the reduced array; an interlaced image's rows come out of order, so
    // its colour indices are held (a byte a pixel of the image, not the canvas).
    RowReduction reduction;
    const bool byRows = wantsReduction(request, width, height, reduction);
    const size_t rowBytes = size_t(width) * 4;
    uint64_t needed = uint64_t{bytes} + uint64_t(desc.Width);
    if (byRows) {
        const size_t outBytes = pixelArrayBytes(reduction.width, reduction.height);
        if (outBytes == 0) return setMessage(failure, "Image too large to be shown"), std::nullopt;
        needed = uint64_t{outBytes} + rowBytes + uint64_t(desc.Width) + uint64_t(reduction.width) * 64 +
                 uint64_t(width) * 16 + 4096;
        if (desc.Interlace) needed += uint64_t(desc.Width) * uint64_t(desc.Height);
    }
    if (needed > budget) {
        formatOverBudget(failure.message, sizeof failure.message, needed, budget);
        return std::nullopt;
    }

    std::unique_ptr<GifPixelType[]> line(new (std::nothrow) GifPixelType[size_t(std::max(desc.Width, 1))]);
    if (!line) return setMessage(failure, "Not enough memory for the image"), std::nullopt;
    // The image's row of indices over a canvas row, its transparent colour
    // leaving the background.
    const auto putLine = [&](uint8_t* canvasRow, const GifPixelType* indices) {
        uint8_t* out = canvasRow + size_t(desc.Left) * 4;
        for (int x = 0; x < desc.Width; ++x, out += 4) {
            const int index = indices[size_t(x)];
            if (index == frame.transparent) continue;
            // An index past the table is drawn black, as most viewers do.
            const GifColorType c = index < colours->ColorCount ? colours->Colors[index] : GifColorType{0, 0, 0};
            out[0] = c.Blue;
            out[1] = c.Green;
            out[2] = c.Red;
        }
    };
    const auto stopped = [&] {
        if (!decodeStopped(&request.stop)) return false;
        failure.stopped = true;
        return true;
    };
    const auto readLine = [&](GifPixelType* into) {
        if (stopped()) return false;
        if (DGifGetLine(gif.get(), into, desc.Width) == GIF_ERROR) return setGifError(failure, gif->Error), false;
        return true;
    };

    if (byRows) {
        std::optional<PixelBuffer> out = allocatePixelBuffer(reduction.width, reduction.height);
        std::unique_ptr<uint8_t[]> row(new (std::nothrow) uint8_t[rowBytes]);
        std::unique_ptr<GifPixelType[]> held;
        if (desc.Interlace && desc.Width > 0)
            held.reset(new (std::nothrow) GifPixelType[size_t(desc.Width) * size_t(desc.Height)]);
        RowReducer reducer;
        if (!out || !row || (desc.Interlace && desc.Width > 0 && !held))
            return setMessage(failure, "Not enough memory for the image"), std::nullopt;
        if (reducer.start(int32_t(width), int32_t(height), out->data.get(), reduction.width, reduction.height,
                          reduction.average)) {
            if (held)
                for (const InterlacePass& pass : kPasses)
                    for (int r = pass.first; r < desc.Height; r += pass.step)
                        if (!readLine(held.get() + size_t(r) * size_t(desc.Width))) return std::nullopt;
            for (int64_t y = 0; y < height; ++y) {
                fillBackground(row.get(), size_t(width), request.background);
                const int64_t r = y - desc.Top;
                if (desc.Width > 0 && r >= 0 && r < desc.Height) {
                    if (held) {
                        putLine(row.get(), held.get() + size_t(r) * size_t(desc.Width));
                    } else {
                        if (!readLine(line.get())) return std::nullopt;
                        putLine(row.get(), line.get());
                    }
                } else if (stopped()) {
                    return std::nullopt;
                }
                reducer.addRow(row.get());
            }
            DecodedPicture picture;
            picture.pixels = std::move(*out);
            picture.fullWidth = int32_t(width);
            picture.fullHeight = int32_t(height);
            return picture;
        }
        // A reduction the rows cannot make: the whole canvas, when it fits.
        if (uint64_t{bytes} + uint64_t(desc.Width) > budget) {
            formatOverBudget(failure.message, sizeof failure.message, uint64_t{bytes} + uint64_t(desc.Width), budget);
            return std::nullopt;
        }
    }

    std::optional<PixelBuffer> canvas = allocatePixelBuffer(int32_t(width), int32_t(height));
    if (!canvas) return setMessage(failure, "Not enough memory for the image"), std::nullopt;
    uint8_t* const pixels = canvas->data.get();
    fillBackground(pixels, size_t(width) * size_t(height), request.background);
    // The top row of the canvas is the array's last.
    const auto readRow = [&](int r) {
        if (!readLine(line.get())) return false;
        putLine(pixels + size_t(height - 1 - (desc.Top + r)) * rowBytes, line.get());
        return true;
    };
    if (desc.Width > 0) {
        if (desc.Interlace) {
            for (const InterlacePass& pass : kPasses)
                for (int r = pass.first; r < desc.Height; r += pass.step)
                    if (!readRow(r)) return std::nullopt;
        } else {
            for (int r = 0; r < desc.Height; ++r)
                if (!readRow(r)) return std::nullopt;
        }
    }
    DecodedPicture picture;
    picture.pixels = std::move(*canvas);
    picture.fullWidth = picture.pixels.width;
    picture.fullHeight = picture.pixels.height;
    return picture;
}

} // namespace

std::optional<DecodedPicture> decodeGifPicture(std::span<const uint8_t> file, const DecodeRequest& request,
                                               const DecodeErrorReport& report, uint64_t budget) {
    Failure failure{};
    std::optional<DecodedPicture> picture;
    if (decodeStopped(&request.stop)) return picture;
    try {
        picture = decode(file, request, budget, failure);
    } catch (...) {
        setMessage(failure, "Not enough memory for the image");
    }
    // Reported once giflib is closed and the canvas freed.
    if (!picture && report && !failure.stopped) report(failure.message);
    return picture;
}

} // namespace folvane
