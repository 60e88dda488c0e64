#include "posix/editor/editing_mode.h"

#include <cerrno>
#include <termios.h>
#include <unistd.h>

#include "posix/signals_held_back.h"

EditingMode::EditingMode(int terminal) : terminal_(terminal)
{
    sigset_t jobControl;
    sigemptyset(&jobControl);
    sigaddset(&jobControl, SIGTSTP);
    sigaddset(&jobControl, SIGCONT);
    sigprocmask(SIG_BLOCK, &jobControl, &waiting_);
    if (saveUserMode(terminal)) {
        signals_.emplace(terminal);
    }
}

EditingMode::~EditingMode()
{
    if (signals_) {
        const SignalsHeldBack heldBack{asynchronousSignals()};
        // The editor leaves its own idea of the user's mode on the terminal.
        // Pending input stays: answers typed ahead.
        putUserModeBack(terminal_, TCSADRAIN);
        signals_.reset();
    }
    // A stop held back comes now, by its default action, the user's mode on.
    sigprocmask(SIG_SETMASK, &waiting_, nullptr);
}

ssize_t EditingMode::readByte(char& byte)
{
    if (signals_ && !editorModeKept_) {
        termios editorMode{};
        editorModeKept_ = tcgetattr(terminal_, &editorMode) == 0;
        if (editorModeKept_) {
            TerminalSignals::continueWith(editorMode);
        }
    }
    sigset_t heldBack;
    sigprocmask(SIG_SETMASK, &waiting_, &heldBack);
    // A stop or continue held back until now has been handled here; a
    // continue handled while the read waits ends it.
    ssize_t got = -1;
    if (!TerminalSignals::continuePending()) {
        got = ::read(terminal_, &byte, 1);
    } else {
        errno = EINTR;
    }
    const int readErrno = errno;
    sigprocmask(SIG_SETMASK, &heldBack, nullptr);
    errno = readErrno;
    return got;
}
