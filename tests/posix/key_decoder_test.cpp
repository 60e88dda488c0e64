#include <array>
#include <cctype>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "posix/key_decoder.h"

namespace {

// What a run of bytes decodes to when nothing further arrives in time, and
// how many of them the key took.
struct Decoded {
    int key;
    std::size_t consumed;
};

Decoded decode(const std::string& bytes, TextDecoding decoding = Utf8Decoding{})
{
    KeyDecoder decoder{decoding};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (const auto key = feedByte(decoder, static_cast<unsigned char>(bytes[i]))) {
            return {*key, i + 1};
        }
    }
    // -1000: nothing came at all, which is no key.
    return {endKey(decoder).value_or(-1000), bytes.size()};
}

// A single-byte set's table, as KOI8-R has я: only 0xD1 among the high
// bytes is mapped.
ByteCodes koi8Ya()
{
    ByteCodes table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        table[i] = static_cast<signed char>(i < 0x80 ? i : '?');
    }
    table[0xD1] = -17;
    return table;
}
const ByteCodes koi8Table = koi8Ya();

enum class Charset : unsigned char { utf8, koi8 };

// The bytes of one key at a terminal of `charset`, its result and how many
// of the bytes it took.
struct Case {
    const char* name;
    std::string bytes;
    int key;
    std::size_t consumed;
    Charset charset = Charset::utf8;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

const auto cases = std::to_array<Case>({
    {"Enter", "\r", 13, 1},
    {"Space", " ", 32, 1},
    {"Latin letter", "q", 'q', 1},
    {"Backspace", "\x7f", 127, 1},
    {"Ctrl+C", "\x03", 3, 1},
    {"Ctrl+Z", "\x1a", 26, 1},
    {"Ctrl+\\", "\x1c", 28, 1},
    {"Ctrl+Space", std::string(1, '\0'), 0, 1},
    {"Escape alone", "\x1b", 27, 1},
    {"Cyrillic А", "\xd0\x90", -128, 2},
    {"Cyrillic я", "\xd1\x8f", -17, 2},
    {"Cyrillic Ё", "\xd0\x81", -16, 2},
    {"box drawing ╬", "\xe2\x95\xac", 0xCE - 256, 3},
    {"no-break space", "\xc2\xa0", -1, 2},
    {"U+0080, which the page lacks", "\xc2\x80", '?', 2},
    {"no code in the page: €", "\xe2\x82\xac", '?', 3},
    {"no code in the page: emoji", "\xf0\x9f\x98\x80", '?', 4},
    {"stray continuation byte", "\x80", '?', 1},
    {"overlong form", "\xc0\xaf", '?', 1},
    {"overlong three-byte form", "\xe0\x80\xaf", '?', 2},
    {"surrogate", "\xed\xa0\x80", '?', 2},
    {"beyond U+10FFFF", "\xf4\x90\x80\x80", '?', 2},
    // Read as four bytes, these would make я.
    {"overlong four-byte form", "\xf0\x80\x91\x8f", '?', 2},
    {"F5 is no lead byte", "\xf5\x80\x80\x80", '?', 1},
    {"F6 is no lead byte", "\xf6\x80\x80\x80", '?', 1},
    {"F7 is no lead byte", "\xf7\x80\x80\x80", '?', 1},
    {"character cut short", "\xd1", '?', 1},
    {"broken by ASCII", "\xd1q", '?', 2},
    {"arrow up", "\x1b[A", 0, 3},
    {"arrow in application mode", "\x1bOA", 0, 3},
    {"F1", "\x1bOP", 0, 3},
    {"F5", "\x1b[15~", 0, 5},
    {"F12", "\x1b[24~", 0, 5},
    {"Shift+F5", "\x1b[15;2~", 0, 7},
    {"Ctrl+Alt+Delete", "\x1b[3;7~", 0, 6},
    {"Ctrl+arrow", "\x1b[1;5C", 0, 6},
    {"Shift+F1 of old xterm", "\x1bO2P", 0, 4},
    {"Linux console F1", "\x1b[[A", 0, 4},
    {"Linux console F5", "\x1b[[E", 0, 4},
    {"Linux console F1 then more bytes", "\x1b[[Axyz", 0, 4},
    {"Alt+arrow as ESC ESC [", "\x1b\x1b[D", 0, 4},
    {"Alt+letter", "\x1bx", 'x', 2},
    {"Alt+Cyrillic", "\x1b\xd1\x8f", -17, 3},
    {"Alt+[", "\x1b[", '[', 2},
    {"Alt+O", "\x1bO", 'O', 2},
    {"Escape twice", "\x1b\x1b", 27, 2},
    {"Escape three times", "\x1b\x1b\x1b", 27, 3},
    {"Escape twice then a letter", "\x1b\x1bx", 27, 3},
    {"sequence cut short", "\x1b[1;5", 0, 5},
    {"sequence broken by a control", "\x1b[1\r", 0, 4},
    {"a key then more bytes", "ab", 'a', 1},
    {"a sequence then more bytes", "\x1b[Bxyz", 0, 3},
    // A single-byte set takes each byte as a character of its own.
    {"KOI8-R я", "\xd1", -17, 1, Charset::koi8},
    {"KOI8-R byte the page lacks", "\xa0", '?', 1, Charset::koi8},
    {"KOI8-R Alt+я", "\x1b\xd1", -17, 2, Charset::koi8},
    {"KOI8-R F5", "\x1b[15~", 0, 5, Charset::koi8},
    {"KOI8-R Enter", "\r", 13, 1, Charset::koi8},
});

class AKey : public testing::TestWithParam<Case> {};

TEST_P(AKey, DecodesToItsResult)
{
    const Case& c = GetParam();
    const TextDecoding decoding =
        c.charset == Charset::koi8 ? TextDecoding{ByteTableDecoding{&koi8Table}} : TextDecoding{Utf8Decoding{}};
    const Decoded d = decode(c.bytes, decoding);
    EXPECT_EQ(d.key, c.key);
    EXPECT_EQ(d.consumed, c.consumed);
}

INSTANTIATE_TEST_SUITE_P(KeyDecoder, AKey, testing::ValuesIn(cases), [](const auto& row) {
    std::string name;
    for (const char* p = row.param.name; *p != '\0'; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        name += std::isalnum(c) != 0 ? static_cast<char>(c) : '_';
    }
    return name + "_" + std::to_string(row.index);
});

// A text decoder that never completes a character still ends the key.
std::optional<int> neverComplete(Converter* /*converter*/, const unsigned char* /*bytes*/, std::size_t /*count*/)
{
    return std::nullopt;
}

TEST(KeyDecoder, GivesUpOnAnEndlessCharacter)
{
    const Decoded d = decode(std::string(20, 'x'), ConverterDecoding{neverComplete, nullptr});
    EXPECT_EQ(d.key, '?');
    EXPECT_EQ(d.consumed, 8U);
}

TEST(KeyDecoder, NothingFedIsNoKey)
{
    const KeyDecoder decoder{Utf8Decoding{}};
    EXPECT_EQ(endKey(decoder), std::nullopt);
}

TEST(KeyDecoder, ConsumesALongSequenceWhole)
{
    const std::string sequence = "\x1b[" + std::string(500, '1') + "~";
    const Decoded d = decode(sequence + "z");
    EXPECT_EQ(d.key, 0);
    EXPECT_EQ(d.consumed, sequence.size());
}

}  // namespace
