#include "posix/key_read.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <optional>
#include <poll.h>
#include <unistd.h>

#include "posix/key_deadline.h"
#include "posix/key_decoder.h"
#include "posix/terminal_charset.h"
#include "posix/terminal_signals.h"

namespace {

// Continued in the background, the wait looks this often whether it has
// the terminal again: bash and zsh bring a running job to the foreground
// without a continue.
constexpr std::chrono::milliseconds foregroundCheck{50};

// Stops and continues are let in only while the wait sleeps, so that the
// program's mode is taken back between two of them.
class JobControlHeldBack {
public:
    JobControlHeldBack()
    {
        sigset_t jobControl;
        sigemptyset(&jobControl);
        sigaddset(&jobControl, SIGTSTP);
        sigaddset(&jobControl, SIGCONT);
        sigprocmask(SIG_BLOCK, &jobControl, &waiting_);
    }
    JobControlHeldBack(const JobControlHeldBack&) = delete;
    JobControlHeldBack& operator=(const JobControlHeldBack&) = delete;
    ~JobControlHeldBack() { sigprocmask(SIG_SETMASK, &waiting_, nullptr); }

    // The signal mask while the wait sleeps.
    [[nodiscard]] const sigset_t& waiting() const { return waiting_; }

private:
    sigset_t waiting_{};
};

// One byte, stops and continues let in while it is awaited: -1 with EINTR
// if a signal came first.
ssize_t readLettingIn(int terminal, unsigned char& byte, const sigset_t& waiting)
{
    sigset_t heldBack;
    sigprocmask(SIG_SETMASK, &waiting, &heldBack);
    const ssize_t got = ::read(terminal, &byte, 1);
    const int readErrno = errno;
    sigprocmask(SIG_SETMASK, &heldBack, nullptr);
    errno = readErrno;
    return got;
}

using Clock = std::chrono::steady_clock;

// Waits until a byte can be read, until `deadline` if given, stops and
// continues let in; first the program's mode is taken back if a stop took
// it. As ppoll() returns: 0 when the deadline has come, or when it is time
// to look at the foreground again.
int waitForByte(int terminal, const std::optional<Clock::time_point>& deadline, const sigset_t& waiting)
{
    const bool modeOwned = TerminalSignals::takeModeBack();
    std::optional<timespec> timeout;
    if (deadline || !modeOwned) {
        const int milliseconds =
            deadline ? millisecondsLeft(*deadline, Clock::now()) : static_cast<int>(foregroundCheck.count());
        timeout = timespec{.tv_sec = milliseconds / 1000, .tv_nsec = (milliseconds % 1000) * 1000000L};
    }
    pollfd ready{terminal, POLLIN, 0};
    return ppoll(&ready, 1, timeout ? &*timeout : nullptr, &waiting);
}

}  // namespace

int readKey(int terminal)
{
    const JobControlHeldBack heldBack;
    KeyDecoder decoder{terminalInputDecoding()};
    // Set once a key's first byte has come: how long the rest may take.
    std::optional<Clock::time_point> deadline;
    for (;;) {
        const int polled = waitForByte(terminal, deadline, heldBack.waiting());
        if (polled < 0 && errno == EINTR) {
            continue;
        }
        if (polled < 0) {
            return -1;
        }
        if (polled == 0) {
            if (!deadline) {
                continue;  // only the look at the foreground was due
            }
            return endKey(decoder).value_or(-1);
        }
        unsigned char byte = 0;
        const ssize_t got = readLettingIn(terminal, byte, heldBack.waiting());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got != 1) {
            return -1;
        }
        if (const auto key = feedByte(decoder, byte)) {
            return *key;
        }
        deadline = Clock::now() + sequenceGap;
    }
}
