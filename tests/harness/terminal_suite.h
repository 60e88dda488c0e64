#pragma once

// What the suites of the built program at a terminal share: where the
// program and the locales the suite made are (SPHERE_PROGRAM, LOCALE_DIR),
// the environment the program runs in, and the screen the sample run leaves.

#include <csignal>
#include <string>
#include <vector>

#include "child_process.h"
#include "cp866_text.h"
#include "pty_session.h"
#include "rendered_screen.h"
#include "sample_run.h"

inline const std::string program = SPHERE_PROGRAM;
inline const std::string localeDir = LOCALE_DIR;

// qemu-user keeps the host's first two real-time signals (34 and 35) for
// itself: sent to a program under it, they end qemu before the program can
// do anything. A suite run under qemu (a cross build's) skips the cases that
// send them; a native one runs them all.
inline bool emulatorKeeps(int signalNumber)
{
#ifdef SPHERE_UNDER_QEMU
    return signalNumber == SIGRTMIN || signalNumber == SIGRTMIN + 1;
#else
    static_cast<void>(signalNumber);
    return false;
#endif
}

inline std::string whyTheEmulatorKeeps(int signalNumber)
{
    return "qemu-user keeps signal " + std::to_string(signalNumber) +
           " for itself: it ends qemu, not the program under it";
}

// Under qemu-user a signal reaches the program when qemu hands it on: a
// stopped program sent SIGTERM and then SIGCONT may run on before SIGTERM
// reaches it, where natively the signal comes first.
inline constexpr bool underQemu =
#ifdef SPHERE_UNDER_QEMU
    true;
#else
    false;
#endif

// The program's environment at a terminal of type `term`, in `locale`, one
// of the suite's own or the system's; "" leaves either unset.
inline std::vector<std::string> environmentFor(const std::string& locale, const std::string& term = "xterm")
{
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "LOCPATH=" + localeDir};
    if (!term.empty()) {
        env.push_back("TERM=" + term);
    }
    if (!locale.empty()) {
        env.push_back("LC_ALL=" + locale);
    }
    sanitizerOptionsInto(env);
    return env;
}

// The whole 24 x 80 screen the sample run leaves, typed prompt by prompt:
// its lines, then blank rows.
inline std::vector<std::string> sampleScreenRows()
{
    std::vector<std::string> rows;
    rows.reserve(24);
    for (const auto line : sampleScreen) {
        rows.push_back(drawn(line));
    }
    rows.resize(24);
    return rows;
}

// The program has reported on both spheres and waits for its key. Only
// then: the line editor's mode looks like the key wait's, and a key typed
// while it is on would be dropped as the wait begins.
inline bool waitForKeyWait(PtySession& session)
{
    const std::string area = utf8(u8"Площадь поверхности =");
    return session.waitFor(area) && session.waitFor(area) && session.waitForRawMode();
}
