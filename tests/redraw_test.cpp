// The answer drawn again when the window is resized while it is edited, no
// key pressed after: the screen then is the one the same text typed
// straight in a window of the new width shows, whether the terminal keeps
// its rows as they were drawn (libvterm, as xterm, urxvt and st do) or lays
// them out again at the new width (a reflowing model, as kitty, tmux,
// GNU screen and VTE do). The terminal answers the program's questions for
// the cursor's place as the screen drawn so far says.

#include <chrono>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"
#include "pty_session.h"
#include "reflowing_screen.h"
#include "rendered_screen.h"
#include "terminal_suite.h"

namespace {

const std::string hideLibedit = HIDE_LIBEDIT;

enum class Terminal { keepsRows, reflows };

Screen renderAs(Terminal terminal, const std::string& output, const std::vector<Resize>& resizes)
{
    return terminal == Terminal::reflows ? renderReflowing(output, 24, 80, resizes) : render(output, 24, 80, resizes);
}

// Reads what the program shows until it is quiet, answering each question
// for the cursor's place (CSI 6n) past `answered` as the terminal would,
// `typedFirst` typed just before the first answer.
void settle(PtySession& session, Terminal terminal, const std::vector<Resize>& resizes, std::size_t& answered,
            std::string typedFirst = "")
{
    for (;;) {
        session.collect(std::chrono::milliseconds(150));
        const std::size_t query = session.screen().find("\x1b[6n", answered);
        if (query == std::string::npos) {
            return;
        }
        answered = query + 4;
        const Screen at = renderAs(terminal, session.screen().substr(0, answered), resizes);
        session.type(std::exchange(typedFirst, "") + "\x1b[" + std::to_string(at.cursorRow + 1) + ";" +
                     std::to_string(at.cursorColumn + 1) + "R");
    }
}

struct ResizeCase {
    const char* name;
    std::string edited;    // the keys of the third answer, typed 80 columns wide
    std::string straight;  // its text
    unsigned short cols;   // the width the window is then given
    bool cursorAtEnd = true;
    std::string typedWhileAsked{};  // typed after the resize, before the terminal answers
    std::string typedWithResize{};  // typed at once after the resize
};

void PrintTo(const ResizeCase& c, std::ostream* out)
{
    *out << c.name;
}

// 97 columns after the prompt's 32: two rows at 80 and at 100 columns, one
// at 140.
const std::string longAnswer = "1 2 3 44444 55555 66666 77777 88888 99999 11111 22222 33333 44444";
// 42 columns: one row at 80, two at 50.
const std::string shortAnswer = "1.000000000000000000000000000000000000 2 3";

const std::vector<ResizeCase> resizeCases = {
    {"a wrapped answer, the window made wider", longAnswer, longAnswer, 140},
    {"a wrapped answer, the window made a little wider", longAnswer, longAnswer, 100},
    {"a wrapped answer, the window made narrower", longAnswer, longAnswer, 60},
    {"an answer on one row, the window made narrower", shortAnswer, shortAnswer, 50},
    {"an answer on one row, the window made wider", shortAnswer, shortAnswer, 100},
    {"a wrapped answer, the cursor at its start, the window made wider", longAnswer + "\x01", longAnswer, 140, false},
    {"a wrapped answer, the window made wider, keys typed as the terminal answers", longAnswer, longAnswer, 140, true,
     " 7"},
    // The resize may be seen before or after the keys come: one redraw in
    // either case.
    {"a wrapped answer, the window made wider, keys typed with the resize", longAnswer, longAnswer, 140, true, "",
     " 7 8 9"},
    {"an answer on one row, the window made narrower, keys typed with the resize", shortAnswer, shortAnswer, 50, true,
     "", " 1"},
};

// The first two answers, then `third` typed: with the editor, the window
// resized after it; typed straight, before.
Screen shownAfter(Terminal terminal, const ResizeCase& c, bool withEditor)
{
    std::vector<std::string> env = environmentFor("ru_RU.UTF-8", "xterm");
    if (!withEditor) {
        env.push_back("LD_AUDIT=" + hideLibedit);
    }
    PtySession session({.arguments = {program}, .environment = env});
    std::vector<Resize> resizes;
    std::size_t answered = 0;
    if (!session.typeWhenReading("1 2 3\r") || !session.typeWhenReading("1\r") || !session.waitForRead()) {
        return {{}, -1, -1};
    }
    if (withEditor) {
        static_cast<void>(session.typeWhenReading(c.edited));
        settle(session, terminal, resizes, answered);
        resizes.push_back({session.screen().size(), 24, c.cols});
        session.resize(24, c.cols);
        session.type(c.typedWithResize);
        settle(session, terminal, resizes, answered, c.typedWhileAsked);
    } else {
        session.collect();
        resizes.push_back({session.screen().size(), 24, c.cols});
        session.resize(24, c.cols);
        session.type(c.straight + c.typedWithResize + c.typedWhileAsked);
        settle(session, terminal, resizes, answered);
    }
    return renderAs(terminal, session.screen(), resizes);
}

class TheWindowResizedWhileAnAnswerIsEdited : public testing::TestWithParam<std::tuple<ResizeCase, Terminal>> {};

TEST_P(TheWindowResizedWhileAnAnswerIsEdited, ShowsTheAnswerAtTheNewWidthAtOnce)
{
    const auto& [c, terminal] = GetParam();
    const Screen edited = shownAfter(terminal, c, true);
    const Screen straight = shownAfter(terminal, c, false);
    EXPECT_EQ(edited.rows, straight.rows) << "edited:\n"
                                          << describe(edited) << "typed straight:\n"
                                          << describe(straight);
    if (c.cursorAtEnd) {
        EXPECT_EQ(edited.cursorRow, straight.cursorRow) << describe(edited);
        EXPECT_EQ(edited.cursorColumn, straight.cursorColumn) << describe(edited);
    }
}

INSTANTIATE_TEST_SUITE_P(Redraw, TheWindowResizedWhileAnAnswerIsEdited,
                         testing::Combine(testing::ValuesIn(resizeCases),
                                          testing::Values(Terminal::keepsRows, Terminal::reflows)),
                         [](const auto& row) {
                             const bool reflows = std::get<1>(row.param) == Terminal::reflows;
                             return testNameOf(std::string(std::get<0>(row.param).name) +
                                               (reflows ? ", reflowing" : ", rows kept"));
                         });

// A window one column wide, the answer holding a character two columns
// wide: the program goes on taking keys, and the answer is read whole once
// the window is wide again.
struct NarrowCase {
    const char* name;
    std::string wide;  // UTF-8
};

void PrintTo(const NarrowCase& c, std::ostream* out)
{
    *out << c.name;
}

class TheWindowOneColumnWide : public testing::TestWithParam<NarrowCase> {};

TEST_P(TheWindowOneColumnWide, TakesTheKeysOfAnAnswerWithAWideCharacter)
{
    PtySession session({.arguments = {program}, .environment = environmentFor("ru_RU.UTF-8", "xterm")});
    ASSERT_TRUE(session.typeWhenReading("1 " + GetParam().wide));
    session.collect();
    session.resize(24, 1);
    session.collect();
    // A key typed in the one column is taken.
    ASSERT_TRUE(session.typeWhenReading("\x01")) << "the program takes no key";
    session.resize(24, 80);
    session.type("\x05 2 3\r");
    EXPECT_TRUE(session.waitFor(utf8(u8"Введите радиус"), std::chrono::seconds(5)));
}

INSTANTIATE_TEST_SUITE_P(Redraw, TheWindowOneColumnWide,
                         testing::Values(NarrowCase{"a CJK character", utf8(u8"\u4e2d")},
                                         NarrowCase{"a fullwidth digit", utf8(u8"\uff11")},
                                         NarrowCase{"an emoji", utf8(u8"\U0001f600")}),
                         [](const auto& row) { return testNameOf(row.param.name); });

// The reflowing model draws what libvterm draws while the width stays, and
// joins and splits the rows of one line when it changes.
TEST(ReflowingScreen, DrawsAsLibvtermWhileTheWidthStays)
{
    const std::string output = "\r\n\t x:\r\nab\tc" + std::string(90, 'd') + "\x1b[A\x1b[3D\x1b[Kxy\r\n\x1b[2Cz\x1b[J";
    EXPECT_EQ(describe(renderReflowing(output, 24, 80)), describe(render(output, 24, 80)));
}

TEST(ReflowingScreen, LaysALineOutAgainAtANewWidth)
{
    const std::string line = "p " + std::string(12, 'a');
    const Screen wider = renderReflowing(line + "\r\nq", 5, 10, {{line.size(), 5, 20}});
    EXPECT_EQ(wider.rows, (std::vector<std::string>{"p aaaaaaaaaaaa", "q", "", "", ""}));
    const Screen narrower = renderReflowing(line, 5, 20, {{line.size(), 5, 6}});
    EXPECT_EQ(narrower.rows, (std::vector<std::string>{"p aaaa", "aaaaaa", "aa", "", ""}));
    EXPECT_EQ(narrower.cursorRow, 2);
    EXPECT_EQ(narrower.cursorColumn, 2);
}

}  // namespace
