// The key wait however the program is started: as its own session's leader
// (a terminal emulator's `-e`, tmux, `exec` from a login shell), in the
// background, stopped and put in the background, changed by the user while
// it is stopped, or with another reader of the terminal piped in.

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"
#include "job_session.h"
#include "process_state.h"
#include "pty_session.h"
#include "sample_run.h"
#include "terminal_mode.h"
#include "terminal_suite.h"

namespace {

using namespace std::chrono_literals;

ChildOptions theProgram()
{
    return {.arguments = {program}, .environment = environmentFor("ru_RU.UTF-8")};
}

// The leader of its own session is alone in an orphaned process group: the
// kernel discards a stop by default action. The wait goes on raw.
TEST(Launcher, AsItsOwnSessionsLeaderAStopThatNeverComesLeavesTheWaitRaw)
{
    ChildOptions options = theProgram();
    options.standardInput = "/dev/null";
    PtySession session(options);
    ASSERT_TRUE(session.waitForRawMode());
    const termios raw = session.mode();
    const Waiting waiting = waitingOf(session.pid());
    kill(session.pid(), SIGTSTP);
    ASSERT_TRUE(waitUntilWaitingAgain(session.pid(), waiting));
    EXPECT_TRUE(sameMode(session.mode(), raw));
    session.type("x");
    EXPECT_EQ(ending(session.waitForExit(5s)), std::to_string('x'));
    EXPECT_TRUE(sameMode(session.mode(), session.initialMode()));
}

// bash and zsh send no continue to a job that runs: after `bg` the wait
// must not sit in the background where `fg` would find it cooked.
TEST(Launcher, StoppedThenBgThenFgTheWaitIsRawAgain)
{
    JobSession job({"--continue-stopped-only", "--stdin", "/dev/null"}, theProgram());
    ASSERT_EQ(job.nextReport(), "started");
    ASSERT_TRUE(job.session().waitForRawMode());
    job.command("signal " + std::to_string(SIGTSTP));
    EXPECT_EQ(job.nextReport(), "stopped " + std::to_string(SIGTSTP) + " kept");
    job.command("bg");
    EXPECT_EQ(job.nextReport(), "continued");
    // No continue comes with `fg`: the wait finds itself in the foreground.
    job.command("fg");
    ASSERT_TRUE(job.session().waitForRawMode(5s));
    job.session().type("x");
    EXPECT_EQ(job.nextReport(), "exited " + std::to_string('x'));
    EXPECT_TRUE(sameMode(job.session().mode(), job.session().initialMode()));
}

// Started in the background while the shell's line editor has the terminal
// in its own mode: the user's mode is the one `fg` hands over.
TEST(Launcher, StartedInTheBackgroundUnderAShellsPromptModeLeavesTheUsersMode)
{
    JobSession job({"--background", "--prompt-mode", "--stdin", "/dev/null"}, theProgram());
    ASSERT_EQ(job.nextReport(), "started");
    EXPECT_EQ(job.nextReport().rfind("stopped " + std::to_string(SIGTTOU), 0), 0U);
    job.command("fg");
    EXPECT_EQ(job.nextReport(), "continued");
    ASSERT_TRUE(job.session().waitForRawMode(5s));
    job.session().type("x");
    EXPECT_EQ(job.nextReport(), "exited " + std::to_string('x'));
    EXPECT_TRUE(sameMode(job.session().mode(), job.session().initialMode()));
}

// `stty -echoctl` at a shell that keeps no mode of its own (dash), then
// `fg`: the change is the user's, and stays.
TEST(Launcher, AChangeMadeWhileStoppedIsTheModeLeft)
{
    JobSession job({"--keep-no-mode", "--stdin", "/dev/null"}, theProgram());
    ASSERT_EQ(job.nextReport(), "started");
    PtySession& session = job.session();
    ASSERT_TRUE(session.waitForRawMode());
    job.command("signal " + std::to_string(SIGTSTP));
    EXPECT_EQ(job.nextReport(), "stopped " + std::to_string(SIGTSTP) + " kept");
    termios changed = session.mode();
    changed.c_lflag &= ~static_cast<tcflag_t>(ECHOCTL);
    session.setMode(changed);
    job.command("fg");
    EXPECT_EQ(job.nextReport(), "continued");
    ASSERT_TRUE(session.waitForRawMode(5s));
    session.type("x");
    EXPECT_EQ(job.nextReport(), "exited " + std::to_string('x'));
    EXPECT_TRUE(sameMode(session.mode(), changed));
}

// The answers from a FIFO, the terminal on standard output alone, and no
// descriptor to spare for /dev/tty (RLIMIT_NOFILE lowered to three once the
// program has started, prlimit --pid): the key wait still finds the
// terminal.
TEST(Launcher, WithNoDescriptorToSpareTheKeyWaitFindsTheTerminalOnStandardOutput)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizers' runtime wants descriptors of its own";
#endif
    if (underQemu) {
        GTEST_SKIP() << "qemu-user 7.2 answers tcgetsid() (TIOCGSID) with a number that is no session";
    }
    const std::string fifo = "/tmp/sphere-answers-" + std::to_string(getpid());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Open for reading and writing, it makes the program's open for reading
    // return at once.
    const int answers = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(answers, 0);
    JobSession job({"--stdin", fifo, "--max-descriptors", "4"}, theProgram());
    ASSERT_EQ(job.nextReport(), "started");
    PtySession& session = job.session();
    const pid_t sphere = firstChildOf(session.pid());
    ASSERT_TRUE(session.waitForRead(sphere));
    const rlimit lowered{3, 3};
    ASSERT_EQ(prlimit(sphere, RLIMIT_NOFILE, &lowered, nullptr), 0);
    ASSERT_EQ(write(answers, sampleInput.data(), sampleInput.size()), static_cast<ssize_t>(sampleInput.size()));
    close(answers);
    unlink(fifo.c_str());
    ASSERT_TRUE(session.waitForRawMode()) << session.screen();
    session.type("x");
    EXPECT_EQ(job.nextReport(), "exited " + std::to_string('x'));
    EXPECT_TRUE(sameMode(session.mode(), session.initialMode()));
}

// `cat | sphere`: cat reads the answers typed, by the terminal's own line
// input, and hands them on; at the key wait it reads the terminal still, so
// that a key typed then goes to whichever of the two reads it first. Keys
// typed until one reaches the program end it; cat ends at its own end of
// input, and the shell's pipeline with it.
TEST(Launcher, CatPipedInIsASecondReaderOfTheTerminal)
{
    PtySession session(
        {.arguments = {"/bin/sh", "-c", "cat | \"$0\"", program}, .environment = environmentFor("ru_RU.UTF-8")});
    const std::vector<pid_t> pipeline = childrenOf(session.pid(), 2);
    ASSERT_EQ(pipeline.size(), 2U);
    const pid_t cat = pipeline[0];
    const pid_t sphere = pipeline[1];
    ASSERT_TRUE(session.typeWhenReading("1 2 3 1 4 5 6 2\r", cat));
    ASSERT_TRUE(waitForKeyWait(session)) << session.screen();
    EXPECT_TRUE(session.waitForRead(cat));
    const auto ended = [&] {
        return stateOf(sphere) == 'Z' || stateOf(sphere) == '?';
    };
    EXPECT_TRUE(pollUntil(
        [&] {
            session.type("x");
            return ended();
        },
        5s, 20ms));
    // cat still reads the terminal, once it has handled what it took.
    EXPECT_TRUE(pollUntil([&] { return stateOf(cat) == 'S'; })) << stateOf(cat);
    session.type("\x04");
    EXPECT_EQ(ending(session.waitForExit()), std::to_string('x'));
    EXPECT_TRUE(sameMode(session.mode(), session.initialMode()));
}

}  // namespace
