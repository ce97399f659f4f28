// What bounds every decode of a picture, whatever its format: the memory one
// decode may hold at its peak, the scans a JPEG may have, and the check by
// which a decode that is no longer wanted stops at its next row or scan.
#pragma once

#include <cstdint>
#include <functional>

namespace folvane {

// The most one decode holds at once, everything it allocates included: the
// pixels it makes, the library's buffers, and the file's bytes when they are
// held in memory. A 32-bit player has some 2 GB in all; a picture is shown
// at most at the screen's size, so a decode never needs the whole of a
// large picture, only the rows and the reduced copy that the size drawn
// asks for. The plug-in runs one decode at a time, so that the decodes
// under way together never hold more either.
constexpr uint64_t DECODE_BUDGET = uint64_t{128} << 20;

// libjpeg-turbo's own TurboJPEG interface refuses a progressive file with
// more scans than this; no encoder writes more than a few dozen.
constexpr int MAX_JPEG_SCANS = 500;

// How many times over the picture's blocks the scans of a file may go in
// all: libjpeg's own progressive script goes some 5 times, a sequential file once.
constexpr uint64_t JPEG_WORK_PER_BLOCK = 32;

// The refusal of a file whose scans go over it more often than that.
constexpr const char* JPEG_TOO_MUCH_WORK =
    "JPEG image needs too much work to decode: its scans go over the picture too often";

// Asked at every row or scan of a decode: true when the decode is no longer
// wanted (a newer song or step, F5, quit). A decode so stopped gives none
// and reports nothing.
using DecodeStop = std::function<bool()>;

inline bool decodeStopped(const DecodeStop* stop) { return stop && *stop && (*stop)(); }

} // namespace folvane
