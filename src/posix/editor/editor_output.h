#pragma once

// libedit's drawing on its way to the terminal. libedit goes down a row by
// a line feed, inside a line that wraps as well; a terminal that keeps track
// of the lines its rows were wrapped from (kitty) takes a line feed as the
// end of one, and at a new width lays the rows out again as lines of their
// own. Here each line feed libedit sends while the line is edited is sent as
// a carriage return and an index (ESC D), which goes down a row as a line
// feed does, scrolling at the bottom, and leaves the line whole; the one that
// ends the line stays a line feed. Where the line is drawn anew on rows just
// cleared, libedit leaves the blanks that end a row unwritten and goes down:
// a terminal then has a line's end there too. The blanks are written, and the
// terminal goes on to the next row by its own wrap.

#include <cstddef>
#include <cstdio>
#include <cwchar>

struct EditorOutput {
    int terminal = -1;          // where the drawing goes
    bool downByIndex = false;   // the terminal goes down by ESC D (VT100 and after)
    bool lineEnding = false;    // libedit was given the key that ends the line
    std::size_t feedsHeld = 0;  // line feeds sent since then
    bool wraps = false;         // the terminal wraps at its right margin (am)
    // While the line is drawn anew on rows cleared from the start of the
    // prompt's: the window's width, and where the drawing is.
    std::size_t redrawColumns = 0;
    std::size_t column = 0;
    std::mbstate_t state{};
    int escape = 0;  // 1: after ESC; 2: in a control sequence
};

// A stream that sends what libedit writes to `output.terminal` as it is
// flushed (libedit flushes after each drawing).
std::FILE* openEditorOutput(EditorOutput& output);
// libedit asks for another key: the line goes on, and the line feeds held
// are sent as what they were, moves down its rows.
void editorLineGoesOn(EditorOutput& output);
// The line is drawn anew at `columns` from the start of the prompt's row,
// on rows cleared (`columns` 0: that drawing is done).
void editorRedrawing(EditorOutput& output, std::size_t columns);
// The line is read: of the line feeds held, the last is sent as one.
void editorLineRead(EditorOutput& output);
