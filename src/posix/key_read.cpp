#include "posix/key_read.h"

#include <chrono>
#include <optional>
#include <poll.h>
#include <unistd.h>

#include "posix/key_deadline.h"
#include "posix/key_decoder.h"
#include "posix/posix_call.h"
#include "posix/terminal_charset.h"

int readKey(int terminal)
{
    using Clock = std::chrono::steady_clock;
    KeyDecoder decoder{terminalInputDecoding()};
    // Set once a key's first byte has come: how long the rest may take.
    std::optional<Clock::time_point> deadline;
    for (;;) {
        pollfd ready{terminal, POLLIN, 0};
        const int polled = retryOnInterrupt(
            [&] { return poll(&ready, 1, deadline ? millisecondsLeft(*deadline, Clock::now()) : -1); });
        if (polled < 0) {
            return -1;
        }
        if (polled == 0) {
            return endKey(decoder).value_or(-1);
        }
        unsigned char byte = 0;
        if (retryOnInterrupt([&] { return ::read(terminal, &byte, 1); }) != 1) {
            return -1;
        }
        if (const auto key = feedByte(decoder, byte)) {
            return *key;
        }
        deadline = Clock::now() + sequenceGap;
    }
}
