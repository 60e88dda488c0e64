#pragma once

// libedit's drawing on its way to the terminal. libedit goes down a row by
// a line feed, inside a line that wraps as well; a terminal that keeps track
// of the lines its rows were wrapped from (kitty) takes a line feed as the
// end of one, and at a new width lays the rows out again as lines of their
// own. Here each line feed libedit sends while the line is edited is sent as
// a carriage return and an index (ESC D), which goes down a row as a line
// feed does, scrolling at the bottom, and leaves the line whole; the one that
// ends the line stays a line feed.

#include <cstddef>
#include <cstdio>

struct EditorOutput {
    std::FILE* terminal = nullptr;  // where the drawing goes
    bool downByIndex = false;       // the terminal goes down by ESC D (VT100 and after)
    bool lineEnding = false;        // libedit was given the key that ends the line
    std::size_t feedsHeld = 0;      // line feeds sent since then
};

// A stream that sends what libedit writes to `output.terminal`.
std::FILE* openEditorOutput(EditorOutput& output);
// libedit asks for another key: the line goes on, and the line feeds held
// are sent as what they were, moves down its rows.
void editorLineGoesOn(EditorOutput& output);
// The line is read: of the line feeds held, the last is sent as one.
void editorLineRead(EditorOutput& output);
