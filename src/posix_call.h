#pragma once

#include <cerrno>
#include <csignal>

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

// Holds the signals of a set back while it lives; they are delivered, if
// they came, once it ends.
class SignalsHeldBack {
public:
    explicit SignalsHeldBack(const sigset_t& signals) { sigprocmask(SIG_BLOCK, &signals, &previous_); }
    SignalsHeldBack(const SignalsHeldBack&) = delete;
    SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;
    SignalsHeldBack(SignalsHeldBack&&) = delete;
    SignalsHeldBack& operator=(SignalsHeldBack&&) = delete;
    ~SignalsHeldBack() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

private:
    sigset_t previous_{};
};
