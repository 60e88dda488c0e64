// The code pages kept as data, byte for byte against the C library's iconv,
// which writes and reads every other character set.

#include <array>
#include <cstddef>
#include <iconv.h>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "core/cp866.h"
#include "posix/code_pages.h"

#include "gconv_modules.h"

void PrintTo(const CodePage& page, std::ostream* out)
{
    *out << page.codeset;
}

namespace {

// One conversion from the initial state, or std::nullopt where iconv refuses
// it (a byte or character the set does not have).
std::optional<std::string> converted(std::string_view text, const char* to, const char* from)
{
    iconv_t cd = iconv_open(to, from);
    // iconv_open's failure value is (iconv_t)-1.
    if (cd == reinterpret_cast<iconv_t>(-1)) {  // NOLINT(*-reinterpret-cast,performance-no-int-to-ptr)
        throw std::runtime_error(std::string("iconv knows no ") + to + " or " + from);
    }
    std::string in(text);  // iconv takes char** for the input
    std::string out(16, '\0');
    char* inPtr = in.data();
    std::size_t inLeft = in.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    const bool done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1) &&
                      iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    if (!done) {
        return std::nullopt;
    }
    out.resize(out.size() - outLeft);
    return out;
}

std::string utf32(char32_t code)
{
    return {static_cast<char>(code & 0xFFU), static_cast<char>((code >> 8U) & 0xFFU),
            static_cast<char>((code >> 16U) & 0xFFU), static_cast<char>(code >> 24U)};
}

// The character iconv reads from one byte of `codeset`.
std::optional<char32_t> characterOf(unsigned char byte, const std::string& codeset)
{
    const std::optional<std::string> wide =
        converted(std::string(1, static_cast<char>(byte)), "UTF-32LE", codeset.c_str());
    if (!wide || wide->size() != 4) {
        return std::nullopt;
    }
    char32_t code = 0;
    for (std::size_t k = 4; k-- > 0;) {
        code = (code << 8U) | static_cast<unsigned char>((*wide)[k]);
    }
    return code;
}

class CodePages : public ::testing::TestWithParam<CodePage> {};

TEST_P(CodePages, EveryByteIsTheCharacterIconvReads)
{
    if (withoutGconvModules) {
        GTEST_SKIP() << whyWithoutGconvModules;
    }
    const CodePage& page = GetParam();
    const std::string codeset(page.codeset);
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        const std::optional<char32_t> expected = characterOf(static_cast<unsigned char>(byte), codeset);
        if (byte < 0x80) {
            EXPECT_EQ(expected, static_cast<char32_t>(byte));  // ASCII, which the tables leave out
        } else {
            EXPECT_EQ(page.upperHalf[static_cast<std::size_t>(byte - 0x80)], expected.value_or(noCharacter));
        }
    }
}

TEST_P(CodePages, EachTextCharacterIsWrittenAsIconvWritesIt)
{
    if (withoutGconvModules) {
        GTEST_SKIP() << whyWithoutGconvModules;
    }
    const CodePage& page = GetParam();
    const std::string codeset(page.codeset);
    const OutputEncoding output = encodingIn(page);
    for (std::size_t i = 0; i < output.size(); ++i) {
        SCOPED_TRACE(0x80 + i);
        const std::string expected = converted(utf32(cp866::upperHalf[i]), codeset.c_str(), "UTF-32LE").value_or("?");
        EXPECT_EQ(std::string(output[i].bytes.data(), output[i].size), expected);
    }
}

TEST_P(CodePages, EveryByteTypedHasTheKeyCodeOfWhatIconvReads)
{
    if (withoutGconvModules) {
        GTEST_SKIP() << whyWithoutGconvModules;
    }
    const CodePage& page = GetParam();
    const std::string codeset(page.codeset);
    const ByteCodes codes = keyCodesIn(page);
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        const std::optional<char32_t> character = characterOf(static_cast<unsigned char>(byte), codeset);
        const int expected = character ? cp866::keyCodeOf(*character) : cp866::unmappable;
        EXPECT_EQ(codes[static_cast<std::size_t>(byte)], expected);
    }
}

INSTANTIATE_TEST_SUITE_P(KeptAsData, CodePages, ::testing::ValuesIn(codePages::all), [](const auto& row) {
    std::string name;
    for (const char c : row.param.codeset) {
        name += c == '-' ? '_' : c;
    }
    return name;
});

// The letters of the texts, at least, are in every one of them.
TEST(CodePages, HaveEveryRussianLetter)
{
    for (const CodePage& page : codePages::all) {
        const OutputEncoding output = encodingIn(page);
        for (std::size_t i = 0; i < 0x30; ++i) {  // А to п
            EXPECT_NE(output[i].bytes[0], '?') << page.codeset << " " << i;
        }
        for (std::size_t i = 0x60; i < 0x70; ++i) {  // р to я
            EXPECT_NE(output[i].bytes[0], '?') << page.codeset << " " << i;
        }
    }
}

}  // namespace
