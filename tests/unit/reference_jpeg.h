// The library's own decode of a JPEG in memory, top-down, in a given output
// colour space and at a scale (num / denom), with what the file says of itself: the reference that the
// tests hold our writer and our decoder against.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace folvane::testing_jpeg {

struct Decoded {
    J_COLOR_SPACE stored = JCS_UNKNOWN;
    bool adobe = false;
    bool progressive = false;
    int components = 0;
    int width = 0; // of the output, at the scale
    int height = 0;
    std::vector<uint8_t> samples; // top-down, in the output's colour space
};

inline Decoded referenceDecodeJpeg(const std::vector<uint8_t>& bytes, J_COLOR_SPACE out, unsigned scaleNum = 1,
                                   unsigned scaleDenom = 1) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    Decoded d;
    d.stored = cinfo.jpeg_color_space;
    d.adobe = cinfo.saw_Adobe_marker;
    d.progressive = cinfo.progressive_mode;
    cinfo.out_color_space = out;
    cinfo.scale_num = scaleNum;
    cinfo.scale_denom = scaleDenom;
    jpeg_start_decompress(&cinfo);
    d.components = cinfo.output_components;
    d.width = int(cinfo.output_width);
    d.height = int(cinfo.output_height);
    const size_t stride = size_t(cinfo.output_width) * cinfo.output_components;
    d.samples.resize(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = d.samples.data() + cinfo.output_scanline * stride;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return d;
}

} // namespace folvane::testing_jpeg
