#pragma once

#include <termios.h>

// The editor's mode, as a description of the user's mode: the mode libedit
// set as the line began (`libedit`), with the user's ISIG and signal keys
// put back in it, as the terminal's own line input has them, but the
// interrupt key, which the editor takes as a byte to show it before the
// program ends. Made anew of the user's mode when a stop changed it, for
// the rest of the line. Async-signal-safe.
termios editorModeOf(const termios& user, const termios& libedit);
