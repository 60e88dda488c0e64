#include "raw_mode.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "posix_call.h"
#include "signals_held_back.h"

namespace {

// What the signal handlers need, set before they are installed. Only one
// guard lives at a time.
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): a signal handler can reach only plain globals
int guardedTerminal = -1;
termios userMode{};
dev_t userTerminal = 0;  // the terminal device whose mode userMode is
bool userModeSaved = false;
termios modeOnContinue{};  // raw for the key wait, the editor's while editing
bool modeOnContinueKnown = false;
volatile std::sig_atomic_t continuedInForegroundSeen = 0;

std::array<struct sigaction, NSIG> previousActions{};
std::array<bool, NSIG> handled{};
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

// Every signal whose default action ends the process, the faults included.
// SIGKILL cannot be caught; the real-time ones come from the C library.
constexpr std::array endingSignals = {
    SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2, SIGPIPE, SIGALRM,   SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef __linux__
    SIGIO,   SIGPWR,  SIGSTKFLT,
#endif
};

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

bool inForeground(int terminal)
{
    return tcgetpgrp(terminal) == getpgrp();
}

// Whether a change of mode from here would be carried out: in the
// foreground always; in the background the kernel stops the process until
// it is in the foreground, unless SIGTTOU is ignored or blocked, in which
// case the change would go through and disturb whoever has the terminal.
bool mayChangeMode(int terminal)
{
    if (inForeground(terminal)) {
        return true;
    }
    struct sigaction ttou {};
    sigset_t blocked;
    sigaction(SIGTTOU, nullptr, &ttou);
    sigprocmask(SIG_BLOCK, nullptr, &blocked);
    return ttou.sa_handler == SIG_DFL && sigismember(&blocked, SIGTTOU) == 0;
}

// TCSAFLUSH also drops input still pending: keys typed before the wait
// must not answer it, and what follows the key must not reach the shell.
bool setMode(int terminal, const termios& mode)
{
    return retryOnInterrupt([&] { return tcsetattr(terminal, TCSAFLUSH, &mode); }) == 0;
}

// For the handlers: changes the mode (and drops pending input if asked) only
// from the foreground, and never stops the process for it. Only
// async-signal-safe calls. Whether the process is in the foreground.
bool setModeQuietly(const termios* mode, bool dropInput)
{
    sigset_t ttou;
    sigset_t previous;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &previous);
    const bool foreground = inForeground(guardedTerminal);
    if (foreground) {
        if (mode != nullptr) {
            tcsetattr(guardedTerminal, TCSANOW, mode);
        }
        if (dropInput) {
            tcflush(guardedTerminal, TCIFLUSH);
        }
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return foreground;
}

// The signals the handlers keep out while they run and that the guard holds
// back while it changes the mode itself. The faults are not among them: one
// raised while blocked would end the process at once.
sigset_t asynchronousSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int s : endingSignals) {
        if (s != SIGSEGV && s != SIGBUS && s != SIGFPE && s != SIGILL && s != SIGTRAP && s != SIGSYS) {
            sigaddset(&set, s);
        }
    }
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) {
        sigaddset(&set, s);
    }
    sigaddset(&set, SIGTSTP);
    sigaddset(&set, SIGCONT);
    return set;
}

// Made once, before any handler is installed, so that a handler can install
// one again with nothing but sigaction.
const sigset_t heldBackSignals = asynchronousSignals();

void install(int signalNumber, void (*handler)(int), int flags)
{
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    action.sa_mask = heldBackSignals;
    sigaction(signalNumber, &action, nullptr);
}

extern "C" void restoreAndDie(int signalNumber)
{
    setModeQuietly(&userMode, true);
    // SA_RESETHAND has made the action the default one again; the signal is
    // delivered anew as soon as the handler returns (a fault, by the same
    // instruction once more).
    raise(signalNumber);
}

extern "C" void restoreAndStop(int /*signalNumber*/)
{
    const int savedErrno = errno;
    setModeQuietly(&userMode, false);
    // Stopped by the signal's default action, as if never caught: the
    // program alone, not its process group (a script that started it may
    // already be stopped, and continued with it).
    signal(SIGTSTP, SIG_DFL);
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
    raise(SIGTSTP);
    // Continued: SIGCONT's handler puts the program's mode back.
    install(SIGTSTP, restoreAndStop, 0);
    errno = savedErrno;
}

extern "C" void modeAgain(int /*signalNumber*/)
{
    const int savedErrno = errno;
    // In the background the terminal is someone else's; the wait goes on
    // and the kernel stops the process if it reads before `fg`.
    if (setModeQuietly(modeOnContinueKnown ? &modeOnContinue : nullptr, false)) {
        continuedInForegroundSeen = 1;
    }
    errno = savedErrno;
}

// A signal the parent chose to ignore (nohup) stays ignored.
void guard(int signalNumber, void (*handler)(int), int flags)
{
    sigaction(signalNumber, nullptr, &previousActions[static_cast<std::size_t>(signalNumber)]);
    if (previousActions[static_cast<std::size_t>(signalNumber)].sa_handler == SIG_IGN) {
        return;
    }
    handled[static_cast<std::size_t>(signalNumber)] = true;
    install(signalNumber, handler, flags);
}

void guardEndingSignals()
{
    for (const int s : endingSignals) {
        guard(s, restoreAndDie, static_cast<int>(SA_RESETHAND));
    }
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) {
        guard(s, restoreAndDie, static_cast<int>(SA_RESETHAND));
    }
}

void guardSignals()
{
    guardEndingSignals();
    guard(SIGTSTP, restoreAndStop, 0);
    guard(SIGCONT, modeAgain, 0);
}

void releaseSignals()
{
    for (std::size_t s = 0; s < handled.size(); ++s) {
        if (handled[s]) {
            sigaction(static_cast<int>(s), &previousActions[s], nullptr);
            handled[s] = false;
        }
    }
}

}  // namespace

bool saveUserMode(int terminal)
{
    struct stat device {};
    if (fstat(terminal, &device) != 0) {
        return false;
    }
    if (userModeSaved && device.st_rdev == userTerminal) {
        return true;
    }
    termios mode{};
    if (tcgetattr(terminal, &mode) != 0) {
        return false;
    }
    userMode = mode;
    userTerminal = device.st_rdev;
    userModeSaved = true;
    return true;
}

RawModeGuard::RawModeGuard(int terminal) : terminal_(terminal)
{
    // Outside the foreground with SIGTTOU ignored, the terminal is not ours
    // to change: no wait.
    if (!saveUserMode(terminal) || !mayChangeMode(terminal)) {
        return;
    }
    const SignalsHeldBack heldBack{heldBackSignals};
    guardedTerminal = terminal;
    modeOnContinue = rawMode(userMode);
    modeOnContinueKnown = true;
    guardSignals();
    guarding_ = true;
    termios applied{};
    // tcsetattr succeeds if any part of the change took; check that all did.
    applied_ = setMode(terminal, modeOnContinue) && tcgetattr(terminal, &applied) == 0 && isRaw(applied);
    if (!applied_) {
        setMode(terminal, userMode);
        releaseSignals();
        guarding_ = false;
    }
}

RawModeGuard::~RawModeGuard()
{
    restore();
}

bool RawModeGuard::restore()
{
    if (!guarding_) {
        return true;
    }
    guarding_ = false;
    applied_ = false;
    bool restored = true;
    {
        const SignalsHeldBack heldBack{heldBackSignals};
        // A job put in the background has had its mode put back when it
        // was stopped, and the terminal now belongs to someone else.
        if (mayChangeMode(terminal_)) {
            restored = setMode(terminal_, userMode);
        }
        releaseSignals();
    }
    return restored;
}

EditorModeGuard::EditorModeGuard(int terminal) : terminal_(terminal)
{
    sigset_t jobControl;
    sigemptyset(&jobControl);
    sigaddset(&jobControl, SIGTSTP);
    sigaddset(&jobControl, SIGCONT);
    sigprocmask(SIG_BLOCK, &jobControl, &waiting_);
    if (!saveUserMode(terminal)) {
        return;
    }
    const SignalsHeldBack heldBack{heldBackSignals};
    guardedTerminal = terminal;
    modeOnContinueKnown = false;
    continuedInForegroundSeen = 0;
    guardSignals();
    guarding_ = true;
}

EditorModeGuard::~EditorModeGuard()
{
    if (guarding_) {
        const SignalsHeldBack heldBack{heldBackSignals};
        // The editor leaves its own idea of the user's mode on the terminal.
        // Pending input stays: answers typed ahead.
        if (mayChangeMode(terminal_)) {
            retryOnInterrupt([&] { return tcsetattr(terminal_, TCSADRAIN, &userMode); });
        }
        releaseSignals();
    }
    // A stop held back comes now, by its default action, the user's mode on.
    sigprocmask(SIG_SETMASK, &waiting_, nullptr);
}

ssize_t EditorModeGuard::readByte(char& byte)
{
    if (guarding_ && !editorModeKept_) {
        editorModeKept_ = tcgetattr(terminal_, &modeOnContinue) == 0;
        modeOnContinueKnown = editorModeKept_;
    }
    sigset_t heldBack;
    sigprocmask(SIG_SETMASK, &waiting_, &heldBack);
    // A stop or continue held back until now has been handled here; a
    // continue handled while the read waits ends it.
    ssize_t got = -1;
    if (continuedInForegroundSeen == 0) {
        got = ::read(terminal_, &byte, 1);
    } else {
        errno = EINTR;
    }
    const int readErrno = errno;
    sigprocmask(SIG_SETMASK, &heldBack, nullptr);
    errno = readErrno;
    return got;
}

bool EditorModeGuard::continuedInForeground()
{
    const bool continued = continuedInForegroundSeen != 0;
    continuedInForegroundSeen = 0;
    return continued;
}
