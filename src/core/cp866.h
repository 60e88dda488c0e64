#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "core/utf8.h"

// Code page 866, the Cyrillic OEM code page of the console: the program's texts
// are kept in it, and a key's code is given in it.
namespace cp866 {

// Unicode code points of the bytes 0x80 to 0xFF; the bytes below are ASCII.
// clang-format off
inline constexpr std::array<char32_t, 128> upperHalf = {
    // 0x80: А to Я
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    // 0xA0: а to п
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    // 0xB0: shades and box drawing
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // 0xE0: р to я
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
    // 0xF0: Ё ё Є є Ї ї Ў ў ° ∙ · √ № ¤ ■ and the no-break space
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};
// clang-format on

constexpr char32_t toUnicode(unsigned char byte)
{
    return byte < 0x80 ? char32_t{byte} : upperHalf[byte - 0x80U];
}

// The byte of a code point, or -1 where the code page has none.
constexpr int fromUnicode(char32_t code)
{
    if (code < 0x80) {
        return static_cast<int>(code);
    }
    for (std::size_t i = 0; i < upperHalf.size(); ++i) {
        if (upperHalf[i] == code) {
            return static_cast<int>(0x80 + i);
        }
    }
    return -1;
}

// The code of "?": given for a character code page 866 cannot hold.
inline constexpr int unmappable = '?';

// A character's code as the program reports a key: its code page 866 byte as
// a signed 8-bit value, or `unmappable`.
constexpr int keyCodeOf(char32_t character)
{
    const int byte = fromUnicode(character);
    if (byte < 0) {
        return unmappable;
    }
    return byte >= 0x80 ? byte - 0x100 : byte;
}

// A text held as code page 866 bytes, made at compile time from UTF-8 source
// so that the source stays readable.
template <std::size_t N>
struct Text {
    std::array<char, N> bytes{};
    std::size_t size = 0;

    [[nodiscard]] constexpr std::string_view view() const { return {bytes.data(), size}; }
};

// Never defined as constexpr: reaching it stops the compilation.
void characterNotInCodePage();
void malformedUtf8();

// A string literal's array, so that N is its size.
template <std::size_t N>
consteval Text<N> text(const char8_t (&source)[N])  // NOLINT(*-avoid-c-arrays)
{
    Text<N> out;
    std::size_t i = 0;
    while (i + 1 < N) {  // the last element is the terminating NUL
        const Utf8Character character = decodeUtf8(&source[i], N - 1 - i);
        if (character.status != Utf8Character::Status::complete) {
            malformedUtf8();
        }
        const int byte = fromUnicode(character.code);
        if (byte < 0) {
            characterNotInCodePage();
        }
        out.bytes[out.size++] = static_cast<char>(byte);
        i += character.length;
    }
    return out;
}

}  // namespace cp866
