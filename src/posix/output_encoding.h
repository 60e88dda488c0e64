#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// How a terminal shows the bytes of code page 866: for each of 0x80 to 0xFF,
// its bytes in the terminal's character set.

struct EncodedByte {
    std::array<char, 8> bytes;
    std::size_t size;
};
using OutputEncoding = std::array<EncodedByte, 128>;

// A code page 866 byte as the terminal shows it (a byte below 0x80 is
// itself).
inline std::string_view inTerminalCharset(const char& byte, const OutputEncoding& output)
{
    const auto code = static_cast<unsigned char>(byte);
    if (code < 0x80) {
        return {&byte, 1};
    }
    const EncodedByte& encoded = output[code - 0x80U];
    return {encoded.bytes.data(), encoded.size};
}
