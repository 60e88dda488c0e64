// The key wait on a POSIX terminal.

#include "console.h"

#include <termios.h>

#include "posix/key_read.h"
#include "posix/raw_mode.h"
#include "posix/terminal.h"

int waitForKey()
{
    // The terminal itself: standard input may have ended or be a file.
    const ControllingTerminal device;
    if (device.descriptor() < 0) {
        return -1;
    }
    TerminalHold terminal{device.descriptor(), TerminalHold::Resizes::ignored};
    // Outside the foreground with SIGTTOU ignored, the terminal is not ours
    // to change: no wait.
    if (!terminal.held()) {
        return -1;
    }
    // TCSAFLUSH also drops input still pending: keys typed before the wait
    // must not answer it, and what follows the key must not reach the shell.
    const auto raw = terminal.setProgramMode({rawModeOf, {}}, TCSAFLUSH);
    int key = -1;
    if (raw && isRaw(*raw)) {
        key = readKey(terminal);
    }
    if (!terminal.setUserMode(TCSAFLUSH)) {
        key = -1;
    }
    return key;
}
