// The line editor and the signals: a signal that ends the program while an
// answer is edited, Ctrl+C, Ctrl+Z and `fg`, stops under a script, in the
// background, and the user's settings and changes to them. What the screen
// shows of an answer being edited the moment a stopped program is
// continued, before any key: drawn again in the foreground, left alone in
// the background. And what the editor keeps between answers: the answers
// typed ahead, one copy of each answer in the history, and a change the
// user made to the mode while it was stopped.

#include <chrono>
#include <csignal>
#include <functional>
#include <ostream>
#include <string>
#include <termios.h>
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

// How a stopped job is continued in the background.
struct BackgroundContinue {
    const char* name;
    bool byTheShell;  // `bg`; else `kill -CONT` from another terminal, which the shell only hears of
};

void PrintTo(const BackgroundContinue& c, std::ostream* out)
{
    *out << c.name;
}

class EditorStopped : public ::testing::TestWithParam<BackgroundContinue> {};

// Ctrl+Z, then continued in the background: the terminal is the shell's,
// and nothing is drawn on it; the job stops as it reads, at once, and `fg`
// draws the line. The shell hears of the continue and of the stop after
// it, however close together they come.
TEST_P(EditorStopped, ContinuedInTheBackgroundItDrawsNothingUntilFg)
{
    JobSession shell({}, theProgram());
    ASSERT_EQ(shell.nextReport(), "started");
    PtySession& session = shell.session();
    const pid_t job = firstChildOf(session.pid());
    ASSERT_TRUE(session.typeWhenReading("1 2 ", job));
    ASSERT_TRUE(session.waitForReadAllShown(job));
    session.type("\x1a");
    EXPECT_EQ(shell.nextReport(), "stopped " + std::to_string(SIGTSTP) + " kept");
    shell.command("say [1]+  Stopped");
    if (GetParam().byTheShell) {
        shell.command("bg");
    } else {
        kill(job, SIGCONT);
    }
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

INSTANTIATE_TEST_SUITE_P(EditorStop, EditorStopped,
                         ::testing::Values(BackgroundContinue{"bg", true},
                                           BackgroundContinue{"killFromElsewhere", false}),
                         [](const auto& row) { return std::string(row.param.name); });

// `stty -echoctl` at a shell that keeps no mode of its own (dash), then
// `fg`: the change is the user's, and is what the terminal is left with.
TEST(EditorStop, AChangeMadeWhileStoppedIsTheModeLeft)
{
    JobSession shell({"--keep-no-mode"}, theProgram());
    ASSERT_EQ(shell.nextReport(), "started");
    PtySession& session = shell.session();
    const pid_t job = firstChildOf(session.pid());
    ASSERT_TRUE(session.typeWhenReading("1 2 ", job));
    ASSERT_TRUE(session.waitForReadAllShown(job));
    session.type("\x1a");
    EXPECT_EQ(shell.nextReport(), "stopped " + std::to_string(SIGTSTP) + " kept");
    termios changed = session.mode();
    changed.c_lflag &= ~static_cast<tcflag_t>(ECHOCTL);
    session.setMode(changed);
    shell.command("fg");
    EXPECT_EQ(shell.nextReport(), "continued");
    finishSample(shell, job, "3\r", changed);
}

// A change the user makes to the signal keys while the job is stopped
// mid-answer, with stty at a shell that keeps no mode of its own (dash):
// after `fg` the rest of that same answer is edited with it.
struct SignalKeysChange {
    const char* name;
    UserSettings change;
    std::string key;     // typed after `fg`
    std::string ending;  // the shell's report at the end (its own mode is the one it started with)
};

void PrintTo(const SignalKeysChange& c, std::ostream* out)
{
    *out << c.name;
}

class ASignalKeyChangedWhileStopped : public testing::TestWithParam<SignalKeysChange> {};

TEST_P(ASignalKeyChangedWhileStopped, HoldsForTheRestOfTheAnswer)
{
    const SignalKeysChange& c = GetParam();
    JobSession shell({"--keep-no-mode"}, theProgram());
    ASSERT_EQ(shell.nextReport(), "started");
    PtySession& session = shell.session();
    const pid_t job = firstChildOf(session.pid());
    ASSERT_TRUE(session.typeWhenReading("1 2 ", job));
    ASSERT_TRUE(session.waitForReadAllShown(job));
    session.type("\x1a");
    EXPECT_EQ(shell.nextReport(), "stopped " + std::to_string(SIGTSTP) + " kept");
    termios changed = session.mode();
    c.change(changed);
    session.setMode(changed);
    shell.command("fg");
    EXPECT_EQ(shell.nextReport(), "continued");
    ASSERT_TRUE(session.waitForRead(job));
    session.type(c.key);
    if (c.ending == "exited 13") {
        finishSample(shell, job, "3\r", changed);
        return;
    }
    EXPECT_EQ(shell.nextReport(), c.ending);
    EXPECT_TRUE(sameMode(session.mode(), changed));
}

INSTANTIATE_TEST_SUITE_P(
    EditorStop, ASignalKeyChangedWhileStopped,
    testing::Values(SignalKeysChange{"susp undef, Ctrl+Z stops it no more",
                                     [](termios& m) { m.c_cc[VSUSP] = _POSIX_VDISABLE; }, "\x1a", "exited 13"},
                    SignalKeysChange{"susp as Ctrl+Y, which stops it", [](termios& m) { m.c_cc[VSUSP] = 0x19; }, "\x19",
                                     "stopped " + std::to_string(SIGTSTP) + " changed"},
                    SignalKeysChange{"isig off, Ctrl+Z and Ctrl+C are keys",
                                     [](termios& m) { m.c_lflag &= ~static_cast<tcflag_t>(ISIG); }, "\x1a\x03",
                                     "exited 13"},
                    SignalKeysChange{"intr undef, Ctrl+C is a key", [](termios& m) { m.c_cc[VINTR] = _POSIX_VDISABLE; },
                                     "\x03", "exited 13"},
                    SignalKeysChange{"intr as Ctrl+X, which ends it", [](termios& m) { m.c_cc[VINTR] = 0x18; }, "\x18",
                                     "killed " + std::to_string(SIGINT)}),
    [](const auto& row) { return testNameOf(row.param.name); });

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

TEST(LineEditor, CtrlCEndsTheProgramBySigintWithTheModeRestored)
{
    PtySession session({.arguments = {program}, .environment = sampleEnvironment("xterm")});
    ASSERT_TRUE(session.waitForRead());
    ASSERT_EQ(session.mode().c_lflag & ICANON, 0U);
    session.type("1 2\x1b[D");
    session.type("\x03");
    EXPECT_EQ(ending(session.waitForExit()), "killed by signal " + std::to_string(SIGINT));
    EXPECT_TRUE(sameMode(session.mode(), session.initialMode()));
}

// Every signal that ends the program while an answer is edited puts the
// mode back first; libedit itself knows only a few of them.
class EndingSignal : public testing::TestWithParam<int> {};

TEST_P(EndingSignal, WhileAnAnswerIsEditedPutsTheModeBackFirst)
{
    if (emulatorKeeps(GetParam())) {
        GTEST_SKIP() << whyTheEmulatorKeeps(GetParam());
    }
    PtySession session({.arguments = {program}, .environment = sampleEnvironment("xterm")});
    ASSERT_TRUE(session.waitForRead());
    ASSERT_EQ(session.mode().c_lflag & ICANON, 0U);
    session.type("1 2");
    kill(session.pid(), GetParam());
    EXPECT_EQ(ending(session.waitForExit()), "killed by signal " + std::to_string(GetParam()));
    EXPECT_TRUE(sameMode(session.mode(), session.initialMode()));
}

INSTANTIATE_TEST_SUITE_P(LineEditor, EndingSignal,
                         testing::Values(SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGVTALRM, SIGPROF, SIGXCPU, SIGABRT,
                                         SIGSEGV, SIGTERM, SIGHUP, SIGRTMIN),
                         [](const auto& row) { return "signal" + std::to_string(row.param); });

struct StopCase {
    const char* name;
    std::vector<std::string> shellFlags;
    int stops;           // Ctrl+Z and fg, this many times in one answer
    std::string before;  // typed before the first Ctrl+Z
    std::string after;   // typed after the last fg
};

void PrintTo(const StopCase& c, std::ostream* out)
{
    *out << c.name;
}

class CtrlZ : public testing::TestWithParam<StopCase> {};

TEST_P(CtrlZ, StopsWithTheModeRestoredAndFgRedrawsTheLineAndEditsOn)
{
    const StopCase& c = GetParam();
    JobSession shell(c.shellFlags, {.arguments = {program}, .environment = sampleEnvironment("xterm")});
    ASSERT_EQ(shell.nextReport(), "started");
    PtySession& session = shell.session();
    const pid_t job = firstChildOf(session.pid());
    ASSERT_TRUE(session.typeWhenReading(c.before, job));
    for (int stop = 0; stop < c.stops; ++stop) {
        SCOPED_TRACE(stop);
        ASSERT_TRUE(session.waitForReadAllShown(job));
        session.type("\x1a");
        // The shell's mode is back before the shell does anything.
        EXPECT_EQ(shell.nextReport(), "stopped " + std::to_string(SIGTSTP) + " kept");
        shell.command("fg");
        EXPECT_EQ(shell.nextReport(), "continued");
        ASSERT_TRUE(session.waitForRead(job));
    }
    EXPECT_TRUE(typeSample(session, {c.after, "1\r", "4 5 6\r", "2\r"}, job));
    EXPECT_EQ(shell.nextReport(), "exited 13");
    session.collect();
    const Screen shown = render(session.screen(), 24, 80);
    EXPECT_EQ(shown.rows, sampleScreenRows()) << describe(shown);
    EXPECT_TRUE(sameMode(session.mode(), session.initialMode()));
}

// The shell tells of the stopped job below the half-typed answer; after
// `fg` the answer is drawn again where the typing goes on.
TEST(LineEditor, CtrlZTheShellWritesAndFgDrawsTheHalfTypedAnswerAgain)
{
    JobSession shell({}, {.arguments = {program}, .environment = sampleEnvironment("xterm")});
    ASSERT_EQ(shell.nextReport(), "started");
    PtySession& session = shell.session();
    const pid_t job = firstChildOf(session.pid());
    ASSERT_TRUE(session.typeWhenReading("1 2 ", job));
    ASSERT_TRUE(session.waitForReadAllShown(job));
    session.type("\x1a");
    EXPECT_EQ(shell.nextReport(), "stopped " + std::to_string(SIGTSTP) + " kept");
    shell.command("say [1]+  Stopped");
    shell.command("fg");
    EXPECT_EQ(shell.nextReport(), "continued");
    EXPECT_TRUE(typeSample(session, {"3\r", "1\r", "4 5 6\r", "2\r"}, job));
    EXPECT_EQ(shell.nextReport(), "exited 13");
    session.collect();
    auto expected = sampleScreenRows();
    expected.insert(expected.begin() + 2, {drawn(u8"Введите координаты центра \t1 2"), "[1]+  Stopped"});
    expected.resize(24);
    const Screen shown = render(session.screen(), 24, 80);
    EXPECT_EQ(shown.rows, expected) << describe(shown);
    EXPECT_TRUE(sameMode(session.mode(), session.initialMode()));
}

// After the continue, Left moves back over the "3": the editor has its mode
// again, or the terminal would echo the key's sequence.
INSTANTIATE_TEST_SUITE_P(
    LineEditor, CtrlZ,
    testing::Values(
        StopCase{"once", {}, 1, "1 2 ", "3\r"}, StopCase{"twice in one answer", {}, 2, "1 3", "\x1b[D2 \r"},
        StopCase{"twice in one answer under a shell that keeps no mode", {"--keep-no-mode"}, 2, "1 3", "\x1b[D2 \r"}),
    [](const auto& row) { return testNameUnderscorePerSign(row.param.name); });

// A launcher script (sh -c, make run) is the job with the program.
struct ScriptStopCase {
    const char* name;
    bool scriptStoppedFirst;  // else the program alone is stopped, and continued
};

void PrintTo(const ScriptStopCase& c, std::ostream* out)
{
    *out << c.name;
}

class StoppedUnderAScript : public testing::TestWithParam<ScriptStopCase> {};

// Ctrl+Z stops both, and in some terminals the script first: the shell has
// taken the terminal back when the program gets its SIGTSTP. From the
// background the program leaves the mode alone; it stops itself alone, and
// whoever continues it, the editing goes on.
TEST_P(StoppedUnderAScript, StopsAloneAndEditsOnWhenContinued)
{
    JobSession shell(
        {}, {.arguments = {"/bin/sh", "-c", program + "; exit $?"}, .environment = sampleEnvironment("xterm")});
    ASSERT_EQ(shell.nextReport(), "started");
    PtySession& session = shell.session();
    const pid_t script = firstChildOf(session.pid());
    const pid_t job = firstChildOf(script);
    ASSERT_TRUE(session.typeWhenReading("1 3", job));
    // The shell's own line editor has the terminal in its mode while the
    // next command is typed.
    termios shellEditing = session.initialMode();
    shellEditing.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    if (GetParam().scriptStoppedFirst) {
        kill(script, SIGTSTP);
        // The editor's mode was on; the shell puts its own back.
        EXPECT_EQ(shell.nextReport(), "stopped " + std::to_string(SIGTSTP) + " changed");
        session.setMode(shellEditing);
    }
    kill(job, SIGTSTP);
    ASSERT_TRUE(waitUntilStopped(job));
    if (GetParam().scriptStoppedFirst) {
        EXPECT_TRUE(sameMode(session.mode(), shellEditing));
        // `fg` typed: the shell's line editor has put the mode back.
        session.setMode(session.initialMode());
        shell.command("fg");
        EXPECT_EQ(shell.nextReport(), "continued");
    } else {
        EXPECT_TRUE(sameMode(session.mode(), session.initialMode()));
        kill(job, SIGCONT);
    }
    // The script still runs: the next the shell hears of it is its end.
    EXPECT_TRUE(typeSample(session, {"\x1b[D2 \r", "1\r", "4 5 6\r", "2\r"}, job));
    EXPECT_EQ(shell.nextReport(), "exited 13");
    session.collect();
    const Screen shown = render(session.screen(), 24, 80);
    EXPECT_EQ(shown.rows, sampleScreenRows()) << describe(shown);
    EXPECT_TRUE(sameMode(session.mode(), session.initialMode()));
}

INSTANTIATE_TEST_SUITE_P(LineEditor, StoppedUnderAScript,
                         testing::Values(ScriptStopCase{"after the script", true}, ScriptStopCase{"alone", false}),
                         [](const auto& row) { return testNameUnderscorePerSign(row.param.name); });

struct SignalCase {
    int signalNumber;
    bool inKeyWait;  // else while an answer is edited
};

void PrintTo(const SignalCase& c, std::ostream* out)
{
    *out << "signal " << c.signalNumber << (c.inKeyWait ? " in the key wait" : " while an answer is edited");
}

class ASignalToTheProgramAlone : public testing::TestWithParam<SignalCase> {};

// sh -c 'sphere; echo "after rc=$?"': the signal ends the program, by that
// signal, and the script goes on.
TEST_P(ASignalToTheProgramAlone, EndsItAndNotTheScriptThatRanIt)
{
    const auto [signalNumber, inKeyWait] = GetParam();
    PtySession session({.arguments = {"/bin/sh", "-c", program + "; echo \"after rc=$?\""},
                        .environment = sampleEnvironment("xterm")});
    const pid_t sphere = firstChildOf(session.pid());
    if (inKeyWait) {
        ASSERT_TRUE(typeAnswers(session, sampleAnswers, sphere));
    } else {
        ASSERT_TRUE(session.typeWhenReading("1 2", sphere));
        ASSERT_EQ(session.mode().c_lflag & ICANON, 0U);
    }
    kill(sphere, signalNumber);
    EXPECT_EQ(ending(session.waitForExit()), "0");
    EXPECT_NE(session.screen().find("after rc=" + std::to_string(128 + signalNumber)), std::string::npos)
        << session.screen();
    EXPECT_TRUE(sameMode(session.mode(), session.initialMode()));
}

INSTANTIATE_TEST_SUITE_P(LineEditor, ASignalToTheProgramAlone,
                         testing::Values(SignalCase{SIGTERM, false}, SignalCase{SIGHUP, false},
                                         SignalCase{SIGINT, false}, SignalCase{SIGQUIT, false},
                                         SignalCase{SIGTERM, true}, SignalCase{SIGHUP, true}, SignalCase{SIGINT, true},
                                         SignalCase{SIGQUIT, true}),
                         [](const auto& row) {
                             return "signal" + std::to_string(row.param.signalNumber) +
                                    (row.param.inKeyWait ? "InTheKeyWait" : "WhileEditing");
                         });

// Settings a user makes with stty before starting the program; whatever
// happens, the terminal is left with them.
void quietControlKeys(termios& mode)  // -echoctl -echoe -iexten werase/rprnt/lnext/discard undef
{
    mode.c_lflag &= ~static_cast<tcflag_t>(ECHOCTL | ECHOE | IEXTEN);
    for (const int key : {VWERASE, VREPRINT, VLNEXT, VDISCARD}) {
        mode.c_cc[key] = _POSIX_VDISABLE;
    }
}

void noSignalKeysNoLineEndMapping(termios& mode)  // -icrnl -onlcr -opost intr/quit/susp undef
{
    mode.c_iflag &= ~static_cast<tcflag_t>(ICRNL);
    mode.c_oflag &= ~static_cast<tcflag_t>(ONLCR | OPOST);
    for (const int key : {VINTR, VQUIT, VSUSP}) {
        mode.c_cc[key] = _POSIX_VDISABLE;
    }
}

enum class UserDoes { killWhileEditing, killInTheKeyWait, runToTheEnd, stopUnderAShellThatKeepsNoMode };

struct SettingsCase {
    const char* name;
    UserSettings settings;
    UserDoes does;
    const char* term = "xterm";
};

void PrintTo(const SettingsCase& c, std::ostream* out)
{
    *out << c.name;
}

// Line ends as Ctrl+J: without icrnl the terminal's own line input ends a
// line only there.
const std::vector<std::string> answersEndedByNewline = {"1 2 3\n", "1\n", "4 5 6\n", "2\n"};

class TheUsersSettings : public testing::TestWithParam<SettingsCase> {};

TEST_P(TheUsersSettings, AreWhatTheTerminalIsLeftWith)
{
    const SettingsCase& c = GetParam();
    const ChildOptions sphere{.arguments = {program}, .environment = sampleEnvironment(c.term)};
    if (c.does == UserDoes::stopUnderAShellThatKeepsNoMode) {
        JobSession shell({"--keep-no-mode"}, sphere, c.settings);
        ASSERT_EQ(shell.nextReport(), "started");
        PtySession& session = shell.session();
        const pid_t job = firstChildOf(session.pid());
        ASSERT_TRUE(session.typeWhenReading("1 2", job));
        shell.command("signal " + std::to_string(SIGTSTP));
        EXPECT_EQ(shell.nextReport(), "stopped " + std::to_string(SIGTSTP) + " kept");
        shell.command("fg");
        EXPECT_EQ(shell.nextReport(), "continued");
        EXPECT_TRUE(typeAnswers(session, {" 3\n", "1\n", "4 5 6\n", "2\n"}, job));
        session.type("\r");
        EXPECT_EQ(shell.nextReport(), "exited 13");
        EXPECT_TRUE(sameMode(session.mode(), session.initialMode()));
        return;
    }
    PtySession session(sphere, c.settings);
    if (c.does == UserDoes::killWhileEditing) {
        ASSERT_TRUE(session.typeWhenReading("1 2"));
        ASSERT_EQ(session.mode().c_lflag & ICANON, 0U);
        kill(session.pid(), SIGTERM);
        EXPECT_EQ(ending(session.waitForExit()), "killed by signal " + std::to_string(SIGTERM));
    } else {
        typeAnswers(session, answersEndedByNewline);
        ASSERT_TRUE(session.waitForRawMode());
        if (c.does == UserDoes::killInTheKeyWait) {
            kill(session.pid(), SIGTERM);
            EXPECT_EQ(ending(session.waitForExit()), "killed by signal " + std::to_string(SIGTERM));
        } else {
            session.type("\r");
            EXPECT_EQ(ending(session.waitForExit()), "13");
        }
    }
    EXPECT_TRUE(sameMode(session.mode(), session.initialMode()));
}

INSTANTIATE_TEST_SUITE_P(
    LineEditor, TheUsersSettings,
    testing::Values(
        SettingsCase{"quiet control keys, killed while an answer is edited", quietControlKeys,
                     UserDoes::killWhileEditing},
        SettingsCase{"quiet control keys, killed in the key wait", quietControlKeys, UserDoes::killInTheKeyWait},
        SettingsCase{"quiet control keys, the run to its end", quietControlKeys, UserDoes::runToTheEnd},
        SettingsCase{"quiet control keys, stopped under a shell that keeps no mode", quietControlKeys,
                     UserDoes::stopUnderAShellThatKeepsNoMode},
        SettingsCase{"quiet control keys, an unknown terminal type, killed in the key wait", quietControlKeys,
                     UserDoes::killInTheKeyWait, "no-such-terminal"},
        SettingsCase{"no signal keys, killed while an answer is edited", noSignalKeysNoLineEndMapping,
                     UserDoes::killWhileEditing},
        SettingsCase{"no signal keys, killed in the key wait", noSignalKeysNoLineEndMapping,
                     UserDoes::killInTheKeyWait},
        SettingsCase{"no signal keys, the run to its end", noSignalKeysNoLineEndMapping, UserDoes::runToTheEnd},
        SettingsCase{"no signal keys, stopped under a shell that keeps no mode", noSignalKeysNoLineEndMapping,
                     UserDoes::stopUnderAShellThatKeepsNoMode},
        SettingsCase{"no signal keys, an unknown terminal type, killed in the key wait", noSignalKeysNoLineEndMapping,
                     UserDoes::killInTheKeyWait, "no-such-terminal"}),
    [](const auto& row) { return testNameUnderscorePerSign(row.param.name); });

class InTheBackgroundWithSigttouIgnored : public testing::TestWithParam<UserSettings> {};

// (trap "" TTOU; exec sphere) &
TEST_P(InTheBackgroundWithSigttouIgnored, LeavesTheModeAlone)
{
    JobSession shell({"--background", "--ignore-ttou"},
                     {.arguments = {program}, .environment = sampleEnvironment("xterm")}, GetParam());
    ASSERT_EQ(shell.nextReport(), "started");
    // Its read stops it; the mode is the shell's.
    EXPECT_EQ(shell.nextReport(), "stopped " + std::to_string(SIGTTIN) + " kept");
    shell.command("fg");
    EXPECT_EQ(shell.nextReport(), "continued");
    PtySession& session = shell.session();
    const pid_t job = firstChildOf(session.pid());
    EXPECT_TRUE(typeSample(session, sampleAnswers, job));
    EXPECT_EQ(shell.nextReport(), "exited 13");
    EXPECT_TRUE(sameMode(session.mode(), session.initialMode()));
}

void noEchoctlNoIexten(termios& mode)  // stty -echoctl -iexten
{
    mode.c_lflag &= ~static_cast<tcflag_t>(ECHOCTL | IEXTEN);
}

INSTANTIATE_TEST_SUITE_P(LineEditor, InTheBackgroundWithSigttouIgnored, testing::Values(nullptr, noEchoctlNoIexten),
                         [](const auto& row) {
                             return std::string(row.param == nullptr ? "theTerminalsOwnSettings" : "theUsersSettings");
                         });

// A signal the parent left ignored that the program never catches stays
// ignored once the first answer has given the signals back: sh -c 'trap ""
// TTIN TTOU; exec sphere'.
TEST(LineEditor, SignalsTheParentIgnoresStayIgnoredAfterAnAnswer)
{
    PtySession session({.arguments = {"/bin/sh", "-c", "trap '' TTIN TTOU; exec " + program},
                        .environment = sampleEnvironment("xterm")});
    ASSERT_TRUE(session.typeWhenReading("1 2 3\r"));
    ASSERT_TRUE(session.waitFor(utf8(u8"Введите радиус \t"))) << session.screen();
    ASSERT_TRUE(session.waitForRead());
    EXPECT_TRUE(ignores(session.pid(), SIGTTIN));
    EXPECT_TRUE(ignores(session.pid(), SIGTTOU));
    EXPECT_TRUE(typeSample(session, {"1\r", "4 5 6\r", "2\r"}));
    EXPECT_EQ(ending(session.waitForExit()), "13");
    EXPECT_TRUE(sameMode(session.mode(), session.initialMode()));
}

// A continue that comes while the program's drawing is held by Ctrl+S (the
// shell's `fg` of a job that runs, kill -CONT): the drawing goes on whole
// when Ctrl+Q lets it go.
TEST(EditorStop, AContinueWhileTheDrawingIsHeldLosesNothingOfIt)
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
    const long waits = waitsOf(job);
    kill(job, SIGCONT);
    session.type("\x11");
    ASSERT_TRUE(waitUntilSleepingAgain(job, waits));
    EXPECT_TRUE(waitForScreen(session, firstPromptRows(u8"1 2 3", {}))) << describe(render(session.screen(), 24, 80));
    finishSample(shell, job, "\r", session.initialMode());
}

// Under a script, Ctrl+Z while an answer is edited is the terminal's own:
// the whole foreground job stops, the script with the program; `fg`
// continues both, the line is drawn again, and the script goes on after
// the program ends.
TEST(EditorStop, CtrlZUnderAScriptStopsTheScriptAndTheProgram)
{
    ChildOptions script = theProgram();
    script.arguments = {"/bin/sh", "-c", R"("$0"; exit $?)", program};
    JobSession shell({}, script);
    ASSERT_EQ(shell.nextReport(), "started");
    PtySession& session = shell.session();
    const pid_t shellOfScript = firstChildOf(session.pid());
    const pid_t job = firstChildOf(shellOfScript);
    ASSERT_GT(job, 0) << "the script started no program";
    ASSERT_TRUE(session.typeWhenReading("1 2 ", job));
    ASSERT_TRUE(session.waitForReadAllShown(job));
    session.type("\x1a");
    // The script may stop before the program has put the user's mode back
    // (under qemu-user it mostly does): the shell then finds the editor's
    // mode, and puts its own back, as a shell does.
    const std::string stopped = shell.nextReport();
    EXPECT_TRUE(stopped == "stopped " + std::to_string(SIGTSTP) + " kept" ||
                stopped == "stopped " + std::to_string(SIGTSTP) + " changed")
        << stopped;
    EXPECT_TRUE(pollUntil([&] { return stateOf(job) == 'T'; })) << "the program goes on while its script is stopped";
    expectDrawnAgainAfterFg(shell, u8"1 2");
    finishSample(shell, job, "3\r", session.initialMode());
}

}  // namespace
