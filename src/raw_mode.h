#pragma once

#include <termios.h>

// Owns the terminal's raw mode for the key wait: saves the mode, applies
// the raw one, and puts the saved one back (checked). While it guards, a
// signal that ends the program puts the saved mode back first; SIGTSTP puts
// it back and stops, SIGCONT in the foreground makes the terminal raw again.
// Outside the terminal's foreground process group the mode is never changed.
class RawModeGuard {
public:
    explicit RawModeGuard(int terminal);
    RawModeGuard(const RawModeGuard&) = delete;
    RawModeGuard& operator=(const RawModeGuard&) = delete;
    ~RawModeGuard();

    // Whether the terminal is raw: the whole change took.
    [[nodiscard]] bool applied() const { return applied_; }
    // Puts the saved mode back; false if that failed.
    bool restore();

private:
    int terminal_;
    termios saved_{};
    bool guarding_ = false;  // the mode is saved and the handlers are in place
    bool applied_ = false;
};

// While it lives, a signal that ends the program first puts back the
// terminal's mode as it was when the keeper was made, for the time another
// part of the program (the line editor) has the terminal in a mode of its
// own. Job control stays with that part.
class ModeKeeper {
public:
    explicit ModeKeeper(int terminal);
    ModeKeeper(const ModeKeeper&) = delete;
    ModeKeeper& operator=(const ModeKeeper&) = delete;
    ~ModeKeeper();

private:
    bool keeping_ = false;
};
