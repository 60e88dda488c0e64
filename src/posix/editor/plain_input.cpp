#include "posix/editor/plain_input.h"

#include <algorithm>
#include <iostream>
#include <poll.h>
#include <streambuf>
#include <string>
#include <termios.h>
#include <unistd.h>

#include "posix/posix_call.h"

namespace {

// A read of nothing at a terminal in a non-canonical mode (`stty -icanon
// min 0`) is no end of input: the next byte is waited for. The end is then
// a hang-up. False at the end.
bool waitedForMore()
{
    termios mode{};
    if (tcgetattr(STDIN_FILENO, &mode) != 0 || (mode.c_lflag & ICANON) != 0) {
        return false;
    }
    pollfd ready{STDIN_FILENO, POLLIN, 0};
    const int polled = retryOnInterrupt([&] { return poll(&ready, 1, -1); });
    // A hung-up terminal is readable too, and gives nothing.
    return polled > 0 && (ready.revents & POLLHUP) == 0 && (ready.revents & POLLIN) != 0;
}

// Sits under std::cin while it lives; each read hands on what one plain
// read gives.
class PlainInput final : public std::streambuf {
public:
    PlainInput() : previous_(std::cin.rdbuf(this)) {}
    PlainInput(const PlainInput&) = delete;
    PlainInput& operator=(const PlainInput&) = delete;

    ~PlainInput() override { std::cin.rdbuf(previous_); }

protected:
    int_type underflow() override
    {
        if (!readPlainly(text_)) {
            return traits_type::eof();
        }
        setg(text_.data(), text_.data(), text_.data() + text_.size());
        return traits_type::to_int_type(text_.front());
    }

private:
    std::string text_;
    std::streambuf* previous_;
};

}  // namespace

bool readPlainly(std::string& text)
{
    for (;;) {
        text.resize(4096);
        const ssize_t got = retryOnInterrupt([&] { return ::read(STDIN_FILENO, text.data(), text.size()); });
        text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        std::erase(text, '\0');
        if (!text.empty()) {
            return true;
        }
        if (got < 0 || (got == 0 && !waitedForMore())) {
            return false;
        }
    }
}

void preparePlainInput()
{
    if (isatty(STDIN_FILENO) == 1) {
        static PlainInput input;
    }
}
