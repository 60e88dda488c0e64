// Writing the program's texts to a POSIX terminal, file or pipe.

#include "posix/terminal_writer.h"

#include "console.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <unistd.h>

#include "core/standard_output.h"
#include "posix/posix_call.h"
#include "posix/terminal_charset.h"

namespace {

// The text written since the last line break, once it is to be kept.
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): the writer and its readers share it
std::string* textSinceLineBreak = nullptr;

void keepText(const char* text, std::size_t count)
{
    const std::string_view written(text, count);
    const std::size_t lineBreak = written.rfind('\n');
    if (lineBreak == std::string_view::npos) {
        textSinceLineBreak->append(written);
    } else {
        textSinceLineBreak->assign(written.substr(lineBreak + 1));
    }
}

// Code page 866 bytes in, the terminal's character set out to file
// descriptor 1.
class TerminalWriter {
public:
    bool put(const char* text, std::size_t count)
    {
        if (textSinceLineBreak != nullptr) {
            keepText(text, count);
        }
        const auto& output = terminalOutputEncoding();
        for (std::size_t i = 0; i < count; ++i) {
            const std::string_view encoded = inTerminalCharset(text[i], output);
            const char* bytes = encoded.data();
            const std::size_t size = encoded.size();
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
            const ssize_t written =
                retryOnInterrupt([&] { return ::write(STDOUT_FILENO, buffer_.data() + done, used_ - done); });
            if (written <= 0) {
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
    static StandardOutput<TerminalWriter> output;
}

void keepTextSinceLineBreak()
{
    static std::string text;
    textSinceLineBreak = &text;
}

std::string takeTextSinceLineBreak()
{
    std::string text;
    if (textSinceLineBreak != nullptr) {
        text.swap(*textSinceLineBreak);
    }
    return text;
}
