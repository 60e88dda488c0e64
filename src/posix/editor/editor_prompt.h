#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The prompt libedit draws before an answer. libedit draws its prompt from
// the start of the row, where it believes the cursor to be: a carriage
// return first makes that so, and the prompt is the program's text since
// its last line break, already there, drawn again in place from its first
// row and wrapped as the terminal wraps it.

// Marks in a prompt the characters libedit writes as they are and does not
// count as columns.
inline constexpr char literalMark = '\1';

// The cells `text` (code page 866) takes once written from the start of a
// row `width` columns wide (0: unknown, no wrapping), up to the cursor's:
// each full row, then those before the cursor on its own. Tabs are spaces
// here, to the stop the terminal moves them to at that width: libedit's
// cursor arithmetic knows them only as columns.
std::string promptCells(std::string_view text, std::size_t width);

// The prompt that draws `cells` (code page 866) again in place from the
// start of their first row, in the terminal's character set; empty for no
// cells.
std::string promptFor(const std::string& cells);

// Where libedit has put the line it drew after a prompt `promptWidth`
// columns wide, in rows below the prompt's.
struct EditorRows {
    std::size_t cursor;  // the cursor's
    std::size_t last;    // the line's end's
    std::size_t column;  // the cursor's, on its row
};

// `line` laid out as libedit lays it out in a window `width` columns wide
// (0: unknown, no wrapping), the cursor before its character `cursor`: a
// row full starts the next, a wide character that does not fit goes to the
// next whole, a tab fills to the next stop of 8 and may wrap, a control
// character shows as two (^X), another unprintable one as \U+ and its code.
EditorRows editorRows(std::size_t promptWidth, std::wstring_view line, std::size_t cursor, std::size_t width);
