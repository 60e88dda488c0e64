#pragma once

#include <termios.h>

// The key wait's raw mode, as a description of the user's mode: one key,
// unseen, with no signal keys and the output as it was.

// What cfmakeraw() makes of the user's mode, but for the output, and flow
// control off in both directions. (`base` is not used: the raw mode is made
// of the user's alone.) Async-signal-safe.
termios rawModeOf(const termios& user, const termios& base);

// Whether `mode`, as the terminal took it, is raw: a change of mode
// succeeds if any part of it took.
bool isRaw(const termios& mode);
