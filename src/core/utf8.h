#pragma once

#include <array>
#include <cstddef>

// UTF-8 both ways, wherever the program meets it: its texts in the source,
// decoded at compile time; the bytes a terminal sends for a key, decoded as
// they come; the texts written to a UTF-8 terminal.

constexpr bool isUtf8Continuation(unsigned char byte)
{
    return (byte & 0xC0U) == 0x80U;
}

// The length of the character a lead byte opens, 0 if it opens none.
constexpr std::size_t utf8Length(unsigned char lead)
{
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

// Whether the second byte lies in the range its lead allows; the range
// excludes overlong forms, surrogates and code points beyond U+10FFFF.
constexpr bool utf8SecondFits(unsigned char lead, unsigned char second)
{
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead == 0xE0) {
        low = 0xA0;
    } else if (lead == 0xED) {
        high = 0x9F;
    } else if (lead == 0xF0) {
        low = 0x90;
    } else if (lead == 0xF4) {
        high = 0x8F;
    }
    return second >= low && second <= high;
}

struct Utf8Character {
    enum class Status : unsigned char { complete, incomplete, invalid };

    Status status;
    char32_t code;       // once complete
    std::size_t length;  // once complete: the character's bytes
};

// The character that `count` bytes (at least one) begin: complete once all
// its bytes are there, incomplete while they are a valid start of one,
// invalid from the first byte that breaks the rules.
template <class Byte>
constexpr Utf8Character decodeUtf8(const Byte* bytes, std::size_t count)
{
    const auto lead = static_cast<unsigned char>(bytes[0]);
    const std::size_t length = utf8Length(lead);
    if (length == 0) {
        return {Utf8Character::Status::invalid, 0, 0};
    }
    char32_t code = length == 1 ? lead : lead & (0x7FU >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if (i == count) {
            return {Utf8Character::Status::incomplete, 0, 0};
        }
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (i == 1 ? !utf8SecondFits(lead, byte) : !isUtf8Continuation(byte)) {
            return {Utf8Character::Status::invalid, 0, 0};
        }
        code = (code << 6U) | (byte & 0x3FU);
    }
    return {Utf8Character::Status::complete, code, length};
}

struct Utf8Bytes {
    std::array<char, 4> bytes;
    std::size_t size;
};

// The bytes of a code point (at most U+10FFFF).
constexpr Utf8Bytes encodeUtf8(char32_t code)
{
    if (code < 0x80) {
        return {{static_cast<char>(code)}, 1};
    }
    if (code < 0x800) {
        return {{static_cast<char>(0xC0U | (code >> 6U)), static_cast<char>(0x80U | (code & 0x3FU))}, 2};
    }
    if (code < 0x10000) {
        return {{static_cast<char>(0xE0U | (code >> 12U)), static_cast<char>(0x80U | ((code >> 6U) & 0x3FU)),
                 static_cast<char>(0x80U | (code & 0x3FU))},
                3};
    }
    return {{static_cast<char>(0xF0U | (code >> 18U)), static_cast<char>(0x80U | ((code >> 12U) & 0x3FU)),
             static_cast<char>(0x80U | ((code >> 6U) & 0x3FU)), static_cast<char>(0x80U | (code & 0x3FU))},
            4};
}
