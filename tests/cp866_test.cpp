/*
 * Checks the CP866 tables in both directions over all 256 bytes, the answer for characters outside
 * the code page, and texts converted at compile time against iconv's result at run time.
 */
#include "core/cp866.h"

#include <string>

#include <gtest/gtest.h>

#include "cp866_text.h"

namespace {

TEST(CodePage866, AgreesWithTheCLibraryOnEveryByte)
{
    // An int, since an unsigned char would wrap from 255 to 0 and the loop would never end.
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        const auto u = static_cast<unsigned char>(byte);
        const char32_t expected = unicodeOfCp866(u);
        EXPECT_EQ(cp866::toUnicode(u), expected);
        EXPECT_EQ(cp866::fromUnicode(expected), byte);
    }
}

TEST(CodePage866, HasNoCodeForOtherCharacters)
{
    for (const char32_t c : {U'€', U'Ä', U'ґ', U'\u00AD', U'\U0001F600'}) {
        EXPECT_EQ(cp866::fromUnicode(c), -1) << static_cast<unsigned>(c);
    }
}

// The texts are made at compile time from readable source.
constexpr auto greeting = cp866::text(u8"Ёё Я\tя №");
static_assert(greeting.view() == "\xF0\xF1 \x9F\t\xEF \xFC");

TEST(CodePage866, TextsFromSourceMatchTheCLibrary)
{
    // constexpr forces the conversion into the compiler.
    constexpr auto prompt = cp866::text(u8"\nВведите координаты центра \t");
    EXPECT_EQ(std::string(prompt.view()), toCp866(u8"\nВведите координаты центра \t"));
}

}  // namespace
