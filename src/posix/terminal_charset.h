#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "posix/text_decoding.h"

// The character set of the user's terminal, taken from the LC_CTYPE codeset
// of the environment's locale without touching the program's own locale.
// Where it is the C locale's ASCII or cannot be found, UTF-8 is assumed.
// Each is made once, when first asked for, and kept for the whole run.

// How the terminal shows a byte of code page 866 (one of 0x80 to 0xFF).
struct EncodedByte {
    std::array<char, 8> bytes;
    std::size_t size;
};
using OutputEncoding = std::array<EncodedByte, 128>;
const OutputEncoding& terminalOutputEncoding();

// A code page 866 byte as the terminal shows it: its bytes in the
// terminal's character set (a byte below 0x80 is itself).
inline std::string_view inTerminalCharset(const char& byte, const OutputEncoding& output)
{
    const auto code = static_cast<unsigned char>(byte);
    if (code < 0x80) {
        return {&byte, 1};
    }
    const EncodedByte& encoded = output[code - 0x80U];
    return {encoded.bytes.data(), encoded.size};
}

// How the bytes of a typed character become code page 866.
const TextDecoding& terminalInputDecoding();

// For a library that decodes by the program's own LC_CTYPE (the line
// editor): sets that category, and only that one, to a locale of the
// terminal's character set as decided here (the environment's, or C.UTF-8
// where UTF-8 is assumed). False, with LC_CTYPE left as "C", if no such
// locale can be had.
bool selectTerminalCharsetForCtype();
