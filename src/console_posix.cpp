#include "console.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "key_decoder.h"
#include "standard_output.h"
#include "terminal_charset.h"

namespace {

// Code page 866 bytes in, the terminal's character set out to file
// descriptor 1.
class TerminalWriter {
public:
    bool put(const char* text, std::size_t count)
    {
        const auto& output = terminalOutputEncoding();
        for (std::size_t i = 0; i < count; ++i) {
            const auto byte = static_cast<unsigned char>(text[i]);
            const char* encoded = &text[i];
            std::size_t size = 1;
            if (byte >= 0x80) {
                encoded = output[byte - 0x80U].bytes.data();
                size = output[byte - 0x80U].size;
            }
            if (used_ + size > buffer_.size() && !drain()) {
                return false;
            }
            for (std::size_t k = 0; k < size; ++k) {
                buffer_[used_++] = encoded[k];
            }
        }
        return true;
    }

    bool drain()
    {
        std::size_t done = 0;
        while (done < used_) {
            const ssize_t written = ::write(STDOUT_FILENO, buffer_.data() + done, used_ - done);
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written <= 0) {
                used_ = 0;
                return false;
            }
            done += static_cast<std::size_t>(written);
        }
        used_ = 0;
        return true;
    }

private:
    std::array<char, 1024> buffer_{};
    std::size_t used_ = 0;
};

// While the terminal is raw, a signal that would end the program first puts
// the saved mode back, so that the user is never left without echo.
constexpr std::array<int, 4> fatalSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

int rawTerminal = -1;
termios savedMode{};
std::array<struct sigaction, fatalSignals.size()> previousActions{};

extern "C" void restoreAndDie(int signalNumber)
{
    // Only async-signal-safe calls here.
    tcsetattr(rawTerminal, TCSANOW, &savedMode);
    tcflush(rawTerminal, TCIFLUSH);
    // SA_RESETHAND has made the action the default one again; the signal is
    // delivered anew as soon as the handler returns.
    raise(signalNumber);
}

void guardSignals(int terminal, const termios& mode)
{
    rawTerminal = terminal;
    savedMode = mode;
    struct sigaction action {};
    action.sa_handler = restoreAndDie;
    action.sa_flags = static_cast<int>(SA_RESETHAND);
    sigemptyset(&action.sa_mask);
    for (const int s : fatalSignals) {
        sigaddset(&action.sa_mask, s);
    }
    for (std::size_t i = 0; i < fatalSignals.size(); ++i) {
        sigaction(fatalSignals[i], nullptr, &previousActions[i]);
        // A signal the user chose to ignore (nohup) stays ignored.
        if (previousActions[i].sa_handler != SIG_IGN) {
            sigaction(fatalSignals[i], &action, nullptr);
        }
    }
}

void releaseSignals()
{
    for (std::size_t i = 0; i < fatalSignals.size(); ++i) {
        sigaction(fatalSignals[i], &previousActions[i], nullptr);
    }
}

// No line input, echo or signal keys; Enter stays CR, no flow control, all
// eight bits; output processing is left as it was.
termios rawMode(termios mode)
{
    mode.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
    mode.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    mode.c_cflag |= CS8;
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    return mode;
}

bool isRaw(const termios& mode)
{
    return (mode.c_lflag & (ICANON | ECHO | ISIG)) == 0 && (mode.c_iflag & ICRNL) == 0;
}

bool setMode(int terminal, const termios& mode)
{
    // TCSAFLUSH also drops input still pending: keys typed before the wait
    // must not answer it, and what follows the key must not reach the shell.
    while (tcsetattr(terminal, TCSAFLUSH, &mode) != 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

// Terminals send a key's whole sequence in one write; a lone Escape is one
// after which nothing follows within this time.
constexpr long sequenceGapMs = 50;

long millisecondsUntil(const timespec& deadline)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Rounded up: a wait cut short could split a sequence.
    const long ns = (deadline.tv_sec - now.tv_sec) * 1000000000 + (deadline.tv_nsec - now.tv_nsec);
    return ns <= 0 ? 0 : (ns + 999999) / 1000000;
}

timespec afterGap()
{
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_nsec += sequenceGapMs * 1000000;
    if (deadline.tv_nsec >= 1000000000) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000;
    }
    return deadline;
}

int readKey(int terminal)
{
    KeyDecoder decoder{terminalInputDecoding()};
    bool pending = false;
    timespec deadline{};
    for (;;) {
        pollfd ready{terminal, POLLIN, 0};
        const int polled = poll(&ready, 1, pending ? static_cast<int>(millisecondsUntil(deadline)) : -1);
        if (polled < 0 && errno == EINTR) {
            continue;
        }
        if (polled < 0) {
            return -1;
        }
        if (polled == 0) {
            return endKey(decoder);
        }
        unsigned char byte = 0;
        const ssize_t got = ::read(terminal, &byte, 1);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (got <= 0) {
            return -1;
        }
        const int key = feedKey(decoder, byte);
        if (key != keyPending) {
            return key;
        }
        pending = true;
        deadline = afterGap();
    }
}

int waitOnTerminal(int terminal)
{
    termios saved{};
    if (tcgetattr(terminal, &saved) != 0) {
        return -1;
    }
    guardSignals(terminal, saved);
    const termios raw = rawMode(saved);
    termios applied{};
    // tcsetattr succeeds if any part of the change took; check that all did.
    if (!setMode(terminal, raw) || tcgetattr(terminal, &applied) != 0 || !isRaw(applied)) {
        setMode(terminal, saved);
        releaseSignals();
        return -1;
    }
    int key = readKey(terminal);
    if (!setMode(terminal, saved)) {
        key = -1;
    }
    releaseSignals();
    return key;
}

}  // namespace

void prepareStandardOutput()
{
    static StandardOutput<TerminalWriter> output;
}

int waitForKey()
{
    // The terminal itself: standard input may have ended or be a file.
    const int terminal = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0) {
        return -1;
    }
    const int key = waitOnTerminal(terminal);
    close(terminal);
    return key;
}
