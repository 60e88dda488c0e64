#include "posix/editor/editor_output.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unistd.h>

namespace {

constexpr std::string_view downARow = "\r\x1b"
                                      "D";

void sendFeedsHeld(EditorOutput& output, std::string& sent)
{
    for (; output.feedsHeld > 0; --output.feedsHeld) {
        sent += downARow;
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
void padToNextRow(EditorOutput& output, std::string& sent)
{
    if (output.column < output.redrawColumns) {
        sent.append(output.redrawColumns - output.column, ' ');
    }
    sent += " \b";
    output.column = 0;
}

void redrawn(EditorOutput& output, std::string_view bytes, std::string& sent)
{
    for (const char byte : bytes) {
        if (byte == '\n' && output.escape == 0) {
            padToNextRow(output, sent);
        } else {
            sent += byte;
            follow(output, byte);
        }
    }
}

// Once the key that ends the line is given, libedit goes down to the line's
// last row and then past it: each line feed waits to be told which of the
// two it is.
void edited(EditorOutput& output, std::string_view bytes, std::string& sent)
{
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t feed = output.downByIndex ? bytes.find('\n', at) : std::string_view::npos;
        const std::size_t textEnd = std::min(feed, bytes.size());
        if (textEnd != at) {
            sendFeedsHeld(output, sent);
            sent.append(bytes.substr(at, textEnd - at));
        }
        if (feed == std::string_view::npos) {
            break;
        }
        if (!output.lineEnding) {
            sent += downARow;
        } else {
            sendFeedsHeld(output, sent);
            output.feedsHeld = 1;
        }
        at = feed + 1;
    }
}

// All of `bytes` to the terminal, as a write of the stream did.
void sendAll(int terminal, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(terminal, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

extern "C" ssize_t writeEditorOutput(void* cookie, const char* bytes, std::size_t size)
{
    EditorOutput& output = *static_cast<EditorOutput*>(cookie);
    const std::string_view given(bytes, size);
    // The drawing of a key typed has no line feed: it goes as it is.
    if (output.redrawColumns == 0 && output.feedsHeld == 0 && given.find('\n') == std::string_view::npos) {
        sendAll(output.terminal, given);
        return static_cast<ssize_t>(size);
    }
    std::string sent;
    if (output.redrawColumns > 1 && output.wraps) {
        redrawn(output, given, sent);
    } else {
        edited(output, given, sent);
    }
    sendAll(output.terminal, sent);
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
    std::string sent;
    sendFeedsHeld(output, sent);
    sendAll(output.terminal, sent);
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
    std::string sent;
    if (output.feedsHeld > 0) {
        --output.feedsHeld;
        sendFeedsHeld(output, sent);
        sent += '\n';
    }
    sendAll(output.terminal, sent);
    output.lineEnding = false;
}
