// Editing an answer at a terminal, as a user does it: the built program in a
// real pseudo-terminal, its output rendered by a VT emulator. Each edit must
// leave the screen the same text typed straight would, the latter typed with
// libedit hidden from the loader (the terminal's own line input).

#include <algorithm>
#include <array>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"
#include "cp866_text.h"
#include "job_session.h"
#include "process_state.h"
#include "pty_session.h"
#include "rendered_screen.h"
#include "sample_run.h"
#include "terminal_suite.h"

namespace {

const std::string hideLibedit = HIDE_LIBEDIT;
const std::string hideUnversionedLibedit = HIDE_UNVERSIONED_LIBEDIT;

// The keys of an answer, or of a part of one: a step need not end the line.
struct Step {
    std::string edited;       // the keys, editing keys among them
    std::string plain;        // the final text of the line, typed straight
    unsigned short cols = 0;  // if set, the window is made this wide first
};

struct EditCase {
    const char* name;
    std::vector<Step> steps;
    std::u8string firstCentre;  // as the first report shows it
    std::vector<std::string> environment = {};
    bool bell = false;  // a key can do nothing where it is typed, and the bell says so
    const char* locale = "ru_RU.UTF-8";
    const char* codeset = "UTF-8";  // of the locale; the texts are typed in it
};

void PrintTo(const EditCase& c, std::ostream* out)
{
    *out << c.name;
}

const Step radius1{"1\r", "1\r"};
const Step centre2{"4 5 6\r", "4 5 6\r"};
const Step radius2{"2\r", "2\r"};

// The first answer edited, the others typed straight.
std::vector<Step> firstEdited(const std::string& edited, const std::string& plain)
{
    return {{edited, plain}, radius1, centre2, radius2};
}

const std::string longAnswer = "1 2 3 44444 55555 66666 77777 88888 99999 11111 22222 33333 44444";

// After the first prompt's 32 columns, 108 columns in all: two rows at 80
// columns, at 60 and at 100 too. The third number follows.
const std::string wrappedAnswer = "1 2" + std::string(73, ' ');

const std::vector<EditCase> keyCases = {
    {"Left", firstEdited("1 3\x1b[D2 \r", "1 2 3\r"), u8"1 2 3"},
    {"Left in application mode", firstEdited("1 3\x1bOD2 \r", "1 2 3\r"), u8"1 2 3"},
    {"Right", firstEdited("1 3\x1b[H\x1b[C 2\r", "1 2 3\r"), u8"1 2 3"},
    {"Home ESC [ H", firstEdited("2 3\x1b[H1 \r", "1 2 3\r"), u8"1 2 3"},
    {"Home ESC O H", firstEdited("2 3\x1bOH1 \r", "1 2 3\r"), u8"1 2 3"},
    {"Home ESC [ 1 ~", firstEdited("2 3\x1b[1~1 \r", "1 2 3\r"), u8"1 2 3"},
    {"Home ESC [ 7 ~", firstEdited("2 3\x1b[7~1 \r", "1 2 3\r"), u8"1 2 3"},
    {"End ESC [ F", firstEdited("1 2\x01\x1b[F 3\r", "1 2 3\r"), u8"1 2 3"},
    {"End ESC O F", firstEdited("1 2\x01\x1bOF 3\r", "1 2 3\r"), u8"1 2 3"},
    {"End ESC [ 4 ~", firstEdited("1 2\x01\x1b[4~ 3\r", "1 2 3\r"), u8"1 2 3"},
    {"End ESC [ 8 ~", firstEdited("1 2\x01\x1b[8~ 3\r", "1 2 3\r"), u8"1 2 3"},
    {"Delete", firstEdited("1 x2 3\x01\x1b[C\x1b[C\x1b[3~\r", "1 2 3\r"), u8"1 2 3"},
    {"Backspace as DEL",
     firstEdited("1 2 4\x7f"
                 "3\r",
                 "1 2 3\r"),
     u8"1 2 3"},
    {"Backspace as ^H",
     firstEdited("1 2 4\x08"
                 "3\r",
                 "1 2 3\r"),
     u8"1 2 3"},
    {"Ctrl+A and Ctrl+E",
     firstEdited("2 3\x01"
                 "1 \x05\x7f"
                 "3\r",
                 "1 2 3\r"),
     u8"1 2 3"},
    {"Ctrl+K", firstEdited("1 2 3 9 9\x1b[D\x1b[D\x1b[D\x1b[D\x0b\r", "1 2 3\r"), u8"1 2 3"},
    {"Ctrl+U",
     firstEdited("9 9\x15"
                 "1 2 3\r",
                 "1 2 3\r"),
     u8"1 2 3"},
    // It sets the mark, and takes the next key as a key, not as text.
    {"Ctrl+Space, then Ctrl+U", firstEdited(std::string("9 9\0\x15", 5) + "1 2 3\r", "1 2 3\r"), u8"1 2 3"},
    {"Ctrl+W",
     firstEdited("1 2 99\x17"
                 "3\r",
                 "1 2 3\r"),
     u8"1 2 3"},
    {"Ctrl+Left",
     firstEdited("1 3\x1b[1;5D"
                 "2 \r",
                 "1 2 3\r"),
     u8"1 2 3"},
    {"Ctrl+Right", firstEdited("1 3\x01\x1b[1;5C 2\r", "1 2 3\r"), u8"1 2 3"},
    {"rxvt's Ctrl+Left",
     firstEdited("1 3\x1bOd"
                 "2 \r",
                 "1 2 3\r"),
     u8"1 2 3"},
    {"rxvt's Ctrl+Right", firstEdited("1 3\x01\x1bOc 2\r", "1 2 3\r"), u8"1 2 3"},
    {"Up to an earlier answer",
     {{"1 2 3\r", "1 2 3\r"}, {"\x1b[A\x7f\x7f\x7f\x7f\r", "1\r"}, centre2, radius2},
     u8"1 2 3"},
    {"a blank answer is not kept for Up",
     {{"1 2 3\r", "1 2 3\r"}, {" \r", " \r"}, {"\x1b[A\x7f\x7f\x7f\x7f\r", "1\r"}, centre2, radius2},
     u8"1 2 3"},
    {"Up and Down back to the new line",
     {{"1 2 3\r", "1 2 3\r"},
      radius1,
      {"\x1b[A\x1b[A\x1b[B\x1b[B"
       "4 5 6\r",
       "4 5 6\r"},
      radius2},
     u8"1 2 3"},
    {"a long answer wraps past the right edge",
     {{longAnswer.substr(2) + "\x01"
                              "1 \x05\x1b[D\x1b[D\x1b[D\x1b[D\x1b[D\x1b[D\x1b[D\x1b[D\x1b[D\x1b[D\x7f"
                              "3\r",
       longAnswer.substr(0, longAnswer.size() - 11) + "3" + longAnswer.substr(longAnswer.size() - 10) + "\r"}},
     u8"1 2 3"},
    {"the window made narrower between two answers",
     {{"1 2 3\r", "1 2 3\r"}, radius1, {"4 6 77777 88888 99999\x01\x1b[C 5\r", "4 5 6 77777 88888 99999\r", 44}},
     u8"1 2 3"},
    // Made 32 columns wide before the second answer: the next prompt ends in
    // a tab from column 26, which stops at the last column, 31. Wide again
    // for the reports.
    {"a window 32 columns wide",
     {{"1 2 3\r", "1 2 3\r"}, {"1\r", "1\r", 32}, {"4 6\x1b[D5 \r", "4 5 6\r"}, {"2\r", "2\r", 80}},
     u8"1 2 3"},
    // Between two keys of one answer, many times over, the line fitting the
    // window each time; then it wraps, and the cursor goes back over the
    // wrap and forth again, which only an editor that knows the width draws
    // right. Every answer is on the one line.
    {"the window resized between the keys of one answer",
     {{"1 2", "1 2"},
      {" 3", " 3", 70},
      {" 1", " 1", 64},
      {" 4", " 4", 58},
      {" 5", " 5", 52},
      {" 6", " 6", 48},
      {" 2\x1b[D\x1b[D\x1b[D\x1b[D\x1b[C\x1b[C\x1b[C\x1b[C\r", " 2\r", 46}},
     u8"1 2 3"},
    // The prompt is on the screen when the window changes, the answer not
    // yet begun: the row before the cursor is then no longer the one laid
    // out when the line began.
    {"the window made narrower after the prompt, before the first key",
     {{"1 2 3\r", "1 2 3\r"}, radius1, {"4 5 6\r", "4 5 6\r", 32}, {"2\r", "2\r", 80}},
     u8"1 2 3"},
    {"the window made narrower between two keys",
     {{"1 2 3\r", "1 2 3\r"}, radius1, {"78\x7f\x7f", ""}, {"4 5 6\r", "4 5 6\r", 32}, {"2\r", "2\r", 80}},
     u8"1 2 3"},
    {"the window made wider between two answers",
     {{"1 2 3\r", "1 2 3\r"},
      radius1,
      {longAnswer.substr(2) + "\x01"
                              "1 \r",
       longAnswer + "\r", 100}},
     u8"1 2 3"},
    // The answer has wrapped onto a second row, the cursor there, when the
    // window is resized: the line is drawn again from the prompt's row. The
    // terminal keeps its rows as they were drawn, the editor lays the answer
    // out again at the new width, so only an answer blank past its first
    // row looks the same typed straight: there the blanks the two widths put
    // apart are erased (wider) or more are typed (narrower), and the key
    // after the resize lands in the same cell.
    {"a wrapped answer, the window made wider",
     {{wrappedAnswer, wrappedAnswer}, {" 3\r", std::string(20, '\x7f') + " 3\r", 100}, radius1, centre2, radius2},
     u8"1 2 3"},
    {"a wrapped answer, the window made narrower",
     {{wrappedAnswer, wrappedAnswer},
      {" 3\r", std::string(20, ' ') + " 3\r", 60},
      {"1\r", "1\r", 80},
      centre2,
      radius2},
     u8"1 2 3"},
    {"UTF-8 letters",
     firstEdited("1 2 я\x7f"
                 "3\r",
                 "1 2 3\r"),
     u8"1 2 3"},
    {.name = "a letter left in the answer",
     .steps = {{"1 2 б\x1b[Dа\r", "1 2 аб\r"}},
     .firstCentre = u8"1 2 0",
     .locale = "ru_RU.KOI8-R",
     .codeset = "KOI8-R"},
    {"Ctrl+D on the emptied line ends the input", {{"12\x01\x0b\x04", "\x04"}}, u8"0 0 0"},
    {"Ctrl+D inside the line deletes", firstEdited("1 2 93\x1b[D\x1b[D\x04\r", "1 2 3\r"), u8"1 2 3"},
    {"Ctrl+D at the start of the line deletes", firstEdited("12\x01\x04\x05 2 3\r", "2 2 3\r"), u8"2 2 3"},
    {"Ctrl+D at the end of the line does nothing", firstEdited("1 2 34\x04\r", "1 2 34\r"), u8"1 2 34", {}, true},
    {"no configuration file is read",
     firstEdited("2 3\x01"
                 "1 \r",
                 "1 2 3\r"),
     u8"1 2 3",
     {"HOME=" EDITRC_HOME, "EDITRC=" EDITRC_HOME "/.editrc"}},
    {"a tab between numbers", firstEdited("1\t2 3\r", "1\t2 3\r"), u8"1 2 3"},
    {"function keys and modified cursor keys do nothing",
     firstEdited("1 \x1b[2~\x1b[5~\x1b[6~\x1bOP\x1b[15~\x1b[24~\x1b[1;2A\x1b[1;3D\x1b[3;5~\x1b[1;2C2 3\r", "1 2 3\r"),
     u8"1 2 3"},
    {"other sequences do nothing either",
     firstEdited("1 \x1b[Z\x1b\x1b[D\x1b\x1bOA\x1b[25~\x1b[200~\x1b[97;5u\x1bOa\x1b[[E\x1b[1;2;3;4;5;6~2 3\r",
                 "1 2 3\r"),
     u8"1 2 3"},
    {"Alt+B and Alt+F",
     firstEdited("1 3\x1b"
                 "b2 \x1b"
                 "f 4\x01\x1b"
                 "f\x1b"
                 "f\x1b"
                 "f\x0b\r",
                 "1 2 3\r"),
     u8"1 2 3"},
    {"Home, End and Delete where the terminal type has none of them",
     firstEdited("x2\x1b[7~\x1b[3~1 \x1b[4~ 3\x1bOH\x1b[F\r", "1 2 3\r"),
     u8"1 2 3",
     {"TERM=vt100"}},
    {"F1 as ESC [ 11 ~ does nothing", firstEdited("1 \x1b[11~2 3\r", "1 2 3\r"), u8"1 2 3"},
    {"Delete with modifier 8 does nothing", firstEdited("1 2\x1b[3;8~ 3\r", "1 2 3\r"), u8"1 2 3"},
    {"Escape before a sign or a digit",
     firstEdited("\x1b-1 2 \x1b"
                 "3\r",
                 "-1 2 3\r"),
     u8"-1 2 3"},
};

// The case's own variables added, a TERM among them in place of xterm's;
// typed straight, with libedit hidden from the loader.
std::vector<std::string> caseEnvironment(const EditCase& c, bool withEditor)
{
    const bool ownTerm =
        std::ranges::any_of(c.environment, [](const std::string& entry) { return entry.starts_with("TERM="); });
    std::vector<std::string> env = environmentFor(c.locale, ownTerm ? "" : "xterm");
    env.insert(env.end(), c.environment.begin(), c.environment.end());
    if (!withEditor) {
        env.push_back("LD_AUDIT=" + hideLibedit);
    }
    return env;
}

struct Typed {
    std::vector<std::string> beforeEachAnswer;  // the screen, described
    Screen screen{{}, -1, -1};
    std::string output;  // as the program wrote it
    std::string ending;
    bool edited = false;  // the terminal's line input was off while it read
    bool modeKept = false;
};

Typed run(const EditCase& c, bool withEditor)
{
    Typed result;
    PtySession session({.arguments = {program}, .environment = caseEnvironment(c, withEditor)});
    if (!session.started()) {
        return result;
    }
    std::vector<Resize> resizes;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const Step& step = c.steps[i];
        if (!session.waitForRead()) {
            return result;
        }
        if (i == 0) {
            result.edited = (session.mode().c_lflag & ICANON) == 0;
        }
        session.collect();
        const std::string shownSoFar = convertWithIconv(session.screen(), "UTF-8", c.codeset);
        result.beforeEachAnswer.push_back(describe(render(shownSoFar, 24, 80, resizes)));
        if (step.cols != 0) {
            // All shown so far is on the old screen.
            resizes.push_back({session.screen().size(), 24, step.cols});
            session.resize(24, step.cols);
        }
        const std::string keys = convertWithIconv(withEditor ? step.edited : step.plain, c.codeset, "UTF-8");
        // The terminal's own line input hands nothing over before the line ends.
        if (!withEditor && keys.find_first_of("\r\x04") == std::string::npos) {
            session.type(keys);
            continue;
        }
        if (!session.typeWhenReading(keys)) {
            return result;
        }
    }
    // The key wait follows the second report's last line.
    const std::string areaLabel = convertWithIconv(utf8(u8"Площадь поверхности ="), c.codeset, "UTF-8");
    session.waitFor(areaLabel);
    session.waitFor(areaLabel);
    // Enter goes in any case: a key wait not reached shows in the ending.
    static_cast<void>(session.waitForRawMode());
    session.type("\r");
    result.ending = ending(session.waitForExit());
    result.output = session.screen();
    result.screen = render(convertWithIconv(result.output, "UTF-8", c.codeset), 24, 80, resizes);
    result.modeKept = sameMode(session.mode(), session.initialMode());
    return result;
}

// The coordinates the first report shows.
std::string firstCentreShown(const Screen& screen)
{
    const std::string label = utf8(u8"Сфера с координатами центра");
    for (const auto& row : screen.rows) {
        if (row.starts_with(label)) {
            const std::string rest = row.substr(label.size());
            return rest.substr(rest.find_first_not_of(' '));
        }
    }
    return "(no report)";
}

// Sequences that set up or reset the terminal: keypad transmit, meta
// mode, bracketed paste, the alternate screen.
const std::array<const char*, 7> setUpSequences = {"\x1b[?1h",    "\x1b=",       "\x1b>",    "\x1b[?1034h",
                                                   "\x1b[?2004h", "\x1b[?1049h", "\x1b[?47h"};

// The same editing in every character set the texts are written in: a
// letter typed and erased, Home, Delete and a digit.
struct Charset {
    const char* name;
    const char* locale;
    const char* codeset;
};
constexpr auto charsets = std::to_array<Charset>({
    {"KOI8-R", "ru_RU.KOI8-R", "KOI8-R"},
    {"CP1251", "ru_RU.CP1251", "CP1251"},
    {"CP866", "ru_RU.IBM866", "IBM866"},
    {"C locale: texts in UTF-8", "C", "UTF-8"},
});

std::vector<EditCase> withEachCharset(std::vector<EditCase> cases)
{
    for (const Charset& charset : charsets) {
        cases.push_back({.name = charset.name,
                         .steps = firstEdited("1 2 я\x7f"
                                              "3\x1b[H\x1b[3~7\r",
                                              "7 2 3\r"),
                         .firstCentre = u8"7 2 3",
                         .locale = charset.locale,
                         .codeset = charset.codeset});
    }
    return cases;
}

const std::vector<EditCase> editCases = withEachCharset(keyCases);

class LineEditing : public testing::TestWithParam<EditCase> {};

TEST_P(LineEditing, LeavesTheScreenOfTheSameTextTypedStraight)
{
    const EditCase& c = GetParam();
    const Typed edited = run(c, true);
    const Typed plain = run(c, false);
    EXPECT_TRUE(edited.edited);
    EXPECT_FALSE(plain.edited);
    EXPECT_EQ(edited.beforeEachAnswer, plain.beforeEachAnswer);
    EXPECT_EQ(describe(edited.screen), describe(plain.screen));
    EXPECT_EQ(firstCentreShown(edited.screen), utf8(c.firstCentre));
    EXPECT_EQ(edited.ending, "13");
    EXPECT_EQ(plain.ending, "13");
    EXPECT_TRUE(edited.modeKept);
    for (const char* sequence : setUpSequences) {
        EXPECT_EQ(edited.output.find(sequence), std::string::npos) << testing::PrintToString(sequence);
    }
    EXPECT_EQ(edited.output.find('\a') != std::string::npos, c.bell);
}

INSTANTIATE_TEST_SUITE_P(Keys, LineEditing, testing::ValuesIn(editCases),
                         [](const auto& row) { return testNameUnderscorePerSign(row.param.name); });

// An answer wrapped onto a second row at 80 columns when the window is
// resized, the rest typed after: the line drawn again shows what the answer
// typed straight in the resized window shows, each cell of the old layout
// drawn over or cleared. (The terminal keeps the rows it had: typed
// straight, only a window resized before the answer looks so, and the
// screens before the resize are not alike.)
struct RedrawCase {
    const char* name;
    std::vector<Step> edited;
    std::vector<Step> straight;
};

void PrintTo(const RedrawCase& c, std::ostream* out)
{
    *out << c.name;
}

// For the editor: the long answer, 97 columns after the prompt (17 on the
// second row at 80 columns, more than the next prompt draws over; one row
// at 100), typed at 80 columns and `more` keys after it; once the window is
// `cols` wide, `rest` and the last number.
std::vector<Step> wrappedThenResized(const std::string& more, const std::string& rest, unsigned short cols)
{
    return {
        {"1 2 3\r", "1 2 3\r"}, radius1, {longAnswer + more, longAnswer + more}, {rest + " 1\r", rest + " 1\r", cols}};
}

// The same answer typed in the window made `cols` wide before it.
std::vector<Step> typedResized(unsigned short cols)
{
    return {{"1 2 3\r", "1 2 3\r"}, radius1, {longAnswer + " 1\r", longAnswer + " 1\r", cols}};
}

class ALineWrappedWhenTheWindowIsResized : public testing::TestWithParam<RedrawCase> {};

TEST_P(ALineWrappedWhenTheWindowIsResized, IsDrawnAgainAsTypedAtTheNewWidth)
{
    const RedrawCase& c = GetParam();
    const Typed edited = run({c.name, c.edited, u8"1 2 3"}, true);
    const Typed straight = run({c.name, c.straight, u8"1 2 3"}, false);
    EXPECT_TRUE(edited.edited);
    EXPECT_EQ(describe(edited.screen), describe(straight.screen));
    EXPECT_EQ(firstCentreShown(edited.screen), "1 2 3");
    EXPECT_EQ(edited.ending, "13");
    EXPECT_EQ(straight.ending, "13");
}

INSTANTIATE_TEST_SUITE_P(Keys, ALineWrappedWhenTheWindowIsResized,
                         testing::Values(RedrawCase{"wider", wrappedThenResized("", "", 100), typedResized(100)},
                                         RedrawCase{"narrower", wrappedThenResized("", "", 60), typedResized(60)},
                                         // The line goes on past the cursor's row.
                                         RedrawCase{"wider, the cursor at the start",
                                                    wrappedThenResized("\x01", "\x05", 100), typedResized(100)},
                                         RedrawCase{"narrower, the cursor at the start",
                                                    wrappedThenResized("\x01", "\x05", 60), typedResized(60)}),
                         [](const auto& row) { return testNameUnderscorePerSign(row.param.name); });

struct TerminalCase {
    const char* term;  // "" for none
    bool edited;
    // The library is there by its versioned name alone: no development
    // package, which brings the name libedit.so.
    bool onlyVersionedLibedit = false;
};

void PrintTo(const TerminalCase& c, std::ostream* out)
{
    *out << "TERM=" << c.term << (c.onlyVersionedLibedit ? ", libedit.so.2 alone" : "");
}

class EditorOrNot : public testing::TestWithParam<TerminalCase> {};

TEST_P(EditorOrNot, TheSampleRunShowsTheSameScreen)
{
    auto environment = sampleEnvironment(GetParam().term);
    if (GetParam().onlyVersionedLibedit) {
        environment.push_back("LD_AUDIT=" + hideUnversionedLibedit);
    }
    PtySession session({.arguments = {program}, .environment = environment});
    EXPECT_EQ(typeSample(session), GetParam().edited);
    EXPECT_EQ(ending(session.waitForExit()), "13");
    const Screen shown = render(session.screen(), 24, 80);
    EXPECT_EQ(shown.rows, sampleScreenRows());
    EXPECT_EQ(shown.cursorRow, 20);
    // libedit's word on an unknown terminal type, if it got through.
    EXPECT_EQ(session.screen().find("No entry"), std::string::npos);
    EXPECT_TRUE(sameMode(session.mode(), session.initialMode()));
}

INSTANTIATE_TEST_SUITE_P(Term, EditorOrNot,
                         testing::Values(TerminalCase{"xterm", true}, TerminalCase{"vt100", true},
                                         TerminalCase{"dumb", false}, TerminalCase{"", false},
                                         TerminalCase{"no-such-terminal", false}, TerminalCase{"xterm", true, true}),
                         [](const auto& row) {
                             const std::string term = row.param.term[0] == 0
                                                          ? std::string("unset")
                                                          : testNameUnderscorePerSign(row.param.term);
                             return row.param.onlyVersionedLibedit ? term + "_with_libedit_so_2_alone" : term;
                         });

TEST(LineEditor, NotUsedWhenStandardOutputIsAFileWhichGetsTheBytesOfToday)
{
    std::string path = "/tmp/sphere-output-XXXXXX";
    const int file = mkstemp(path.data());
    ASSERT_GE(file, 0);
    close(file);
    PtySession session({.arguments = {program}, .environment = sampleEnvironment("xterm"), .standardOutput = path});
    EXPECT_FALSE(typeSample(session));
    EXPECT_EQ(ending(session.waitForExit()), "13");
    std::ifstream written(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(written), std::istreambuf_iterator<char>()};
    EXPECT_EQ(bytes, utf8(sampleTranscript));
    unlink(path.c_str());
}

// A window resized while an answer is typed: the answer is read whole, and
// the program goes on.
TEST(LineEditor, AWindowResizedWhileAnAnswerIsTypedLeavesTheAnswerWhole)
{
    PtySession session({.arguments = {program}, .environment = sampleEnvironment("xterm")});
    ASSERT_TRUE(session.typeWhenReading("1 2"));
    session.resize(24, 30);
    ASSERT_TRUE(session.typeWhenReading(" 3"));
    session.resize(24, 80);
    ASSERT_TRUE(session.typeWhenReading("\r")) << ending(session.waitForExit()) << session.screen();
    for (const char* answer : {"1\r", "4 5 6\r", "2\r"}) {
        ASSERT_TRUE(session.typeWhenReading(answer)) << session.screen();
    }
    ASSERT_TRUE(session.waitForRawMode());
    session.type("\r");
    EXPECT_EQ(ending(session.waitForExit()), "13") << session.screen();
    EXPECT_NE(session.screen().find(utf8(u8"Сфера с координатами центра \t1 2 3\r\n")), std::string::npos)
        << session.screen();
    EXPECT_TRUE(sameMode(session.mode(), session.initialMode()));
}

struct BrokenCharacterCase {
    const char* name;
    const char* locale;
    const char* codeset;
    std::string firstAnswer;  // in the locale's character set
};

void PrintTo(const BrokenCharacterCase& c, std::ostream* out)
{
    *out << c.name;
}

class ABrokenCharacter : public testing::TestWithParam<BrokenCharacterCase> {};

// A byte that cannot go on the character begun is the start of the next:
// only the bytes before it are dropped.
TEST_P(ABrokenCharacter, IsDroppedAndTheByteThatBrokeItKept)
{
    const BrokenCharacterCase& c = GetParam();
    PtySession session({.arguments = {program}, .environment = environmentFor(c.locale)});
    for (const std::string& answer : {c.firstAnswer, std::string("1\r"), std::string("4 5 6\r"), std::string("2\r")}) {
        ASSERT_TRUE(session.typeWhenReading(answer)) << session.screen();
    }
    ASSERT_TRUE(session.waitFor(convertWithIconv(utf8(u8"Площадь поверхности =50.2655"), c.codeset, "UTF-8")));
    ASSERT_TRUE(session.waitForRawMode());
    session.type("\r");
    EXPECT_EQ(ending(session.waitForExit()), "13");
    // (Cyrillic letters are two columns wide in a Chinese locale: the
    // screen is not the sample's.)
    const Screen shown = render(convertWithIconv(session.screen(), "UTF-8", c.codeset), 24, 80);
    EXPECT_EQ(firstCentreShown(shown), "1 2 3") << describe(shown);
}

INSTANTIATE_TEST_SUITE_P(
    LineEditor, ABrokenCharacter,
    testing::Values(BrokenCharacterCase{"UTF-8 lead byte before a space", "ru_RU.UTF-8", "UTF-8", "1\xc3 2 3\r"},
                    BrokenCharacterCase{"UTF-8 lead byte before a digit", "ru_RU.UTF-8", "UTF-8",
                                        "1 \xd0"
                                        "2 3\r"},
                    BrokenCharacterCase{"UTF-8 three-byte start before a space", "ru_RU.UTF-8", "UTF-8",
                                        "1\xe2\x82 2 3\r"},
                    BrokenCharacterCase{"UTF-8 byte that starts nothing", "ru_RU.UTF-8", "UTF-8", "1\xff 2 3\r"},
                    BrokenCharacterCase{"GB18030 lead byte before a space", "zh_CN.GB18030", "GB18030", "1\x81 2 3\r"}),
    [](const auto& row) { return testNameUnderscorePerSign(row.param.name); });

struct HugeWindowCase {
    const char* name;
    bool fromTheStart;  // else made so while the first answer is typed
};

void PrintTo(const HugeWindowCase& c, std::ostream* out)
{
    *out << c.name;
}

class AWindowLargerThanAnyScreen : public testing::TestWithParam<HugeWindowCase> {};

// The editor keeps two buffers of rows × columns characters: a window that
// claims 10000 × 10000 would cost it gigabytes of memory.
TEST_P(AWindowLargerThanAnyScreen, CostsTheEditorNoMoreThanAScreenWould)
{
    const bool fromTheStart = GetParam().fromTheStart;
    const std::string sphere = program;
    PtySession session(
        {.arguments = fromTheStart
                          ? std::vector<std::string>{"/bin/sh", "-c", "stty rows 10000 cols 10000; exec " + sphere}
                          : std::vector<std::string>{sphere},
         .environment = sampleEnvironment("xterm")});
    if (fromTheStart) {
        // Read as typed: libedit takes the size itself as a line starts.
        EXPECT_FALSE(typeAnswers(session, {"1 2 3\r", "1\r", "4 5 6\r", "2\r"}));
    } else {
        ASSERT_TRUE(session.typeWhenReading("1 2"));
        session.resize(10000, 10000);
        ASSERT_TRUE(typeAnswers(session, {" 3\r", "1\r", "4 5 6\r", "2\r"}));
    }
    ASSERT_TRUE(session.waitForRawMode());
    const long peak = peakMemoryKiB(session.pid());
    session.type("\r");
    EXPECT_EQ(ending(session.waitForExit()), "13");
    EXPECT_NE(session.screen().find(utf8(u8"Сфера с координатами центра \t1 2 3")), std::string::npos)
        << session.screen();
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, 160 * 1024);
}

// A window of 1000 rows and 4000 columns, the largest any screen has, is
// one the answers are edited in.
TEST(LineEditor, EditsInAWindowAsLargeAsAnyScreen)
{
    const std::string sphere = program;
    PtySession session({.arguments = {"/bin/sh", "-c", "stty rows 1000 cols 4000; exec " + sphere},
                        .environment = sampleEnvironment("xterm")});
    EXPECT_TRUE(typeAnswers(session, {"1 2 3\r", "1\r", "4 5 6\r", "2\r"})) << "read as typed";
    ASSERT_TRUE(session.waitForRawMode());
    session.type("\r");
    EXPECT_EQ(ending(session.waitForExit()), "13");
}

INSTANTIATE_TEST_SUITE_P(LineEditor, AWindowLargerThanAnyScreen,
                         testing::Values(HugeWindowCase{"from the start", true},
                                         HugeWindowCase{"made so while an answer is typed", false}),
                         [](const auto& row) { return testNameUnderscorePerSign(row.param.name); });

}  // namespace
