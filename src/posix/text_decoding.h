#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <variant>

// How the bytes of a character typed at the terminal become its code page 866
// code: one of three ways, by the terminal's character set.

// UTF-8, decoded by the program itself.
struct Utf8Decoding {};

// A set in which every byte is a character of its own: each byte's code.
using ByteCodes = std::array<signed char, 256>;
struct ByteTableDecoding {
    const ByteCodes* codes;
};

// Any other set, decoded by the platform's converter, a type that the maker
// of the decoding defines: `decode` is given it and the bytes of what may be
// one character, and returns the character's code, `cp866::unmappable`, or
// std::nullopt while a longer run could still be one.
struct Converter;
struct ConverterDecoding {
    std::optional<int> (*decode)(Converter* converter, const unsigned char* bytes, std::size_t count);
    Converter* converter;
};

using TextDecoding = std::variant<Utf8Decoding, ByteTableDecoding, ConverterDecoding>;
