#pragma once

// What a terminal shows for a program's output: the bytes are played into
// libvterm, a VT emulator, and its screen is read back as text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include <vterm.h>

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
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0U | (code >> 6U));
        out += static_cast<char>(0x80U | (code & 0x3FU));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0U | (code >> 12U));
        out += static_cast<char>(0x80U | ((code >> 6U) & 0x3FU));
        out += static_cast<char>(0x80U | (code & 0x3FU));
    } else {
        out += static_cast<char>(0xF0U | (code >> 18U));
        out += static_cast<char>(0x80U | ((code >> 12U) & 0x3FU));
        out += static_cast<char>(0x80U | ((code >> 6U) & 0x3FU));
        out += static_cast<char>(0x80U | (code & 0x3FU));
    }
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

// A line of UTF-8 text as a screen row shows it: tabs expanded to the next
// multiple of 8 columns, one column for each character (Cyrillic included).
inline std::string shownRow(const std::string& line)
{
    std::string row;
    std::size_t column = 0;
    for (const char c : line) {
        if (c == '\t') {
            const std::size_t stop = (column / 8 + 1) * 8;
            row.append(stop - column, ' ');
            column = stop;
            continue;
        }
        row += c;
        if ((static_cast<unsigned char>(c) & 0xC0U) != 0x80U) {
            ++column;
        }
    }
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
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
