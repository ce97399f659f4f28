#include "content/pictures/jpeg_dc_decode.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace folvane {

namespace {

constexpr int MAX_COMPONENTS = 4;
constexpr int MAX_BLOCKS_IN_MCU = 10; // as the library allows an interleaved scan

// The file's bytes through a buffer of our own, whichever way they come.
class ByteReader {
public:
    explicit ByteReader(const JpegBytes& bytes) : file_(bytes.file) {
        if (!file_) {
            at_ = bytes.memory.data();
            end_ = at_ + bytes.memory.size();
        }
    }
    // -1 at the end of the file.
    int next() {
        if (at_ == end_ && !refill()) return -1;
        return *at_++;
    }
    bool skip(size_t n) {
        while (n > 0) {
            if (at_ == end_ && !refill()) return false;
            const size_t step = std::min(n, size_t(end_ - at_));
            at_ += step;
            n -= step;
        }
        return true;
    }
    // Passes over entropy-coded data up to the next marker that is not a
    // restart, and gives its code; -1 at the end of the file.
    int skipToMarker() {
        for (;;) {
            if (at_ == end_ && !refill()) return -1;
            const uint8_t* ff = static_cast<const uint8_t*>(std::memchr(at_, 0xFF, size_t(end_ - at_)));
            if (!ff) {
                at_ = end_;
                continue;
            }
            at_ = ff + 1;
            int code;
            do code = next();
            while (code == 0xFF);
            if (code < 0) return -1;
            if (code != 0 && (code < 0xD0 || code > 0xD7)) return code;
        }
    }

private:
    bool refill() {
        if (!file_) return false;
        const size_t got = std::fread(buffer_, 1, sizeof buffer_, file_);
        at_ = buffer_;
        end_ = buffer_ + got;
        return got > 0;
    }

    std::FILE* file_;
    const uint8_t* at_ = nullptr;
    const uint8_t* end_ = nullptr;
    uint8_t buffer_[64 << 10];
};

// A DC table as the canonical codes are read: for each length, the largest
// code of that length and where its symbols start.
struct HuffmanTable {
    bool defined = false;
    int32_t maxCode[17];
    int32_t offset[17]; // symbol index of a code = code + offset[length]
    uint8_t symbols[256];
};

// Whether the counts make a table the library takes: no length holds more
// codes than it has room for, the code of all ones left out (the library
// refuses a table that uses it).
bool validCounts(const uint8_t counts[16]) {
    int32_t code = 0;
    for (int length = 1; length <= 16; ++length) {
        code += counts[length - 1];
        if (code >= (1 << length)) return false;
        code <<= 1;
    }
    return true;
}

bool buildTable(HuffmanTable& t, const uint8_t counts[16], const uint8_t* symbols, int total) {
    if (!validCounts(counts)) return false;
    int32_t code = 0;
    int k = 0;
    for (int length = 1; length <= 16; ++length) {
        const int n = counts[length - 1];
        t.offset[length] = k - code;
        code += n;
        k += n;
        t.maxCode[length] = n ? code - 1 : -1;
        code <<= 1;
    }
    for (int i = 0; i < total; ++i) {
        if (symbols[i] > 15) return false; // no DC difference is wider
        t.symbols[i] = symbols[i];
    }
    t.defined = true;
    return true;
}

// Bits of one scan's entropy-coded data, the stuffed zero after each 0xFF
// taken out. A marker ends the data: what follows is read as zeros, which a
// whole file never needs, so needing them means the data is damaged.
class BitReader {
public:
    explicit BitReader(ByteReader& bytes) : bytes_(bytes) {}
    bool damaged() const { return damaged_; }
    int marker() const { return marker_; }

    uint32_t peek16() {
        fill();
        return uint32_t(bits_ >> (count_ - 16)) & 0xFFFF;
    }
    void consume(int n) {
        count_ -= n;
        if (count_ < padding_) damaged_ = true;
    }
    uint32_t take(int n) {
        if (n == 0) return 0;
        fill();
        count_ -= n;
        if (count_ < padding_) damaged_ = true;
        return uint32_t(bits_ >> count_) & ((1u << n) - 1);
    }
    // At a restart: the rest of the byte is fill, then the marker comes.
    bool restart(int expected) {
        count_ -= count_ % 8;
        if (count_ > padding_) return false; // whole bytes left over before the marker
        if (marker_ < 0) {
            // Anything but the marker here the library passes over with a
            // warning; that is its to do.
            if (bytes_.next() != 0xFF) return false;
            int code;
            do code = bytes_.next();
            while (code == 0xFF);
            marker_ = code;
        }
        if (marker_ != expected) return false;
        marker_ = -1;
        count_ = padding_ = 0;
        bits_ = 0;
        return true;
    }
    // The scan's data is over: the marker after it, already read or next.
    int endOfScan() {
        if (marker_ >= 0) return marker_;
        return bytes_.skipToMarker();
    }

private:
    void fill() {
        while (count_ <= 48) {
            int b = 0;
            if (marker_ < 0) {
                b = bytes_.next();
                if (b == 0xFF) {
                    int code;
                    do code = bytes_.next();
                    while (code == 0xFF);
                    if (code != 0) {
                        marker_ = code < 0 ? 0x100 : code; // 0x100: the file ended
                        b = 0;
                    }
                } else if (b < 0) {
                    marker_ = 0x100;
                    b = 0;
                }
            }
            if (marker_ >= 0) padding_ += 8;
            bits_ = bits_ << 8 | uint64_t(b);
            count_ += 8;
        }
    }

    ByteReader& bytes_;
    uint64_t bits_ = 0;
    int count_ = 0;
    int padding_ = 0; // the last of count_ bits that came after the data ended
    int marker_ = -1;
    bool damaged_ = false;
};

int decodeSymbol(BitReader& bits, const HuffmanTable& t) {
    const uint32_t peek = bits.peek16();
    int length = 1;
    int32_t code = int32_t(peek >> 15);
    while (code > t.maxCode[length]) {
        if (++length > 16) return -1; // no such code: damaged data
        code = int32_t(peek >> (16 - length));
    }
    bits.consume(length);
    return t.symbols[code + t.offset[length]];
}

struct Component {
    int id;
    int h, v;
    int quantTable;
    int quant0 = 0;          // latched at the component's first scan
    int blocksAcross = 0;    // of the component's samples
    int blocksDown = 0;
    int stride = 0;          // blocks a row in the array, whole MCUs
    std::vector<int16_t> dc; // one coefficient a block
    int al = -1;             // the low bits still missing; -1: no DC yet
};

struct Frame {
    uint32_t width = 0, height = 0;
    int count = 0;
    Component comps[MAX_COMPONENTS];
    int maxH = 1, maxV = 1;
    int mcusAcross = 0, mcusDown = 0;
    uint16_t quant0[4] = {0, 0, 0, 0};
    bool quantDefined[4] = {false, false, false, false};
    HuffmanTable dcTables[4];
    bool acDefined[4] = {false, false, false, false};
    int restartInterval = 0;
};

bool readU16(ByteReader& r, int& value) {
    const int a = r.next(), b = r.next();
    if (b < 0) return false;
    value = a << 8 | b;
    return true;
}

bool readSegment(ByteReader& r, std::vector<uint8_t>& out) {
    int length;
    if (!readU16(r, length) || length < 2) return false;
    out.resize(size_t(length - 2));
    for (uint8_t& b : out) {
        const int c = r.next();
        if (c < 0) return false;
        b = uint8_t(c);
    }
    return true;
}

bool readFrame(const std::vector<uint8_t>& s, Frame& f) {
    if (s.size() < 6 || s[0] != 8) return false;
    // Sized by the frame the library read and sized its budget by, or none.
    if ((uint32_t(s[1]) << 8 | s[2]) != f.height || (uint32_t(s[3]) << 8 | s[4]) != f.width || f.width == 0 ||
        f.height == 0)
        return false;
    f.count = s[5];
    if (f.count < 1 || f.count > MAX_COMPONENTS || s.size() != size_t(6 + 3 * f.count)) return false;
    for (int i = 0; i < f.count; ++i) {
        Component& c = f.comps[i];
        c.id = s[6 + 3 * i];
        c.h = s[7 + 3 * i] >> 4;
        c.v = s[7 + 3 * i] & 15;
        c.quantTable = s[8 + 3 * i];
        if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4 || c.quantTable > 3) return false;
        f.maxH = std::max(f.maxH, c.h);
        f.maxV = std::max(f.maxV, c.v);
    }
    f.mcusAcross = int((f.width + 8u * f.maxH - 1) / (8u * f.maxH));
    f.mcusDown = int((f.height + 8u * f.maxV - 1) / (8u * f.maxV));
    try {
        for (int i = 0; i < f.count; ++i) {
            Component& c = f.comps[i];
            // The library takes only whole ratios of sampling.
            if (f.maxH % c.h != 0 || f.maxV % c.v != 0) return false;
            c.blocksAcross = int((uint64_t{f.width} * c.h + 8u * f.maxH - 1) / (8u * f.maxH));
            c.blocksDown = int((uint64_t{f.height} * c.v + 8u * f.maxV - 1) / (8u * f.maxV));
            c.stride = f.mcusAcross * c.h;
            c.dc.assign(size_t(c.stride) * size_t(f.mcusDown) * size_t(c.v), 0);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool readQuantTables(const std::vector<uint8_t>& s, Frame& f) {
    size_t at = 0;
    while (at < s.size()) {
        const int precision = s[at] >> 4, id = s[at] & 15;
        const size_t length = precision ? 128 : 64;
        if (id > 3 || precision > 1 || at + 1 + length > s.size()) return false;
        f.quant0[id] = precision ? uint16_t(s[at + 1] << 8 | s[at + 2]) : s[at + 1];
        f.quantDefined[id] = true;
        at += 1 + length;
    }
    return true;
}

bool readHuffmanTables(const std::vector<uint8_t>& s, Frame& f) {
    size_t at = 0;
    while (at < s.size()) {
        if (at + 17 > s.size()) return false;
        const int cls = s[at] >> 4, id = s[at] & 15;
        if (cls > 1 || id > 3) return false;
        int total = 0;
        for (int i = 0; i < 16; ++i) total += s[at + 1 + i];
        if (total > 256 || at + 17 + size_t(total) > s.size()) return false;
        // Only the DC tables are used; the AC ones are checked as the
        // library checks them, for the scans that name them.
        if (cls == 0 && !buildTable(f.dcTables[id], &s[at + 1], &s[at + 17], total)) return false;
        if (cls == 1) {
            if (!validCounts(&s[at + 1])) return false;
            f.acDefined[id] = true;
        }
        at += 17 + size_t(total);
    }
    return true;
}

struct ScanPart {
    Component* comp;
    const HuffmanTable* table;
};

// One DC scan's entropy-coded data into the components' coefficients; the
// code of the marker after it, or -1 when the data is declined.
int decodeDcScan(ByteReader& bytes, Frame& f, ScanPart* parts, int count, int ah, int al) {
    BitReader bits(bytes);
    int preds[MAX_COMPONENTS] = {0, 0, 0, 0};
    const bool interleaved = count > 1;
    const int across = interleaved ? f.mcusAcross : parts[0].comp->blocksAcross;
    const int down = interleaved ? f.mcusDown : parts[0].comp->blocksDown;
    int untilRestart = f.restartInterval;
    int nextRestart = 0;
    for (int my = 0; my < down; ++my)
        for (int mx = 0; mx < across; ++mx) {
            if (f.restartInterval) {
                if (untilRestart == 0) {
                    if (!bits.restart(0xD0 + nextRestart)) return -1;
                    nextRestart = (nextRestart + 1) & 7;
                    untilRestart = f.restartInterval;
                    std::fill(preds, preds + MAX_COMPONENTS, 0);
                }
                --untilRestart;
            }
            for (int p = 0; p < count; ++p) {
                Component& c = *parts[p].comp;
                const int bh = interleaved ? c.h : 1, bv = interleaved ? c.v : 1;
                for (int by = 0; by < bv; ++by)
                    for (int bx = 0; bx < bh; ++bx) {
                        int16_t& coef = c.dc[size_t(my * bv + by) * size_t(c.stride) + size_t(mx * bh + bx)];
                        if (ah == 0) {
                            const int s = decodeSymbol(bits, *parts[p].table);
                            if (s < 0) return -1;
                            int diff = 0;
                            if (s) {
                                const int r = int(bits.take(s));
                                diff = r < (1 << (s - 1)) ? r - (1 << s) + 1 : r;
                            }
                            preds[p] += diff;
                            if (preds[p] < -32768 || preds[p] > 32767) return -1;
                            coef = static_cast<int16_t>(preds[p] * (1 << al));
                        } else if (bits.take(1)) {
                            coef = static_cast<int16_t>(coef | (1 << al));
                        }
                    }
            }
            if (bits.damaged()) return -1;
        }
    const int marker = bits.endOfScan();
    return bits.damaged() ? -1 : marker;
}

// The scan's header, then its data when it carries DC coefficients; the
// marker after it, or -1 when declined.
int readScan(ByteReader& bytes, const std::vector<uint8_t>& s, Frame& f) {
    if (f.count == 0 || s.empty()) return -1;
    const int count = s[0];
    if (count < 1 || count > MAX_COMPONENTS || s.size() != size_t(4 + 2 * count)) return -1;
    const int ss = s[1 + 2 * count], se = s[2 + 2 * count];
    const int ah = s[3 + 2 * count] >> 4, al = s[3 + 2 * count] & 15;
    if (ss != 0) {
        // AC coefficients are not needed, but a scan that the library would
        // refuse is its to report.
        if (count != 1 || se < ss || se > 63 || (ah != 0 && al != ah - 1) || al > 13) return -1;
        const Component* c = nullptr;
        for (int k = 0; k < f.count; ++k)
            if (f.comps[k].id == s[1]) c = &f.comps[k];
        const int table = s[2] & 15;
        if (!c || c->al == -1 || table > 3 || !f.acDefined[table]) return -1;
        return bytes.skipToMarker();
    }
    if (se != 0 || al > 13) return -1;
    ScanPart parts[MAX_COMPONENTS];
    int blocks = 0;
    for (int i = 0; i < count; ++i) {
        Component* c = nullptr;
        for (int k = 0; k < f.count; ++k)
            if (f.comps[k].id == s[1 + 2 * i]) c = &f.comps[k];
        if (!c) return -1;
        for (int k = 0; k < i; ++k)
            if (parts[k].comp == c) return -1;
        const int table = s[2 + 2 * i] >> 4;
        if (table > 3 || (ah == 0 && !f.dcTables[table].defined)) return -1;
        // The first scan of the component, or one refining by one bit.
        if (ah == 0 ? c->al != -1 : (c->al != ah || al != ah - 1)) return -1;
        if (c->al == -1) {
            if (!f.quantDefined[c->quantTable]) return -1;
            c->quant0 = f.quant0[c->quantTable];
        }
        parts[i] = {c, &f.dcTables[table]};
        blocks += c->h * c->v;
    }
    if (count > 1 && blocks > MAX_BLOCKS_IN_MCU) return -1;
    const int marker = decodeDcScan(bytes, f, parts, count, ah, al);
    if (marker >= 0)
        for (int i = 0; i < count; ++i) parts[i].comp->al = al;
    return marker;
}

bool everyDcSeen(const Frame& f) {
    for (int i = 0; i < f.count; ++i)
        if (f.comps[i].al < 0) return false;
    return true;
}

// Reads the markers and the DC scans to the end of the image (or of the
// file), each component's DC at least begun. The AC scans' data is passed
// over undecoded, but every marker is read: a file that the library would
// refuse anywhere is declined, so that it is refused with its message.
bool readDcCoefficients(ByteReader& r, Frame& f) {
    if (r.next() != 0xFF || r.next() != 0xD8) return false;
    std::vector<uint8_t> segment;
    int marker = -2; // none read yet
    for (;;) {
        if (marker == -2) {
            int b = r.next();
            if (b != 0xFF) return b < 0 && everyDcSeen(f);
            do marker = r.next();
            while (marker == 0xFF);
        }
        if (marker < 0 || marker == 0x100) return everyDcSeen(f);
        const int code = marker;
        marker = -2;
        switch (code) {
        case 0xD9: // the end of the image
            return everyDcSeen(f);
        case 0xC2: // the one frame, progressive with Huffman codes
            if (f.count != 0 || !readSegment(r, segment) || !readFrame(segment, f)) return false;
            break;
        case 0xC4:
            if (!readSegment(r, segment) || !readHuffmanTables(segment, f)) return false;
            break;
        case 0xDB:
            if (!readSegment(r, segment) || !readQuantTables(segment, f)) return false;
            break;
        case 0xDD:
            if (!readSegment(r, segment) || segment.size() != 2) return false;
            f.restartInterval = segment[0] << 8 | segment[1];
            break;
        case 0xDA:
            if (!readSegment(r, segment)) return false;
            marker = readScan(r, segment, f);
            if (marker == -1) return false;
            break;
        default:
            // APPn and COM are passed over, as the library does. Anything else
            // (another frame, a DNL, a stray restart or byte, or a code the
            // library does not know, which it refuses) is the library's to judge.
            if (!((code >= 0xE0 && code <= 0xEF) || code == 0xFE)) return false;
            if (!readSegment(r, segment)) return false;
            break;
        }
    }
}

uint8_t clampSample(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// The block's mean as the library's 1 x 1 inverse transform gives it.
uint8_t dcSample(const Component& c, int x, int y) {
    const int coef = c.dc[size_t(y) * size_t(c.stride) + size_t(x)];
    return clampSample(((coef * c.quant0 + 4) >> 3) + 128);
}

// A component stored at a fraction of the picture's resolution has one
// value for each area of ratio x ratio pixels at 1/8. The library's reduced
// transform of such a block gives each of those pixels the mean of its own
// part of the block, which this approaches by the pixel's place between the
// block's centre and its neighbours' (the rule of a triangle filter); at the
// picture's edge the edge block stands for its missing neighbour.
struct Tap {
    int index[2];
    int weight[2]; // out of 2 * ratio
};

Tap tapFor(int x, int ratio, int blocks) {
    const int block = x / ratio, k = x - block * ratio;
    const int offset = 2 * k + 1 - ratio; // from the block's centre, in 1 / (2 * ratio) of a block
    const int neighbour = std::clamp(block + (offset < 0 ? -1 : 1), 0, blocks - 1);
    const int w = offset < 0 ? -offset : offset;
    return {{std::min(block, blocks - 1), neighbour}, {2 * ratio - w, w}};
}

uint8_t filteredSample(const Component& c, const Tap& across, const Tap& down, int unit) {
    int sum = 0;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i)
            if (across.weight[i] && down.weight[j])
                sum += across.weight[i] * down.weight[j] * dcSample(c, across.index[i], down.index[j]);
    return static_cast<uint8_t>((sum + unit / 2) / unit);
}

// YCbCr to RGB in 16-bit fixed point, rounded as the library's tables are.
void yccToRgb(int y, int cb, int cr, int& r, int& g, int& b) {
    cb -= 128;
    cr -= 128;
    r = clampSample(y + ((91881 * cr + 32768) >> 16));
    g = clampSample(y + ((-22554 * cb - 46802 * cr + 32768) >> 16));
    b = clampSample(y + ((116130 * cb + 32768) >> 16));
}

} // namespace

void cmykRowToBgrx(uint8_t* row, uint32_t width, bool inverted) {
    for (uint32_t i = 0; i < width; ++i) {
        uint8_t* p = row + size_t(i) * 4;
        unsigned c = p[0], m = p[1], y = p[2], k = p[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        p[0] = static_cast<uint8_t>((y * k + 127) / 255);
        p[1] = static_cast<uint8_t>((m * k + 127) / 255);
        p[2] = static_cast<uint8_t>((c * k + 127) / 255);
        p[3] = 255;
    }
}

std::optional<PixelBuffer> decodeJpegDcScale(const JpegBytes& bytes, const JpegDcRequest& request) {
    const int expected = request.colour == JpegStoredColour::Grey                                        ? 1
                         : request.colour == JpegStoredColour::Cmyk || request.colour == JpegStoredColour::Ycck ? 4
                                                                                                        : 3;
    std::optional<PixelBuffer> pixels;
    {
        std::unique_ptr<ByteReader> reader(new (std::nothrow) ByteReader(bytes));
        if (!reader) return std::nullopt;
        Frame f;
        f.width = request.width;
        f.height = request.height;
        if (!readDcCoefficients(*reader, f) || f.count != expected) return std::nullopt;
        reader.reset();
        const int32_t outWidth = int32_t((f.width + 7) / 8), outHeight = int32_t((f.height + 7) / 8);
        pixels = allocatePixelBuffer(outWidth, outHeight);
        if (!pixels) return std::nullopt;
        const size_t rowBytes = pixels->rowBytes();
        for (int32_t y = 0; y < outHeight; ++y) {
            uint8_t* row = pixels->data.get() + size_t(outHeight - 1 - y) * rowBytes;
            Tap down[MAX_COMPONENTS];
            for (int i = 0; i < f.count; ++i) down[i] = tapFor(y, f.maxV / f.comps[i].v, f.comps[i].blocksDown);
            for (int32_t x = 0; x < outWidth; ++x) {
                uint8_t s[MAX_COMPONENTS];
                for (int i = 0; i < f.count; ++i) {
                    const Component& c = f.comps[i];
                    const int rx = f.maxH / c.h, ry = f.maxV / c.v;
                    s[i] = rx == 1 && ry == 1 ? dcSample(c, x, y)
                                              : filteredSample(c, tapFor(x, rx, c.blocksAcross), down[i], 4 * rx * ry);
                }
                uint8_t* p = row + size_t(x) * 4;
                int r, g, b;
                switch (request.colour) {
                case JpegStoredColour::Grey:
                    p[0] = p[1] = p[2] = s[0];
                    break;
                case JpegStoredColour::Rgb:
                    p[0] = s[2], p[1] = s[1], p[2] = s[0];
                    break;
                case JpegStoredColour::YCbCr:
                    yccToRgb(s[0], s[1], s[2], r, g, b);
                    p[0] = uint8_t(b), p[1] = uint8_t(g), p[2] = uint8_t(r);
                    break;
                case JpegStoredColour::Cmyk:
                    p[0] = s[0], p[1] = s[1], p[2] = s[2], p[3] = s[3];
                    break;
                case JpegStoredColour::Ycck:
                    // The inks are the complements of the colour the three carry.
                    yccToRgb(s[0], s[1], s[2], r, g, b);
                    p[0] = uint8_t(255 - r), p[1] = uint8_t(255 - g), p[2] = uint8_t(255 - b), p[3] = s[3];
                    break;
                }
                if (expected != 4) p[3] = 255;
            }
            if (expected == 4) cmykRowToBgrx(row, uint32_t(outWidth), request.invertedInks);
        }
    }
    return pixels;
}

} // namespace folvane
