#pragma once

#include <cerrno>

// Makes a system call again for as long as a signal interrupts it; its
// result otherwise.
template <class Call>
auto retryOnInterrupt(Call call)
{
    for (;;) {
        const auto result = call();
        if (result != -1 || errno != EINTR) {
            return result;
        }
    }
}
