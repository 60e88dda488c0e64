/*
 * Checks the whole milliseconds left until a key's deadline against moments built by hand, so no
 * row sleeps or reads the real clock.
 */
#include <array>
#include <chrono>

#include <gtest/gtest.h>

#include "posix/key_deadline.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A moment on the steady clock, counted from its epoch.
Clock::time_point at(std::chrono::nanoseconds sinceEpoch)
{
    // The cast is needed because a steady clock may tick more coarsely than a nanosecond, and a
    // lossy conversion is not implicit.
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(sinceEpoch));
}

struct Case {
    const char* name;
    std::chrono::nanoseconds start;    // when the key's first byte came
    std::chrono::nanoseconds elapsed;  // how long after that poll() is called
    int left;
};

// The rows hold only for a sequenceGap of 50 ms. Part of a millisecond counts as a whole one:
// 19999999ns in, 30.000001 ms remain, so 31; past the end it stays 0.
const auto cases = std::to_array<Case>({
    {"at once", 5s, 0ns, 50},
    {"a nanosecond later: rounded up", 5s, 1ns, 50},
    {"halfway", 5s, 25ms, 25},
    {"just before the end", 5s, 49999999ns, 1},
    {"at the end", 5s, 50ms, 0},
    {"after the end", 5s, 2s, 0},
    {"the gap crosses a second", 999990000ns, 0ns, 50},
    {"the gap crosses a second, after it", 980ms, 30ms, 20},
    {"the gap crosses a second, just before it", 980ms, 19999999ns, 31},
    {"the gap crosses a second, at the end", 980ms, 50ms, 0},
});

TEST(KeyDeadline, MillisecondsLeftOfTheSequenceGap)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Clock::time_point deadline = at(c.start) + sequenceGap;
        EXPECT_EQ(millisecondsLeft(deadline, at(c.start + c.elapsed)), c.left);
    }
}

}  // namespace
