#pragma once

// What /proc tells of a process the tests run (Linux), for what no
// descriptor tells of: whether a signal sent to it has been taken and
// handled, whether it has stopped, where and how it waits, what it ignores,
// what memory it has held, its children.

#include <array>
#include <csignal>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/syscall.h>
#include <sys/types.h>
#include <vector>

#include "pty_session.h"

// The first word of the field `name` (such as "VmHWM:") of /proc/PID/status;
// "" if there is none.
inline std::string statusField(pid_t pid, const std::string& name)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/status");
    std::string word;
    while (file >> word) {
        if (word == name) {
            file >> word;
            return word;
        }
    }
    return "";
}

// A number of /proc/PID/status; -1 if unknown.
inline long statusNumber(pid_t pid, const std::string& name)
{
    const std::string value = statusField(pid, name);
    return value.empty() ? -1 : std::stol(value);
}

// How often the process has given up the processor of its own accord; -1 if
// unknown.
inline long waitsOf(pid_t pid)
{
    return statusNumber(pid, "voluntary_ctxt_switches:");
}

// The most memory the process has held, in KiB; -1 if unknown.
inline long peakMemoryKiB(pid_t pid)
{
    return statusNumber(pid, "VmHWM:");
}

// Whether the process ignores `signalNumber` (SigIgn, a mask in hex).
inline bool ignores(pid_t pid, int signalNumber)
{
    const std::string mask = statusField(pid, "SigIgn:");
    return !mask.empty() && ((std::stoull(mask, nullptr, 16) >> (signalNumber - 1)) & 1U) != 0;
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

// The process has stopped (state T).
inline bool waitUntilStopped(pid_t pid)
{
    return pollUntil([&] { return stateOf(pid) == 'T'; });
}

// The process has woken since it had waited `waitsBefore` times and sleeps
// again: a signal sent to it before has been handled.
inline bool waitUntilSleepingAgain(pid_t pid, long waitsBefore)
{
    return pollUntil([&] { return stateOf(pid) == 'S' && waitsOf(pid) > waitsBefore; });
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

// The process waits for input with no time limit (its current system call,
// in /proc/PID/syscall, is ppoll or pselect6 with no timeout): a key wait
// that has the terminal, with no look at the foreground due.
inline bool waitUntilWaitingWithoutTimeout(pid_t pid)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/syscall";
    return pollUntil([&] {
        std::ifstream file(path);
        std::string number;
        std::array<std::string, 5> arguments;
        if (!(file >> number >> arguments[0] >> arguments[1] >> arguments[2] >> arguments[3] >> arguments[4])) {
            return false;
        }
        return (number == std::to_string(SYS_ppoll) && arguments[2] == "0x0") ||
               (number == std::to_string(SYS_pselect6) && arguments[4] == "0x0");
    });
}

// The children of `parent` (children of /proc/PID/task/PID) once it has
// `count`, in the order started: the job-control parent's job, a script's
// program, a pipeline. Fewer if no more come.
inline std::vector<pid_t> childrenOf(pid_t parent, std::size_t count)
{
    const std::string path = "/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children";
    std::vector<pid_t> children;
    static_cast<void>(pollUntil([&] {
        std::ifstream file(path);
        children.clear();
        for (pid_t child = 0; file >> child;) {
            children.push_back(child);
        }
        return children.size() >= count;
    }));
    return children;
}

// The first child of `parent`, once it has one; 0 if none comes.
inline pid_t firstChildOf(pid_t parent)
{
    const std::vector<pid_t> children = childrenOf(parent, 1);
    return children.empty() ? 0 : children.front();
}
