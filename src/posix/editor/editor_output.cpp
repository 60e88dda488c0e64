#include "posix/editor/editor_output.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <sys/types.h>

namespace {

constexpr std::string_view downARow = "\r\x1b"
                                      "D";

void sendFeedsHeld(EditorOutput& output)
{
    for (; output.feedsHeld > 0; --output.feedsHeld) {
        std::fwrite(downARow.data(), 1, downARow.size(), output.terminal);
    }
}

// The cells a character written takes.
std::size_t cellsOf(wchar_t c)
{
    const int cells = ::wcwidth(c);  // POSIX, in glibc's wchar.h
    return cells > 0 ? static_cast<std::size_t>(cells) : 0;
}

// The escape sequence begun goes on with `byte`: 1 after ESC, 2 inside a
// control sequence, 0 once it is over.
int escapeAfter(int escape, unsigned char byte)
{
    if (escape == 1) {
        return byte == '[' ? 2 : 0;
    }
    return byte < 0x40 || byte > 0x7e ? 2 : 0;
}

// Where the drawing is once a printable byte is written: a wrap pending is
// the column past the last.
void followText(EditorOutput& output, char byte)
{
    wchar_t c = 0;
    const std::size_t size = std::mbrtowc(&c, &byte, 1, &output.state);
    if (size == static_cast<std::size_t>(-2)) {
        return;
    }
    std::size_t cells = 1;
    if (size == static_cast<std::size_t>(-1)) {
        output.state = {};
    } else {
        cells = cellsOf(c);
    }
    // One that does not fit goes to the next row.
    output.column = output.column + cells > output.redrawColumns ? cells : output.column + cells;
}

// Where the drawing is once `byte` is written.
void follow(EditorOutput& output, char byte)
{
    const std::size_t width = output.redrawColumns;
    const auto code = static_cast<unsigned char>(byte);
    if (output.escape != 0) {
        output.escape = escapeAfter(output.escape, code);
    } else if (byte == '\x1b') {
        output.escape = 1;
    } else if (byte == '\r') {
        output.column = 0;
    } else if (byte == '\b') {
        output.column = output.column >= width ? width - 2 : output.column - std::min<std::size_t>(output.column, 1);
    } else if (byte == '\t') {
        output.column = std::min(width - 1, (output.column / 8 + 1) * 8);
    } else if (code >= 0x20) {
        followText(output, byte);
    }
}

// A move down to the next row as the line is drawn anew: the row's blanks
// written up to the right margin, and one more, which the terminal wraps,
// then back to the row's first column.
void padToNextRow(EditorOutput& output)
{
    for (; output.column < output.redrawColumns; ++output.column) {
        std::fputc(' ', output.terminal);
    }
    std::fputs(" \b", output.terminal);
    output.column = 0;
}

void writeRedrawn(EditorOutput& output, const char* bytes, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] == '\n' && output.escape == 0) {
            padToNextRow(output);
        } else {
            std::fputc(bytes[i], output.terminal);
            follow(output, bytes[i]);
        }
    }
}

// Once the key that ends the line is given, libedit goes down to the line's
// last row and then past it: each line feed waits to be told which of the
// two it is.
extern "C" ssize_t writeEditorOutput(void* cookie, const char* bytes, std::size_t size)
{
    EditorOutput& output = *static_cast<EditorOutput*>(cookie);
    if (output.redrawColumns > 1 && output.wraps) {
        writeRedrawn(output, bytes, size);
        std::fflush(output.terminal);
        return static_cast<ssize_t>(size);
    }
    const char* const end = bytes + size;
    for (const char* at = bytes; at != end;) {
        const auto* feed = static_cast<const char*>(
            output.downByIndex ? std::memchr(at, '\n', static_cast<std::size_t>(end - at)) : nullptr);
        const char* const textEnd = feed == nullptr ? end : feed;
        if (textEnd != at) {
            sendFeedsHeld(output);
            std::fwrite(at, 1, static_cast<std::size_t>(textEnd - at), output.terminal);
        }
        if (feed == nullptr) {
            break;
        }
        if (!output.lineEnding) {
            std::fwrite(downARow.data(), 1, downARow.size(), output.terminal);
        } else {
            sendFeedsHeld(output);
            output.feedsHeld = 1;
        }
        at = feed + 1;
    }
    std::fflush(output.terminal);
    return static_cast<ssize_t>(size);
}

}  // namespace

std::FILE* openEditorOutput(EditorOutput& output)
{
    const cookie_io_functions_t send{.read = nullptr, .write = writeEditorOutput, .seek = nullptr, .close = nullptr};
    return fopencookie(&output, "w", send);
}

void editorLineGoesOn(EditorOutput& output)
{
    if (output.feedsHeld > 0) {
        sendFeedsHeld(output);
        std::fflush(output.terminal);
    }
    output.lineEnding = false;
}

void editorRedrawing(EditorOutput& output, std::size_t columns)
{
    output.redrawColumns = columns;
    output.column = 0;
    output.state = {};
    output.escape = 0;
}

void editorLineRead(EditorOutput& output)
{
    if (output.feedsHeld > 0) {
        --output.feedsHeld;
        sendFeedsHeld(output);
        std::fputc('\n', output.terminal);
        std::fflush(output.terminal);
    }
    output.lineEnding = false;
}
