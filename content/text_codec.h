// Conversion of tag texts held in Unicode (ID3v2 encodings 1 to 3) to the
// 8-bit code page in which every other text of the plug-in lives. The reader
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
};

// Windows-1252: ASCII, Latin-1 and the 27 characters the code page puts at
// 0x80-0x9F. Exact on every machine, so the native build and the tests use it.
const TextCodec& windows1252Codec() noexcept;

// The system's ANSI code page (CP_ACP). Defined in text_codec_win.cpp, so it
// exists in the DLL only.
const TextCodec& systemTextCodec() noexcept;

} // namespace folvane
