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

// The sample run's: in the Russian UTF-8 locale, at a terminal of type
// `term` ("" for none).
inline std::vector<std::string> sampleEnvironment(const std::string& term)
{
    return environmentFor("ru_RU.UTF-8", term);
}

inline const std::vector<std::string> sampleAnswers = {"1 2 3\r", "1\r", "4 5 6\r", "2\r"};

// Types the answers, each once the program (or `reader`) reads, and waits
// for the key wait. Whether any answer was edited.
inline bool typeAnswers(PtySession& session, const std::vector<std::string>& answers = sampleAnswers, pid_t reader = 0)
{
    bool edited = false;
    for (const auto& answer : answers) {
        if (!session.waitForRead(reader)) {
            return edited;
        }
        edited = edited || (session.mode().c_lflag & ICANON) == 0;
        // Keys left unread show in the screens and endings the tests compare.
        static_cast<void>(session.typeWhenReading(answer, reader));
    }
    // The editor's mode looks like the key wait's.
    if (edited) {
        session.waitFor(utf8(u8"Площадь поверхности =50.2655"));
    }
    static_cast<void>(session.waitForRawMode());
    return edited;
}

// Types the sample answers, each once the program reads, then Enter at the
// key wait. Whether any answer was edited.
inline bool typeSample(PtySession& session, const std::vector<std::string>& answers = sampleAnswers, pid_t reader = 0)
{
    const bool edited = typeAnswers(session, answers, reader);
    // Enter goes in any case: a key wait not reached shows in the ending.
    session.type("\r");
    return edited;
}
