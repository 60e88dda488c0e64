#pragma once

#include <csignal>
#include <termios.h>

// The terminal's mode as the user has it, and the signals while the program
// has put another one on the terminal (the key wait's raw mode, the line
// editor's). Outside the terminal's foreground process group the mode is
// never changed.

// Saves the terminal's mode as the user has it, once, before the program
// first changes it: the mode put back on every path (the end of an answer
// or of the key wait, a stop, a signal that ends the program). False if the
// mode cannot be read.
bool saveUserMode(int terminal);

// The mode saveUserMode() saved.
const termios& userMode();

// Whether the program's process group is the terminal's foreground one.
// Async-signal-safe.
bool inForeground(int terminal);

// Whether a change of mode from here would be carried out and is the
// program's to make: in the foreground always; in the background the kernel
// stops the process until it is in the foreground, unless SIGTTOU is ignored
// or blocked, in which case the change would go through and disturb whoever
// has the terminal.
bool mayChangeMode(int terminal);

// Puts the user's mode back (`when` as tcsetattr takes it) where the mode
// is the program's to change: a job put in the background has had it put
// back as it stopped, and the terminal now belongs to someone else. False
// if that failed.
bool putUserModeBack(int terminal, int when);

// The signals that may come at any time (all but the faults), which the
// handlers keep out while they run; held back while the program changes the
// mode or the handlers themselves.
const sigset_t& asynchronousSignals();

// Makes the program's mode (the key wait's raw one) of the user's.
using ProgramModeOf = termios (*)(const termios& userMode);

// While it lives, the program owns the signals that concern the terminal:
// a signal that ends the program puts the user's mode back, drops unread
// input and ends the program by that same signal; SIGTSTP puts the user's
// mode back and stops the program alone, not its process group; SIGCONT in
// the foreground puts the mode of continueWith() back and is remembered for
// continuedInForeground(); in the background the terminal is left alone
// until takeModeBack() finds the program in the foreground again (bash and
// zsh send no continue to a job that runs). The mode the terminal has when
// the program takes it back after a stop is the user's from then on. A stop
// the kernel discards (an orphaned process group) puts the program's mode
// back at once. A signal the parent chose to ignore (nohup) stays ignored.
// The user's mode must be saved first; one lives at a time.
class TerminalSignals {
public:
    explicit TerminalSignals(int terminal);
    TerminalSignals(const TerminalSignals&) = delete;
    TerminalSignals& operator=(const TerminalSignals&) = delete;
    ~TerminalSignals();

    // The mode a continue in the foreground puts back; none until it is
    // given. With `modeOf` it is made anew of the user's mode when that is
    // taken again. To be called with SIGCONT held back.
    static void continueWith(const termios& mode, ProgramModeOf modeOf = nullptr);
    // Puts the program's mode back if a stop or the background took it
    // away and the program is in the foreground now; false while it is not
    // (or the mode cannot be set). To be called with SIGTSTP and SIGCONT
    // held back.
    static bool takeModeBack();
    // Whether the program was continued in the foreground since last asked;
    // continuePending() asks without taking the answer.
    static bool continuedInForeground();
    static bool continuePending();
};
