#pragma once

#include <csignal>

// Holds the signals of a set back while it lives; they are delivered, if
// they came, once it ends.
class SignalsHeldBack {
public:
    explicit SignalsHeldBack(const sigset_t& signals) { sigprocmask(SIG_BLOCK, &signals, &previous_); }
    SignalsHeldBack(const SignalsHeldBack&) = delete;
    SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;
    ~SignalsHeldBack() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

private:
    sigset_t previous_{};
};
