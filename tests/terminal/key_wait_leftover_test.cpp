// What the manual says of the key wait, tried as a user meets it: what
// comes with the key is dropped, what comes after the terminal's mode is
// back is the shell's, and Alt as terminals send it.

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "child_process.h"
#include "pty_session.h"
#include "terminal_suite.h"

namespace {

struct LeftoverCase {
    const char* name;
    std::string typed;       // in one write
    std::string typedAfter;  // once the terminal has its mode back
    int exitStatus;
    std::string leftForTheShell;
};

void PrintTo(const LeftoverCase& c, std::ostream* out)
{
    *out << c.name;
}

class TheKeyWait : public testing::TestWithParam<LeftoverCase> {};

TEST_P(TheKeyWait, DropsWhatCameWithTheKeyAndLeavesWhatCameAfter)
{
    const LeftoverCase& c = GetParam();
    PtySession session(
        {.arguments = {program}, .environment = environmentFor("ru_RU.UTF-8"), .standardInput = "/dev/null"});
    ASSERT_TRUE(session.waitForRawMode()) << session.screen();
    session.type(c.typed);
    ASSERT_TRUE(session.waitForMode(session.initialMode()));
    session.type(c.typedAfter);
    EXPECT_EQ(ending(session.waitForExit()), std::to_string(c.exitStatus));
    EXPECT_EQ(session.lineForTheShell(), c.leftForTheShell + "\n");
}

INSTANTIATE_TEST_SUITE_P(Keys, TheKeyWait,
                         testing::Values(LeftoverCase{"the rest of a paste sent with the key", "abc", "", 'a', ""},
                                         // A held key repeats, and keys typed a few milliseconds
                                         // later, after the mode is back.
                                         LeftoverCase{"keys that come after the mode is back", "a", "aaa", 'a', "aaa"},
                                         LeftoverCase{"Alt+x as Escape then x", "\x1bx", "", 'x', ""},
                                         // xterm's eightBitInput: x with its eighth bit set, U+00F8.
                                         LeftoverCase{"Alt+x as xterm sends it by default", "\xc3\xb8", "", '?', ""}),
                         [](const auto& row) { return testNameOf(row.param.name); });

}  // namespace
