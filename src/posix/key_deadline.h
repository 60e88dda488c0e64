#pragma once

#include <chrono>

// Terminals send a key's whole sequence in one write; a lone Escape is one
// after which nothing follows within this time.
inline constexpr std::chrono::milliseconds sequenceGap{50};

// What is left until `deadline` at `now`, in whole milliseconds for poll():
// rounded up, since a wait cut short could split a sequence.
inline int millisecondsLeft(std::chrono::steady_clock::time_point deadline, std::chrono::steady_clock::time_point now)
{
    if (deadline <= now) {
        return 0;
    }
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count());
}
