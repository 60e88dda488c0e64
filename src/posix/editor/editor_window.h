#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "posix/editor/libedit.h"

// The window an answer is edited in, as libedit is told of it.

// The question for the cursor's place, in the one form asked (ECMA-48's
// device status report), and its answer ESC [ row ; column R.
inline constexpr std::string_view cursorQuery = "\033[6n";

// Whether the terminal type's terminfo entry (read through libtinfo, which
// libedit has loaded) says the terminal answers cursorQuery.
bool answersCursorQuery();

// Reads the terminal's answer to cursorQuery, waiting a while for it; the
// cursor's column (0 for the first), or none if no answer came in time.
// The bytes typed before it are added to `typedAhead`.
std::optional<std::size_t> readCursorReport(std::string& typedAhead);

// The window's width in columns; 0 if it cannot be told.
std::size_t terminalWidth();

// Whether the window is no larger than any screen. libedit takes the size
// itself as each line starts, so a line is edited only in such a window.
bool windowFits();

// Whether the window's size, as libedit would be told of it, is not the
// one libedit was last told of.
bool windowSizeChanged(const Libedit& lib, EditLine* editor);

// The window's new size for the editor, no larger than any screen.
void tellWindowSize(const Libedit& lib, EditLine* editor);
