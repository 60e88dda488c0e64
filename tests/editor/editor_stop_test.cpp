// What the screen shows of an answer being edited the moment a stopped
// program is continued, before any key: drawn again in the foreground, left
// alone in the background. And what the editor keeps between answers: the
// answers typed ahead, one copy of each answer in the history, and a change
// the user made to the mode while it was stopped.

#include <chrono>
#include <csignal>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"
#include "cp866_text.h"
#include "job_session.h"
#include "process_state.h"
#include "pty_session.h"
#include "rendered_screen.h"
#include "terminal_mode.h"
#include "terminal_suite.h"

namespace {

using namespace std::chrono_literals;

ChildOptions theProgram()
{
    return {.arguments = {program}, .environment = environmentFor("ru_RU.UTF-8")};
}

// The first centre's prompt with `typed` after it, as drawn.
std::string firstPrompt(const std::u8string& typed)
{
    return drawn(u8"Введите координаты центра \t" + typed);
}

// The first rows of the sample run's screen, the first centre's prompt
// with `typed` after it, and the rows after.
std::vector<std::string> firstPromptRows(const std::u8string& typed, const std::vector<std::string>& after)
{
    std::vector<std::string> rows = sampleScreenRows();
    rows.resize(2);
    rows.push_back(firstPrompt(typed));
    rows.insert(rows.end(), after.begin(), after.end());
    rows.resize(24);
    return rows;
}

// Reads what the program shows until the screen is `rows`.
bool waitForScreen(PtySession& session, const std::vector<std::string>& rows)
{
    return session.waitUntil([&](const std::string& shown) { return render(shown, 24, 80).rows == rows; }, 5s);
}

// The stopped job told of, as a shell does, then `fg`: the half-typed
// answer is drawn again on the row after, before any key is typed.
void expectDrawnAgainAfterFg(JobSession& shell, const std::u8string& typed)
{
    PtySession& session = shell.session();
    shell.command("say [1]+  Stopped");
    shell.command("fg");
    EXPECT_EQ(shell.nextReport(), "continued");
    const auto again = firstPromptRows(typed, {"[1]+  Stopped", firstPrompt(typed)});
    EXPECT_TRUE(waitForScreen(session, again)) << describe(render(session.screen(), 24, 80));
}

// Typed once the job reads: the rest of the sample run, then Enter at the
// key wait; the run ends with 13 and the user's mode.
void finishSample(JobSession& shell, pid_t job, const std::string& restOfFirst, const termios& usersMode)
{
    PtySession& session = shell.session();
    for (const std::string& answer : {restOfFirst, std::string("1\r"), std::string("4 5 6\r"), std::string("2\r")}) {
        ASSERT_TRUE(session.typeWhenReading(answer, job));
    }
    ASSERT_TRUE(waitForKeyWait(session));
    session.type("\r");
    EXPECT_EQ(shell.nextReport(), "exited 13");
    EXPECT_TRUE(sameMode(session.mode(), usersMode));
}

// Stopped without a word to the program (SIGSTOP), its read is interrupted
// by the continue, not made again: the line is drawn at once.
TEST(EditorStop, StoppedBySigstopFgDrawsTheLineBeforeAnyKey)
{
    JobSession shell({}, theProgram());
    ASSERT_EQ(shell.nextReport(), "started");
    PtySession& session = shell.session();
    const pid_t job = firstChildOf(session.pid());
    ASSERT_TRUE(session.typeWhenReading("1 2 ", job));
    shell.command("signal " + std::to_string(SIGSTOP));
    EXPECT_EQ(shell.nextReport(), "stopped " + std::to_string(SIGSTOP) + " changed");
    expectDrawnAgainAfterFg(shell, u8"1 2");
    finishSample(shell, job, "3\r", session.initialMode());
}

// Ctrl+S holds the drawing of "3" back; the stop comes once Ctrl+Q lets it
// go, between two reads: the continue that follows still draws the line.
TEST(EditorStop, StoppedBetweenTwoReadsFgDrawsTheLineBeforeAnyKey)
{
    JobSession shell({}, theProgram());
    ASSERT_EQ(shell.nextReport(), "started");
    PtySession& session = shell.session();
    const pid_t job = firstChildOf(session.pid());
    ASSERT_TRUE(session.typeWhenReading("1 2 ", job));
    session.type("\x13");
    const long long before = session.bytesRead(job);
    session.type("3");
    ASSERT_TRUE(session.waitForBytesRead(before, 1, job));
    kill(job, SIGTSTP);
    session.type("\x11");
    EXPECT_EQ(shell.nextReport(), "stopped " + std::to_string(SIGTSTP) + " kept");
    expectDrawnAgainAfterFg(shell, u8"1 2 3");
    finishSample(shell, job, "\r", session.initialMode());
}

// Ctrl+Z, then `bg`: the terminal is the shell's, and nothing is drawn on
// it; the job stops as it reads, and `fg` draws the line.
TEST(EditorStop, CtrlZThenBgDrawsNothingUntilFg)
{
    JobSession shell({}, theProgram());
    ASSERT_EQ(shell.nextReport(), "started");
    PtySession& session = shell.session();
    const pid_t job = firstChildOf(session.pid());
    ASSERT_TRUE(session.typeWhenReading("1 2 ", job));
    session.type("\x1a");
    EXPECT_EQ(shell.nextReport(), "stopped " + std::to_string(SIGTSTP) + " kept");
    shell.command("say [1]+  Stopped");
    shell.command("bg");
    EXPECT_EQ(shell.nextReport(), "continued");
    EXPECT_EQ(shell.nextReport(), "stopped " + std::to_string(SIGTTIN) + " kept");
    session.collect();
    EXPECT_EQ(render(session.screen(), 24, 80).rows, firstPromptRows(u8"1 2", {"[1]+  Stopped"}))
        << describe(render(session.screen(), 24, 80));
    shell.command("fg");
    EXPECT_EQ(shell.nextReport(), "continued");
    const auto again = firstPromptRows(u8"1 2", {"[1]+  Stopped", firstPrompt(u8"1 2")});
    EXPECT_TRUE(waitForScreen(session, again)) << describe(render(session.screen(), 24, 80));
    finishSample(shell, job, "3\r", session.initialMode());
}

// `stty -echoctl` at a shell that keeps no mode of its own (dash), then
// `fg`: the change is the user's, and is what the terminal is left with.
TEST(EditorStop, AChangeMadeWhileStoppedIsTheModeLeft)
{
    JobSession shell({"--keep-no-mode"}, theProgram());
    ASSERT_EQ(shell.nextReport(), "started");
    PtySession& session = shell.session();
    const pid_t job = firstChildOf(session.pid());
    ASSERT_TRUE(session.typeWhenReading("1 2 ", job));
    session.type("\x1a");
    EXPECT_EQ(shell.nextReport(), "stopped " + std::to_string(SIGTSTP) + " kept");
    termios changed = session.mode();
    changed.c_lflag &= ~static_cast<tcflag_t>(ECHOCTL);
    session.setMode(changed);
    shell.command("fg");
    EXPECT_EQ(shell.nextReport(), "continued");
    finishSample(shell, job, "3\r", changed);
}

// All four answers in one write, before the first is read: none is lost
// when an answer ends.
TEST(EditorStop, AnswersTypedAheadInOneWriteAreAllRead)
{
    PtySession session(theProgram());
    ASSERT_TRUE(session.waitForRead());
    session.type("1 2 3\r1\r4 5 6\r2\r");
    ASSERT_TRUE(session.waitFor(utf8(u8"Площадь поверхности =50.2655"))) << session.screen();
    ASSERT_TRUE(session.waitForRawMode());
    session.type("\r");
    EXPECT_EQ(ending(session.waitForExit()), "13");
    EXPECT_NE(session.screen().find(utf8(u8"и радиусом \t1\r\n")), std::string::npos) << session.screen();
    EXPECT_TRUE(sameMode(session.mode(), session.initialMode()));
}

// The history keeps one copy of each answer: Up, Up after "1 2 3", "1",
// "1" recalls "1 2 3" (the last "1" is the second centre's first number,
// and the line recalled goes on with it).
TEST(EditorStop, TheHistoryKeepsOneCopyOfARepeatedAnswer)
{
    PtySession session(theProgram());
    for (const char* answer : {"1 2 3\r", "1\r", "1\r", "\x1b[A\x1b[A\r"}) {
        ASSERT_TRUE(session.typeWhenReading(answer)) << session.screen();
    }
    ASSERT_TRUE(waitForKeyWait(session));
    session.type("\r");
    EXPECT_EQ(ending(session.waitForExit()), "13");
    const Screen shown = render(session.screen(), 24, 80);
    EXPECT_EQ(shown.rows[6], drawn(u8"Введите координаты центра \t1")) << describe(shown);
    EXPECT_EQ(shown.rows[7], "1 2 3") << describe(shown);
}

}  // namespace
