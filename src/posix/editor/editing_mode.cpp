#include "posix/editor/editing_mode.h"

#include <initializer_list>
#include <unistd.h>

termios editorModeOf(const termios& user, const termios& libedit)
{
    // libedit's mode turns the signal keys on and gives a key the user has
    // undefined its own default. The editor ends the program itself at the
    // interrupt key, by the user's ISIG and VINTR.
    termios mode = libedit;
    mode.c_lflag = (mode.c_lflag & ~static_cast<tcflag_t>(ISIG)) | (user.c_lflag & ISIG);
    for (const int key : {VQUIT, VSUSP}) {
        mode.c_cc[key] = user.c_cc[key];
    }
    mode.c_cc[VINTR] = _POSIX_VDISABLE;
    return mode;
}
