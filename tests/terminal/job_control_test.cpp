// The program as a job of an interactive shell: stopped, continued, put in
// the background and signalled while it waits for its key. The shell is
// tests/job_control_parent.cpp, the session leader of a real
// pseudo-terminal.

#include <array>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"
#include "cp866_text.h"
#include "job_session.h"
#include "process_state.h"
#include "pty_session.h"
#include "sample_run.h"
#include "terminal_suite.h"

namespace {

using namespace std::chrono_literals;

ChildOptions theProgram()
{
    return {.arguments = {program}, .environment = environmentFor("ru_RU.UTF-8")};
}

std::string stopped(int signalNumber)
{
    return "stopped " + std::to_string(signalNumber) + " kept";
}

// One step of a script played against the shell and its job.
struct Step {
    enum class Kind : unsigned char {
        command,      // a line for the shell (signal N, fg, bg)
        report,       // the shell's next report on the job is `text`
        reportAfter,  // the same, perhaps after a "continued" that timing decides
        rawMode,      // the terminal is in the key wait's raw mode
        keyAwaited,   // the job waits for its key with no time limit: it has the terminal
        type,         // `text` typed at the terminal
    };
    Kind kind;
    std::string text;
    std::chrono::milliseconds limit = 10s;
};

Step command(std::string line)
{
    return {Step::Kind::command, std::move(line)};
}

Step signal(int signalNumber)
{
    return command("signal " + std::to_string(signalNumber));
}

Step report(std::string text, std::chrono::milliseconds limit = 10s)
{
    return {Step::Kind::report, std::move(text), limit};
}

Step rawMode(std::chrono::milliseconds limit = 10s)
{
    return {Step::Kind::rawMode, {}, limit};
}

Step keyAwaited()
{
    return {Step::Kind::keyAwaited, {}};
}

Step type(std::string text)
{
    return {Step::Kind::type, std::move(text)};
}

// A way a user stops, continues, moves and kills the job while it waits for
// its key; at the end the terminal has the user's mode, whole, and what is
// said of the input holds.
struct Script {
    const char* name;
    std::vector<std::string> shellOptions;
    std::vector<Step> steps;
    bool inputAllRead = false;      // nothing typed is left unread
    const char* lineForTheShell{};  // what the shell's line input then holds
    const char* notUnderQemu{};     // why qemu-user cannot run it, if it cannot
};

void PrintTo(const Script& script, std::ostream* out)
{
    *out << script.name;
}

void play(JobSession& job, const Step& step)
{
    switch (step.kind) {
    case Step::Kind::command:
        job.command(step.text);
        return;
    case Step::Kind::report:
        EXPECT_EQ(job.nextReport(step.limit), step.text);
        return;
    case Step::Kind::reportAfter: {
        std::string got = job.nextReport(step.limit);
        if (got == "continued") {
            got = job.nextReport(step.limit);
        }
        EXPECT_EQ(got, step.text);
        return;
    }
    case Step::Kind::rawMode:
        ASSERT_TRUE(job.session().waitForRawMode(step.limit)) << job.session().screen();
        return;
    case Step::Kind::keyAwaited:
        ASSERT_TRUE(waitUntilWaitingWithoutTimeout(firstChildOf(job.session().pid())));
        return;
    case Step::Kind::type:
        job.session().type(step.text);
        return;
    }
}

const std::vector<std::string> fromNothing = {"--stdin", "/dev/null"};

const auto scripts = std::to_array<Script>({
    // Before the shell does anything, the terminal is in its mode again.
    {"StoppedWhileWaitingTheShellGetsItsModeBackAndFgWaitsOn",
     fromNothing,
     {rawMode(), signal(SIGTSTP), report(stopped(SIGTSTP)), command("fg"), report("continued"), rawMode(5s), type("x"),
      report("exited " + std::to_string('x'), 2s)},
     true},
    {"StoppedTwiceAndContinuedTwice",
     fromNothing,
     {rawMode(), signal(SIGTSTP), report(stopped(SIGTSTP)), command("fg"), report("continued"), rawMode(),
      signal(SIGTSTP), report(stopped(SIGTSTP)), command("fg"), report("continued"), rawMode(5s), type("\r"),
      report("exited 13", 2s)}},
    // `kill -TSTP`, `bg`, a line typed to the shell, `fg`: the read the
    // background job drew SIGTTIN for is interrupted by the continue and
    // made again, and the key is the line's first character. While the job
    // is in the background the terminal is the shell's, in its mode: the
    // line waits whole.
    {"StoppedPutInTheBackgroundAndTypedToTheKeyComesAfterFg",
     fromNothing,
     {rawMode(), signal(SIGTSTP), report(stopped(SIGTSTP)), command("bg"), report("continued"), type("x\r"),
      report(stopped(SIGTTIN)), command("fg"), report("continued"), report("exited " + std::to_string('x'))},
     true},
    // `kill %1` of a stopped job: SIGTERM, then SIGCONT.
    {"KilledAfterBeingStoppedAndPutInTheBackground",
     fromNothing,
     {rawMode(), signal(SIGTSTP), report(stopped(SIGTSTP)), command("bg"), report("continued"), signal(SIGTERM),
      signal(SIGCONT), report("killed " + std::to_string(SIGTERM))}},
    // The shell has the terminal while the job is stopped; "abc" is typed to
    // it. Whether the shell sees the job continued before it dies is a
    // matter of timing.
    {"KilledWhileStoppedItLeavesTheShellsTypingAlone",
     fromNothing,
     {rawMode(),
      signal(SIGSTOP),
      report("stopped " + std::to_string(SIGSTOP) + " changed"),
      type("abc"),
      signal(SIGTERM),
      signal(SIGCONT),
      {Step::Kind::reportAfter, "killed " + std::to_string(SIGTERM)}},
     false,
     "abc\n",
     // Natively the SIGTERM sent while it is stopped comes first.
     "under qemu-user the continued program may run on, and stop for SIGTTOU, before the SIGTERM sent while it "
     "was stopped reaches it"},
    // SIGSTOP at a shell that keeps no mode of its own (dash) leaves the raw
    // mode on; `bg` continues it in the background, `fg` again (the job
    // runs: the shell hears nothing of it) in the foreground: the raw mode
    // found then is the program's own, not the user's, whose mode the
    // terminal is left with.
    {"StoppedBySigstopThenBgThenFgUnderAShellThatKeepsNoMode",
     {"--keep-no-mode", "--stdin", "/dev/null"},
     {rawMode(), signal(SIGSTOP), report("stopped " + std::to_string(SIGSTOP) + " changed"), command("bg"),
      report("continued"), command("fg"), keyAwaited(), type("x"), report("exited " + std::to_string('x'), 2s)}},
    // SIGSTOP, `bg`, then the terminal given back with no continue (bash
    // and zsh send a running job none): continued in the background, the
    // wait had given the mode up, and takes it back in the foreground.
    {"StoppedBySigstopThenBgThenGivenBackWithoutAContinue",
     {"--continue-stopped-only", "--stdin", "/dev/null"},
     {rawMode(), signal(SIGSTOP), report("stopped " + std::to_string(SIGSTOP) + " changed"), command("bg"),
      report("continued"), command("fg"), keyAwaited(), rawMode(), type("x"),
      report("exited " + std::to_string('x'), 2s)},
     false,
     nullptr,
     "under qemu-user on a loaded machine the program was seen, once in five runs on armhf and on ppc64el, not to "
     "be back in its key wait within 10 s of fg"},
    // The kernel stops it when it would change the mode.
    {"InTheBackgroundItIsStoppedUntilFg",
     {"--background", "--stdin", "/dev/null"},
     {report(stopped(SIGTTOU)), command("fg"), report("continued"), rawMode(5s), type(" "), report("exited 32", 2s)}},
});

class AJob : public ::testing::TestWithParam<Script> {};

TEST_P(AJob, GivesTheUserTheModeBack)
{
    const Script& script = GetParam();
    if (underQemu && script.notUnderQemu != nullptr) {
        GTEST_SKIP() << script.notUnderQemu;
    }
    JobSession job(script.shellOptions, theProgram());
    ASSERT_EQ(job.nextReport(), "started");
    for (std::size_t i = 0; i < script.steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        play(job, script.steps[i]);
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
    }
    EXPECT_TRUE(sameMode(job.session().mode(), job.session().initialMode()));
    if (script.inputAllRead) {
        EXPECT_EQ(job.session().unreadInput(), 0);
    }
    if (script.lineForTheShell != nullptr) {
        EXPECT_EQ(job.session().lineForTheShell(), script.lineForTheShell);
    }
}

INSTANTIATE_TEST_SUITE_P(JobControl, AJob, ::testing::ValuesIn(scripts),
                         [](const auto& row) { return std::string(row.param.name); });

// Started in the background with SIGTTOU ignored or blocked, a change of
// mode would go through and disturb the shell: there is no wait.
struct TtouCase {
    const char* name;
    const char* flag;  // the shell's, for the job
};

void PrintTo(const TtouCase& c, std::ostream* out)
{
    *out << c.flag;
}

class InTheBackgroundWithTtou : public ::testing::TestWithParam<TtouCase> {};

TEST_P(InTheBackgroundWithTtou, LeavesTheModeAlone)
{
    const TemporaryFile answers{std::string(sampleInput)};
    ASSERT_TRUE(answers.ok());
    // (trap "" TTOU; exec sphere < answers) &
    JobSession job({"--background", GetParam().flag, "--stdin", answers.path()}, theProgram());
    ASSERT_EQ(job.nextReport(), "started");
    EXPECT_EQ(job.nextReport(), "exited 255");
    EXPECT_TRUE(sameMode(job.session().mode(), job.session().initialMode()));
}

INSTANTIATE_TEST_SUITE_P(JobControl, InTheBackgroundWithTtou,
                         ::testing::Values(TtouCase{"Ignored", "--ignore-ttou"}, TtouCase{"Blocked", "--block-ttou"}),
                         [](const auto& row) { return std::string(row.param.name); });

// O_NONBLOCK inherited on standard input, whether the line editor reads
// the answers (xterm) or the terminal's own line input does (dumb).
class ANonBlockingStandardInput : public ::testing::TestWithParam<const char*> {};

TEST_P(ANonBlockingStandardInput, StillWaitsForEachAnswer)
{
    JobSession job({"--nonblocking-stdin"},
                   {.arguments = {program}, .environment = environmentFor("ru_RU.UTF-8", GetParam())});
    ASSERT_EQ(job.nextReport(), "started");
    PtySession& session = job.session();
    const std::string centre = utf8(u8"Введите координаты центра \t");
    const std::string radius = utf8(u8"Введите радиус \t");
    for (const auto& [centreTyped, radiusTyped] : {std::pair{"1 2 3\r", "1\r"}, std::pair{"4 5 6\r", "2\r"}}) {
        ASSERT_TRUE(session.waitFor(centre)) << session.screen();
        // A read that did not wait would have run the dialogue on by now.
        EXPECT_EQ(job.nextReport(100ms), "nothing");
        session.type(centreTyped);
        ASSERT_TRUE(session.waitFor(radius)) << session.screen();
        session.type(radiusTyped);
    }
    EXPECT_TRUE(session.waitFor(utf8(u8"Площадь поверхности =50.2655"))) << session.screen();
    ASSERT_TRUE(session.waitForRawMode()) << session.screen();
    session.type("\r");
    EXPECT_EQ(job.nextReport(), "exited 13");
}

INSTANTIATE_TEST_SUITE_P(JobControl, ANonBlockingStandardInput, ::testing::Values("xterm", "dumb"),
                         [](const auto& row) { return std::string(row.param); });

}  // namespace
