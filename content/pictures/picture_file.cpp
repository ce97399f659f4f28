#include "content/pictures/picture_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "content/pictures/colour_stage.h"
#include "content/pictures/exif_orientation.h"
#include "content/pictures/jpeg_dc_decode.h"
#include "content/pictures/jpeg_decode.h"
#include "content/pictures/pixel_resize.h"
#include "content/pictures/png_decode.h"
#include "core/utf8.h"

namespace folvane {

namespace {

// What the fitting asks of a picture is asked of it upright; the decoders
// read the stored rows, so for a quarter turn each answer is turned back.
struct Upright {
    int32_t orientation = ORIENTATION_AS_STORED;
    bool transposes() const { return orientationTransposes(orientation); }
    // The stored size as the picture shows, and a size shown as stored.
    PictureSize shown(int32_t w, int32_t h) const { return transposes() ? PictureSize{h, w} : PictureSize{w, h}; }
    PictureSize stored(int32_t w, int32_t h) const { return shown(w, h); }
};

// The orientation a target honours: 1 when "exif orientation" is 0.
Upright uprightFor(const DecodeTarget& target, int32_t orientation) {
    return {target.exifOrientation != 0 ? orientation : ORIENTATION_AS_STORED};
}

CoverSize storedCover(const DecodeTarget& target, const Upright& upright, int32_t w, int32_t h) {
    const PictureSize s = upright.shown(w, h);
    const CoverSize c = coverFor(target, s.width, s.height);
    const PictureSize back = upright.stored(c.width, c.height);
    return {back.width, back.height};
}

// The reduction the fitted copy would make of the whole picture, made
// instead by a decoder as the rows come.
RowReduction rowReductionFor(const DecodeTarget& target, const Upright& upright, int32_t width, int32_t height) {
    const PictureSize s = upright.shown(width, height);
    const FittedPlan plan = planFittedCopy(target, s.width, s.height, s.width, s.height);
    if (plan.kind == FittedKind::AVERAGE || plan.kind == FittedKind::NEAREST) {
        const PictureSize back = upright.stored(plan.width, plan.height);
        return {back.width, back.height, plan.kind == FittedKind::AVERAGE};
    }
    return {width, height, true};
}

// The upright picture from the stored one, whose own size is fullWidth x
// fullHeight. Memory short for a quarter turn leaves it as stored.
ScaledPixels turnedUpright(PixelBuffer&& pixels, int32_t fullWidth, int32_t fullHeight, const Upright& upright) {
    if (upright.orientation == ORIENTATION_AS_STORED || !orientPixels(pixels, upright.orientation))
        return ScaledPixels{std::move(pixels), fullWidth, fullHeight, {}};
    const PictureSize s = upright.shown(fullWidth, fullHeight);
    return ScaledPixels{std::move(pixels), s.width, s.height, {}};
}

DecodeRequest requestFor(const DecodeTarget& target, const Upright& upright, const DecodeStop& stop) {
    DecodeRequest request;
    request.background = target.background;
    request.stop = stop;
    request.colourProfiles = target.colourManagement != 0;
    request.coverFor = [&target, upright](int32_t w, int32_t h) {
        CoverSize c = storedCover(target, upright, w, h);
        return PictureSize{c.width, c.height};
    };
    request.reduceFor = [&target, upright](int32_t w, int32_t h) { return rowReductionFor(target, upright, w, h); };
    return request;
}

// A picture that its decoder has already reduced (a PNG by rows) is as the
// viewer holds it; a whole one is reduced once to the size drawn, in the
// stored rows' terms, so that only the reduced copy is turned.
std::optional<ScaledPixels> heldCopy(DecodedPicture&& picture, const DecodeTarget& target, const Upright& upright) {
    if (picture.pixels.width != picture.fullWidth || picture.pixels.height != picture.fullHeight)
        return turnedUpright(std::move(picture.pixels), picture.fullWidth, picture.fullHeight, upright);
    if (upright.orientation == ORIENTATION_AS_STORED) return reduceForTarget(std::move(picture.pixels), target);
    const RowReduction r = rowReductionFor(target, upright, picture.fullWidth, picture.fullHeight);
    if (r.width != picture.fullWidth || r.height != picture.fullHeight) {
        std::optional<PixelBuffer> reduced = r.average ? averagePixels(picture.pixels, r.width, r.height)
                                                       : resizePixels(picture.pixels, r.width, r.height);
        if (!reduced) return std::nullopt;
        picture.pixels = std::move(*reduced);
    }
    return turnedUpright(std::move(picture.pixels), picture.fullWidth, picture.fullHeight, upright);
}

// The colour stage on what a decoder gave (colour_stage.h), when the
// target manages colour; none when stop fired while it ran.
std::optional<ScaledPixels> withColour(std::optional<ScaledPixels> decoded, const ColourSource& source,
                                       const DecodeTarget& target, const DecodeStop& stop) {
    if (!decoded) return std::nullopt;
    if (target.colourManagement == 0) {
        leaveUnmanaged(decoded->pixels, source);
        decoded->colour = "off (colour management)";
        return decoded;
    }
    if (!source.applied.empty()) {
        decoded->colour = source.applied;
        return decoded;
    }
    ColourOutcome outcome = applyColourStage(decoded->pixels, source, stop);
    if (outcome.stopped) return std::nullopt;
    decoded->colour = std::move(outcome.note);
    return decoded;
}

// What a JPEG's header says of its colours, gathered as the library reads
// it: the profile's parts, and whether the inks are kept for the profile.
struct JpegColour {
    std::vector<std::vector<uint8_t>> app2;
    ColourSource source;
    bool failed = false; // memory ran short for the parts: no profile

    JpegColourHooks hooks() {
        JpegColourHooks h;
        h.app2 = [this](std::span<const uint8_t> payload) {
            if (failed || !isIccApp2(payload)) return;
            try {
                app2.emplace_back(payload.begin(), payload.end());
            } catch (...) {
                failed = true;
            }
        };
        // Called once, after the header: the profile is joined here.
        h.keepInks = [this](JpegStoredColour stored, bool inverted) {
            join(stored);
            if (source.held != HeldColour::Cmyk) return false;
            source.inksInverted = inverted;
            return true;
        };
        return h;
    }

private:
    void join(JpegStoredColour stored) {
        std::optional<std::vector<uint8_t>> profile;
        try {
            profile = joinJpegProfile(app2, source.ignored);
        } catch (...) {
            failed = true;
        }
        app2.clear();
        if (failed) source.ignored = "not enough memory";
        const bool inks = stored == JpegStoredColour::Cmyk || stored == JpegStoredColour::Ycck;
        source.held = stored == JpegStoredColour::Grey ? HeldColour::Grey : HeldColour::Rgb;
        if (!profile || failed) return;
        const std::string space = profileColourSpace(*profile);
        if (inks && space != "CMYK") {
            // The inks become RGB the plain way; a profile of another space
            // cannot speak for them.
            source.ignored = "a profile of another colour space on a CMYK picture";
            return;
        }
        if (inks) source.held = HeldColour::Cmyk;
        source.profile = std::move(*profile);
    }
};

// A JPEG by its library, which hands over the header's APP1 segments
// before the cover is asked: the first EXIF one says which way is up. Its
// APP2 segments carry its colour profile.
template <class Source>
std::optional<ScaledPixels> decodeJpegUpright(Source source, const DecodeTarget& target,
                                              const DecodeErrorReport& report, uint64_t budget,
                                              const DecodeStop& stop) {
    int32_t orientation = 0; // 0: no EXIF segment seen yet
    const JpegApp1Seen app1 = [&orientation](std::span<const uint8_t> payload) {
        if (orientation == 0 && isExifApp1(payload)) orientation = exifPayloadOrientation(payload);
    };
    const auto upright = [&] { return uprightFor(target, orientation == 0 ? ORIENTATION_AS_STORED : orientation); };
    JpegColour colour;
    std::optional<ScaledPixels> decoded = withColour(
        decodeJpegScaled(
            source, report, [&](int32_t w, int32_t h) { return storedCover(target, upright(), w, h); }, budget, stop,
            target.exifOrientation != 0 ? app1 : JpegApp1Seen{},
            target.colourManagement != 0 ? colour.hooks() : JpegColourHooks{}),
        colour.source, target, stop);
    if (!decoded) return std::nullopt;
    std::string note = std::move(decoded->colour);
    ScaledPixels turned = turnedUpright(std::move(decoded->pixels), decoded->fullWidth, decoded->fullHeight, upright());
    turned.colour = std::move(note);
    return turned;
}

// The format by the file's own first bytes; Unknown when it cannot be read.
PictureFormat sniffFormat(std::FILE* file) {
    uint8_t head[16];
    const size_t got = std::fread(head, 1, sizeof head, file);
    return std::fseek(file, 0, SEEK_SET) == 0 ? pictureFormatOf(std::span<const uint8_t>(head, got))
                                              : PictureFormat::Unknown;
}

// The picture of bytes of which `held` are in the process's memory for the
// decode: those are part of what it holds.
std::optional<ScaledPixels> decodeHeldBytes(std::span<const uint8_t> bytes, uint64_t held, const DecodeTarget& target,
                                            const DecodeErrorReport& report, const DecodeStop& stop) {
    PictureFormat format = pictureFormatOf(bytes);
    const uint64_t budget = DECODE_BUDGET - std::min<uint64_t>(held, DECODE_BUDGET);
    if (format == PictureFormat::Jpeg) return decodeJpegUpright(bytes, target, report, budget, stop);
    const Upright upright =
        uprightFor(target, target.exifOrientation != 0 ? pictureOrientation(bytes) : ORIENTATION_AS_STORED);
    std::optional<DecodedPicture> picture =
        decodePicture(format, bytes, requestFor(target, upright, stop), report, budget);
    if (!picture) return std::nullopt;
    const ColourSource colour = std::move(picture->colour);
    // A WebP is held as the library scaled it, even at its own size.
    if (format == PictureFormat::Webp)
        return withColour(
            turnedUpright(std::move(picture->pixels), picture->fullWidth, picture->fullHeight, upright), colour,
            target, stop);
    return withColour(heldCopy(std::move(*picture), target, upright), colour, target, stop);
}

} // namespace

std::optional<ScaledPixels> decodePictureBytesFor(std::span<const uint8_t> bytes, const DecodeTarget& target,
                                                  const DecodeErrorReport& report, const DecodeStop& stop) {
    return decodeHeldBytes(bytes, bytes.size(), target, report, stop);
}

PictureFormat pictureFormatOfExtension(const char* extension) noexcept {
    if (extension == nullptr) return PictureFormat::Unknown;
    if (std::strcmp(extension, "JPEG") == 0) return PictureFormat::Jpeg;
    for (PictureFormat f : {PictureFormat::Bmp, PictureFormat::Jpeg, PictureFormat::Png, PictureFormat::Gif,
                            PictureFormat::Webp})
        if (std::strcmp(extension, pictureFormatName(f)) == 0) return f;
    return PictureFormat::Unknown;
}

namespace {

// A file read as its first bytes, `sniffed`, say, or when they say nothing
// as its name says; file is the file open at its start, or null, and is
// closed here.
std::optional<ScaledPixels> readAs(PictureFormat sniffed, PictureFormat named, std::FILE* file, const char* path,
                                   const DecodeTarget& target, const DecodeErrorReport& report, FileBytesReader read,
                                   const DecodeStop& stop, const BmpFileReader& readBmp) {
    if (sniffed == PictureFormat::Png) {
        // Read from the file as the library asks for it.
        const Upright upright =
            uprightFor(target, target.exifOrientation != 0 ? pngFileOrientation(file) : ORIENTATION_AS_STORED);
        std::optional<DecodedPicture> picture = decodePngFile(file, requestFor(target, upright, stop), report);
        std::fclose(file);
        if (!picture) return std::nullopt;
        const ColourSource colour = std::move(picture->colour);
        return withColour(heldCopy(std::move(*picture), target, upright), colour, target, stop);
    }
    if (file) std::fclose(file);
    switch (sniffed != PictureFormat::Unknown ? sniffed : named) {
    case PictureFormat::Bmp:
        if (!readBmp) return std::nullopt;
        return readBmp(path, target, report);
    case PictureFormat::Png:
    case PictureFormat::Gif:
    case PictureFormat::Webp: {
        // Named so, but its first bytes are no picture of any kind: its
        // reader would refuse it without a word, so it is not read at all.
        // An album may hold thousands of such files.
        if (sniffed == PictureFormat::Unknown) return std::nullopt;
        // Held whole in memory, the file is part of what the decode holds;
        // a mapped view of it is the system's to page.
        std::unique_ptr<FileBytes> bytes = read(path, DECODE_BUDGET);
        if (!bytes) return std::nullopt;
        return decodeHeldBytes(bytes->bytes(), bytes->pagedFromFile() ? 0 : bytes->bytes().size(), target, report,
                               stop);
    }
    case PictureFormat::Jpeg:
    case PictureFormat::Unknown:
        break;
    }
    return decodeJpegUpright(path, target, report, JPEG_DECODE_BUDGET, stop);
}

// Whether a file that the JPEG library refused may still be a picture of
// another kind. Only its refusal for the first two bytes ("Not a JPEG file:
// starts with 0x.. 0x..") leaves room for one, and only where those two
// bytes can begin a PNG, a GIF, a WebP or a BMP; every other refusal came
// after the JPEG's own start. So a damaged scan, of which an album may hold
// thousands, is opened once.
bool mayBeAnotherPicture(const std::string& refusal) {
    unsigned first = 0, second = 0;
    if (std::sscanf(refusal.c_str(), "Not a JPEG file: starts with 0x%x 0x%x", &first, &second) != 2) return false;
    const uint8_t head[] = {static_cast<uint8_t>(first), static_cast<uint8_t>(second)};
    return mayStartPicture(head);
}

std::FILE* openAndSniff(const char* path, PictureFormat& sniffed) {
    std::FILE* file = openForReading(path);
    sniffed = file ? sniffFormat(file) : PictureFormat::Unknown;
    return file;
}

} // namespace

std::optional<ScaledPixels> decodePictureFileFor(const char* path, const char* extension, const DecodeTarget& target,
                                                 const DecodeErrorReport& report, FileBytesReader read,
                                                 const DecodeStop& stop, const BmpFileReader& readBmp) {
    const PictureFormat named = pictureFormatOfExtension(extension);
    PictureFormat sniffed = PictureFormat::Unknown;
    if (named != PictureFormat::Jpeg && named != PictureFormat::Unknown) {
        std::FILE* file = openAndSniff(path, sniffed);
        return readAs(sniffed, named, file, path, target, report, read, stop, readBmp);
    }
    // The library looks at the first bytes itself, so a file named as a
    // JPEG is opened once; only one that it refuses for them is looked at
    // again, for a picture of another kind under that name.
    std::string refusal;
    std::optional<ScaledPixels> jpeg = decodeJpegUpright(
        path, target, [&refusal](const char* message) { refusal = message; }, JPEG_DECODE_BUDGET, stop);
    if (jpeg || refusal.empty()) return jpeg;
    std::FILE* file = mayBeAnotherPicture(refusal) ? openAndSniff(path, sniffed) : nullptr;
    if (sniffed != PictureFormat::Unknown && sniffed != PictureFormat::Jpeg)
        return readAs(sniffed, named, file, path, target, report, read, stop, readBmp);
    if (file) std::fclose(file);
    if (report) report(refusal.c_str());
    return std::nullopt;
}

} // namespace folvane
