/*
 * Reads one key from a terminal: readKey waits with poll, hands the decoder one byte at a time
 * and, while the key is unfinished, sets the deadline anew. Silence until then lets endKey settle
 * the key; a failed poll or read, or end of input, gives -1.
 */
#include "key_read.h"

#include <cerrno>
#include <ctime>
#include <poll.h>
#include <unistd.h>

#include "key_decoder.h"
#include "terminal_charset.h"

namespace {

// Terminals send a key's whole sequence in one write; a lone Escape is one
// after which nothing follows within this time.
constexpr long sequenceGapMs = 50;

long millisecondsUntil(const timespec& deadline)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Rounded up: a wait cut short could split a sequence.
    const long ns = (deadline.tv_sec - now.tv_sec) * 1000000000 + (deadline.tv_nsec - now.tv_nsec);
    return ns <= 0 ? 0 : (ns + 999999) / 1000000;
}

timespec afterGap()
{
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_nsec += sequenceGapMs * 1000000;
    // The gap is under a second, so one carry is enough: 980000000 ns becomes 30000000 in the next
    // second.
    if (deadline.tv_nsec >= 1000000000) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000;
    }
    return deadline;
}

}  // namespace

int readKey(int terminal)
{
    KeyDecoder decoder{terminalInputDecoding()};
    bool pending = false;
    timespec deadline{};
    for (;;) {
        pollfd ready{terminal, POLLIN, 0};
        // The first byte is waited for without limit; after an interruption the fixed deadline
        // leaves only the rest of the gap.
        const int polled = poll(&ready, 1, pending ? static_cast<int>(millisecondsUntil(deadline)) : -1);
        if (polled < 0 && errno == EINTR) {
            continue;
        }
        if (polled < 0) {
            return -1;
        }
        if (polled == 0) {
            return endKey(decoder);
        }
        unsigned char byte = 0;
        // One byte only: whatever follows the key stays for the next call.
        const ssize_t got = ::read(terminal, &byte, 1);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (got <= 0) {
            return -1;
        }
        const int key = feedKey(decoder, byte);
        if (key != keyPending) {
            return key;
        }
        pending = true;
        deadline = afterGap();
    }
}
