// The built program in the locales of the code pages it keeps as data, as
// their locales name them: the texts arrive in the locale's set, and a key
// typed in it has its code page 866 code.

#include <array>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "child_process.h"
#include "cp866_text.h"
#include "pty_session.h"
#include "sample_run.h"
#include "terminal_suite.h"

namespace {

struct CodePageLocaleCase {
    const char* name;
    const char* locale;
    const char* codeset;  // what iconv calls the locale's set
    std::string key;      // a key's bytes in it
    int exitStatus;       // that key's code, as the shell sees it
};

void PrintTo(const CodePageLocaleCase& c, std::ostream* out)
{
    *out << c.name;
}

const auto codePageLocaleCases = std::to_array<CodePageLocaleCase>({
    {"KOI8-U ya", "uk_UA.KOI8-U", "KOI8-U", "\xd1", 239},
    {"KOI8-U yi", "uk_UA.KOI8-U", "KOI8-U", "\xa7", 245},
    {"KOI8-U ghe with upturn, which code page 866 lacks", "uk_UA.KOI8-U", "KOI8-U", "\xad", '?'},
    {"MacCyrillic ya", "ru_RU.MAC-CYRILLIC", "MAC-CYRILLIC", "\xdf", 239},
    {"MacCyrillic Yo", "ru_RU.MAC-CYRILLIC", "MAC-CYRILLIC", "\xdd", 240},
    {"MacCyrillic currency sign", "ru_RU.MAC-CYRILLIC", "MAC-CYRILLIC", "\xff", 253},
    {"CP1251 a byte that is no character", "ru_RU.CP1251", "CP1251", "\x98", '?'},
    {"CP1251 Ukrainian ie", "ru_RU.CP1251", "CP1251", "\xba", 243},
    {"KOI8-R box drawing", "ru_RU.KOI8-R", "KOI8-R", "\xa0", 205},
    {"ISO-8859-5 numero sign", "ru_RU.ISO-8859-5", "ISO-8859-5", "\xf0", 252},
    {"code page 866 bullet operator", "ru_RU.IBM866", "IBM866", "\xf9", 249},
});

class CodePageLocales : public ::testing::TestWithParam<CodePageLocaleCase> {};

TEST_P(CodePageLocales, TheTextsArriveInTheLocalesSet)
{
    const CodePageLocaleCase& c = GetParam();
    const TemporaryFile input{std::string(sampleInput)};
    ASSERT_TRUE(input.ok());
    const ChildRun run = runWithoutTerminal(
        {.arguments = {program}, .environment = environmentFor(c.locale, ""), .standardInput = input.path()});
    EXPECT_EQ(ending(run.status), "255");
    EXPECT_EQ(run.out, convertWithIconv(utf8(sampleTranscript), c.codeset, "UTF-8"));
}

TEST_P(CodePageLocales, AKeyTypedInTheLocalesSetHasItsCode)
{
    const CodePageLocaleCase& c = GetParam();
    PtySession session({.arguments = {program}, .environment = environmentFor(c.locale), .standardInput = "/dev/null"});
    ASSERT_TRUE(session.waitForRawMode()) << session.screen();
    session.type(c.key);
    EXPECT_EQ(ending(session.waitForExit()), std::to_string(c.exitStatus));
}

INSTANTIATE_TEST_SUITE_P(KeptAsData, CodePageLocales, ::testing::ValuesIn(codePageLocaleCases),
                         [](const auto& row) { return testNameOf(row.param.name); });

}  // namespace
