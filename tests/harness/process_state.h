#pragma once

// What /proc tells of a process the tests run (Linux), for what no
// descriptor tells of: whether a signal sent to it has been handled.

#include <fstream>
#include <iterator>
#include <string>
#include <sys/types.h>

#include "pty_session.h"

// How often the process has given up the processor of its own accord
// (voluntary_ctxt_switches of /proc/PID/status); -1 if unknown.
inline long waitsOf(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/status");
    std::string name;
    while (file >> name) {
        if (name == "voluntary_ctxt_switches:") {
            long count = -1;
            file >> count;
            return count;
        }
    }
    return -1;
}

// The process's state letter (the field after its name in /proc/PID/stat),
// or '?' if it cannot be read.
inline char stateOf(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // The name in parentheses may hold spaces; the state follows it.
    const std::size_t nameEnd = stat.rfind(')');
    return nameEnd != std::string::npos && nameEnd + 2 < stat.size() ? stat[nameEnd + 2] : '?';
}

// The system call the process sleeps in, as /proc/PID/syscall names it
// (its number), or "running"; "" if it cannot be read.
inline std::string callOf(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
    std::string call;
    file >> call;
    return call;
}

// Where a process waits, to tell when it waits there again.
struct Waiting {
    long waits;        // how often it had given up the processor
    std::string call;  // the system call it sleeps in
};

// Once the process sleeps: a program that has just set the terminal's mode
// (slowly, under an emulator) may not yet have gone on to its wait.
inline Waiting waitingOf(pid_t pid)
{
    static_cast<void>(pollUntil([&] { return stateOf(pid) == 'S'; }));
    return {waitsOf(pid), callOf(pid)};
}

// The process has woken since `before` and sleeps again in the same system
// call: a signal sent to it since has been handled, whatever it did in
// between (setting a mode that waits for the output to drain sleeps too).
inline bool waitUntilWaitingAgain(pid_t pid, const Waiting& before)
{
    return pollUntil([&] { return stateOf(pid) == 'S' && waitsOf(pid) > before.waits && callOf(pid) == before.call; });
}

// The process is stopped (by SIGSTOP, SIGTSTP, SIGTTIN or SIGTTOU).
inline bool waitUntilStopped(pid_t pid)
{
    return pollUntil([&] { return stateOf(pid) == 'T'; });
}

// Whether `signalNumber` waits to be taken by the process: pending for one
// of its threads or for the whole process (SigPnd, ShdPnd of
// /proc/PID/status); true if that cannot be read.
inline bool signalPending(pid_t pid, int signalNumber)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/status");
    std::string name;
    int masksRead = 0;
    bool pending = false;
    while (file >> name) {
        if (name == "SigPnd:" || name == "ShdPnd:") {
            std::string mask;
            file >> mask;
            pending = pending || ((std::stoull(mask, nullptr, 16) >> (signalNumber - 1)) & 1U) != 0;
            ++masksRead;
        }
    }
    return masksRead != 2 || pending;
}

// A signal sent to the process has been taken: discarded at once if it is
// ignored, else handled, and the process sleeps again.
inline bool waitUntilSignalTaken(pid_t pid, int signalNumber)
{
    return pollUntil([&] { return !signalPending(pid, signalNumber) && stateOf(pid) == 'S'; });
}

// The first child of `parent` (children of /proc/PID/task/PID), once it has
// one; 0 if none comes.
inline pid_t firstChildOf(pid_t parent)
{
    const std::string path = "/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children";
    pid_t child = 0;
    const bool found = pollUntil([&] {
        std::ifstream file(path);
        return static_cast<bool>(file >> child);
    });
    return found ? child : 0;
}
