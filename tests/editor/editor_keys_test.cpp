// The keys of an answer as terminals send them: the built program in a
// real pseudo-terminal, the sample dialogue typed with editing keys in its
// first answer, and the screen it leaves rendered by a VT emulator.

#include <array>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <termios.h>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"
#include "cp866_text.h"
#include "pty_session.h"
#include "rendered_screen.h"
#include "terminal_suite.h"

namespace {

// A capability of a terminal type's terminfo entry, as tput tells it; ""
// if the entry has none.
std::string capability(const std::string& term, const std::string& name)
{
    const std::string command = "tput -T '" + term + "' " + name + " 2>/dev/null";
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string text;
    if (pipe == nullptr) {
        return text;
    }
    std::array<char, 64> chunk{};
    std::size_t n = 0;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), pipe.get())) > 0) {
        text.append(chunk.data(), n);
    }
    return text;
}

struct Dialogue {
    std::string ending;
    Screen screen{{}, -1, -1};
    bool edited = false;
};

// The sample dialogue at a terminal of type `term`, its first answer typed
// as `firstAnswer`, each part once the program has read the one before.
Dialogue typeDialogue(const std::string& term, const std::vector<std::string>& firstAnswer)
{
    Dialogue result;
    PtySession session({.arguments = {program}, .environment = environmentFor("ru_RU.UTF-8", term)});
    if (!session.waitForRead()) {
        return result;
    }
    result.edited = (session.mode().c_lflag & ICANON) == 0;
    for (const auto& part : firstAnswer) {
        if (!session.typeWhenReading(part)) {
            return result;
        }
    }
    for (const std::string answer : {"1\r", "4 5 6\r", "2\r"}) {
        if (!session.typeWhenReading(answer)) {
            break;
        }
    }
    session.waitFor(utf8(u8"Площадь поверхности =50.2655"));
    static_cast<void>(session.waitForRawMode());
    session.type("\r");
    result.ending = ending(session.waitForExit());
    result.screen = render(session.screen(), 24, 80);
    return result;
}

struct KeysCase {
    const char* name;
    const char* term;
    std::vector<std::string> firstAnswer;  // typed part by part, the answer 1 2 3 in the end
};

void PrintTo(const KeysCase& c, std::ostream* out)
{
    *out << c.name;
}

class TypedKeys : public testing::TestWithParam<KeysCase> {};

TEST_P(TypedKeys, LeaveTheSampleScreen)
{
    const KeysCase& c = GetParam();
    const Dialogue typed = typeDialogue(c.term, c.firstAnswer);
    EXPECT_TRUE(typed.edited);
    EXPECT_EQ(typed.screen.rows, sampleScreenRows()) << describe(typed.screen);
    EXPECT_EQ(typed.ending, "13");
}

INSTANTIATE_TEST_SUITE_P(Keys, TypedKeys,
                         testing::Values(
                             // Whatever the time between them: the Escape makes no sequence with
                             // the Enter, which is Enter alone.
                             KeysCase{"Escape then Enter", "xterm", {"1 2 3\x1b", "\r"}},
                             KeysCase{"Escape then Enter together", "xterm", {"1 2 3\x1b\r"}},
                             KeysCase{"Escape then Backspace", "xterm", {"1 2 33\x1b", "\x7f\r"}},
                             // st outside keypad mode: Home ESC [ H, Delete ESC [ P, Insert
                             // ESC [ 4 h, End ESC [ 4 ~.
                             KeysCase{"st's Delete and Insert", "st-256color", {"x1\x1b[H\x1b[P\x1b[4h\x1b[4~ 2 3\r"}}),
                         [](const auto& row) { return testNameOf(row.param.name); });

// The editing keys as a terminal type's terminfo entry has them: Home,
// Delete, End and Left in the answer x1, Home, Delete, End, " 2 4", Left,
// Delete, "3": 1 2 3.
class TerminalTypesKeys : public testing::TestWithParam<const char*> {};

TEST_P(TerminalTypesKeys, EditTheAnswer)
{
    const std::string term = GetParam();
    const std::string home = capability(term, "khome");
    const std::string end = capability(term, "kend");
    const std::string del = capability(term, "kdch1");
    const std::string left = capability(term, "kcub1");
    ASSERT_FALSE(home.empty() || end.empty() || del.empty() || left.empty()) << "no terminfo entry for " << term;
    const Dialogue typed = typeDialogue(term, {"x1" + home + del + end + " 2 4" + left + del + "3\r"});
    EXPECT_TRUE(typed.edited);
    EXPECT_EQ(typed.screen.rows, sampleScreenRows()) << describe(typed.screen);
    EXPECT_EQ(typed.ending, "13");
}

// Debian's ncurses-base and ncurses-term; qansi and ibm6153 send End (and
// qansi Delete) in forms no other terminal uses.
INSTANTIATE_TEST_SUITE_P(Keys, TerminalTypesKeys,
                         testing::Values("st", "st-256color", "xterm", "rxvt", "rxvt-unicode", "screen", "tmux",
                                         "linux", "kitty", "vte", "qansi", "ibm6153"),
                         [](const auto& row) { return testNameOf(row.param); });

// The interrupt key while an answer is edited, the cursor inside it: the
// program ends by SIGINT, and the screen shows what the terminal's own line
// input shows, the key as the user's echoctl has it, then a line break.
struct InterruptCase {
    const char* name;
    UserSettings settings;
    std::string key;
    std::u8string row;  // the answer's row once the program has ended
};

void PrintTo(const InterruptCase& c, std::ostream* out)
{
    *out << c.name;
}

class TheInterruptKey : public testing::TestWithParam<InterruptCase> {};

TEST_P(TheInterruptKey, IsShownAsTheTerminalShowsIt)
{
    const InterruptCase& c = GetParam();
    PtySession session({.arguments = {program}, .environment = environmentFor("ru_RU.UTF-8", "xterm")}, c.settings);
    ASSERT_TRUE(session.typeWhenReading("1 2\x1b[D"));
    ASSERT_EQ(session.mode().c_lflag & ICANON, 0U);
    session.type(c.key);
    EXPECT_EQ(ending(session.waitForExit()), "killed by signal " + std::to_string(SIGINT));
    EXPECT_TRUE(sameMode(session.mode(), session.initialMode()));
    const Screen screen = render(session.screen(), 24, 80);
    EXPECT_EQ(screen.rows[2], drawn(c.row)) << describe(screen);
    EXPECT_EQ(screen.cursorRow, 3) << describe(screen);
    EXPECT_EQ(screen.cursorColumn, 0) << describe(screen);
}

// With SIGINT ignored by whoever started the program (trap '' INT), the
// interrupt key does nothing, as at the terminal's own line input.
TEST(TheInterruptKey, DoesNothingWhereSigintIsIgnored)
{
    PtySession session({.arguments = {"/bin/sh", "-c", "trap '' INT; exec \"$0\"", program},
                        .environment = environmentFor("ru_RU.UTF-8", "xterm")});
    ASSERT_TRUE(session.typeWhenReading("1 2"));
    ASSERT_EQ(session.mode().c_lflag & ICANON, 0U);
    for (const std::string answer : {"\x03 3\r", "1\r", "4 5 6\r", "2\r"}) {
        ASSERT_TRUE(session.typeWhenReading(answer)) << session.screen();
    }
    session.waitFor(utf8(u8"Площадь поверхности =50.2655"));
    ASSERT_TRUE(session.waitForRawMode());
    session.type("\r");
    EXPECT_EQ(ending(session.waitForExit()), "13");
    const Screen screen = render(session.screen(), 24, 80);
    EXPECT_EQ(screen.rows, sampleScreenRows()) << describe(screen);
}

void noEchoctl(termios& mode)
{
    mode.c_lflag &= ~static_cast<tcflag_t>(ECHOCTL);
}

void interruptByCtrlX(termios& mode)
{
    mode.c_cc[VINTR] = 0x18;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TheInterruptKey,
    testing::Values(InterruptCase{"echoctl", nullptr, "\x03", u8"Введите координаты центра \t1 2^C"},
                    InterruptCase{"no echoctl", noEchoctl, "\x03", u8"Введите координаты центра \t1 2"},
                    InterruptCase{"Ctrl+X the interrupt key", interruptByCtrlX, "\x18",
                                  u8"Введите координаты центра \t1 2^X"}),
    [](const auto& row) { return testNameOf(row.param.name); });

}  // namespace
