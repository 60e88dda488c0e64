#pragma once

// A program run as the job of tests/job_control_parent.cpp, a small shell
// with job control that leads the session of a real pseudo-terminal. The
// test gives the shell commands (fg, bg, signal N) and hears what became of
// the job (started, stopped, continued, exited, killed). JOB_CONTROL_PARENT
// names the shell.

#include <array>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"
#include "pty_session.h"

// The job (`arguments` and `environment` of `job`; the shell passes the
// environment on) run by the job-control parent in a pseudo-terminal, with
// a line to give it commands and one to hear what became of the job.
// `flags` are the parent's; `settings`, if given, are the user's, made on
// the terminal before the shell starts.
class JobSession {
public:
    JobSession(const std::vector<std::string>& flags, const ChildOptions& job, UserSettings settings = nullptr)
    {
        std::array<int, 2> commands{};
        std::array<int, 2> reports{};
        if (pipe2(commands.data(), O_CLOEXEC) != 0 || pipe2(reports.data(), O_CLOEXEC) != 0) {
            return;
        }
        commands_ = commands[1];
        reports_ = reports[0];
        std::vector<std::string> arguments = {JOB_CONTROL_PARENT};
        arguments.insert(arguments.end(), flags.begin(), flags.end());
        arguments.insert(arguments.end(), job.arguments.begin(), job.arguments.end());
        session_ = std::make_unique<PtySession>(ChildOptions{.arguments = arguments,
                                                             .environment = job.environment,
                                                             .passedDescriptors = {commands[0], reports[1]}},
                                                settings);
        close(commands[0]);
        close(reports[1]);
    }
    JobSession(const JobSession&) = delete;
    JobSession& operator=(const JobSession&) = delete;

    ~JobSession()
    {
        // The parent kills the job and ends when its command line closes.
        close(commands_);
        if (session_) {
            session_->waitForExit(std::chrono::seconds(5));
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
    std::string nextReport(std::chrono::milliseconds limit = std::chrono::seconds(10))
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
            std::array<char, 256> chunk{};
            const ssize_t n = read(reports_, chunk.data(), chunk.size());
            if (n <= 0) {
                return "nothing";
            }
            reported_.append(chunk.data(), static_cast<std::size_t>(n));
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
