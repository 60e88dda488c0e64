#include "posix/raw_mode.h"

#include <termios.h>

#include "posix/posix_call.h"
#include "posix/signals_held_back.h"

namespace {

// What cfmakeraw() makes, but for the output, and flow control off in both
// directions.
termios rawMode(termios mode)
{
    // No break, parity or eighth-bit handling of the input: every byte as
    // it came. Enter stays CR (no INLCR, IGNCR, ICRNL). No flow control
    // (IXON, IXOFF): Ctrl+S and Ctrl+Q are keys like the others.
    mode.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    // No line input (ICANON) and no echo (ECHO, ECHONL): one key, unseen.
    // No signal keys (ISIG): Ctrl+C, Ctrl+Z and Ctrl+\ are keys. No
    // extended input processing (IEXTEN): Ctrl+V and Ctrl+O are keys too.
    mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
    // Eight bits a character, no parity: a UTF-8 or KOI8-R byte whole.
    mode.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    mode.c_cflag |= CS8;
    // A read returns as soon as one byte has come, and waits for it.
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    // The output is left as it was (OPOST, ONLCR): the texts were written in
    // the user's mode and a line break must stay one.
    return mode;
}

termios rawModeOf(const termios& userMode)
{
    return rawMode(userMode);
}

// tcsetattr succeeds if any part of the change took: raw only if making it
// raw would change nothing more.
bool isRaw(const termios& mode)
{
    const termios raw = rawMode(mode);
    return mode.c_iflag == raw.c_iflag && mode.c_lflag == raw.c_lflag && mode.c_cflag == raw.c_cflag &&
           mode.c_cc[VMIN] == raw.c_cc[VMIN] && mode.c_cc[VTIME] == raw.c_cc[VTIME];
}

// TCSAFLUSH also drops input still pending: keys typed before the wait
// must not answer it, and what follows the key must not reach the shell.
bool setMode(int terminal, const termios& mode)
{
    return retryOnInterrupt([&] { return tcsetattr(terminal, TCSAFLUSH, &mode); }) == 0;
}

}  // namespace

RawMode::RawMode(int terminal) : terminal_(terminal)
{
    // Outside the foreground with SIGTTOU ignored, the terminal is not ours
    // to change: no wait.
    if (!saveUserMode(terminal) || !mayChangeMode(terminal)) {
        return;
    }
    const SignalsHeldBack heldBack{asynchronousSignals()};
    signals_.emplace(terminal);
    const termios raw = rawMode(userMode());
    TerminalSignals::continueWith(raw);
    termios applied{};
    applied_ = setMode(terminal, raw) && tcgetattr(terminal, &applied) == 0 && isRaw(applied);
    if (applied_) {
        // As the terminal has it: a stopped program finds its own mode left
        // on by a shell that keeps none, and must not take it for the user's.
        TerminalSignals::continueWith(applied, rawModeOf);
    } else {
        setMode(terminal, userMode());
        signals_.reset();
    }
}

RawMode::~RawMode()
{
    restore();
}

bool RawMode::restore()
{
    if (!signals_) {
        return true;
    }
    applied_ = false;
    const SignalsHeldBack heldBack{asynchronousSignals()};
    // TCSAFLUSH: what follows the key must not reach the shell.
    const bool restored = putUserModeBack(terminal_, TCSAFLUSH);
    signals_.reset();
    return restored;
}
