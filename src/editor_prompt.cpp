/*
 * Works out the screen row before the cursor from the text written, cuts it to a narrower window
 * and makes it a prompt that redraws it.
 */
#include "editor_prompt.h"

#include "terminal_charset.h"

std::string rowBeforeCursor(std::string_view text, std::size_t width)
{
    std::string row;
    bool wrapPending = false;  // the last column is written, the cursor waits on it
    for (const char c : text) {
        if (c == '\t') {
            std::size_t stop = (row.size() / 8 + 1) * 8;
            // At width 80, 76 cells give stop 80, cut to 79: three spaces.
            if (width > 0 && stop > width - 1) {
                stop = width - 1;  // a tab never wraps
            }
            if (!wrapPending && stop > row.size()) {
                row.append(stop - row.size(), ' ');
            }
            continue;
        }
        // A full row is dropped only when another character comes, so text ending exactly at the
        // edge keeps its row.
        if (wrapPending) {
            row.clear();
        }
        row += c;
        wrapPending = width > 0 && row.size() == width;
    }
    return row;
}

void fitRow(std::string& row, std::size_t width)
{
    if (width > 0 && row.size() >= width) {
        row.resize(width - 1);
    }
}

std::string promptFor(const std::string& row)
{
    if (row.empty()) {
        return {};
    }
    std::string text = {literalMark, '\r', literalMark};
    const auto& output = terminalOutputEncoding();
    for (const char& c : row) {
        text += inTerminalCharset(c, output);
    }
    return text;
}
