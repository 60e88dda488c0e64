/*
 * Collects one key by feeding bytes to a fresh decoder until feedByte gives a result or, once a
 * byte has come, the wait for the next runs out and endKey decides.
 */
#include "posix/key_read.h"

#include <cerrno>
#include <chrono>
#include <optional>

#include "posix/key_deadline.h"
#include "posix/key_decoder.h"
#include "posix/terminal.h"
#include "posix/terminal_charset.h"

int readKey(TerminalHold& terminal)
{
    using Clock = std::chrono::steady_clock;
    KeyDecoder decoder{terminalInputDecoding()};
    // Set once a key's first byte has come: how long the rest may take.
    std::optional<Clock::time_point> deadline;
    for (;;) {
        std::optional<std::chrono::milliseconds> timeout;
        if (deadline) {
            // Worked out anew each round, so a signal does not restart the gap: interrupted after
            // 20 ms of 50, the wait goes on for about 30.
            timeout = std::chrono::milliseconds{millisecondsLeft(*deadline, Clock::now())};
        }
        const int polled = terminal.awaitByte(timeout);
        if (polled < 0 && errno == EINTR) {
            continue;
        }
        if (polled < 0) {
            return -1;
        }
        if (polled == 0) {
            if (!deadline) {
                continue;  // only the look at the foreground was due
            }
            // After a lone Escape this gives 27.
            return endKey(decoder).value_or(-1);
        }
        char byte = 0;
        const ssize_t got = terminal.readByte(byte);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got != 1) {
            return -1;
        }
        // Tests for presence, not value: 0 is a complete key without a character.
        if (const auto key = feedByte(decoder, static_cast<unsigned char>(byte))) {
            return *key;
        }
        // Each byte that leaves the key unfinished starts the gap afresh.
        deadline = Clock::now() + sequenceGap;
    }
}
