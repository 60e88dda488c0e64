#include "posix/editor/editing_mode.h"

#include <algorithm>
#include <cerrno>
#include <termios.h>
#include <unistd.h>

#include "posix/posix_call.h"
#include "posix/signals_held_back.h"

namespace {

// libedit's mode turns the signal keys on and gives a key the user has
// undefined its own default: the user's ISIG and signal keys are put back
// in it, as the terminal's own line input has them. The interrupt key comes
// as a byte: the editor shows it and ends the program itself, by the user's
// ISIG and VINTR. False if the mode cannot be set.
bool withUsersSignalKeys(int terminal, termios& editorMode)
{
    const termios& user = userMode();
    termios mode = editorMode;
    mode.c_lflag = (mode.c_lflag & ~static_cast<tcflag_t>(ISIG)) | (user.c_lflag & ISIG);
    for (const int key : {VQUIT, VSUSP}) {
        mode.c_cc[key] = user.c_cc[key];
    }
    mode.c_cc[VINTR] = _POSIX_VDISABLE;
    if (mode.c_lflag == editorMode.c_lflag && std::ranges::equal(mode.c_cc, editorMode.c_cc)) {
        return true;
    }
    if (retryOnInterrupt([&] { return tcsetattr(terminal, TCSANOW, &mode); }) != 0) {
        return false;
    }
    editorMode = mode;
    return true;
}

}  // namespace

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

void EditingMode::takeEditorMode()
{
    if (signals_ && !editorModeKept_) {
        termios editorMode{};
        editorModeKept_ = tcgetattr(terminal_, &editorMode) == 0 && withUsersSignalKeys(terminal_, editorMode);
        if (editorModeKept_) {
            TerminalSignals::continueWith(editorMode);
        }
    }
}

ssize_t EditingMode::readByte(char& byte)
{
    takeEditorMode();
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
