// Writing the program's texts to a POSIX terminal, file or pipe.

#include "console.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <unistd.h>

#include "line_editor.h"
#include "posix_call.h"
#include "standard_output.h"
#include "terminal_charset.h"

namespace {

// Code page 866 bytes in, the terminal's character set out to file
// descriptor 1.
class TerminalWriter {
public:
    // True means only that the text is in the buffer; a failed write shows in a later put() or
    // flush().
    bool put(const char* text, std::size_t count)
    {
        // Given the bytes as they came, before conversion to the terminal's set.
        noteOutput(text, count);
        const auto& output = terminalOutputEncoding();
        for (std::size_t i = 0; i < count; ++i) {
            const std::string_view encoded = inTerminalCharset(text[i], output);
            const char* bytes = encoded.data();
            const std::size_t size = encoded.size();
            // A character goes into the buffer whole: with 1022 bytes used, one of 3 bytes makes
            // 1025 > 1024, so the buffer is emptied first.
            if (used_ + size > buffer_.size() && !flush()) {
                return false;
            }
            for (std::size_t k = 0; k < size; ++k) {
                buffer_[used_++] = bytes[k];
            }
        }
        return true;
    }

    bool flush()
    {
        std::size_t done = 0;
        while (done < used_) {
            // write() may take only a part: of 1000 bytes, after 600 the next call starts at 600
            // with 400 left.
            const ssize_t written =
                retryOnInterrupt([&] { return ::write(STDOUT_FILENO, buffer_.data() + done, used_ - done); });
            if (written <= 0) {
                // What could not be written is dropped, so a later call starts with an empty
                // buffer.
                used_ = 0;
                return false;
            }
            done += static_cast<std::size_t>(written);
        }
        used_ = 0;
        return true;
    }

private:
    std::array<char, 1024> buffer_{};
    std::size_t used_ = 0;
};

}  // namespace

void prepareStandardOutput()
{
    // Made on the first call and kept until the program exits; further calls change nothing.
    static StandardOutput<TerminalWriter> output;
}
