// The program as a job of an interactive shell: stopped, continued, put in
// the background and signalled while it waits for its key. The shell is
// tests/job_control_parent.cpp, the session leader of a real
// pseudo-terminal.

#include <chrono>
#include <csignal>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"
#include "cp866_text.h"
#include "job_session.h"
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

TEST(JobControl, StoppedWhileWaitingTheShellGetsItsModeBackAndFgWaitsOn)
{
    JobSession job({"--stdin", "/dev/null"}, theProgram());
    ASSERT_EQ(job.nextReport(), "started");
    ASSERT_TRUE(job.session().waitForRawMode());
    job.command("signal " + std::to_string(SIGTSTP));
    // Before the shell does anything, the terminal is in its mode again.
    EXPECT_EQ(job.nextReport(), stopped(SIGTSTP));
    job.command("fg");
    EXPECT_EQ(job.nextReport(), "continued");
    ASSERT_TRUE(job.session().waitForRawMode(5s));
    job.session().type("x");
    EXPECT_EQ(job.nextReport(2s), "exited " + std::to_string('x'));
    EXPECT_TRUE(sameMode(job.session().mode(), job.session().initialMode()));
    EXPECT_EQ(job.session().unreadInput(), 0);
}

TEST(JobControl, StoppedTwiceAndContinuedTwice)
{
    JobSession job({"--stdin", "/dev/null"}, theProgram());
    ASSERT_EQ(job.nextReport(), "started");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(job.session().waitForRawMode());
        job.command("signal " + std::to_string(SIGTSTP));
        EXPECT_EQ(job.nextReport(), stopped(SIGTSTP));
        job.command("fg");
        EXPECT_EQ(job.nextReport(), "continued");
    }
    ASSERT_TRUE(job.session().waitForRawMode(5s));
    job.session().type("\r");
    EXPECT_EQ(job.nextReport(2s), "exited 13");
    EXPECT_TRUE(sameMode(job.session().mode(), job.session().initialMode()));
}

// `kill -TSTP`, `bg`, a line typed to the shell, `fg`: the read the
// background job drew SIGTTIN for is interrupted by the continue and made
// again, and the key is the line's first character.
TEST(JobControl, StoppedPutInTheBackgroundAndTypedToTheKeyComesAfterFg)
{
    JobSession job({"--stdin", "/dev/null"}, theProgram());
    ASSERT_EQ(job.nextReport(), "started");
    ASSERT_TRUE(job.session().waitForRawMode());
    job.command("signal " + std::to_string(SIGTSTP));
    EXPECT_EQ(job.nextReport(), stopped(SIGTSTP));
    job.command("bg");
    EXPECT_EQ(job.nextReport(), "continued");
    // The terminal is the shell's, in its mode: the line waits whole.
    job.session().type("x\r");
    EXPECT_EQ(job.nextReport(), stopped(SIGTTIN));
    job.command("fg");
    EXPECT_EQ(job.nextReport(), "continued");
    EXPECT_EQ(job.nextReport(), "exited " + std::to_string('x'));
    EXPECT_TRUE(sameMode(job.session().mode(), job.session().initialMode()));
    EXPECT_EQ(job.session().unreadInput(), 0);
}

TEST(JobControl, KilledAfterBeingStoppedAndPutInTheBackground)
{
    JobSession job({"--stdin", "/dev/null"}, theProgram());
    ASSERT_EQ(job.nextReport(), "started");
    ASSERT_TRUE(job.session().waitForRawMode());
    job.command("signal " + std::to_string(SIGTSTP));
    EXPECT_EQ(job.nextReport(), stopped(SIGTSTP));
    job.command("bg");
    EXPECT_EQ(job.nextReport(), "continued");
    // `kill %1` of a stopped job: SIGTERM, then SIGCONT.
    job.command("signal " + std::to_string(SIGTERM));
    job.command("signal " + std::to_string(SIGCONT));
    EXPECT_EQ(job.nextReport(), "killed " + std::to_string(SIGTERM));
    EXPECT_TRUE(sameMode(job.session().mode(), job.session().initialMode()));
}

TEST(JobControl, KilledWhileStoppedItLeavesTheShellsTypingAlone)
{
    if (underQemu) {
        GTEST_SKIP() << "under qemu-user the continued program may run on, and stop for SIGTTOU, before the "
                        "SIGTERM sent while it was stopped reaches it; natively the signal comes first";
    }
    JobSession job({"--stdin", "/dev/null"}, theProgram());
    ASSERT_EQ(job.nextReport(), "started");
    ASSERT_TRUE(job.session().waitForRawMode());
    job.command("signal " + std::to_string(SIGSTOP));
    EXPECT_EQ(job.nextReport(), "stopped " + std::to_string(SIGSTOP) + " changed");
    // The shell has the terminal now; this is typed to it.
    job.session().type("abc");
    job.command("signal " + std::to_string(SIGTERM));
    job.command("signal " + std::to_string(SIGCONT));
    // Whether the shell sees it continued before it dies is a matter of timing.
    std::string report = job.nextReport();
    if (report == "continued") {
        report = job.nextReport();
    }
    EXPECT_EQ(report, "killed " + std::to_string(SIGTERM));
    EXPECT_TRUE(sameMode(job.session().mode(), job.session().initialMode()));
    EXPECT_EQ(job.session().lineForTheShell(), "abc\n");
}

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

TEST(JobControl, InTheBackgroundItIsStoppedUntilFg)
{
    JobSession job({"--background", "--stdin", "/dev/null"}, theProgram());
    ASSERT_EQ(job.nextReport(), "started");
    // The kernel stops it when it would change the mode.
    EXPECT_EQ(job.nextReport(), stopped(SIGTTOU));
    job.command("fg");
    EXPECT_EQ(job.nextReport(), "continued");
    ASSERT_TRUE(job.session().waitForRawMode(5s));
    job.session().type(" ");
    EXPECT_EQ(job.nextReport(2s), "exited 32");
    EXPECT_TRUE(sameMode(job.session().mode(), job.session().initialMode()));
}

TEST(JobControl, ANonBlockingStandardInputStillWaitsForEachAnswer)
{
    JobSession job({"--nonblocking-stdin"}, theProgram());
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

}  // namespace
