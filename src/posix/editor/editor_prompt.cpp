#include "posix/editor/editor_prompt.h"

#include <cwchar>
#include <cwctype>

#include "posix/terminal_charset.h"

namespace {

// The columns a printable character takes.
std::size_t cellsOf(wchar_t c)
{
    const int columns = ::wcwidth(c);  // POSIX, in glibc's wchar.h
    return columns > 0 ? static_cast<std::size_t>(columns) : 0;
}

// libedit's drawing position while it lays out a line.
struct Layout {
    std::size_t width = 0;  // 0: no wrapping
    std::size_t row = 0;
    std::size_t column = 0;

    // Whether `columns` more cells fit on the row.
    [[nodiscard]] bool fits(std::size_t columns) const { return width == 0 || column + columns <= width; }

    void put(std::size_t columns)
    {
        column += columns;
        if (width > 0 && column >= width) {
            ++row;
            column = 0;
        }
    }

    void add(wchar_t c)
    {
        if (c >= L' ' && c < L'\x7f') {
            put(1);  // the answer's usual characters, without a look-up
            return;
        }
        if (c == L'\t') {
            do {
                put(1);
            } while (column % 8 != 0);
            return;
        }
        if (c == L'\n') {
            ++row;
            column = 0;
            return;
        }
        if (c < 0x100 && std::iswcntrl(static_cast<wint_t>(c)) != 0) {
            put(1);  // ^
            put(1);
            return;
        }
        if (std::iswprint(static_cast<wint_t>(c)) == 0) {
            const std::size_t shown = c > 0xffff ? 8 : 7;  // \U+ and 5 or 4 hex digits
            for (std::size_t i = 0; i < shown; ++i) {
                put(1);
            }
            return;
        }
        // One that does not fit goes whole to the next row; one wider than
        // a row takes a row of its own, as the terminal has it.
        const std::size_t cells = cellsOf(c);
        if (!fits(cells) && column > 0) {
            ++row;
            column = 0;
        }
        put(cells);
    }
};

}  // namespace

std::string promptCells(std::string_view text, std::size_t width)
{
    std::string cells;
    std::size_t column = 0;    // on the row the cursor is on
    bool wrapPending = false;  // the last column is written, the cursor waits on it
    for (const char c : text) {
        if (c == '\t') {
            std::size_t stop = (column / 8 + 1) * 8;
            if (width > 0 && stop > width - 1) {
                stop = width - 1;  // a tab never wraps
            }
            if (!wrapPending && stop > column) {
                cells.append(stop - column, ' ');
                column = stop;
            }
            continue;
        }
        if (wrapPending) {
            column = 0;
        }
        cells += c;
        ++column;
        wrapPending = width > 0 && column == width;
    }
    return cells;
}

std::string promptFor(const std::string& cells)
{
    if (cells.empty()) {
        return {};
    }
    std::string text = {literalMark, '\r', literalMark};
    const auto& output = terminalOutputEncoding();
    for (const char& c : cells) {
        text += inTerminalCharset(c, output);
    }
    return text;
}

EditorRows editorRows(std::size_t promptWidth, std::wstring_view line, std::size_t cursor, std::size_t width)
{
    Layout layout{width};
    for (std::size_t i = 0; i < promptWidth; ++i) {
        layout.put(1);
    }
    EditorRows rows{0, 0, 0};
    bool cursorSet = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (i == cursor) {
            rows.cursor = layout.row;
            rows.column = layout.column;
            // On a wide character that does not fit, the cursor is where it goes.
            if (cellsOf(line[i]) > 1 && layout.column > 0 && !layout.fits(cellsOf(line[i]))) {
                ++rows.cursor;
                rows.column = 0;
            }
            cursorSet = true;
        }
        layout.add(line[i]);
    }
    rows.last = layout.row;
    if (!cursorSet) {
        rows.cursor = layout.row;
        rows.column = layout.column;
    }
    return rows;
}
