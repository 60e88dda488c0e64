// The terminal's one owner: its modes, its signals, its waits.

#include "posix/terminal.h"

#include <array>
#include <cassert>
#include <cerrno>
#include <cstddef>
#include <ctime>
#include <fcntl.h>
#include <initializer_list>
#include <poll.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <unistd.h>

#include "posix/posix_call.h"

namespace {

// Holds the signals of a set back while it lives; they are delivered, if
// they came, once it ends.
class SignalsHeldBack {
public:
    explicit SignalsHeldBack(const sigset_t& signals) { sigprocmask(SIG_BLOCK, &signals, &previous_); }
    SignalsHeldBack(const SignalsHeldBack&) = delete;
    SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;
    ~SignalsHeldBack() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

private:
    sigset_t previous_{};
};

// What the signal handlers need, set before they are installed.
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): a signal handler can reach only plain globals
int heldTerminal = -1;
termios savedUserMode{};
dev_t userTerminal = 0;  // the terminal device whose mode savedUserMode is
bool userModeSaved = false;
ProgramMode describedMode{};  // the program's mode, as made of the user's
termios programMode{};        // as the terminal has it once set
bool programModeKnown = false;
volatile std::sig_atomic_t continuedInForegroundSeen = 0;
volatile std::sig_atomic_t continuesInForeground = 0;  // counted, for a read about to begin
// The terminal has not had the program's mode since a stop set the user's
// or a continue came in the background.
volatile std::sig_atomic_t modeGivenUp = 0;
volatile std::sig_atomic_t resizeSeen = 0;
bool terminalHeld = false;  // a TerminalHold lives

std::array<struct sigaction, NSIG> previousActions{};
std::array<bool, NSIG> caught{};
struct sigaction previousResizeAction {};

// Made by the first TerminalHold, before any handler is installed, so that
// a handler can install one again with nothing but sigaction; a run that
// never holds the terminal (its output piped) does not make them.
sigset_t asynchronousSignals{};
sigset_t everySignal{};
sigset_t jobControlSignals{};
bool signalSetsMade = false;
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

// The signals that may come at any time (all but the faults, one of which
// raised while blocked would end the process at once): the handlers keep
// them out while they run, and they are held back while the mode changes.
// Every signal is held back while the handlers are installed (the faults
// too, which only another process can send there). Stops and continues are
// held back while the terminal is held, but for the waits.
void makeSignalSets()
{
    if (signalSetsMade) {
        return;
    }
    sigemptyset(&asynchronousSignals);
    for (const int s : endingSignals) {
        if (s != SIGSEGV && s != SIGBUS && s != SIGFPE && s != SIGILL && s != SIGTRAP && s != SIGSYS) {
            sigaddset(&asynchronousSignals, s);
        }
    }
    const int last = SIGRTMAX;
    for (int s = SIGRTMIN; s <= last; ++s) {
        sigaddset(&asynchronousSignals, s);
    }
    sigemptyset(&jobControlSignals);
    for (const int s : {SIGTSTP, SIGCONT}) {
        sigaddset(&asynchronousSignals, s);
        sigaddset(&jobControlSignals, s);
    }
    sigfillset(&everySignal);
    signalSetsMade = true;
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

// Sets the program's mode as the description makes it of the user's, and
// keeps it as the terminal then has it: a stopped program finds its own
// mode left on by a shell that keeps none, and must not take it for the
// user's. Async-signal-safe. Whether it was set.
bool setDescribedMode(int when)
{
    const termios made = describedMode.of(savedUserMode, describedMode.base);
    if (retryOnInterrupt([&] { return tcsetattr(heldTerminal, when, &made); }) != 0) {
        return false;
    }
    if (tcgetattr(heldTerminal, &programMode) != 0) {
        programMode = made;
    }
    programModeKnown = true;
    return true;
}

// After a stop, the mode the terminal has as the program takes it back is
// the user's: a change made meanwhile (stty at a shell that keeps no mode of
// its own) is kept, and the program's mode is made of it anew. Not the
// program's own mode, which a shell that keeps none leaves on after a stop
// by SIGSTOP. Async-signal-safe.
void saveUserModeAgain()
{
    termios now{};
    if (tcgetattr(heldTerminal, &now) != 0 || (programModeKnown && sameMode(now, programMode))) {
        return;
    }
    savedUserMode = now;
}

// For the handlers: sets the user's mode (and drops pending input if asked)
// only from the foreground, and never stops the process for it (SIGTTOU
// held back). Only async-signal-safe calls.
void setUserModeQuietly(bool dropInput)
{
    sigset_t ttou;
    sigset_t previous;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &previous);
    if (inForeground(heldTerminal)) {
        tcsetattr(heldTerminal, TCSANOW, &savedUserMode);
        if (dropInput) {
            tcflush(heldTerminal, TCIFLUSH);
        }
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

// For the handlers, once the program goes on: in the foreground the
// program's mode is set again, made anew if the user's was taken again; in
// the background it is given up until the program has the terminal again.
// Async-signal-safe. Whether the process is in the foreground.
bool resumeQuietly()
{
    sigset_t ttou;
    sigset_t previous;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &previous);
    const bool foreground = inForeground(heldTerminal);
    if (!foreground) {
        modeGivenUp = 1;
    } else {
        if (modeGivenUp != 0) {
            saveUserModeAgain();
            modeGivenUp = 0;
        }
        if (programModeKnown) {
            setDescribedMode(TCSANOW);
        }
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return foreground;
}

// No handler has SA_RESTART: a wait or a read the signal interrupts must
// end, so that the program's mode is set again (and the line drawn again)
// before the next key. SIGTTIN and SIGTTOU are not caught: their default
// stop is what makes a job in the background wait for `fg`, and the kernel
// sends them only where the program would touch a terminal it has not got.
struct sigaction actionOf(void (*handler)(int), int flags)
{
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    action.sa_mask = asynchronousSignals;
    return action;
}

extern "C" void onEndingSignal(int signalNumber)
{
    setUserModeQuietly(true);
    // SA_RESETHAND has made the action the default one again; the signal is
    // delivered anew as soon as the handler returns (a fault, by the same
    // instruction once more).
    raise(signalNumber);
}

extern "C" void onStop(int /*signalNumber*/)
{
    const int savedErrno = errno;
    setUserModeQuietly(false);
    modeGivenUp = 1;
    // Stopped by the signal's default action, as if never caught: the
    // program alone, not its process group (a script that started it may
    // already be stopped, and continued with it). signal() where the rest
    // use sigaction: the default action wants no mask and no flags, and
    // signal() is async-signal-safe too.
    signal(SIGTSTP, SIG_DFL);
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
    raise(SIGTSTP);
    const struct sigaction again = actionOf(onStop, 0);
    sigaction(SIGTSTP, &again, nullptr);
    // Continued, SIGCONT's handler sets the program's mode again. But the
    // kernel discards the stop in an orphaned process group (the program
    // leads its own session: a terminal emulator's -e, tmux, exec), and no
    // continue follows: the program goes on in its own mode at once.
    sigset_t pending;
    if (sigpending(&pending) == 0 && sigismember(&pending, SIGCONT) == 0) {
        resumeQuietly();
    }
    errno = savedErrno;
}

extern "C" void onContinue(int /*signalNumber*/)
{
    const int savedErrno = errno;
    // In the background the terminal is someone else's; the program goes on
    // and takes it back once it is in the foreground again.
    if (resumeQuietly()) {
        continuedInForegroundSeen = 1;
        continuesInForeground = continuesInForeground + 1;
    }
    errno = savedErrno;
}

extern "C" void onResize(int /*signalNumber*/)
{
    resizeSeen = 1;
}

// A signal the parent chose to ignore stays ignored: its action is put
// back. One call a signal where nothing was ignored; every signal is held
// back meanwhile, so one that comes between the two calls waits, and
// ignored again it is dropped.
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
    const struct sigaction dying = actionOf(onEndingSignal, static_cast<int>(SA_RESETHAND));
    for (const int s : endingSignals) {
        catchUnlessIgnored(s, dying);
    }
    const int last = SIGRTMAX;
    for (int s = SIGRTMIN; s <= last; ++s) {
        catchUnlessIgnored(s, dying);
    }
    catchUnlessIgnored(SIGTSTP, actionOf(onStop, 0));
    catchUnlessIgnored(SIGCONT, actionOf(onContinue, 0));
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

// Whether a change of mode from here would be carried out and is the
// program's to make: in the foreground always; in the background the kernel
// stops the process until it is in the foreground, unless SIGTTOU is ignored
// or blocked, in which case the change would go through and disturb whoever
// has the terminal.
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

// Saves the terminal's mode as the user has it, once a device, before the
// program first changes it. False if the mode cannot be read.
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

// Sets the program's mode again if a stop or the background took it away
// and the program is in the foreground now; false while it is not (or the
// mode cannot be set).
bool setProgramModeAgain()
{
    if (modeGivenUp == 0) {
        return true;
    }
    if (!inForeground(heldTerminal)) {
        return false;
    }
    saveUserModeAgain();
    // Not quietly: should the terminal be taken away meanwhile, the kernel
    // stops the program until it is given back.
    if (programModeKnown && !setDescribedMode(TCSANOW)) {
        return false;
    }
    modeGivenUp = 0;
    return true;
}

// A standard descriptor open on the controlling terminal (the one /dev/tty
// names); -1 if none is.
int standardTerminal()
{
    const pid_t session = getsid(0);
    for (const int fd : std::array{STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (isatty(fd) == 1 && tcgetsid(fd) == session) {
            return fd;
        }
    }
    return -1;
}

// Continued in the background, a wait looks this often whether it has the
// terminal again: bash and zsh bring a running job to the foreground
// without a continue.
constexpr std::chrono::milliseconds foregroundCheck{50};

}  // namespace

bool inForeground(int terminal)
{
    return tcgetpgrp(terminal) == getpgrp();
}

const termios& userMode()
{
    return savedUserMode;
}

bool ignoredByParent(int signalNumber)
{
    struct sigaction action {};
    return sigaction(signalNumber, nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
}

ControllingTerminal::ControllingTerminal() : descriptor_(open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC))
{
    if (descriptor_ < 0 && (errno == EMFILE || errno == ENFILE)) {
        borrowed_ = true;
        descriptor_ = standardTerminal();
    }
}

ControllingTerminal::~ControllingTerminal()
{
    if (descriptor_ >= 0 && !borrowed_) {
        close(descriptor_);
    }
}

TerminalHold::TerminalHold(int terminal, Resizes resizes) : terminal_(terminal), resizes_(resizes)
{
    assert(!terminalHeld);
    makeSignalSets();
    // Held back from the first moment, so that no stop or continue lands
    // between two steps of a change of mode: each is let in only by the
    // waits, with the program's mode whole on the terminal or the user's.
    sigset_t held = jobControlSignals;
    if (resizes_ == Resizes::watched) {
        sigaddset(&held, SIGWINCH);
    }
    sigprocmask(SIG_BLOCK, &held, &open_);
    reading_ = open_;
    if (resizes_ == Resizes::watched) {
        sigaddset(&reading_, SIGWINCH);
    }
    // SIGTTOU as the parent left it: saving may have to wait for the
    // foreground.
    held_ = saveUserMode(terminal) && mayChangeMode(terminal);
    const SignalsHeldBack heldBack{everySignal};
    terminalHeld = true;
    heldTerminal = terminal;
    programModeKnown = false;
    continuedInForegroundSeen = 0;
    modeGivenUp = 0;
    resizeSeen = 0;
    if (resizes_ == Resizes::watched) {
        // Whenever it is let in, the window's signal ends a wait (its
        // default is to be ignored).
        const struct sigaction resize = actionOf(onResize, 0);
        sigaction(SIGWINCH, &resize, &previousResizeAction);
    }
    if (held_) {
        catchSignals();
    }
}

TerminalHold::~TerminalHold()
{
    {
        const SignalsHeldBack heldBack{asynchronousSignals};
        if (held_ && !userModeSet_) {
            // Pending input stays: answers typed ahead.
            setUserMode(TCSADRAIN);
        }
        releaseSignals();
        if (resizes_ == Resizes::watched) {
            sigaction(SIGWINCH, &previousResizeAction, nullptr);
            resizeSeen = 0;
        }
        programModeKnown = false;
        terminalHeld = false;
    }
    // A stop held back comes now, by its default action, the user's mode on.
    sigprocmask(SIG_SETMASK, &open_, nullptr);
}

std::optional<termios> TerminalHold::modeNow() const
{
    termios mode{};
    if (tcgetattr(terminal_, &mode) != 0) {
        return std::nullopt;
    }
    return mode;
}

std::optional<termios> TerminalHold::setProgramMode(const ProgramMode& mode, int when)
{
    if (!held_) {
        return std::nullopt;
    }
    // The description first, then the change: stops and continues are held
    // back meanwhile, and a handler that runs between the two (one that ends
    // the program) needs neither.
    describedMode = mode;
    userModeSet_ = false;
    if (!setDescribedMode(when)) {
        return std::nullopt;
    }
    return programMode;
}

bool TerminalHold::setUserMode(int when)
{
    if (!held_) {
        return true;
    }
    // Given up first: a continue let in after finds no mode of the
    // program's to set.
    programModeKnown = false;
    userModeSet_ = true;
    // A job put in the background has had it set as it stopped, and the
    // terminal now belongs to someone else.
    if (!mayChangeMode(terminal_)) {
        return true;
    }
    return retryOnInterrupt([&] { return tcsetattr(terminal_, when, &savedUserMode); }) == 0;
}

int TerminalHold::awaitByte(std::optional<std::chrono::milliseconds> timeout)
{
    if (!setProgramModeAgain() && !timeout) {
        timeout = foregroundCheck;
    }
    std::optional<timespec> wait;
    if (timeout) {
        const auto milliseconds = timeout->count();
        // time_t and long are 32 bits wide on some machines; a wait of the
        // key's deadline or the foreground check fits them.
        wait = timespec{.tv_sec = static_cast<time_t>(milliseconds / 1000),
                        .tv_nsec = static_cast<long>((milliseconds % 1000) * 1000000)};
    }
    const timespec* until = wait ? &*wait : nullptr;
    // On standard input (the editor's) pselect, whose set names the
    // descriptor waited for, as /proc shows it; elsewhere ppoll, which takes
    // any descriptor.
    if (terminal_ == STDIN_FILENO) {
        fd_set ready;
        FD_ZERO(&ready);
        FD_SET(STDIN_FILENO, &ready);
        return pselect(STDIN_FILENO + 1, &ready, nullptr, nullptr, until, &open_);
    }
    pollfd ready{terminal_, POLLIN, 0};
    return ppoll(&ready, 1, until, &open_);
}

ssize_t TerminalHold::readByte(char& byte)
{
    const std::sig_atomic_t continuesBefore = continuesInForeground;
    sigset_t heldBack;
    sigprocmask(SIG_SETMASK, &reading_, &heldBack);
    // A continue held back until now has been handled here: it ends the read
    // as one handled while the read waits would.
    ssize_t got = -1;
    if (continuesInForeground == continuesBefore) {
        got = ::read(terminal_, &byte, 1);
    } else {
        errno = EINTR;
    }
    const int readErrno = errno;
    sigprocmask(SIG_SETMASK, &heldBack, nullptr);
    errno = readErrno;
    return got;
}

// NOLINTNEXTLINE(readability-make-member-function-const): it takes the answer, which a second call does not get
bool TerminalHold::continuedInForeground()
{
    if (!held_) {
        return false;  // SIGCONT is not caught
    }
    const bool continued = continuedInForegroundSeen != 0;
    continuedInForegroundSeen = 0;
    return continued;
}

bool TerminalHold::resized()
{
    if (resizeSeen != 0) {
        resizeSeen = 0;
        static_cast<void>(resized());  // one more held back is the same change
        return true;
    }
    sigset_t pending;
    if (resizes_ == Resizes::ignored || sigpending(&pending) != 0 || sigismember(&pending, SIGWINCH) != 1) {
        return false;
    }
    sigset_t winch;
    sigemptyset(&winch);
    sigaddset(&winch, SIGWINCH);
    const timespec now{};
    return sigtimedwait(&winch, nullptr, &now) == SIGWINCH;
}
