// Writes the seed corpora of the fuzz targets into DIR/corpus/<target>/, each
// seed a small input that reaches one part of its target: tag layouts of each
// version, JPEG files of each kind the decoder handles (made here with the
// library), PNG, GIF and WebP files of each kind their decoders handle, song
// files with pictures, and the byte layouts of the other targets' inputs; and the inputs
// kept for faults found, which scripts/fuzz runs first, into
// DIR/crashes/<target>/. Usage: folvane_fuzz_seeds tests/fuzz
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <csetjmp>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <webp/encode.h>

#include "content/pictures/webp_decode.h"
#include "tools/imagewrite/image_write.h"

namespace {

using Bytes = std::string;
// Set once by main before any seed function runs, and read by writeFile for every path; a seed
// written earlier would land relative to the working directory.
std::filesystem::path outDir;

// Creates the target's folder on first use and opens the file with "wb", so a second run replaces
// seeds of the same name but leaves other files in the corpus alone. A failed open or a short
// write ends the whole program with status 1. An empty seed is allowed: fwrite then returns 0,
// which equals its size.
void writeFile(const char* kind, const char* target, const char* name, const Bytes& bytes) {
    const std::filesystem::path dir = outDir / kind / target;
    std::filesystem::create_directories(dir);
    std::FILE* f = std::fopen((dir / name).c_str(), "wb");
    if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s/%s\n", target, name);
        std::exit(1);
    }
    std::fclose(f);
}

void writeSeed(const char* target, const char* name, const Bytes& bytes) { writeFile("corpus", target, name, bytes); }
void writeKept(const char* target, const char* name, const Bytes& bytes) { writeFile("crashes", target, name, bytes); }

// Each cast to char keeps the low 8 bits of the shifted value, and the braces build a string of
// exactly four bytes, zeros included: be32(6) is 00 00 00 06.
Bytes be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
// Only the low 24 bits survive, so a size must stay below 16 MB.
Bytes be24(uint32_t v) { return {char(v >> 16), char(v >> 8), char(v)}; }
// Seven bits to a byte with the top bit clear, the way ID3v2 writes its tag size, so no size byte
// can look like an FF. 257 becomes 00 00 02 01, since 2 * 128 + 1 = 257. Values of 2^28 and above
// lose their upper bits.
Bytes syncsafe(uint32_t v) { return {char(v >> 21 & 0x7F), char(v >> 14 & 0x7F), char(v >> 7 & 0x7F), char(v & 0x7F)}; }
Bytes le32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

// --- tags --------------------------------------------------------------------

constexpr char ALL_TEXTS = 0x7F, SONG_TEXTS = 0x3F; // the fuzz input's first byte

// Gives a block of exactly 128 bytes, which readers look for at the very end of a file: 3 + 30 +
// 30 + 30 + 4 + 30 + 1. A track of 0 or more takes the v1.1 form, where the comment shrinks to 28
// bytes, followed by a zero and the track byte; a negative track keeps the full 30.
Bytes v1Block(const Bytes& title, const Bytes& artist, const Bytes& album, const Bytes& year, const Bytes& comment,
              int track) {
    // resize both pads a short text and cuts a long one, so the offsets after it hold whatever the
    // caller passes. The pad differs from field to field so that texts ending in spaces and in
    // zeros both occur.
    auto field = [](Bytes t, size_t n, char pad) {
        t.resize(n, pad);
        return t;
    };
    Bytes b = "TAG" + field(title, 30, ' ') + field(artist, 30, ' ') + field(album, 30, '\0') + field(year, 4, ' ');
    if (track < 0) return b + field(comment, 30, ' ') + "\x0c";
    return b + field(comment, 28, '\0') + Bytes(1, '\0') + Bytes(1, char(track)) + "\x0c";
}

// The size counts the body alone, not the ten bytes of header. Of the two flag bytes the first
// stays zero; formatFlags is the second, which says how the body is stored.
Bytes frame3(const char* id, const Bytes& body, char formatFlags = 0) {
    return Bytes(id, 4) + be32(uint32_t(body.size())) + Bytes(1, '\0') + Bytes(1, formatFlags) + body;
}
// Differs from frame3 only in its syncsafe size, as v2.4 asks. The two agree for bodies under 128
// bytes and part from there on: 200 is 00 00 00 C8 in v2.3 but 00 00 01 48 here.
Bytes frame4(const char* id, const Bytes& body, char formatFlags = 0) {
    return Bytes(id, 4) + syncsafe(uint32_t(body.size())) + Bytes(1, '\0') + Bytes(1, formatFlags) + body;
}
// The v2.2 header is six bytes: three letters, three bytes of size and no flags.
Bytes frame2(const char* id, const Bytes& body) { return Bytes(id, 3) + be24(uint32_t(body.size())) + body; }

// The size field covers frames and padding but not the ten-byte header before them. It is taken
// from the bytes as stored, so unsynchronised frames must be passed in with their extra 00s
// already in place.
Bytes id3(char major, char flags, const Bytes& frames, size_t padding) {
    return Bytes("ID3") + Bytes(1, major) + Bytes(1, '\0') + Bytes(1, flags) +
           syncsafe(uint32_t(frames.size() + padding)) + frames + Bytes(padding, '\0');
}

void tagSeeds() {
    // The length is given because the bytes contain zeros, at which the plain string constructor
    // would stop. The same holds for the frame bodies below, whose counts must be changed along
    // with their text.
    const Bytes audio("\xff\xfb\x90\x64\x00\x00\x00\x00", 8);
    writeSeed("tag_reader_fuzz", "v1", ALL_TEXTS + audio + v1Block("Song", "Artist", "Album", "1999", "Nice", -1));
    writeSeed("tag_reader_fuzz", "v1.1-track",
              SONG_TEXTS + audio + v1Block("Title\xe9", "", "Alb", "20", "comment", 7));

    // Some literals are split on purpose. In "\0" "1999" a joined form would read \01 as one octal
    // escape, and in "\x00" "A" the A would be taken as another hex digit. The frames go through
    // the text encodings: 0 is Latin-1, 1 is UTF-16 with a byte order mark, 2 is UTF-16 big-endian
    // without one.
    const Bytes v23 = frame3("TIT2", Bytes("\0Title", 6)) +
                      frame3("TPE1", Bytes("\x01\xff\xfe" "A\0r\0t\0", 9)) +
                      frame3("TALB", Bytes("\x02\x00" "A\x00l", 5)) + frame3("TYER", Bytes("\0" "1999", 5)) +
                      frame3("COMM", Bytes("\0eng\0Nice", 9)) +
                      frame3("COMM", Bytes("\0engiTunNORM\0 0000", 18)) + frame3("TRCK", Bytes("\0" "3/12", 5)) +
                      frame3("TEXT", Bytes("\0Writer", 7)) + frame3("TCOP", Bytes("\0(c)", 4), '\x80');
    writeSeed("tag_reader_fuzz", "v2.3", ALL_TEXTS + id3(3, 0, v23, 16) + audio);

    // TPE1 has format flag 1, a data length before the body: the 5 counts the encoding byte and
    // "Band". TALB has flag 2, unsynchronisation within the frame: its stored FF 00 stands for a
    // single FF, so five stored bytes give four.
    const Bytes v24 = frame4("TIT2", Bytes("\x03" "\xef\xbb\xbf" "Caf\xc3\xa9 \xf0\x9f\x8e\xb5", 14)) +
                      frame4("TDRC", Bytes("\0" "2001-05-06", 11)) +
                      frame4("TPE1", Bytes("\0\0\0\x05" "\0Band", 9), '\x01') +
                      frame4("TALB", Bytes("\0A\xff\x00" "B", 5), '\x02') +
                      frame4("COMM", Bytes("\x01" "eng" "\xff\xfe" "d\0\0\0" "\xff\xfe" "t\0", 15));
    writeSeed("tag_reader_fuzz", "v2.4", ALL_TEXTS + id3(4, 0, v24, 8) + audio);

    const Bytes v22 = frame2("TT2", Bytes("\0Short", 6)) + frame2("TP1", Bytes("\0Who", 4)) +
                      frame2("TAL", Bytes("\0LP", 3)) + frame2("TYE", Bytes("\0" "1975", 5)) +
                      frame2("COM", Bytes("\0eng\0c", 6)) + frame2("TRK", Bytes("\0" "9", 2));
    writeSeed("tag_reader_fuzz", "v2.2", ALL_TEXTS + id3(2, 0, v22, 4) + audio);

    // Unsynchronised (every FF followed by a 00) behind an extended header.
    // Frame sizes count the bytes after the 00s are taken out.
    const Bytes unsync = Bytes("\0\0\0\x06" "\0\0\0\0\0\0", 10) + "TIT2" + be32(4) + Bytes("\0\0", 2) +
                         Bytes("\0\xff\x00\xe0" "x", 5) + frame3("TPE1", Bytes("\0y", 2));
    // The flags are 0x80, unsynchronised, plus 0x40, extended header. TIT2 declares 4 bytes though
    // 5 are stored, 00 FF 00 E0 and x, because the 00 after the FF drops out before frames are
    // read.
    writeSeed("tag_reader_fuzz", "v2.3-unsync-extended", ALL_TEXTS + id3(3, '\xc0', unsync, 0) + audio);

    // The two tags disagree on the title, so the input reaches the point where a reader has to
    // settle between them or merge them.
    writeSeed("tag_reader_fuzz", "v2-then-v1",
              SONG_TEXTS + id3(3, 0, frame3("TIT2", Bytes("\0From v2", 8)), 0) + audio +
                  v1Block("From v1", "A", "B", "2000", "", 1));
}

// --- JPEG files, made with the library --------------------------------------

struct JpegKind {
    const char* name;
    int width, height, components;
    // `in` is the layout of the rows handed to the library, `out` the one stored in the file; they
    // differ where the library is to convert, as from CMYK to YCCK.
    J_COLOR_SPACE in, out;
    // fullChroma sets every component to 1 x 1 sampling, in place of the halved chroma the library
    // picks for YCbCr.
    bool progressive, arithmetic, fullChroma;
    // Counted in rows of MCUs, not of pixels; 0 writes no restart markers. With 16-pixel MCU rows,
    // a 24-pixel-high picture has two of them.
    unsigned restartRows;
};

// Compresses a generated pattern into memory and returns the file's bytes. The standard error
// manager is left as it is, so an error in the library prints its message and ends the program; no
// failure comes back to the caller.
Bytes makeJpeg(const JpegKind& k) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    // Starting from null and 0 makes the library allocate the buffer itself and replace it as the
    // file grows. The final pointer and size are stored only by jpeg_finish_compress, so neither
    // may be read before it.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = JDIMENSION(k.width);
    c.image_height = JDIMENSION(k.height);
    c.input_components = k.components;
    c.in_color_space = k.in;
    // The order of these calls matters. The defaults depend on in_color_space, so that is set
    // first; jpeg_set_colorspace then replaces the colour space the defaults chose and resets the
    // sampling factors, so fullChroma has to come after it. The progressive script is built from
    // the final colour space and component count.
    jpeg_set_defaults(&c);
    jpeg_set_colorspace(&c, k.out);
    jpeg_set_quality(&c, 50, TRUE);
    if (k.progressive) jpeg_simple_progression(&c);
    c.arith_code = k.arithmetic;
    c.restart_in_rows = int(k.restartRows);
    if (k.fullChroma)
        for (int i = 0; i < c.num_components; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(size_t(k.width) * size_t(k.components));
    for (int y = 0; y < k.height; ++y) {
        // Diagonal bands in every channel, each at its own angle.
        for (int x = 0; x < k.width; ++x)
            for (int ch = 0; ch < k.components; ++ch)
                row[size_t(x * k.components + ch)] = JSAMPLE((x * (ch + 3) + y * (7 - ch)) * 9);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    // The bytes are copied out before the buffer is freed. jpeg_destroy_compress does not release
    // memory handed out by jpeg_mem_dest, so the free is needed as well.
    Bytes out(reinterpret_cast<char*>(buffer), size);
    jpeg_destroy_compress(&c);
    std::free(buffer);
    return out;
}

void jpegSeeds() {
    // Each name becomes a file name, so names must differ or one seed overwrites another. The
    // first entry is also the file that gets cut for "truncated".
    const JpegKind kKinds[] = {
        {"baseline-420", 16, 16, 3, JCS_RGB, JCS_YCbCr, false, false, false, 0},
        {"grey", 8, 8, 1, JCS_GRAYSCALE, JCS_GRAYSCALE, false, false, false, 0},
        {"progressive", 24, 16, 3, JCS_RGB, JCS_YCbCr, true, false, false, 0},
        {"cmyk-adobe", 8, 8, 4, JCS_CMYK, JCS_CMYK, false, false, false, 0},
        {"ycck", 16, 8, 4, JCS_CMYK, JCS_YCCK, false, false, false, 0},
        {"rgb-444", 8, 8, 3, JCS_RGB, JCS_RGB, false, false, true, 0},
        {"restarts", 16, 24, 3, JCS_RGB, JCS_YCbCr, false, false, false, 1},
        {"arithmetic", 16, 8, 3, JCS_RGB, JCS_YCbCr, false, true, false, 0},
        {"progressive-arithmetic-grey", 8, 16, 1, JCS_GRAYSCALE, JCS_GRAYSCALE, true, true, false, 0},
        // For the DC reader at 1/8: restarts inside its scans, grey, inks.
        {"progressive-restarts", 40, 24, 3, JCS_RGB, JCS_YCbCr, true, false, false, 1},
        {"progressive-grey", 24, 16, 1, JCS_GRAYSCALE, JCS_GRAYSCALE, true, false, false, 0},
        {"progressive-ycck", 16, 16, 4, JCS_CMYK, JCS_YCCK, true, false, false, 0},
    };
    for (const JpegKind& k : kKinds) writeSeed("jpeg_decode_fuzz", k.name, makeJpeg(k));
    const Bytes whole = makeJpeg(kKinds[0]);
    writeSeed("jpeg_decode_fuzz", "truncated", whole.substr(0, whole.size() * 2 / 3));
    writeSeed("jpeg_decode_fuzz", "not-a-jpeg", "BM this is a bitmap");
    // An APP12 marker claiming 65533 bytes where the file ends: the library's
    // file source skips them two fake bytes at a time, one read call each.
    writeKept("jpeg_decode_fuzz", "marker-past-end",
              Bytes("\xff\xd8" "\xff\xe0\x00\x10" "JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00" "\xff\xec\xff\xff", 24) +
                  Bytes(16, '\x95'));
}

// --- text templates ----------------------------------------------------------

Bytes fields(std::initializer_list<Bytes> texts) {
    // Every text ends in a zero byte, an empty one too, so each keeps its place in the sequence:
    // {"a", ""} gives 61 00 00. A text must not hold a zero itself, or all after it would shift by
    // one.
    Bytes out;
    for (const Bytes& t : texts) out += t + Bytes(1, '\0');
    return out;
}

// Each input is two bytes of flags, five fields (three short strings, the template, the song
// path), six forms, six fallbacks and then up to seven texts. Since nothing but position tells
// fields apart, one left out moves all the later ones. In "cascade", replacing aab by a takes
// aaaabbb to aaabb, then aab, then a.
void textSeeds() {
    // Forms and fallbacks are parallel lists in one order: song, artist, album, year, comment,
    // track.
    const Bytes defaultsForms = fields({"SNG", "ART -", "ALB - ", "YEAR - ", "(CMT)", "TRK -"});
    const Bytes defaultFallbacks =
        fields({"Unknown Song", "Unknown Artist -", "Unknown Album -", "???? -", "(No Comment)", "? -"});
    const Bytes defaultTemplate = "%ART %YEAR %ALB %SNG %CMT\r\n\r\nFolvane is not available";
    // flags: fixtitles 1, a song path; all six texts present.
    writeSeed("text_template_fuzz", "defaults",
              Bytes("\x09\x3f", 2) + fields({"%20", " ", "\r\n", defaultTemplate, "C:\\Music\\My_Song%20Live.mp3"}) +
                  defaultsForms + defaultFallbacks +
                  fields({"Title%20One", "Art_ist", "Album", "1999", "one\r\ntwo", "3", "lyrics"}));
    // No tag: the file name, cleaned by both fixtitles bits.
    writeSeed("text_template_fuzz", "no-tag",
              Bytes("\x0b\x00", 2) + fields({"%20", " ", "\r\n", "SNG ART\r\nLRC", "C:\\My_Song%20Live.MP3"}) +
                  defaultsForms + defaultFallbacks + fields({"", "", "", "", "", "", ""}));
    // A replacement that makes a new occurrence to its left.
    writeSeed("text_template_fuzz", "cascade",
              Bytes("\x00\x01", 2) + fields({"aab", "a", "ab", "aaaabbb ART ababab %2%200", ""}) + defaultsForms +
                  defaultFallbacks + fields({"t"}));
    // One line: the comment's CR LF become spaces; empty values fall back.
    writeSeed("text_template_fuzz", "one-line",
              Bytes("\x04\x7e", 2) + fields({"\r\n", "", "", "CMT|%CMT|%ART|%TRK\r\nLRC\r\r\n", ""}) +
                  fields({"", "x ART", "", "", "<CMT>", "TRK"}) + defaultFallbacks +
                  fields({"", "", "A", "", "c1\r\nc2\rc3\n", "", "l1\r\nl2"}));
}

// --- settings: the store's answers in the order loadSettings asks ------------

struct Answers {
    Bytes bytes;
    // The comma operator evaluates the append first and then yields *this, which lets the answers
    // be chained in the order they are asked.
    Answers& missing() { return bytes += '\0', *this; }
    Answers& small(int8_t v) { return bytes += '\x01', bytes += char(v), *this; }
    // Shares its leading 3 with text(), so the bytes alone do not tell a number from a text; the
    // setting being asked for does. number(120) is 03 78 00 00 00.
    Answers& number(uint32_t v) { return bytes += '\x03', bytes += le32(v), *this; }
    Answers& text(const Bytes& t) { return bytes += '\x03', bytes += t + Bytes(1, '\0'), *this; }
};

void settingsSeeds() {
    writeSeed("settings_fuzz", "defaults", Bytes(1, '\0'));

    // Both long seeds follow one sequence of 45 answers: 4 numbers for the window, 18 small
    // values, 4 colour texts, a font name, 5 numbers, 12 texts and a last text. An answer added or
    // dropped in the middle hands every later one to the wrong setting.
    Answers usual;
    usual.number(120).number(80).number(310).number(160); // x, y, width, height: off the grid
    for (int i = 0; i < 18; ++i) usual.small(int8_t(i % 5));
    usual.text("0x00FF00").text("FFFFFF").text("-20").text("  0xC80000 junk");
    usual.text("Tahoma").small(-12).number(700).small(1).small(0).small(2);
    for (const char* t : {"SNG", "Unknown Song", " ART - ", "\"quoted\"", "'ALB'", "x\"", "YEAR", "????",
                          "(CMT)", "", "TRK", "?"})
        usual.text(t);
    // After C++ escaping the text holds a backslash with n, a doubled backslash before an n, and a
    // single backslash at the very end, where no character follows to complete it.
    usual.text("%ART\\n%SNG\\\\n\\");
    writeSeed("settings_fuzz", "usual", usual.bytes);

    Answers extreme;
    // Values at the ends of the signed 32-bit range: 0x80000000 is its minimum, and 0x7FFFFFF0
    // plus a width of 0x7FFFFFFF no longer fits in it.
    extreme.number(0x7FFFFFF0).number(0x80000000).number(0x7FFFFFFF).number(0x80000001);
    // Even turns are missing and odd ones hold the minimum, so both kinds of answer alternate over
    // the 18 settings.
    for (int i = 0; i < 18; ++i) i % 2 ? extreme.number(0x80000000) : extreme.missing();
    extreme.text("0x7fffffff").text("+0x80000000").text("-0x80000001").text("0x");
    extreme.text(Bytes(40, 'F')).number(0x80000000).missing().number(0x1FF).small(-1).number(7);
    for (int i = 0; i < 12; ++i) extreme.text(Bytes(60, char('a' + i)) + " ");
    // The backslash is the 200th character and its n the 201st, so a cut at 200 would part the
    // two.
    extreme.text(Bytes(199, 'x') + "\\n" + Bytes(20, 'y'));
    writeSeed("settings_fuzz", "extreme", extreme.bytes);
}

// --- skin colours ---------------------------------------------------------------

void skinSeeds() {
    const struct {
        const char* name;
        const char* text;
    } kTexts[] = {
        {"green", "#00FF00"}, {"zero", "#0"},           {"lower", "#0000c8"}, {"junk", "#00FF00 ;"},
        {"no-hash", "00FF00"}, {"long", "#1234567890AB"}, {"signed", "#-12"},  {"spaces", " # 1 2"},
    };
    for (const auto& t : kTexts) writeSeed("skin_colour_fuzz", t.name, t.text);
}

// --- image search: a file system as bytes -------------------------------------

constexpr char DIR = char(0x80);
// The upper four bits hold the number of entry bytes that follow, the lower four the folder's
// special traits: flags(2, 4) is 0x24. The count must match the entries written after it, or the
// next folder's flags are read as an entry.
char flags(int entries, int extra = 0) { return char(entries << 4 | extra); }

// After three leading bytes comes one record per folder, numbered from 0 for the root: a flags
// byte, then its entries. DIR | n links to folder n, and a plain byte is a file. The third byte is
// one less than the number of records. In "simple" the root has entries 0, DIR | 1 and 1, and
// folder 1 has the single file 2.
void searchSeeds() {
    // Depth 1; the root holds cover.jpg, a folder with a.bmp, back.JPEG.
    writeSeed("image_search_fuzz", "simple",
              Bytes{2, 5, 1, flags(3), 0, char(DIR | 1), 1, flags(1), 2});
    // Every level; the root links to itself and to a folder that links back.
    writeSeed("image_search_fuzz", "loop",
              Bytes{0, 40, 1, flags(3), char(DIR | 0), char(DIR | 1), 0, flags(2), char(DIR | 0), 2});
    // Two links to each of two folders that both lead to the one with an image.
    writeKept("image_search_fuzz", "converging-links",
              Bytes{0, 60, 3, flags(2), char(DIR | 1), char(DIR | 2), flags(2), char(DIR | 3), char(DIR | 3),
                    flags(2), char(DIR | 3), char(DIR | 3), flags(2), 0, 4});
    // Long names, so the third level passes the path limit.
    writeSeed("image_search_fuzz", "long-paths",
              Bytes{0, 30, 3, flags(2, 4), char(DIR | 1), 0, flags(2, 4), char(DIR | 2), 1, flags(2, 4),
                    char(DIR | 3), 2, flags(1, 4), 0});
    // The drive root; a folder without id, one that cannot be listed, no "." entries.
    writeSeed("image_search_fuzz", "drive-root",
              Bytes{8 | 3, 9, 2, flags(4, 8), 0, char(DIR | 1), char(DIR | 2), 7, flags(2, 1), 0, 3,
                    flags(1, 2), 0});
}

} // namespace


// --- PNG, GIF, WebP: small pictures of each kind, made with the libraries -----

struct PngKind {
    const char* name;
    int colourType;
    int depth;
    bool interlace;
    // Adds transparency: an alpha for each palette entry, or one key colour for grey and RGB. PNG
    // forbids it for types with an alpha channel, so it must stay false for those.
    bool trns;
};

// Writes one picture into a string through libpng. With no error handlers given, a libpng error
// jumps to the setjmp below, which has to be set before the calls that can fail; that branch ends
// the program, so it has nothing to clean up.
Bytes makePng(const PngKind& k, int width, int height) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        std::fprintf(stderr, "libpng could not write %s\n", k.name);
        std::exit(1);
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t n) {
            static_cast<Bytes*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), n);
        },
        nullptr);
    png_set_IHDR(png, info, width, height, k.depth, k.colourType, k.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[16];
    uint8_t alphas[16];
    for (int i = 0; i < 16; ++i) {
        palette[i] = {uint8_t(i * 16), uint8_t(255 - i * 16), uint8_t(i * 7)};
        alphas[i] = uint8_t(i * 17);
    }
    // One entry for each index the depth can express, at most the 16 in the array: depth 4 and
    // depth 8 both give 16.
    if (k.colourType == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette, 1 << std::min(k.depth, 4));
    if (k.trns) {
        png_color_16 key{};
        key.gray = 1;
        key.red = 1;
        if (k.colourType == PNG_COLOR_TYPE_PALETTE) png_set_tRNS(png, info, alphas, 1 << std::min(k.depth, 4), nullptr);
        else png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_text text{};
    text.compression = PNG_TEXT_COMPRESSION_NONE;
    text.key = const_cast<char*>("Comment");
    text.text = const_cast<char*>("a seed");
    png_set_text(png, info, &text, 1);
    png_write_info(png, info);
    const int channels = k.colourType == PNG_COLOR_TYPE_RGB ? 3 : k.colourType == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                         : k.colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 1;
    // Rounded up to whole bytes, since pixels under 8 bits are packed: 13 pixels take (13 + 7) / 8
    // = 2 bytes at depth 1 and (52 + 7) / 8 = 7 at depth 4.
    const size_t rowBytes = (size_t(width) * channels * k.depth + 7) / 8;
    std::vector<uint8_t> row(rowBytes);
    // Returns 7 for Adam7 and 1 otherwise. It has to follow png_write_info, which is where the
    // writer learns of the interlacing. libpng picks each pass's pixels out of full rows, so all
    // rows are sent on every pass and their content must not depend on the pass.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < height; ++y) {
            for (size_t i = 0; i < rowBytes; ++i) {
                row[i] = uint8_t(i * 31 + y * 7);
                // Only depth 8 needs this, as a 4-bit index cannot exceed 15. Byte 3 of row 0 is
                // 93 and becomes 13.
                if (k.colourType == PNG_COLOR_TYPE_PALETTE && k.depth == 8) row[i] %= 16; // within the palette
            }
            png_write_row(png, row.data());
        }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

void pngSeeds() {
    const PngKind kKinds[] = {
        {"rgb8", PNG_COLOR_TYPE_RGB, 8, false, false},       {"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false},
        {"rgba16-interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 16, true, false},
        {"grey1", PNG_COLOR_TYPE_GRAY, 1, false, false},     {"grey-alpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
        {"grey16-key", PNG_COLOR_TYPE_GRAY, 16, false, true}, {"palette4-trns", PNG_COLOR_TYPE_PALETTE, 4, false, true},
        {"palette8-interlaced", PNG_COLOR_TYPE_PALETTE, 8, true, true}, {"rgb8-key", PNG_COLOR_TYPE_RGB, 8, false, true},
    };
    // A width of 13 leaves the last byte of 1-bit and 4-bit rows partly used, and 13 x 7 is large
    // enough for each of the seven Adam7 passes to hold pixels.
    for (const PngKind& k : kKinds) writeSeed("png_decode_fuzz", k.name, makePng(k, 13, 7));
    const Bytes whole = makePng(kKinds[1], 40, 30);
    writeSeed("png_decode_fuzz", "truncated", whole.substr(0, whole.size() * 2 / 3));
}

// Writes a GIF into a string, the callback reporting n back as the count written, since giflib
// takes a smaller count as a failed write.
Bytes makeGif(int frames, bool interlace, bool transparent) {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out,
                                [](GifFileType* g, const GifByteType* data, int n) {
                                    static_cast<Bytes*>(g->UserData)->append(reinterpret_cast<const char*>(data), size_t(n));
                                    return n;
                                },
                                &error);
    GifColorType colours[16];
    for (int i = 0; i < 16; ++i) colours[i] = {uint8_t(i * 16), uint8_t(i * 5), uint8_t(255 - i * 16)};
    ColorMapObject* map = GifMakeMapObject(16, colours);
    // Selects GIF89a, the version that has graphics control extensions. It has to precede
    // EGifPutScreenDesc, which writes the signature.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, 12, 9, 4, 0, map);
    for (int f = 0; f < frames; ++f) {
        GraphicsControlBlock gcb{};
        gcb.DelayTime = 10;
        gcb.TransparentColor = transparent ? 3 : NO_TRANSPARENT_COLOR;
        GifByteType ext[4];
        // A graphics control block applies to the next image only, so one is written ahead of
        // every frame.
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(EGifGCBToExtension(&gcb, ext)), ext);
        // Each frame starts one pixel further in and is one smaller, so all end at the screen's
        // corner: frame 2 is 10 x 7 at (2, 2), reaching 12 x 9. With 9 frames or more the height
        // would run out.
        EGifPutImageDesc(gif, f, f, 12 - f, 9 - f, interlace, nullptr);
        std::vector<GifPixelType> line(size_t(12 - f));
        for (int y = 0; y < 9 - f; ++y) {
            for (size_t x = 0; x < line.size(); ++x) line[x] = GifPixelType((x + size_t(y) + size_t(f)) % 16);
            EGifPutLine(gif, line.data(), int(line.size()));
        }
    }
    // Writes the trailer and frees gif, so the string is a whole file only from here on. The
    // colour map made above is still the caller's to free.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

void gifSeeds() {
    writeSeed("gif_decode_fuzz", "plain", makeGif(1, false, false));
    writeSeed("gif_decode_fuzz", "interlaced-transparent", makeGif(1, true, true));
    writeSeed("gif_decode_fuzz", "animated", makeGif(3, false, true));
    const Bytes whole = makeGif(1, false, false);
    writeSeed("gif_decode_fuzz", "truncated", whole.substr(0, whole.size() / 2));
}

Bytes makeWebp(bool lossless, bool alpha, int width, int height) {
    std::vector<uint8_t> px;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            px.insert(px.end(), {uint8_t(x * 9), uint8_t(y * 13), uint8_t(x ^ y), uint8_t(alpha ? x * 20 : 255)});
    uint8_t* data = nullptr;
    const size_t n = lossless ? WebPEncodeLosslessBGRA(px.data(), width, height, width * 4, &data)
                              : WebPEncodeBGRA(px.data(), width, height, width * 4, 70, &data);
    Bytes out(reinterpret_cast<const char*>(data), n);
    WebPFree(data);
    // A seed that the decoder refuses would start the search in the wrong place.
    const auto bytes = reinterpret_cast<const uint8_t*>(out.data());
    if (!folvane::decodeWebpPicture({bytes, out.size()}, {}, {})) {
        std::fprintf(stderr, "a WebP seed does not decode\n");
        std::exit(1);
    }
    return out;
}

void webpSeeds() {
    // The first byte is the cover size in steps of 8 pixels; 0 decodes at full size.
    writeSeed("webp_decode_fuzz", "lossy", Bytes(1, '\0') + makeWebp(false, false, 16, 12));
    writeSeed("webp_decode_fuzz", "lossy-alpha", Bytes(1, '\0') + makeWebp(false, true, 16, 12));
    writeSeed("webp_decode_fuzz", "lossless", Bytes(1, '\0') + makeWebp(true, true, 16, 12));
    // The 2 asks for a cover of 16 pixels, below both sides of the 40 x 30 picture, so there is
    // something to scale down.
    writeSeed("webp_decode_fuzz", "lossless-scaled", Bytes(1, '\2') + makeWebp(true, false, 40, 30));
    writeSeed("webp_decode_fuzz", "lossy-scaled", Bytes(1, '\1') + makeWebp(false, true, 40, 30));
}

// --- song files with pictures ---------------------------------------------------

Bytes flacBlock(char type, const Bytes& body) { return Bytes(1, type) + be24(uint32_t(body.size())) + body; }
// The size includes the atom's own eight bytes of size and type, so "mdat" with two bytes of
// content declares 10.
Bytes atom(const char* type, const Bytes& body) { return be32(uint32_t(body.size() + 8)) + Bytes(type, 4) + body; }

void pictureSeeds() {
    using namespace std::string_literals;
    // The s suffix keeps the zeros inside the literal, which a plain const char* would end at. The
    // FF 00 pair gives the unsynchronised seeds below something to undo.
    const Bytes jpeg = "\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\xFF\x00\xFF\xD9"s;
    const Bytes png = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"s;
    const Bytes apic3 = frame3("TIT2", "\0Song"s) + frame3("APIC", "\0image/jpeg\0\x03" "Cover\0"s + jpeg) +
                        frame3("APIC", "\x01image/png\0\x04\xFF\xFE" "B\0\0\0"s + png);
    writeSeed("embedded_pictures_fuzz", "v2.3", id3(3, 0, apic3, 16) + "audio");
    writeSeed("embedded_pictures_fuzz", "v2.3-unsync", id3(3, '\x80', frame3("APIC", "\0image/jpeg\0\x03\0"s + jpeg), 4));
    writeSeed("embedded_pictures_fuzz", "v2.4-frame-unsync",
              id3(4, 0, frame4("APIC", syncsafe(20) + "\0image/jpeg\0\x03\0"s + jpeg, '\x03'), 4));
    writeSeed("embedded_pictures_fuzz", "v2.2", id3(2, 0, frame2("PIC", "\0PNG\x03\0"s + png), 4));
    // Each length must match the text after it: 9 for "image/png", 1 for "d". Then come width,
    // height, depth and a colour count of 0, and last the data with its own length.
    const Bytes picture = be32(3) + be32(9) + "image/png" + be32(1) + "d" + be32(1) + be32(1) + be32(24) + be32(0) +
                          be32(uint32_t(png.size())) + png;
    writeSeed("embedded_pictures_fuzz", "flac",
              "fLaC"s + flacBlock(0, Bytes(34, '\x11')) + flacBlock(6, picture) + flacBlock('\x81', Bytes(8, '\0')));
    // The first number in a data atom is the content's type, 13 for JPEG and 14 for PNG; four
    // bytes of locale follow.
    const Bytes covr = atom("covr", atom("data", be32(13) + be32(0) + jpeg) + atom("data", be32(14) + be32(0) + png));
    // meta has four bytes of version and flags ahead of its children, unlike the plain containers
    // around it, so a reader must step over them to find ilst.
    const Bytes meta = atom("meta", Bytes(4, '\0') + atom("hdlr", Bytes(25, '\0')) + atom("ilst", covr));
    writeSeed("embedded_pictures_fuzz", "mp4",
              atom("ftyp", "M4A \0\0\0\0"s) + atom("moov", atom("udta", meta)) + atom("mdat", "xx"));
}

// --- colour profiles ---------------------------------------------------------

// The first byte: 0 RGB pixels in one part, 1 grey in two, 2 CMYK in three,
// 0x82 inverted inks in one.
void colourSeeds() {
    const auto seed = [](const char* name, char choice, const std::vector<uint8_t>& profile) {
        writeSeed("colour_stage_fuzz", name, Bytes(1, choice) + Bytes(profile.begin(), profile.end()));
    };
    seed("adobe-rgb", 0, folvane::imagewrite::adobeRgbLikeProfile());
    // The low two bits pick the kind of pixels and the next two the number of parts less one: 1 |
    // 4 is grey in two parts, 2 | 8 below is CMYK in three.
    seed("grey", 1 | 4, folvane::imagewrite::linearGreyProfile());
    seed("cmyk", 2 | 8, folvane::imagewrite::pressCmykProfile());
    seed("cmyk-inverted", char(0x82), folvane::imagewrite::pressCmykProfile());
    seed("srgb", 0, folvane::imagewrite::srgbProfile());
    // An RGB profile on grey pixels, so the profile's colour space does not fit the picture's.
    seed("rgb-on-grey", 1, folvane::imagewrite::adobeRgbLikeProfile());
}

// Returns 2 when DIR is missing or arguments are left over, before anything is written.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    outDir = argv[1];
    tagSeeds();
    jpegSeeds();
    textSeeds();
    settingsSeeds();
    skinSeeds();
    searchSeeds();
    pngSeeds();
    gifSeeds();
    webpSeeds();
    pictureSeeds();
    colourSeeds();
    return 0;
}
