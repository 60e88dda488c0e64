#pragma once

// What a terminal shows for the bytes a program sent it, drawn by libvterm:
// for output whose look depends on the drawing (cursor movements standing
// for spaces, say), not on the bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <vterm.h>

#include "core/utf8.h"

// A change of the window's size after the first `at` bytes of output.
struct Resize {
    std::size_t at;
    int rows;
    int cols;
};

struct Screen {
    std::vector<std::string> rows;  // UTF-8, trailing blanks dropped
    int cursorRow;
    int cursorColumn;

    bool operator==(const Screen&) const = default;
};

inline void appendUtf8(std::string& out, std::uint32_t code)
{
    const Utf8Bytes encoded = encodeUtf8(static_cast<char32_t>(code));
    out.append(encoded.bytes.data(), encoded.size);
}

inline std::string rowText(const VTermScreen* screen, int row, int cols)
{
    std::string text;
    for (int col = 0; col < cols; ++col) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen, VTermPos{row, col}, &cell);
        if (cell.chars[0] == 0) {
            text += ' ';
        }
        for (int k = 0; k < VTERM_MAX_CHARS_PER_CELL && cell.chars[k] != 0; ++k) {
            appendUtf8(text, cell.chars[k]);
        }
        if (cell.width > 1) {
            col += cell.width - 1;
        }
    }
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// `output` in UTF-8, on a screen of `rows` by `cols` to begin with.
inline Screen render(const std::string& output, int rows, int cols, const std::vector<Resize>& resizes = {})
{
    VTerm* terminal = vterm_new(rows, cols);
    vterm_set_utf8(terminal, 1);
    VTermScreen* screen = vterm_obtain_screen(terminal);
    vterm_screen_reset(screen, 1);
    std::size_t done = 0;
    for (const Resize& resize : resizes) {
        vterm_input_write(terminal, output.data() + done, resize.at - done);
        done = resize.at;
        vterm_set_size(terminal, resize.rows, resize.cols);
        rows = resize.rows;
        cols = resize.cols;
    }
    vterm_input_write(terminal, output.data() + done, output.size() - done);
    Screen shown{{}, 0, 0};
    for (int row = 0; row < rows; ++row) {
        shown.rows.push_back(rowText(screen, row, cols));
    }
    VTermPos cursor{};
    vterm_state_get_cursorpos(vterm_obtain_state(terminal), &cursor);
    shown.cursorRow = cursor.row;
    shown.cursorColumn = cursor.col;
    vterm_free(terminal);
    return shown;
}

inline std::string describe(const Screen& screen)
{
    std::string text;
    for (std::size_t i = 0; i < screen.rows.size(); ++i) {
        text += std::to_string(i) + "|" + screen.rows[i] + "\n";
    }
    return text + "cursor at row " + std::to_string(screen.cursorRow) + ", column " +
           std::to_string(screen.cursorColumn) + "\n";
}

// The lines of a `rows` x `columns` terminal after `bytes`, in UTF-8,
// trailing blanks dropped.
inline std::vector<std::string> renderedLines(const std::string& bytes, int rows = 24, int columns = 80)
{
    return render(bytes, rows, columns).rows;
}

// A line of text as a terminal draws it: tabs to the next multiple of 8
// columns (one column for each character), trailing blanks dropped.
inline std::string drawn(std::u8string_view line)
{
    std::string out;
    std::size_t column = 0;
    for (const char8_t c : line) {
        if (c == u8'\t') {
            out.append(8 - column % 8, ' ');
            column += 8 - column % 8;
            continue;
        }
        out += static_cast<char>(c);
        if (!isUtf8Continuation(c)) {
            ++column;  // a character of its own
        }
    }
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
}
