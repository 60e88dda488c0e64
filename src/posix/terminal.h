#pragma once

#include <chrono>
#include <csignal>
#include <optional>
#include <sys/types.h>
#include <termios.h>

// The terminal, and all the program does to it: the device the key wait
// reads, the user's mode saved and set again, every change of mode, every
// signal handler, and what a stop, a continue and the background do. The
// program's own modes are descriptions (ProgramMode), each made of the
// user's mode as it is now, and made anew whenever that changes: at a
// continue, and when the terminal is given back in the foreground. Outside
// the terminal's foreground process group the mode is never changed.

// A mode of the program's: `of(user, base)`, made of the user's mode and of
// `base`, what it builds on besides (for the editor, the mode libedit set).
// `of` is called in a signal handler too: it must be async-signal-safe.
struct ProgramMode {
    termios (*of)(const termios& user, const termios& base);
    termios base;
};

// Whether the program's process group is the terminal's foreground one.
// Async-signal-safe.
bool inForeground(int terminal);

// The user's mode as last saved: the one set again on every path (the end
// of an answer or of the key wait, a stop, a signal that ends the program).
const termios& userMode();

// Whether the parent left `signalNumber` ignored (nohup, a shell's trap): it
// then stays ignored.
bool ignoredByParent(int signalNumber);

// The terminal the key wait reads, whatever standard input is: /dev/tty, or,
// with no descriptor to spare (RLIMIT_NOFILE), a standard descriptor open on
// it. Closed as it ends, if it was opened.
class ControllingTerminal {
public:
    ControllingTerminal();
    ControllingTerminal(const ControllingTerminal&) = delete;
    ControllingTerminal& operator=(const ControllingTerminal&) = delete;
    ~ControllingTerminal();

    // -1 if there is none.
    [[nodiscard]] int descriptor() const { return descriptor_; }

private:
    int descriptor_ = -1;
    bool borrowed_ = false;
};

// While it lives, the program holds `terminal`. Stops and continues (and the
// window's signal, if watched) are held back but while a byte is awaited or
// read, so that each comes between two changes of mode, never inside one.
// Where the mode is the program's to change, the user's is saved (the first
// time for this device), and the terminal's signals are the program's: a
// signal that ends the program sets the user's mode, drops unread input and
// ends the program by that same signal; SIGTSTP sets the user's mode and
// stops the program alone, not its process group; SIGCONT in the foreground
// sets the program's mode again; in the background the terminal is left
// alone until the program finds itself in the foreground again. The mode the
// terminal has when the program takes it back after a stop is the user's
// from then on, and the program's is made anew of it. A stop the kernel
// discards (an orphaned process group) sets the program's mode again at
// once. A signal the parent chose to ignore stays ignored. As it ends, the
// user's mode is set again (input typed ahead kept) unless setUserMode() has
// done it, and the signals are given back. One lives at a time.
class TerminalHold {
public:
    enum class Resizes : bool { ignored, watched };

    TerminalHold(int terminal, Resizes resizes);
    TerminalHold(const TerminalHold&) = delete;
    TerminalHold& operator=(const TerminalHold&) = delete;
    ~TerminalHold();

    // False if the user's mode cannot be saved or is not the program's to
    // change (in the background with SIGTTOU ignored or blocked, a change
    // would go through and disturb whoever has the terminal): no mode is
    // set, no signal taken.
    [[nodiscard]] bool held() const { return held_; }
    // The terminal's mode now; none if it cannot be read.
    [[nodiscard]] std::optional<termios> modeNow() const;
    // Sets `mode`, made of the user's mode (`when`: TCSANOW, TCSADRAIN or
    // TCSAFLUSH), the one a continue sets again from now on; the mode as the
    // terminal then has it (a change succeeds if any part of it took), none
    // if it failed.
    std::optional<termios> setProgramMode(const ProgramMode& mode, int when);
    // Sets the user's mode again, the program's given up; false if that
    // failed.
    bool setUserMode(int when);

    // Waits until a byte can be read, for `timeout` if given, stops,
    // continues and the window's signal let in; first the program's mode is
    // set again if a stop or the background took it. As ppoll() returns, 0
    // also when it is time to look at the foreground again.
    int awaitByte(std::optional<std::chrono::milliseconds> timeout);
    // One byte, stops and continues let in while it is read: -1 with EINTR
    // if a signal came first, a continue among them.
    ssize_t readByte(char& byte);

    // Whether the program was continued in the foreground since last asked.
    bool continuedInForeground();
    // Whether the window's size changed since last asked (if watched).
    bool resized();

private:
    int terminal_;
    Resizes resizes_;
    bool held_ = false;
    bool userModeSet_ = false;  // by setUserMode(), since the last setProgramMode()
    sigset_t open_{};           // the signal mask as it was
    sigset_t reading_{};        // while a byte is read: stops and continues let in
};
