/*
 * Checks the UTF-8 decoder and encoder with tables of hand-written bytes, a round trip over the
 * code points, and assertions at compile time. The decoder has to tell a sequence cut short, which
 * further bytes could complete, from one that no byte can mend. The tables pin the exact bytes,
 * which the round trip cannot: an encoder and a decoder wrong in the same way would still agree.
 */
#include <array>
#include <string>

#include <gtest/gtest.h>

#include "core/utf8.h"

namespace {

using Status = Utf8Character::Status;

// The bytes are a std::string so that their count is kept: a lone NUL has size 1, where a C string
// would seem empty.
struct DecodeCase {
    const char* name;
    std::string bytes;
    Status status;
    char32_t code;  // when complete
};

// A hex escape takes in every hex digit after it, so the A is written \x41: "\xd0A" would be one
// escape. A q is no hex digit and may follow directly.
const auto decodeCases = std::to_array<DecodeCase>({
    {"ASCII", "q", Status::complete, U'q'},
    {"NUL", std::string(1, '\0'), Status::complete, 0},
    {"two bytes", "\xd1\x8f", Status::complete, U'я'},
    {"the lowest two-byte character", "\xc2\x80", Status::complete, 0x80},
    {"three bytes", "\xe2\x95\xac", Status::complete, U'╬'},
    {"the lowest three-byte character", "\xe0\xa0\x80", Status::complete, 0x800},
    {"the last before the surrogates", "\xed\x9f\xbf", Status::complete, 0xD7FF},
    {"four bytes", "\xf0\x9f\x98\x80", Status::complete, 0x1F600},
    {"the highest code point", "\xf4\x8f\xbf\xbf", Status::complete, 0x10FFFF},
    {"two-byte lead alone", "\xd1", Status::incomplete, 0},
    {"three-byte start", "\xe2\x95", Status::incomplete, 0},
    {"four-byte start", "\xf0\x9f\x98", Status::incomplete, 0},
    {"stray continuation byte", "\x80", Status::invalid, 0},
    {"overlong lead C0", "\xc0\xaf", Status::invalid, 0},
    {"overlong lead C1", "\xc1\xbf", Status::invalid, 0},
    {"lead beyond F4", "\xf5\x80\x80\x80", Status::invalid, 0},
    {"lead FF", "\xff", Status::invalid, 0},
    {"second byte not a continuation", "\xd0\x41", Status::invalid, 0},
    {"second byte a lead", "\xd0\xd0", Status::invalid, 0},
    {"third byte not a continuation", "\xe2\x95q", Status::invalid, 0},
    {"fourth byte not a continuation", "\xf0\x9f\x98q", Status::invalid, 0},
    {"a bad second byte before the rest came", "\xe2q", Status::invalid, 0},
    {"overlong three-byte form", "\xe0\x80\xaf", Status::invalid, 0},
    {"surrogate", "\xed\xa0\x80", Status::invalid, 0},
    {"overlong four-byte form", "\xf0\x8f\xbf\xbf", Status::invalid, 0},
    {"beyond U+10FFFF", "\xf4\x90\x80\x80", Status::invalid, 0},
});

TEST(Utf8, Decodes)
{
    for (const auto& c : decodeCases) {
        SCOPED_TRACE(c.name);
        const Utf8Character d = decodeUtf8(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(d.status, c.status);
        // In the other rows the code 0 is only a filler, so neither code nor length is compared.
        if (c.status == Status::complete) {
            EXPECT_EQ(d.code, c.code);
            EXPECT_EQ(d.length, c.bytes.size());
        }
    }
}

// A character followed by more bytes is decoded alone.
TEST(Utf8, TakesOneCharacterOfALongerRun)
{
    const std::string bytes = "\xd1\x8fq";
    const Utf8Character d = decodeUtf8(bytes.data(), bytes.size());
    EXPECT_EQ(d.status, Status::complete);
    EXPECT_EQ(d.code, U'я');
    EXPECT_EQ(d.length, 2U);
}

struct EncodeCase {
    char32_t code;
    std::string bytes;
};

// The rows stand on both sides of each change of length: 0x7F and 0x80, 0x7FF and 0x800, 0xFFFF
// and 0x10000.
const auto encodeCases = std::to_array<EncodeCase>({
    {0, std::string(1, '\0')},
    {0x7F, "\x7f"},
    {0x80, "\xc2\x80"},
    {U'я', "\xd1\x8f"},
    {0x7FF, "\xdf\xbf"},
    {0x800, "\xe0\xa0\x80"},
    {U'╬', "\xe2\x95\xac"},
    {0xFFFF, "\xef\xbf\xbf"},
    {0x10000, "\xf0\x90\x80\x80"},
    {0x10FFFF, "\xf4\x8f\xbf\xbf"},
});

TEST(Utf8, Encodes)
{
    for (const auto& c : encodeCases) {
        SCOPED_TRACE(static_cast<unsigned>(c.code));
        const Utf8Bytes e = encodeUtf8(c.code);
        EXPECT_EQ(std::string(e.bytes.data(), e.size), c.bytes);
    }
}

// Every code point but the surrogates comes back from its bytes.
TEST(Utf8, DecodesWhatItEncodes)
{
    for (char32_t code = 0; code <= 0x10FFFF; ++code) {
        // Surrogates have no UTF-8 form; the decoder must refuse them, as the ED A0 80 row checks.
        if (code >= 0xD800 && code <= 0xDFFF) {
            continue;
        }
        const Utf8Bytes e = encodeUtf8(code);
        const Utf8Character d = decodeUtf8(e.bytes.data(), e.size);
        // ASSERT stops at the first mismatch, where EXPECT could report over a million.
        ASSERT_EQ(d.status, Status::complete) << static_cast<unsigned>(code);
        ASSERT_EQ(d.code, code);
        ASSERT_EQ(d.length, e.size);
    }
}

// Both ways at compile time too, where the program's texts are made.
constexpr std::array<char8_t, 3> boxDrawing = {0xE2, 0x95, 0xAC};
// The payload bits 2, 0x15 and 0x2C join as 0x2000 + 0x540 + 0x2C = 0x256C, the code of ╬.
static_assert(decodeUtf8(boxDrawing.data(), boxDrawing.size()).code == U'╬');
static_assert(encodeUtf8(U'╬').bytes[2] == '\xac');

}  // namespace
