// JPEG through libjpeg's compressor, into memory.
#include "tools/imagewrite/image_write.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

namespace folvane::imagewrite {

namespace {

struct ErrorJump {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void onJpegError(j_common_ptr cinfo) {
    ErrorJump* err = reinterpret_cast<ErrorJump*>(cinfo->err);
    err->manager.format_message(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Our own memory destination rather than jpeg_mem_dest: that one publishes
// its buffer only when the picture is finished, so after an error part way
// the caller could not tell what to free. Here `buffer` is always the block
// that is held.
struct MemoryDestination {
    jpeg_destination_mgr manager;
    unsigned char* buffer;
    size_t capacity;
    size_t size;
};

MemoryDestination* destinationOf(j_compress_ptr cinfo) { return reinterpret_cast<MemoryDestination*>(cinfo->dest); }

void initDestination(j_compress_ptr cinfo) {
    MemoryDestination* d = destinationOf(cinfo);
    d->capacity = 64 * 1024;
    d->buffer = static_cast<unsigned char*>(std::malloc(d->capacity));
    if (!d->buffer) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
    d->manager.next_output_byte = d->buffer;
    d->manager.free_in_buffer = d->capacity;
}

boolean growDestination(j_compress_ptr cinfo) {
    MemoryDestination* d = destinationOf(cinfo);
    void* grown = d->capacity <= SIZE_MAX / 2 ? std::realloc(d->buffer, d->capacity * 2) : nullptr;
    if (!grown) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
    d->buffer = static_cast<unsigned char*>(grown);
    // The library hands over a full buffer: all of it is written.
    d->manager.next_output_byte = d->buffer + d->capacity;
    d->manager.free_in_buffer = d->capacity;
    d->capacity *= 2;
    return TRUE;
}

void termDestination(j_compress_ptr cinfo) {
    MemoryDestination* d = destinationOf(cinfo);
    d->size = d->capacity - d->manager.free_in_buffer;
}

J_COLOR_SPACE inputSpace(int components) {
    switch (components) {
    case 1: return JCS_GRAYSCALE;
    case 3: return JCS_RGB;
    case 4: return JCS_CMYK;
    default: return JCS_UNKNOWN;
    }
}

// C-style on purpose: nothing with a destructor lives between setjmp and the
// jump out of the library, and the structs the jump leaves behind are the
// caller's.
bool compress(jpeg_compress_struct* cinfo, ErrorJump* err, MemoryDestination* dest, const Pixels* picture,
              const JpegOptions* options) {
    cinfo->err = jpeg_std_error(&err->manager);
    err->manager.error_exit = onJpegError;
    if (setjmp(err->jump)) {
        jpeg_destroy_compress(cinfo);
        return false;
    }
    jpeg_create_compress(cinfo);
    dest->manager.init_destination = initDestination;
    dest->manager.empty_output_buffer = growDestination;
    dest->manager.term_destination = termDestination;
    cinfo->dest = &dest->manager;
    cinfo->image_width = static_cast<JDIMENSION>(picture->width);
    cinfo->image_height = static_cast<JDIMENSION>(picture->height);
    cinfo->input_components = picture->components;
    cinfo->in_color_space = inputSpace(picture->components);
    jpeg_set_defaults(cinfo);
    if (options->stored != JpegStored::Default) {
        jpeg_set_colorspace(cinfo, options->stored == JpegStored::Cmyk ? JCS_CMYK : JCS_YCCK);
        cinfo->write_Adobe_marker = options->adobeMarker ? TRUE : FALSE;
    }
    jpeg_set_quality(cinfo, options->quality, TRUE);
    if (options->fullColour) {
        cinfo->comp_info[0].h_samp_factor = 1;
        cinfo->comp_info[0].v_samp_factor = 1;
    }
    cinfo->restart_interval = options->restartInterval;
    // Lives until jpeg_finish_compress, which reads it scan by scan.
    jpeg_scan_info scans[1 + 2 * MAX_COMPONENTS];
    if (options->progressive && options->successiveApproximation && options->interleavedDc) {
        jpeg_simple_progression(cinfo);
    } else if (options->progressive) {
        const int n = cinfo->num_components;
        const int dcScans = options->interleavedDc ? 1 : n;
        const int low = options->successiveApproximation ? 1 : 0; // the DC's bits left for later
        const auto dcScan = [&](int i, int ah, int al) {
            jpeg_scan_info s{};
            s.comps_in_scan = options->interleavedDc ? n : 1;
            for (int c = 0; c < s.comps_in_scan; ++c) s.component_index[c] = options->interleavedDc ? c : i;
            s.Ah = ah;
            s.Al = al;
            return s;
        };
        int k = 0;
        for (int i = 0; i < dcScans; ++i) scans[k++] = dcScan(i, 0, low);
        for (int c = 0; c < n; ++c) scans[k++] = {1, {c, 0, 0, 0}, 1, 63, 0, 0};
        // The DC's last bit after the AC bands, as libjpeg's own script has it.
        if (low)
            for (int i = 0; i < dcScans; ++i) scans[k++] = dcScan(i, 1, 0);
        cinfo->scan_info = scans;
        cinfo->num_scans = k;
    }
    jpeg_start_compress(cinfo, TRUE);
    for (const std::vector<uint8_t>& segment : options->app1)
        jpeg_write_marker(cinfo, JPEG_APP0 + 1, segment.data(), static_cast<unsigned>(segment.size()));
    for (const std::vector<uint8_t>& segment : options->app2)
        jpeg_write_marker(cinfo, JPEG_APP0 + 2, segment.data(), static_cast<unsigned>(segment.size()));
    const size_t stride = static_cast<size_t>(picture->width) * static_cast<size_t>(picture->components);
    while (cinfo->next_scanline < cinfo->image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(picture->rows + cinfo->next_scanline * stride);
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
    jpeg_destroy_compress(cinfo);
    return true;
}

} // namespace

bool encodeJpeg(const Pixels& picture, const JpegOptions& options, std::vector<uint8_t>& out, std::string& error) {
    out.clear();
    if (picture.width <= 0 || picture.height <= 0 || picture.components <= 0 || !picture.rows) {
        error = "empty picture";
        return false;
    }
    jpeg_compress_struct cinfo;
    ErrorJump err;
    MemoryDestination dest;
    std::memset(&cinfo, 0, sizeof cinfo);
    std::memset(&dest, 0, sizeof dest);
    err.message[0] = 0;
    bool ok = compress(&cinfo, &err, &dest, &picture, &options);
    if (ok) out.assign(dest.buffer, dest.buffer + dest.size);
    else error = err.message;
    std::free(dest.buffer);
    return ok;
}

} // namespace folvane::imagewrite

namespace folvane::imagewrite {

namespace {

// Entropy-coded bits, a stuffed zero after each 0xFF byte, padded with ones.
class BitWriter {
public:
    explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
    void put(uint32_t bits, int count) {
        for (int i = count - 1; i >= 0; --i) {
            byte_ = uint8_t(byte_ << 1 | ((bits >> i) & 1));
            if (++filled_ == 8) flushByte();
        }
    }
    void finish() {
        while (filled_ != 0) put(1, 1);
    }

private:
    void flushByte() {
        out_.push_back(byte_);
        if (byte_ == 0xFF) out_.push_back(0);
        byte_ = 0;
        filled_ = 0;
    }
    std::vector<uint8_t>& out_;
    uint8_t byte_ = 0;
    int filled_ = 0;
};

void appendSegment(std::vector<uint8_t>& out, uint8_t marker, const std::vector<uint8_t>& body) {
    out.push_back(0xFF);
    out.push_back(marker);
    const size_t length = body.size() + 2;
    out.push_back(uint8_t(length >> 8));
    out.push_back(uint8_t(length));
    out.insert(out.end(), body.begin(), body.end());
}

// A Huffman table of one symbol, coded as the single bit 0.
std::vector<uint8_t> oneSymbolTable(uint8_t tableClass, uint8_t symbol) {
    std::vector<uint8_t> body(18, 0);
    body[0] = uint8_t(tableClass << 4);
    body[1] = 1; // one code of length 1
    body[17] = symbol;
    return body;
}

} // namespace

std::vector<uint8_t> encodeScanStormJpeg(int width, int height, int acScans) {
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF || acScans < 0) return {};
    const uint64_t blocks = uint64_t((width + 7) / 8) * uint64_t((height + 7) / 8);
    std::vector<uint8_t> out{0xFF, 0xD8};
    std::vector<uint8_t> quant(65, 1); // table 0, 8-bit, every step 1
    quant[0] = 0;
    appendSegment(out, 0xDB, quant);
    appendSegment(out, 0xC2,
                  {8, uint8_t(height >> 8), uint8_t(height), uint8_t(width >> 8), uint8_t(width), 1, 1, 0x11, 0});
    appendSegment(out, 0xC4, oneSymbolTable(0, 0));    // DC: a difference of 0 bits
    appendSegment(out, 0xC4, oneSymbolTable(1, 0xE0)); // AC: EOB14, a run of 2^14 + 14 more bits
    // The DC scan: every block's difference 0, so every block is mid-grey.
    appendSegment(out, 0xDA, {1, 1, 0x00, 0, 0, 0});
    {
        BitWriter bits(out);
        for (uint64_t b = 0; b < blocks; ++b) bits.put(0, 1);
        bits.finish();
    }
    constexpr uint64_t LONGEST_RUN = (1u << 14) + (1u << 14) - 1;
    for (int s = 0; s < acScans; ++s) {
        appendSegment(out, 0xDA, {1, 1, 0x00, 1, 1, 0}); // band 1 of the one component
        BitWriter bits(out);
        for (uint64_t left = blocks; left > 0; left -= std::min(left, LONGEST_RUN)) {
            bits.put(0, 1);
            bits.put((1u << 14) - 1, 14);
        }
        bits.finish();
    }
    out.push_back(0xFF);
    out.push_back(0xD9);
    return out;
}

} // namespace folvane::imagewrite
