// What the decoders of PNG, GIF and WebP files share: the request (the
// background under transparent pixels, the size a reduced decode must still
// cover), the result (the pixel array of content/pictures/pixel_buffer.h and the
// picture's own size), the one way a refused file is reported, and the
// format told by a file's first bytes. Each decoder works on the file's bytes
// in memory, so a picture inside a song file decodes like a file of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "content/pictures/colour_profile.h"
#include "content/pictures/decode_limits.h"
#include "content/pictures/pixel_buffer.h"

namespace folvane {

// Gets the text of a fatal decoding error, ending in "\n", once per file
// that a decoder refuses, after the library has let go of everything.
using DecodeErrorReport = std::function<void(const char* message)>;

enum class PictureFormat { Unknown, Bmp, Jpeg, Png, Gif, Webp };

// By the signature at the start of the file, whatever its name or MIME type
// says.
PictureFormat pictureFormatOf(std::span<const uint8_t> file) noexcept;
// Whether the first bytes of a file, as many as are known, can begin a
// picture of a known kind.
bool mayStartPicture(std::span<const uint8_t> head) noexcept;

// The short upper-case name of a format, as the image list's loader is given
// extensions ("PNG"), or "" for Unknown.
const char* pictureFormatName(PictureFormat format) noexcept;

struct PictureSize {
    int32_t width;
    int32_t height;
};

// A reduction that a decoder reading the picture row by row may make as the
// rows come (pixel_resize.h's RowReducer): to this size, by area averaging
// or by the nearest pixel.
struct RowReduction {
    int32_t width = 0;
    int32_t height = 0;
    bool average = true;
};

struct DecodeRequest {
    // A COLORREF, 0x00BBGGRR, that transparent pixels are composed over.
    uint32_t background = 0;
    // 0 x 0: the picture at its own size. Otherwise a decoder that can
    // reduce while it decodes may give a smaller picture of the same ratio
    // whose sides are both at least these (see coveringSize).
    int32_t coverWidth = 0;
    int32_t coverHeight = 0;
    // When set, asked for the cover size instead, once the picture's own
    // size is known (the size it is shown at depends on it).
    std::function<PictureSize(int32_t width, int32_t height)> coverFor = nullptr;
    // When set, asked once the picture's own size is known, by a decoder
    // that can reduce row by row (PNG): the reduction to make instead of
    // handing over the whole picture. The picture's own size, or a decoder
    // that cannot (an interlaced file), keeps it whole.
    std::function<RowReduction(int32_t width, int32_t height)> reduceFor = nullptr;
    // Asked at every row: a decode no longer wanted gives none, unreported.
    DecodeStop stop = nullptr;
    // The picture's colour profile (or a PNG's sRGB, gAMA and cHRM) is
    // read for the colour stage; otherwise it is passed over unread.
    bool colourProfiles = false;
};

struct DecodedPicture {
    PixelBuffer pixels;     // 4-byte blue, green, red, 255, bottom-up; reduced or not
    int32_t fullWidth = 0;  // the picture's own size, which pixels may be
    int32_t fullHeight = 0; // a reduced copy of
    ColourSource colour;    // with colourProfiles asked: what the file says of its colours
};

// The least size of the picture's ratio whose sides are both at least the
// cover size, never more than the picture's own (a cover of 0 or less on a
// side, or one at least as large as the picture, gives its own size).
PictureSize coveringSize(int32_t width, int32_t height, int32_t coverWidth, int32_t coverHeight) noexcept;

// A straight-alpha pixel (blue, green, red, alpha) composed over the
// background, the alpha byte becoming 255. In place over a whole array.
void composeOverBackground(uint8_t* pixels, size_t count, uint32_t background) noexcept;

// None when a decoder for the format is not one of these (JPEG and BMP have
// their own), else the decoder's result.
std::optional<DecodedPicture> decodePicture(PictureFormat format, std::span<const uint8_t> file,
                                            const DecodeRequest& request, const DecodeErrorReport& report,
                                            uint64_t budget = DECODE_BUDGET);

// The whole file, when it can be opened and read and holds at most maxBytes
// (the decoders work on bytes in memory).
std::optional<std::vector<uint8_t>> readWholeFile(const char* path, uint64_t maxBytes);

// A file's bytes as a decoder reads them in place, held until this goes.
class FileBytes {
public:
    virtual ~FileBytes() = default;
    virtual std::span<const uint8_t> bytes() const = 0;
    // The bytes are the file's own pages, which the system reads in and
    // lets go of as they are used (a mapped view), not memory of the
    // process's: they are not counted toward a decode's budget.
    virtual bool pagedFromFile() const { return false; }
};

// How a file's bytes are had: none when it cannot be opened or read or
// holds more than maxBytes.
using FileBytesReader = std::unique_ptr<FileBytes> (*)(const char* path, uint64_t maxBytes);

// Read into one block of the file's own size, so no second copy or spare
// room is ever held beside it (a file whose size changes meanwhile is read
// as readWholeFile reads it). The portable reader; Windows maps the file
// instead (content/loader/file_mapping_win.h).
std::unique_ptr<FileBytes> readFileBytes(const char* path, uint64_t maxBytes);

// The largest file read whole: far beyond any picture that fits
// MAX_PIXEL_BYTES as a file, and still a share of a 32-bit process. A
// decoder's file counts toward its budget, so the viewer reads no file
// larger than that.
constexpr uint64_t MAX_PICTURE_FILE_BYTES = uint64_t{256} << 20;

// The refusal text of a picture that would need more than the budget, in
// whole megabytes, "\n" included. For the decoders.
void formatOverBudget(char* text, size_t size, uint64_t needed, uint64_t budget) noexcept;

} // namespace folvane
