#pragma once

#include <termios.h>

// Owns the terminal's raw mode for the key wait: saves the mode, applies
// the raw one, and puts the saved one back, also when a signal ends the
// program while the terminal is raw.
class RawModeGuard {
public:
    explicit RawModeGuard(int terminal);
    RawModeGuard(const RawModeGuard&) = delete;
    RawModeGuard& operator=(const RawModeGuard&) = delete;
    ~RawModeGuard();

    // Whether the terminal is raw: the whole change took.
    bool applied() const { return applied_; }
    // Puts the saved mode back; false if that failed.
    bool restore();

private:
    int terminal_;
    termios saved_{};
    bool savedOk_ = false;
    bool applied_ = false;
};
