#pragma once

#include <csignal>
#include <sys/types.h>
#include <termios.h>

// Saves the terminal's mode as the user has it, once, before the program
// first changes it: the mode put back on every path (the end of an answer
// or of the key wait, a stop, a signal that ends the program). False if the
// mode cannot be read.
bool saveUserMode(int terminal);

// Owns the terminal's raw mode for the key wait: applies the raw mode and
// puts the user's mode back (checked). While it guards, a signal that ends
// the program puts the user's mode back first; SIGTSTP puts it back and
// stops, SIGCONT in the foreground makes the terminal raw again. Outside the
// terminal's foreground process group the mode is never changed.
class RawModeGuard {
public:
    explicit RawModeGuard(int terminal);
    RawModeGuard(const RawModeGuard&) = delete;
    RawModeGuard& operator=(const RawModeGuard&) = delete;
    ~RawModeGuard();

    // Whether the terminal is raw: the whole change took.
    [[nodiscard]] bool applied() const { return applied_; }
    // Puts the user's mode back; false if that failed.
    bool restore();

private:
    int terminal_;
    bool guarding_ = false;  // the mode is saved and the handlers are in place
    bool applied_ = false;
};

// The signals and the mode while the line editor has the terminal, as the
// key wait has them: a signal that ends the program puts the user's mode
// back, drops unread input and ends the program by that same signal;
// SIGTSTP puts the user's mode back and stops the program alone; SIGCONT in
// the foreground puts the editor's mode back (the one the terminal had when
// the first byte was read) and says that the line must be drawn again. The
// mode is changed from the foreground only. Stops and continues are held
// back but while a byte is awaited, so that they come between two keys.
// When the guard ends, the user's mode is put back, keys typed ahead kept.
class EditorModeGuard {
public:
    explicit EditorModeGuard(int terminal);
    EditorModeGuard(const EditorModeGuard&) = delete;
    EditorModeGuard& operator=(const EditorModeGuard&) = delete;
    ~EditorModeGuard();

    // False if the user's mode could not be saved: nothing is guarded.
    [[nodiscard]] bool guarding() const { return guarding_; }
    // One byte of the terminal, stops and continues let in while it waits:
    // -1 with EINTR if a signal came first.
    ssize_t readByte(char& byte);
    // Whether the program was continued in the foreground since last asked.
    static bool continuedInForeground();

private:
    int terminal_;
    sigset_t waiting_{};  // the signal mask while a byte is awaited
    bool guarding_ = false;
    bool editorModeKept_ = false;
};
