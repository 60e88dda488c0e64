#pragma once

#include <optional>

#include "posix/terminal_signals.h"

// The key wait's raw mode: applied while it lives (if the whole change
// takes), the user's mode put back after (checked), with the terminal's
// signals owned meanwhile: a stop puts the user's mode back, a continue in
// the foreground makes the terminal raw again. Outside the terminal's
// foreground process group the mode is never changed.
class RawMode {
public:
    explicit RawMode(int terminal);
    RawMode(const RawMode&) = delete;
    RawMode& operator=(const RawMode&) = delete;
    ~RawMode();

    // Whether the terminal is raw: the whole change took.
    [[nodiscard]] bool applied() const { return applied_; }
    // Puts the user's mode back; false if that failed.
    bool restore();

private:
    int terminal_;
    std::optional<TerminalSignals> signals_;  // while the mode is the program's
    bool applied_ = false;
};
