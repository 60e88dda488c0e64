#pragma once

// Runs a program in a real pseudo-terminal, as a user at a terminal would:
// the child is a session leader with the pty as its controlling terminal.

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <utility>

#include "child_process.h"
#include "terminal_mode.h"

// Settings a user made (stty) before starting the program.
using UserSettings = void (*)(termios& mode);

// Asks `done` every `interval` until it holds; false if it did not within
// `limit`. For what no descriptor tells of (the terminal's mode, /proc, a
// child's end); what the program shows is read as it comes
// (PtySession::waitUntil).
template <class Done>
bool pollUntil(Done done, std::chrono::milliseconds limit = std::chrono::seconds(10),
               std::chrono::microseconds interval = std::chrono::milliseconds(1))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(interval);
    }
    return true;
}

class PtySession {
public:
    // `settings`, if given, change the terminal's mode before the program
    // starts; initialMode() is then the mode they made.
    explicit PtySession(ChildOptions options, UserSettings settings = nullptr)
    {
        winsize size{};
        size.ws_row = 24;
        size.ws_col = 80;
        if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
            return;
        }
        if (settings != nullptr) {
            termios mode{};
            tcgetattr(slave_, &mode);
            settings(mode);
            tcsetattr(slave_, TCSANOW, &mode);
        }
        tcgetattr(slave_, &initialMode_);
        fcntl(master_, F_SETFD, FD_CLOEXEC);
        fcntl(slave_, F_SETFD, FD_CLOEXEC);
        child_ = startChild(std::move(options), [this] {
            ioctl(slave_, TIOCSCTTY, 0);
            dup2(slave_, STDIN_FILENO);
            dup2(slave_, STDOUT_FILENO);
            dup2(slave_, STDERR_FILENO);
        });
    }

    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    ~PtySession()
    {
        if (child_ > 0 && !exited_) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
        closeMaster();
        if (slave_ >= 0) {
            close(slave_);
        }
    }

    [[nodiscard]] bool started() const { return child_ > 0; }

    // Reads what the program shows until `text` has appeared.
    bool waitFor(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        const auto shown = [&](const std::string& screen) {
            return screen.find(text, searchFrom_) != std::string::npos;
        };
        if (!waitUntil(shown, limit)) {
            return false;
        }
        searchFrom_ = screen_.find(text, searchFrom_) + text.size();
        return true;
    }

    // Reads what the program shows until `seen(screen)` holds.
    template <class Seen>
    bool waitUntil(Seen seen, std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!seen(screen_)) {
            if (!readSome(deadline)) {
                return false;
            }
        }
        return true;
    }

    // The program has put the terminal into its raw mode for the key wait.
    [[nodiscard]] bool waitForRawMode(std::chrono::milliseconds limit = std::chrono::seconds(10)) const
    {
        return pollUntil(
            [this] {
                termios now{};
                return tcgetattr(slave_, &now) == 0 && (now.c_lflag & (ICANON | ECHO)) == 0;
            },
            limit);
    }

    // The terminal is in `wanted` again; false if not within `limit`.
    [[nodiscard]] bool waitForMode(const termios& wanted,
                                   std::chrono::milliseconds limit = std::chrono::seconds(10)) const
    {
        // Asked often: how soon the mode is back is what some tests bound.
        return pollUntil(
            [&] {
                termios now{};
                return tcgetattr(slave_, &now) == 0 && sameMode(now, wanted);
            },
            limit, std::chrono::microseconds(200));
    }

    // What the shell reads when the user now presses Enter: whatever was
    // left in the terminal, then the line end. Needs the terminal cooked.
    [[nodiscard]] std::string lineForTheShell() const
    {
        type("\r");
        std::string line;
        // Up to the line end, or as far as the terminal gives.
        static_cast<void>(pollUntil(
            [&] {
                if (unreadInput() > 0) {
                    std::array<char, 4096> chunk{};
                    const ssize_t n = read(slave_, chunk.data(), chunk.size());
                    if (n <= 0) {
                        return true;
                    }
                    line.append(chunk.data(), static_cast<std::size_t>(n));
                }
                return !line.empty() && line.back() == '\n';
            },
            std::chrono::seconds(2)));
        return line;
    }

    void type(const std::string& bytes) const
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return;
            }
            done += static_cast<std::size_t>(n);
        }
    }

    // The wait status, or -1 if the program did not end in time (it is then killed).
    int waitForExit(std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        int status = 0;
        // Often enough for exitedAt() to time the end (the benchmark's latency).
        if (!pollUntil([&] { return waitpid(child_, &status, WNOHANG) == child_; }, limit,
                       std::chrono::microseconds(200))) {
            return -1;
        }
        exited_ = true;
        exitedAt_ = std::chrono::steady_clock::now();
        collect();
        return status;
    }

    // Bytes typed but never read by anyone.
    [[nodiscard]] int unreadInput() const
    {
        int count = -1;
        ioctl(slave_, FIONREAD, &count);
        return count;
    }

    [[nodiscard]] termios mode() const
    {
        termios now{};
        tcgetattr(slave_, &now);
        return now;
    }

    // Sets the terminal's mode, as another program on it would.
    void setMode(const termios& mode) const { tcsetattr(slave_, TCSANOW, &mode); }

    // The mode the terminal had before the program started.
    [[nodiscard]] const termios& initialMode() const { return initialMode_; }

    void hangUp() { closeMaster(); }

    // The window gets a new size; the program is told by SIGWINCH.
    void resize(unsigned short rows, unsigned short cols) const
    {
        winsize size{};
        size.ws_row = rows;
        size.ws_col = cols;
        ioctl(master_, TIOCSWINSZ, &size);
    }

    // The program waits in a read of standard input (Linux: its current
    // system call is read on descriptor 0, pselect6 on descriptor 0 alone,
    // the wait of a reader that lets signals in while it waits, or poll of
    // one descriptor without end, the wait of a reader that a read left with
    // nothing; the editor and the key wait poll only with a deadline or a
    // signal mask of their own). `pid`: another process on the terminal than
    // the one started, if given.
    [[nodiscard]] bool waitForRead(pid_t pid = 0, std::chrono::milliseconds limit = std::chrono::seconds(10)) const
    {
        const std::string path = "/proc/" + std::to_string(pid != 0 ? pid : child_) + "/syscall";
        return pollUntil(
            [&] {
                std::ifstream file(path);
                std::array<std::string, 5> call;
                for (std::string& field : call) {
                    file >> field;
                }
                if (!file) {
                    return false;
                }
                const auto& [number, first, second, third, fourth] = call;
                return (number == std::to_string(SYS_read) && first == "0x0") ||
                       (number == std::to_string(SYS_pselect6) && first == "0x1") ||
                       (isEndlessPoll(number, third, fourth) && second == "0x1");
            },
            limit);
    }

    // The program (or `pid`) waits in a read, and all it wrote before is read
    // from the terminal: what a person sees before typing a key the terminal
    // turns into a signal (Ctrl+Z, Ctrl+C), which discards the output it has
    // not yet passed on to the screen.
    [[nodiscard]] bool waitForReadAllShown(pid_t pid = 0)
    {
        if (!waitForRead(pid)) {
            return false;
        }
        // A poll that finds nothing first waits for the terminal to pass on
        // what it still holds.
        pollfd ready{master_, POLLIN, 0};
        while (poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0) {
            std::array<char, 4096> chunk{};
            const ssize_t n = read(master_, chunk.data(), chunk.size());
            if (n <= 0) {
                break;
            }
            screen_.append(chunk.data(), static_cast<std::size_t>(n));
        }
        return true;
    }

    // The bytes the program has read so far, from the terminal and from any
    // file (Linux: rchar of /proc/PID/io); -1 if that cannot be told.
    [[nodiscard]] long long bytesRead(pid_t pid = 0) const
    {
        std::ifstream file("/proc/" + std::to_string(pid != 0 ? pid : child_) + "/io");
        std::string name;
        long long count = -1;
        while (file >> name >> count) {
            if (name == "rchar:") {
                return count;
            }
        }
        return -1;
    }

    // The program has read `count` bytes more than `before` bytesRead().
    [[nodiscard]] bool waitForBytesRead(long long before, long long count, pid_t pid = 0,
                                        std::chrono::milliseconds limit = std::chrono::seconds(10)) const
    {
        return pollUntil([&] { return bytesRead(pid) >= before + count; }, limit);
    }

    // Types `keys` once the program (or `pid`) waits for a line, and waits
    // until it has read them all: a line editor reads every key, the
    // terminal's own line input hands over no byte for the end-of-input key.
    [[nodiscard]] bool typeWhenReading(const std::string& keys, pid_t pid = 0) const
    {
        if (!waitForRead(pid)) {
            return false;
        }
        const bool edited = (mode().c_lflag & ICANON) == 0;
        std::size_t count = keys.size();
        if (!edited) {
            count -= static_cast<std::size_t>(std::count(keys.begin(), keys.end(), '\x04'));
        }
        const long long before = bytesRead(pid);
        type(keys);
        return waitForBytesRead(before, static_cast<long long>(count), pid);
    }

    // Reads what the program shows until nothing more comes for `quiet`.
    void collect(std::chrono::milliseconds quiet = std::chrono::milliseconds(50))
    {
        while (master_ >= 0 && readSome(std::chrono::steady_clock::now() + quiet)) {
        }
    }

    // Reads what the program shows until `deadline`, however much comes,
    // and at least once.
    void collectUntil(std::chrono::steady_clock::time_point deadline)
    {
        do {
            // readSome waits whole milliseconds, rounded down: at least one.
            static_cast<void>(readSome(std::chrono::steady_clock::now() + std::chrono::milliseconds(2)));
        } while (master_ >= 0 && std::chrono::steady_clock::now() < deadline);
    }

    [[nodiscard]] pid_t pid() const { return child_; }
    [[nodiscard]] std::chrono::steady_clock::time_point exitedAt() const { return exitedAt_; }
    [[nodiscard]] const std::string& screen() const { return screen_; }

private:
    // poll(..., -1), or ppoll(..., NULL, NULL) as the C library makes poll
    // of it where the kernel has no poll.
    static bool isEndlessPoll(const std::string& number, const std::string& third, const std::string& fourth)
    {
#ifdef SYS_poll
        if (number == std::to_string(SYS_poll)) {
            return third == "0xffffffff" || third == "0xffffffffffffffff";
        }
#endif
        return number == std::to_string(SYS_ppoll) && third == "0x0" && fourth == "0x0";
    }

    bool readSome(std::chrono::steady_clock::time_point deadline)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd ready{master_, POLLIN, 0};
        const int polled = poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR) {
            return true;
        }
        if (polled <= 0) {
            return false;
        }
        std::array<char, 4096> chunk{};
        const ssize_t n = read(master_, chunk.data(), chunk.size());
        if (n <= 0) {
            return false;
        }
        screen_.append(chunk.data(), static_cast<std::size_t>(n));
        return true;
    }

    void closeMaster()
    {
        if (master_ >= 0) {
            close(master_);
            master_ = -1;
        }
    }

    int master_ = -1;
    int slave_ = -1;
    pid_t child_ = -1;
    bool exited_ = false;
    termios initialMode_{};
    std::string screen_;
    std::size_t searchFrom_ = 0;
    std::chrono::steady_clock::time_point exitedAt_{};
};
