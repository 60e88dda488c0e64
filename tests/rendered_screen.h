#pragma once

// What a terminal shows for the bytes a program sent it, drawn by libvterm:
// for output whose look depends on the drawing (cursor movements standing
// for spaces, say), not on the bytes.

#include <string>
#include <string_view>
#include <vector>

#include <vterm.h>

// The lines of a `rows` x `columns` terminal after `bytes`, in UTF-8,
// trailing blanks dropped.
inline std::vector<std::string> renderedLines(const std::string& bytes, int rows = 24, int columns = 80)
{
    VTerm* terminal = vterm_new(rows, columns);
    vterm_set_utf8(terminal, 1);
    VTermScreen* screen = vterm_obtain_screen(terminal);
    vterm_screen_reset(screen, 1);
    vterm_input_write(terminal, bytes.data(), bytes.size());
    std::vector<std::string> lines;
    for (int row = 0; row < rows; ++row) {
        std::string line(static_cast<std::size_t>(columns) * 4, '\0');
        const VTermRect rect{row, row + 1, 0, columns};
        line.resize(vterm_screen_get_text(screen, line.data(), line.size(), rect));
        line.erase(line.find_last_not_of(' ') + 1);
        lines.push_back(line);
    }
    vterm_free(terminal);
    return lines;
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
        if ((c & 0xC0U) != 0x80U) {
            ++column;  // not a continuation byte: a character of its own
        }
    }
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
}
