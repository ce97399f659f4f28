#include "content/pictures/jpeg_dc_decode.h"

#include <algorithm>
#include <bit>
#include <cmath>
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

// The place in the block, row by row, of each coefficient in the order the
// file stores them (the zigzag from the lowest frequencies up).
constexpr uint8_t NATURAL_ORDER[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

// A table as the canonical codes are read: for each length, the largest
// code of that length and where its symbols start.
constexpr int FAST_BITS = 9;

struct HuffmanTable {
    bool defined = false;
    int32_t maxCode[17];
    int32_t offset[17]; // symbol index of a code = code + offset[length]
    uint8_t symbols[256];
    // By the next FAST_BITS bits: the length of a code that short (in the
    // high byte) and its symbol, or 0 for a longer code.
    uint16_t fast[1 << FAST_BITS];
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

bool buildTable(HuffmanTable& t, const uint8_t counts[16], const uint8_t* symbols, int total, bool dc) {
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
        if (dc && symbols[i] > 15) return false; // no DC difference is wider
        t.symbols[i] = symbols[i];
    }
    std::fill(std::begin(t.fast), std::end(t.fast), uint16_t{0});
    code = 0;
    k = 0;
    for (int length = 1; length <= FAST_BITS; ++length) {
        for (int i = 0; i < counts[length - 1]; ++i, ++code, ++k) {
            const int shift = FAST_BITS - length;
            for (int fill = 0; fill < (1 << shift); ++fill)
                t.fast[(code << shift) | fill] = uint16_t(length << 8 | t.symbols[k]);
        }
        code <<= 1;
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
    if (const uint16_t fast = t.fast[peek >> (16 - FAST_BITS)]) {
        bits.consume(fast >> 8);
        return fast & 0xFF;
    }
    int length = 1;
    int32_t code = int32_t(peek >> 15);
    while (code > t.maxCode[length]) {
        if (++length > 16) return -1; // no such code: damaged data
        code = int32_t(peek >> (16 - length));
    }
    bits.consume(length);
    return t.symbols[code + t.offset[length]];
}

// At a scale of n / 8 a block becomes n x n samples, which its n x n
// lowest frequencies make (the library's reduced inverse transform): only
// those are kept. A component stored at 1 / r of the picture's resolution
// the library turns into samples at the output's resolution at once, n r
// of them a block side, so that nothing needs to be enlarged after.
struct Component {
    int id;
    int h, v;
    int quantTable;
    uint16_t quant[64] = {}; // in the block's order, latched at the component's first scan
    int n = 1;               // samples a block side it makes
    int nn = 1;              // coefficients kept a block: n x n
    int8_t keep[64];         // a coefficient's place among those kept, by its place in the file; -1: not kept
    int blocksAcross = 0;    // of the component's samples
    int blocksDown = 0;
    int stride = 0;          // blocks a row in the arrays, whole MCUs
    std::vector<int16_t> coefs;    // nn a block, row by row
    std::vector<uint64_t> nonzero; // a bit a coefficient (by its place in the file) once it is not 0
    int al = -1;                   // the DC's low bits still missing; -1: no DC yet
};

struct Frame {
    uint32_t width = 0, height = 0;
    int blockSize = 1; // samples a block side at the output: the scale is blockSize / 8
    int count = 0;
    Component comps[MAX_COMPONENTS];
    int maxH = 1, maxV = 1;
    int mcusAcross = 0, mcusDown = 0;
    uint16_t quant[4][64] = {};
    bool quantDefined[4] = {false, false, false, false};
    HuffmanTable dcTables[4];
    HuffmanTable acTables[4];
    int restartInterval = 0;
    const DecodeStop* stop = nullptr;
    int scans = 0;
    uint64_t work = 0; // blocks the scans decoded have gone over
    uint64_t workLimit = UINT64_MAX;
    JpegDcOutcome outcome = JpegDcOutcome::Declined; // when a read gives up
};

// A scan's data over so many blocks more, within the bound of all scans.
bool workAllowed(Frame& f, uint64_t blocks) {
    f.work += blocks;
    if (f.work <= f.workLimit) return true;
    f.outcome = JpegDcOutcome::TooMuchWork;
    return false;
}

// A scan more, or a stop: what ends the read early besides damage.
bool scanAllowed(Frame& f) {
    if (decodeStopped(f.stop)) {
        f.outcome = JpegDcOutcome::Stopped;
        return false;
    }
    if (++f.scans > MAX_JPEG_SCANS) {
        f.outcome = JpegDcOutcome::TooManyScans;
        return false;
    }
    return true;
}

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
            if (f.blockSize > 1) {
                // The same ratio both ways, a power of two that the output's
                // samples reach within one block; anything else the library
                // enlarges after its transform, which is its to do.
                const int r = f.maxH / c.h;
                if (f.maxV / c.v != r || (r & (r - 1)) != 0 || f.blockSize * r > 8) return false;
                c.n = f.blockSize * r;
            }
            c.nn = c.n * c.n;
            for (int k = 0; k < 64; ++k) {
                const int row = NATURAL_ORDER[k] / 8, col = NATURAL_ORDER[k] % 8;
                c.keep[k] = static_cast<int8_t>(row < c.n && col < c.n ? row * c.n + col : -1);
            }
            c.blocksAcross = int((uint64_t{f.width} * c.h + 8u * f.maxH - 1) / (8u * f.maxH));
            c.blocksDown = int((uint64_t{f.height} * c.v + 8u * f.maxV - 1) / (8u * f.maxV));
            c.stride = f.mcusAcross * c.h;
            const size_t blocks = size_t(c.stride) * size_t(f.mcusDown) * size_t(c.v);
            c.coefs.assign(blocks * size_t(c.nn), 0);
            if (f.blockSize > 1) c.nonzero.assign(blocks, 0);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    // As the library bounds its own work: the AC scans decoded may go over
    // the picture's blocks only so many times in all.
    uint64_t blocks = 0;
    for (int i = 0; i < f.count; ++i) blocks += uint64_t(f.comps[i].blocksAcross) * uint64_t(f.comps[i].blocksDown);
    f.workLimit = std::max<uint64_t>(blocks * JPEG_WORK_PER_BLOCK, uint64_t{1} << 16);
    return true;
}

bool readQuantTables(const std::vector<uint8_t>& s, Frame& f) {
    size_t at = 0;
    while (at < s.size()) {
        const int precision = s[at] >> 4, id = s[at] & 15;
        const size_t length = precision ? 128 : 64;
        if (id > 3 || precision > 1 || at + 1 + length > s.size()) return false;
        for (int k = 0; k < 64; ++k)
            f.quant[id][NATURAL_ORDER[k]] =
                precision ? uint16_t(s[at + 1 + 2 * k] << 8 | s[at + 2 + 2 * k]) : s[at + 1 + k];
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
        if (!buildTable(cls == 0 ? f.dcTables[id] : f.acTables[id], &s[at + 1], &s[at + 17], total, cls == 0))
            return false;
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
    for (int my = 0; my < down; ++my) {
        if (decodeStopped(f.stop)) {
            f.outcome = JpegDcOutcome::Stopped;
            return -1;
        }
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
                        int16_t& coef =
                            c.coefs[(size_t(my * bv + by) * size_t(c.stride) + size_t(mx * bh + bx)) * size_t(c.nn)];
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
    }
    const int marker = bits.endOfScan();
    return bits.damaged() ? -1 : marker;
}

int extend(int bits, int size) { return bits < (1 << (size - 1)) ? bits - (1 << size) + 1 : bits; }

// The first bits of the band's coefficients in one block; false when damaged.
bool firstAcBits(BitReader& bits, const HuffmanTable& table, Component& c, size_t block, int ss, int se, int al,
                 int& eobRun) {
    if (eobRun > 0) {
        --eobRun;
        return true;
    }
    int16_t* coefs = &c.coefs[block * size_t(c.nn)];
    uint64_t& nonzero = c.nonzero[block];
    for (int k = ss; k <= se; ++k) {
        const int symbol = decodeSymbol(bits, table);
        if (symbol < 0) return false;
        const int run = symbol >> 4, size = symbol & 15;
        if (size == 0) {
            if (run == 15) {
                k += 15; // sixteen zeros
                continue;
            }
            eobRun = (1 << run) - 1;
            if (run) eobRun += int(bits.take(run));
            return true;
        }
        k += run;
        if (k > se) return false;
        const int value = extend(int(bits.take(size)), size);
        nonzero |= uint64_t{1} << k;
        if (c.keep[k] >= 0) coefs[c.keep[k]] = static_cast<int16_t>(value * (1 << al));
    }
    return true;
}

// A correction bit of a coefficient already not 0, where it is kept.
void correct(BitReader& bits, int16_t* coefs, const Component& c, int k, int p1) {
    if (!bits.take(1) || c.keep[k] < 0) return;
    int16_t& coef = coefs[c.keep[k]];
    if ((coef & p1) == 0) coef = static_cast<int16_t>(coef >= 0 ? coef + p1 : coef - p1);
}

// The bits of the coefficients from to to (none when from is past to).
uint64_t bandBits(int from, int to) {
    if (from > to) return 0;
    const uint64_t upTo = to == 63 ? ~uint64_t{0} : (uint64_t{1} << (to + 1)) - 1;
    return upTo & ~((uint64_t{1} << from) - 1);
}

// The correction bits of the coefficients from to se that are not 0, in
// order, visiting those alone.
void correctBand(BitReader& bits, int16_t* coefs, const Component& c, uint64_t nonzero, int from, int se, int p1) {
    for (uint64_t m = nonzero & bandBits(from, se); m; m &= m - 1) correct(bits, coefs, c, std::countr_zero(m), p1);
}

// A refinement of the band's coefficients in one block by one bit; false
// when damaged.
bool refineAcBits(BitReader& bits, const HuffmanTable& table, Component& c, size_t block, int ss, int se, int al,
                  int& eobRun) {
    const int p1 = 1 << al;
    int16_t* coefs = &c.coefs[block * size_t(c.nn)];
    uint64_t& nonzero = c.nonzero[block];
    int k = ss;
    if (eobRun == 0) {
        for (; k <= se; ++k) {
            const int symbol = decodeSymbol(bits, table);
            if (symbol < 0) return false;
            int run = symbol >> 4;
            const int size = symbol & 15;
            int value = 0;
            if (size) {
                if (size != 1) return false; // the library warns and goes on: its to do
                value = bits.take(1) ? p1 : -p1;
            } else if (run != 15) {
                eobRun = 1 << run;
                if (run) eobRun += int(bits.take(run));
                break; // the rest of the band is for the run below
            }
            // Pass over run coefficients still 0, to the next one still 0,
            // correcting those not 0 on the way.
            uint64_t zeros = ~nonzero & bandBits(k, se);
            for (; run > 0 && zeros; --run) zeros &= zeros - 1;
            const int target = zeros ? std::countr_zero(zeros) : se + 1;
            correctBand(bits, coefs, c, nonzero, k, target - 1, p1);
            k = target;
            if (value) {
                if (k > se) return false;
                nonzero |= uint64_t{1} << k;
                if (c.keep[k] >= 0) coefs[c.keep[k]] = static_cast<int16_t>(value);
            }
        }
    }
    if (eobRun > 0) {
        // The rest of the band has no new coefficient: only corrections.
        correctBand(bits, coefs, c, nonzero, k, se, p1);
        --eobRun;
    }
    return true;
}

// One AC scan of one component into its kept coefficients; the code of the
// marker after it, or -1 when declined.
int decodeAcScan(ByteReader& bytes, Frame& f, Component& c, const HuffmanTable& table, int ss, int se, int ah,
                 int al) {
    if (!workAllowed(f, uint64_t(c.blocksAcross) * uint64_t(c.blocksDown))) return -1;
    BitReader bits(bytes);
    int eobRun = 0;
    int untilRestart = f.restartInterval;
    int nextRestart = 0;
    for (int by = 0; by < c.blocksDown; ++by) {
        if (decodeStopped(f.stop)) {
            f.outcome = JpegDcOutcome::Stopped;
            return -1;
        }
        for (int bx = 0; bx < c.blocksAcross; ++bx) {
            if (f.restartInterval) {
                if (untilRestart == 0) {
                    if (!bits.restart(0xD0 + nextRestart)) return -1;
                    nextRestart = (nextRestart + 1) & 7;
                    untilRestart = f.restartInterval;
                    eobRun = 0;
                }
                --untilRestart;
            }
            const size_t block = size_t(by) * size_t(c.stride) + size_t(bx);
            const bool ok = ah == 0 ? firstAcBits(bits, table, c, block, ss, se, al, eobRun)
                                    : refineAcBits(bits, table, c, block, ss, se, al, eobRun);
            if (!ok || bits.damaged()) return -1;
        }
    }
    const int marker = bits.endOfScan();
    return bits.damaged() ? -1 : marker;
}

// The scan's header, then its data when it carries coefficients that are
// kept; the marker after it, or -1 when declined.
int readScan(ByteReader& bytes, const std::vector<uint8_t>& s, Frame& f) {
    if (f.count == 0 || s.empty()) return -1;
    const int count = s[0];
    if (count < 1 || count > MAX_COMPONENTS || s.size() != size_t(4 + 2 * count)) return -1;
    const int ss = s[1 + 2 * count], se = s[2 + 2 * count];
    const int ah = s[3 + 2 * count] >> 4, al = s[3 + 2 * count] & 15;
    if (ss != 0) {
        // A scan that the library would refuse is its to report, whether
        // its coefficients are needed or not.
        if (count != 1 || se < ss || se > 63 || (ah != 0 && al != ah - 1) || al > 13) return -1;
        Component* c = nullptr;
        for (int k = 0; k < f.count; ++k)
            if (f.comps[k].id == s[1]) c = &f.comps[k];
        const int table = s[2] & 15;
        if (!c || c->al == -1 || table > 3 || !f.acTables[table].defined) return -1;
        // At 1/8 no AC coefficient is used. Above, every band is decoded,
        // kept or not: a later refinement of a wider band needs to know
        // which of its coefficients are not 0.
        if (f.blockSize == 1) return bytes.skipToMarker();
        return decodeAcScan(bytes, f, *c, f.acTables[table], ss, se, ah, al);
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
            std::memcpy(c->quant, f.quant[c->quantTable], sizeof c->quant);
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
            if (!scanAllowed(f) || !readSegment(r, segment)) return false;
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
    const int coef = c.coefs[size_t(y) * size_t(c.stride) + size_t(x)];
    return clampSample(((coef * c.quant[0] + 4) >> 3) + 128);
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

// A component's samples at the output's resolution, row by row, from its
// kept coefficients: the inverse transform of n points that the library's
// reduced transforms compute, which gives each block's mean at any n.
struct Plane {
    std::vector<uint8_t> samples;
    size_t width = 0;
};

bool transformComponent(Component& c, Plane& plane) {
    const int n = c.n;
    float basis[8][8]; // [sample][frequency], half the orthonormal weights
    const double pi = 3.14159265358979323846;
    for (int x = 0; x < n; ++x)
        for (int u = 0; u < n; ++u)
            basis[x][u] = float((u == 0 ? std::sqrt(0.5) : 1.0) * std::cos((2 * x + 1) * u * pi / (2 * n)) / 2);
    plane.width = size_t(c.blocksAcross) * size_t(n);
    try {
        plane.samples.resize(plane.width * size_t(c.blocksDown) * size_t(n));
    } catch (const std::bad_alloc&) {
        return false;
    }
    float dequantized[64], across[64];
    for (int by = 0; by < c.blocksDown; ++by)
        for (int bx = 0; bx < c.blocksAcross; ++bx) {
            const int16_t* coefs = &c.coefs[(size_t(by) * size_t(c.stride) + size_t(bx)) * size_t(c.nn)];
            for (int v = 0; v < n; ++v)
                for (int u = 0; u < n; ++u) dequantized[v * n + u] = float(coefs[v * n + u]) * float(c.quant[v * 8 + u]);
            for (int v = 0; v < n; ++v)
                for (int x = 0; x < n; ++x) {
                    float sum = 0;
                    for (int u = 0; u < n; ++u) sum += dequantized[v * n + u] * basis[x][u];
                    across[v * n + x] = sum;
                }
            uint8_t* out = &plane.samples[size_t(by) * size_t(n) * plane.width + size_t(bx) * size_t(n)];
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) {
                    float sum = 128.5f;
                    for (int v = 0; v < n; ++v) sum += across[v * n + x] * basis[y][v];
                    out[size_t(y) * plane.width + size_t(x)] = clampSample(int(std::floor(sum)));
                }
        }
    // The coefficients are done with: their memory goes before the next
    // component's samples are made.
    std::vector<int16_t>().swap(c.coefs);
    std::vector<uint64_t>().swap(c.nonzero);
    return true;
}

// YCbCr to RGB in 16-bit fixed point, rounded as the library's tables are.
void yccToRgb(int y, int cb, int cr, int& r, int& g, int& b) {
    cb -= 128;
    cr -= 128;
    r = clampSample(y + ((91881 * cr + 32768) >> 16));
    g = clampSample(y + ((-22554 * cb - 46802 * cr + 32768) >> 16));
    b = clampSample(y + ((116130 * cb + 32768) >> 16));
}

// One pixel from the components' samples, as the file stores its colour.
void storePixel(uint8_t* p, const uint8_t* s, JpegStoredColour colour) {
    int r, g, b;
    switch (colour) {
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
        return;
    case JpegStoredColour::Ycck:
        // The inks are the complements of the colour the three carry.
        yccToRgb(s[0], s[1], s[2], r, g, b);
        p[0] = uint8_t(255 - r), p[1] = uint8_t(255 - g), p[2] = uint8_t(255 - b), p[3] = s[3];
        return;
    }
    p[3] = 255;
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
    JpegDcOutcome outcome;
    return decodeJpegDcScale(bytes, request, outcome, {});
}

std::optional<PixelBuffer> decodeJpegDcScale(const JpegBytes& bytes, const JpegDcRequest& request,
                                             JpegDcOutcome& outcome, const DecodeStop& stop) {
    outcome = JpegDcOutcome::Declined;
    const int expected = request.colour == JpegStoredColour::Grey                                        ? 1
                         : request.colour == JpegStoredColour::Cmyk || request.colour == JpegStoredColour::Ycck ? 4
                                                                                                        : 3;
    if (request.blockSize < 1 || request.blockSize > 4) return std::nullopt;
    std::optional<PixelBuffer> pixels;
    {
        std::unique_ptr<ByteReader> reader(new (std::nothrow) ByteReader(bytes));
        if (!reader) return std::nullopt;
        Frame f;
        f.width = request.width;
        f.height = request.height;
        f.blockSize = request.blockSize;
        f.stop = &stop;
        if (!readDcCoefficients(*reader, f)) {
            outcome = f.outcome;
            return std::nullopt;
        }
        if (f.count != expected) return std::nullopt;
        reader.reset();
        const uint32_t scale = uint32_t(f.blockSize);
        const int32_t outWidth = int32_t((uint64_t{f.width} * scale + 7) / 8);
        const int32_t outHeight = int32_t((uint64_t{f.height} * scale + 7) / 8);
        Plane planes[MAX_COMPONENTS];
        if (f.blockSize > 1)
            for (int i = 0; i < f.count; ++i)
                if (!transformComponent(f.comps[i], planes[i])) return std::nullopt;
        pixels = allocatePixelBuffer(outWidth, outHeight);
        if (!pixels) return std::nullopt;
        const size_t rowBytes = pixels->rowBytes();
        for (int32_t y = 0; y < outHeight; ++y) {
            uint8_t* row = pixels->data.get() + size_t(outHeight - 1 - y) * rowBytes;
            uint8_t s[MAX_COMPONENTS];
            if (f.blockSize > 1) {
                // Every component is at the output's resolution already.
                const uint8_t* from[MAX_COMPONENTS];
                for (int i = 0; i < f.count; ++i) from[i] = &planes[i].samples[size_t(y) * planes[i].width];
                for (int32_t x = 0; x < outWidth; ++x) {
                    for (int i = 0; i < f.count; ++i) s[i] = from[i][x];
                    storePixel(row + size_t(x) * 4, s, request.colour);
                }
            } else {
                Tap down[MAX_COMPONENTS];
                for (int i = 0; i < f.count; ++i) down[i] = tapFor(y, f.maxV / f.comps[i].v, f.comps[i].blocksDown);
                for (int32_t x = 0; x < outWidth; ++x) {
                    for (int i = 0; i < f.count; ++i) {
                        const Component& c = f.comps[i];
                        const int rx = f.maxH / c.h, ry = f.maxV / c.v;
                        s[i] = rx == 1 && ry == 1
                                   ? dcSample(c, x, y)
                                   : filteredSample(c, tapFor(x, rx, c.blocksAcross), down[i], 4 * rx * ry);
                    }
                    storePixel(row + size_t(x) * 4, s, request.colour);
                }
            }
            if (expected == 4 && !request.keepInks) cmykRowToBgrx(row, uint32_t(outWidth), request.invertedInks);
        }
    }
    outcome = JpegDcOutcome::Done;
    return pixels;
}

} // namespace folvane
