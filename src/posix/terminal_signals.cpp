#include "posix/terminal_signals.h"

#include <array>
#include <cassert>
#include <cerrno>
#include <cstddef>
#include <sys/stat.h>
#include <unistd.h>

#include "posix/posix_call.h"
#include "posix/signals_held_back.h"

namespace {

// What the signal handlers need, set before they are installed.
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): a signal handler can reach only plain globals
int ownedTerminal = -1;
termios savedUserMode{};
dev_t userTerminal = 0;  // the terminal device whose mode savedUserMode is
bool userModeSaved = false;
termios modeOnContinue{};  // raw for the key wait, the editor's while editing
bool modeOnContinueKnown = false;
ProgramModeOf programModeOf = nullptr;  // makes modeOnContinue of the user's mode, if given
volatile std::sig_atomic_t continuedInForegroundSeen = 0;
// The terminal has not had the program's mode since a stop put the user's
// back or a continue came in the background.
volatile std::sig_atomic_t modeGivenUp = 0;
bool signalsOwned = false;  // a TerminalSignals lives

std::array<struct sigaction, NSIG> previousActions{};
std::array<bool, NSIG> caught{};
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

// Every signal whose default action ends the process, the faults included.
// SIGKILL cannot be caught; the real-time ones come from the C library,
// which keeps 32 and 33, below SIGRTMIN, for its threads: it refuses them to
// sigaction and drops them from every mask.
constexpr std::array endingSignals = {
    SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2, SIGPIPE, SIGALRM,   SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef __linux__
    SIGIO,   SIGPWR,  SIGSTKFLT,
#endif
};

// The faults are not among them: one raised while blocked would end the
// process at once.
sigset_t collectAsynchronousSignals()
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
const sigset_t theAsynchronousSignals = collectAsynchronousSignals();

sigset_t collectEverySignal()
{
    sigset_t set;
    sigfillset(&set);
    return set;
}

// Held back while the handlers are installed (the faults too, which only
// another process can send there).
const sigset_t everySignal = collectEverySignal();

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
    const bool foreground = inForeground(ownedTerminal);
    if (foreground) {
        if (mode != nullptr) {
            tcsetattr(ownedTerminal, TCSANOW, mode);
        }
        if (dropInput) {
            tcflush(ownedTerminal, TCIFLUSH);
        }
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return foreground;
}

bool sameMode(const termios& a, const termios& b)
{
    for (std::size_t i = 0; i < NCCS; ++i) {
        if (a.c_cc[i] != b.c_cc[i]) {
            return false;
        }
    }
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

// After a stop, the mode the terminal has as the program takes it back is
// the user's: a change made meanwhile (stty at a shell that keeps no mode of
// its own) is kept, and the program's own mode is made of it again. Not the
// program's own mode, which a shell that keeps none leaves on after a stop
// by SIGSTOP. Async-signal-safe.
void takeUsersModeAgain(int terminal)
{
    termios now{};
    if (tcgetattr(terminal, &now) != 0 || (modeOnContinueKnown && sameMode(now, modeOnContinue))) {
        return;
    }
    savedUserMode = now;
    if (programModeOf != nullptr) {
        modeOnContinue = programModeOf(savedUserMode);
    }
}

// For the handlers, once the program goes on: in the foreground the
// program's mode is put back, in the background it is given up until the
// program has the terminal again. Async-signal-safe. Whether the process is
// in the foreground.
bool resumeQuietly()
{
    sigset_t ttou;
    sigset_t previous;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &previous);
    const bool foreground = inForeground(ownedTerminal);
    if (!foreground) {
        modeGivenUp = 1;
    } else {
        if (modeGivenUp != 0) {
            takeUsersModeAgain(ownedTerminal);
            modeGivenUp = 0;
        }
        if (modeOnContinueKnown) {
            tcsetattr(ownedTerminal, TCSANOW, &modeOnContinue);
        }
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return foreground;
}

struct sigaction actionOf(void (*handler)(int), int flags)
{
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    action.sa_mask = theAsynchronousSignals;
    return action;
}

extern "C" void restoreAndDie(int signalNumber)
{
    setModeQuietly(&savedUserMode, true);
    // SA_RESETHAND has made the action the default one again; the signal is
    // delivered anew as soon as the handler returns (a fault, by the same
    // instruction once more).
    raise(signalNumber);
}

extern "C" void restoreAndStop(int /*signalNumber*/)
{
    const int savedErrno = errno;
    setModeQuietly(&savedUserMode, false);
    modeGivenUp = 1;
    // Stopped by the signal's default action, as if never caught: the
    // program alone, not its process group (a script that started it may
    // already be stopped, and continued with it).
    signal(SIGTSTP, SIG_DFL);
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
    raise(SIGTSTP);
    const struct sigaction again = actionOf(restoreAndStop, 0);
    sigaction(SIGTSTP, &again, nullptr);
    // Continued, SIGCONT's handler puts the program's mode back. But the
    // kernel discards the stop in an orphaned process group (the program
    // leads its own session: a terminal emulator's -e, tmux, exec), and no
    // continue follows: the program goes on in its own mode at once.
    sigset_t pending;
    if (sigpending(&pending) == 0 && sigismember(&pending, SIGCONT) == 0) {
        resumeQuietly();
    }
    errno = savedErrno;
}

extern "C" void modeAgain(int /*signalNumber*/)
{
    const int savedErrno = errno;
    // In the background the terminal is someone else's; the program goes on
    // and takes it back once it is in the foreground again.
    if (resumeQuietly()) {
        continuedInForegroundSeen = 1;
    }
    errno = savedErrno;
}

// A signal the parent chose to ignore stays ignored: its action is put
// back. One call a signal where nothing was ignored; every signal is held
// back meanwhile (see TerminalSignals), so one that comes between the two
// calls waits, and ignored again it is dropped.
void catchUnlessIgnored(int signalNumber, const struct sigaction& action)
{
    auto& previous = previousActions[static_cast<std::size_t>(signalNumber)];
    sigaction(signalNumber, &action, &previous);
    if (previous.sa_handler == SIG_IGN) {
        sigaction(signalNumber, &previous, nullptr);
        return;
    }
    caught[static_cast<std::size_t>(signalNumber)] = true;
}

void catchSignals()
{
    const struct sigaction dying = actionOf(restoreAndDie, static_cast<int>(SA_RESETHAND));
    for (const int s : endingSignals) {
        catchUnlessIgnored(s, dying);
    }
    const int last = SIGRTMAX;
    for (int s = SIGRTMIN; s <= last; ++s) {
        catchUnlessIgnored(s, dying);
    }
    catchUnlessIgnored(SIGTSTP, actionOf(restoreAndStop, 0));
    catchUnlessIgnored(SIGCONT, actionOf(modeAgain, 0));
}

void releaseSignals()
{
    for (std::size_t s = 0; s < caught.size(); ++s) {
        if (caught[s]) {
            sigaction(static_cast<int>(s), &previousActions[s], nullptr);
            caught[s] = false;
        }
    }
}

}  // namespace

bool inForeground(int terminal)
{
    return tcgetpgrp(terminal) == getpgrp();
}

bool saveUserMode(int terminal)
{
    struct stat device {};
    if (fstat(terminal, &device) != 0) {
        return false;
    }
    if (userModeSaved && device.st_rdev == userTerminal) {
        return true;
    }
    // Started in the background, the terminal may be in the mode of the
    // shell's own line editor: the user's is the one the terminal has once
    // the program is in the foreground. The kernel stops the program in
    // tcdrain() until then, where it would stop it for the change of mode.
    if (!inForeground(terminal) && mayChangeMode(terminal)) {
        retryOnInterrupt([&] { return tcdrain(terminal); });
    }
    termios mode{};
    if (tcgetattr(terminal, &mode) != 0) {
        return false;
    }
    savedUserMode = mode;
    userTerminal = device.st_rdev;
    userModeSaved = true;
    return true;
}

const termios& userMode()
{
    return savedUserMode;
}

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

bool putUserModeBack(int terminal, int when)
{
    if (!mayChangeMode(terminal)) {
        return true;
    }
    return retryOnInterrupt([&] { return tcsetattr(terminal, when, &savedUserMode); }) == 0;
}

const sigset_t& asynchronousSignals()
{
    return theAsynchronousSignals;
}

TerminalSignals::TerminalSignals(int terminal)
{
    assert(userModeSaved && !signalsOwned);
    const SignalsHeldBack heldBack{everySignal};
    signalsOwned = true;
    ownedTerminal = terminal;
    modeOnContinueKnown = false;
    programModeOf = nullptr;
    continuedInForegroundSeen = 0;
    modeGivenUp = 0;
    catchSignals();
}

TerminalSignals::~TerminalSignals()
{
    const SignalsHeldBack heldBack{theAsynchronousSignals};
    releaseSignals();
    signalsOwned = false;
}

void TerminalSignals::continueWith(const termios& mode, ProgramModeOf modeOf)
{
    modeOnContinue = mode;
    modeOnContinueKnown = true;
    programModeOf = modeOf;
}

bool TerminalSignals::takeModeBack()
{
    if (modeGivenUp == 0) {
        return true;
    }
    if (!inForeground(ownedTerminal)) {
        return false;
    }
    takeUsersModeAgain(ownedTerminal);
    // Not quietly: should the terminal be taken away meanwhile, the kernel
    // stops the program until it is given back.
    if (modeOnContinueKnown &&
        retryOnInterrupt([] { return tcsetattr(ownedTerminal, TCSANOW, &modeOnContinue); }) != 0) {
        return false;
    }
    modeGivenUp = 0;
    return true;
}

bool TerminalSignals::continuedInForeground()
{
    const bool continued = continuedInForegroundSeen != 0;
    continuedInForegroundSeen = 0;
    return continued;
}

bool TerminalSignals::continuePending()
{
    return continuedInForegroundSeen != 0;
}
