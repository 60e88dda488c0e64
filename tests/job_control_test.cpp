// The program as a job of an interactive shell: stopped, continued, put in
// the background and signalled while it waits for its key. The shell is
// tests/job_control_parent.cpp, the session leader of a real
// pseudo-terminal.

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"
#include "cp866_text.h"
#include "pty_session.h"
#include "sample_run.h"

namespace {

using namespace std::chrono_literals;

const std::string program = SPHERE_PROGRAM;
const std::string parent = JOB_CONTROL_PARENT;

std::vector<std::string> environment()
{
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "TERM=xterm", "LOCPATH=" LOCALE_DIR, "LC_ALL=ru_RU.UTF-8"};
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
        if (const char* value = std::getenv(name)) {
            env.push_back(std::string(name) + "=" + value);
        }
    }
    return env;
}

// The program run by the job-control parent in a pseudo-terminal, with a
// line to give it commands and one to hear what became of the job.
class Job {
public:
    explicit Job(const std::vector<std::string>& flags)
    {
        int commands[2];
        int reports[2];
        if (pipe2(commands, O_CLOEXEC) != 0 || pipe2(reports, O_CLOEXEC) != 0) {
            return;
        }
        commands_ = commands[1];
        reports_ = reports[0];
        std::vector<std::string> arguments = {parent};
        arguments.insert(arguments.end(), flags.begin(), flags.end());
        arguments.push_back(program);
        session_ = std::make_unique<PtySession>(ChildOptions{
            .arguments = arguments, .environment = environment(), .passedDescriptors = {commands[0], reports[1]}});
        close(commands[0]);
        close(reports[1]);
    }
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    ~Job()
    {
        // The parent kills the job and ends when its command line closes.
        close(commands_);
        if (session_) {
            session_->waitForExit(5s);
        }
        close(reports_);
    }

    PtySession& session() { return *session_; }

    void command(const std::string& line) const
    {
        const std::string text = line + "\n";
        EXPECT_EQ(write(commands_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    // The parent's next report, or "nothing" if none comes in time.
    std::string nextReport(std::chrono::milliseconds limit = 10s)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        std::size_t end = 0;
        while ((end = reported_.find('\n')) == std::string::npos) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd ready{reports_, POLLIN, 0};
            if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
                return "nothing";
            }
            char chunk[256];
            const ssize_t n = read(reports_, chunk, sizeof chunk);
            if (n <= 0) {
                return "nothing";
            }
            reported_.append(chunk, static_cast<std::size_t>(n));
        }
        std::string line = reported_.substr(0, end);
        reported_.erase(0, end + 1);
        return line;
    }

private:
    int commands_ = -1;
    int reports_ = -1;
    std::string reported_;
    std::unique_ptr<PtySession> session_;
};

std::string stopped(int signalNumber)
{
    return "stopped " + std::to_string(signalNumber) + " kept";
}

TEST(JobControl, StoppedWhileWaitingTheShellGetsItsModeBackAndFgWaitsOn)
{
    Job job({"--stdin", "/dev/null"});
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
    Job job({"--stdin", "/dev/null"});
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

TEST(JobControl, KilledAfterBeingStoppedAndPutInTheBackground)
{
    Job job({"--stdin", "/dev/null"});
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

TEST(JobControl, InTheBackgroundWithTtouIgnoredLeavesTheModeAlone)
{
    const TemporaryFile answers{std::string(sampleInput)};
    ASSERT_TRUE(answers.ok());
    // (trap "" TTOU; exec sphere < answers) &
    Job job({"--background", "--ignore-ttou", "--stdin", answers.path()});
    ASSERT_EQ(job.nextReport(), "started");
    EXPECT_EQ(job.nextReport(), "exited 255");
    EXPECT_TRUE(sameMode(job.session().mode(), job.session().initialMode()));
}

TEST(JobControl, InTheBackgroundItIsStoppedUntilFg)
{
    Job job({"--background", "--stdin", "/dev/null"});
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
    Job job({"--nonblocking-stdin"});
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
