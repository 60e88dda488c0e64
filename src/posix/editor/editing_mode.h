#pragma once

#include <csignal>
#include <optional>
#include <sys/types.h>

#include "posix/terminal_signals.h"

// The line editor's time on the terminal: the terminal's signals owned as
// the key wait owns them, with the editor's mode (the one the terminal had
// when the first byte was read) put back by a continue in the foreground,
// which also says that the line must be drawn again. Stops and continues are
// held back but while a byte is awaited, so that they come between two
// keys. When it ends, the user's mode is put back, keys typed ahead kept.
class EditingMode {
public:
    explicit EditingMode(int terminal);
    EditingMode(const EditingMode&) = delete;
    EditingMode& operator=(const EditingMode&) = delete;
    ~EditingMode();

    // False if the user's mode could not be saved: nothing is owned.
    [[nodiscard]] bool owned() const { return signals_.has_value(); }
    // Once a line, as libedit has put its mode on (again by readByte()): the
    // user's ISIG and signal keys put into it, but the interrupt key, which
    // the editor takes as a byte to show it before the program ends; that
    // mode is the one a continue puts back. To be called with SIGCONT held
    // back.
    void takeEditorMode();
    // One byte of the terminal, stops and continues let in while it waits:
    // -1 with EINTR if a signal came first.
    ssize_t readByte(char& byte);

private:
    int terminal_;
    sigset_t waiting_{};  // the signal mask while a byte is awaited
    std::optional<TerminalSignals> signals_;
    bool editorModeKept_ = false;
};
