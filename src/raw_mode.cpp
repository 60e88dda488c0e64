#include "raw_mode.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <termios.h>
#include <unistd.h>

#include "posix_call.h"

namespace {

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
    return retryOnInterrupt([&] { return tcsetattr(terminal, TCSAFLUSH, &mode); }) == 0;
}

}  // namespace

RawModeGuard::RawModeGuard(int terminal) : terminal_(terminal)
{
    if (tcgetattr(terminal, &saved_) != 0) {
        return;
    }
    savedOk_ = true;
    guardSignals(terminal, saved_);
    termios applied{};
    // tcsetattr succeeds if any part of the change took; check that all did.
    applied_ = setMode(terminal, rawMode(saved_)) && tcgetattr(terminal, &applied) == 0 && isRaw(applied);
    if (!applied_) {
        restore();
    }
}

RawModeGuard::~RawModeGuard()
{
    restore();
}

bool RawModeGuard::restore()
{
    if (!savedOk_) {
        return true;
    }
    savedOk_ = false;
    applied_ = false;
    const bool restored = setMode(terminal_, saved_);
    releaseSignals();
    return restored;
}
