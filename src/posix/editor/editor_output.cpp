#include "posix/editor/editor_output.h"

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

// Once the key that ends the line is given, libedit goes down to the line's
// last row and then past it: each line feed waits to be told which of the
// two it is.
extern "C" ssize_t writeEditorOutput(void* cookie, const char* bytes, std::size_t size)
{
    EditorOutput& output = *static_cast<EditorOutput*>(cookie);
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
