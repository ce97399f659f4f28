// Conversion of tag texts held in Unicode (ID3v2 encodings 1 to 3), and of
// the 8-bit texts of the system's code page, to the form the text view
// builds its lines in. The reader
// decodes the tag's bytes; which code page they end up in is the platform's
// business, so it is asked through this interface.
#pragma once

#include <string>
#include <string_view>

namespace folvane {

class TextCodec {
public:
    virtual ~TextCodec() = default;
    // UTF-16 code units to 8-bit text; a character the code page cannot hold
    // becomes '?'. May throw std::bad_alloc; the tag reader catches it.
    virtual std::string narrow(std::u16string_view text) const = 0;
    // 8-bit text in the system's code page (ID3v1, ID3v2's own 8-bit texts,
    // the user's templates in plugin.ini) to the same form as narrow gives.
    virtual std::string fromLocal(std::string_view text) const { return std::string(text); }
};

// Windows-1252: ASCII, Latin-1 and the 27 characters the code page puts at
// 0x80-0x9F. Exact on every machine, so the native build and the tests use it.
const TextCodec& windows1252Codec() noexcept;

// The system's ANSI code page (CP_ACP). Defined in text_codec_win.cpp, so it
// exists in the DLL only.
const TextCodec& systemTextCodec() noexcept;
// UTF-8 for both, so that a title in any script is drawn as written. The
// DLL's text view uses it (text_codec_win.cpp).
const TextCodec& unicodeTextCodec() noexcept;

} // namespace folvane
