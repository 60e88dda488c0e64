/*
 * Checks the code page 866 conversions in both directions and the comparison that other tests use
 * for such texts. Single characters go through toUnicode and fromUnicode, whole texts through
 * cp866::text at compile time, and the results are held against helpers or literal bytes. Tests
 * that need those helpers' conversions skip first when withoutGconvModules is set; the
 * static_assert and the test of characters without a code run regardless.
 */
#include <string>

#include <gtest/gtest.h>

#include "core/cp866.h"

#include "cp866_comparison.h"
#include "cp866_text.h"
#include "gconv_modules.h"

namespace {

std::string comparisonMessage(const std::string& actual, const std::string& expected)
{
    return cp866TextsEqual("actual", "expected", actual, expected).message();
}

TEST(CodePage866, AgreesWithTheCLibraryOnEveryByte)
{
    if (withoutGconvModules) {
        GTEST_SKIP() << whyWithoutGconvModules;
    }
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
    // loop.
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
        // The cast prints the code point as a number, since C++20 deletes char32_t output to a
        // char stream.
        EXPECT_EQ(cp866::fromUnicode(c), -1) << static_cast<unsigned>(c);
    }
}

// The texts are made at compile time from readable source.
constexpr auto greeting = cp866::text(u8"Ёё Я\tя №");
// Literal bytes keep this check independent of the helpers; the tab stays 0x09.
static_assert(greeting.view() == "\xF0\xF1 \x9F\t\xEF \xFC");

TEST(CodePage866, TextsFromSourceMatchTheCLibrary)
{
    if (withoutGconvModules) {
        GTEST_SKIP() << whyWithoutGconvModules;
    }
    constexpr auto prompt = cp866::text(u8"\nВведите координаты центра \t");
    EXPECT_PRED_FORMAT2(cp866TextsEqual, std::string(prompt.view()), toCp866(u8"\nВведите координаты центра \t"));
}

// A failed comparison names where the texts first differ and shows both in
// UTF-8, their tabs and carriage returns as escapes.
TEST(CodePage866Comparison, NamesTheFirstDifferenceAndShowsBothInUtf8)
{
    if (withoutGconvModules) {
        GTEST_SKIP() << whyWithoutGconvModules;
    }
    EXPECT_TRUE(cp866TextsEqual("a", "b", toCp866(u8"Сфера\n"), toCp866(u8"Сфера\n")));

    const ::testing::AssertionResult differ =
        cp866TextsEqual("a", "b", toCp866(u8"\t Сфера1:\r\nрадиусом"), toCp866(u8"\t Сфера1:\r\nрадиусов"));
    EXPECT_FALSE(differ);
    const std::string message = differ.message();
    // Lines and columns count from 1, in characters: seven letters of радиусом match, so the
    // eighth differs.
    EXPECT_NE(message.find("differ at line 2, column 8: 'м' where 'в' is expected"), std::string::npos) << message;
    EXPECT_NE(message.find(utf8(u8"  actual   | радиусом\n  expected | радиусов\n                    ^\n")),
              std::string::npos)
        << message;
    EXPECT_NE(message.find(utf8(u8"    1 | \\t Сфера1:\\r\n    2 | радиусом   (no line break at the end)\n")),
              std::string::npos)
        << message;

    // Five letters match, so the missing line break is at column 6.
    const std::string shorter = comparisonMessage(toCp866(u8"Сфера"), toCp866(u8"Сфера\n"));
    EXPECT_NE(shorter.find("line 1, column 6: the end of the text where a line break is expected"), std::string::npos)
        << shorter;
}

}  // namespace
