// Key latency and peak memory of a program, measured from outside.
//   measure latency PROGRAM FLOOR KEYBYTES RUNS
//                                           median ms from the key to the exit, the
//                                           program's and the floor's, runs in turn
//   measure memory PROGRAM INPUTFILE        peak resident KiB, run without a terminal
//   measure typed PROGRAM [ARGUMENT...]     the sample answers typed in a pseudo-terminal,
//                                           each once the program reads; its exit status
//   measure storm KEYS resize|still PROGRAM [ARGUMENT...]
//                                           the same, the first answer KEYS keys, each
//                                           followed by a resize (or not); its exit status
//   measure paced KEYS resize|still PROGRAM [ARGUMENT...]
//                                           the same, the keys typed 1 ms apart

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "pty_session.h"

namespace {

std::vector<std::string> inherited()
{
    std::vector<std::string> env;
    for (const char* name : {"PATH", "LANG", "LC_ALL", "LC_CTYPE", "TERM"}) {
        if (const char* value = std::getenv(name)) {
            env.push_back(std::string(name) + "=" + value);
        }
    }
    return env;
}

// Milliseconds from `key` typed, once the terminal is raw, to the program's end.
double latencyOnce(const std::string& program, const std::string& key)
{
    PtySession session({.arguments = {program}, .environment = inherited(), .standardInput = "/dev/null"});
    if (!session.waitForRawMode()) {
        std::fprintf(stderr, "%s never waited for a key\n", program.c_str());
        return -1;
    }
    const auto pressed = std::chrono::steady_clock::now();
    session.type(key);
    if (session.waitForExit() == -1) {
        std::fprintf(stderr, "%s did not end\n", program.c_str());
        return -1;
    }
    return std::chrono::duration<double, std::milli>(session.exitedAt() - pressed).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The program's median and the floor's, from runs taken in turn, so that
// both meet the same load.
int latency(const std::string& program, const std::string& floor, const std::string& key, int runs)
{
    std::vector<double> programMs;
    std::vector<double> floorMs;
    for (int i = 0; i < runs; ++i) {
        programMs.push_back(latencyOnce(program, key));
        floorMs.push_back(latencyOnce(floor, key));
        if (programMs.back() < 0 || floorMs.back() < 0) {
            return 1;
        }
    }
    std::printf("%.2f %.2f\n", median(programMs), median(floorMs));
    return 0;
}

// Enter at the key wait until the program ends; its exit status, or 1.
int endWithEnter(PtySession& session)
{
    if (!session.waitFor("50.2655", std::chrono::seconds(60))) {
        std::fprintf(stderr, "the program did not report\n");
        return 1;
    }
    // The key wait drops keys typed before it starts: Enter until it ends.
    int status = -1;
    for (int tries = 0; tries < 30 && status == -1; ++tries) {
        session.type("\r");
        status = session.waitForExit(std::chrono::seconds(2));
    }
    if (status == -1 || !WIFEXITED(status)) {
        std::fprintf(stderr, "the program did not end by itself\n");
        return 1;
    }
    std::printf("%d\n", WEXITSTATUS(status));
    return 0;
}

// The answers typed one by one, as a person does, each once the program
// waits for it, then Enter at the key wait. PROGRAM may be a tool that runs
// the program (valgrind): the process started is the one that reads.
int typed(const std::vector<std::string>& arguments)
{
    PtySession session({.arguments = arguments, .environment = inherited()});
    for (const char* answer : {"1 2 3\r", "1\r", "4 5 6\r", "2\r"}) {
        if (!session.typeWhenReading(answer)) {
            std::fprintf(stderr, "the program did not read the answer %s\n", answer);
            return 1;
        }
    }
    return endWithEnter(session);
}

// The first answer, 1 2 3 and spaces, typed as `keys` keys as fast as the
// program takes them (no more than 64 unread at a time, what it shows read
// as it comes), or `paced` 1 ms apart, each followed by a change of the
// window's width if `resize`: a storm of resizes while typing, or resizes
// that find the program waiting for the next key. Then the other answers.
int storm(int keys, bool resize, bool paced, const std::vector<std::string>& arguments)
{
    PtySession session({.arguments = arguments, .environment = inherited()});
    if (!session.waitForRead(0, std::chrono::seconds(60))) {
        std::fprintf(stderr, "the program did not read the first answer\n");
        return 1;
    }
    std::string answer = "1 2 3";
    answer.resize(static_cast<std::size_t>(std::max(keys, 6) - 1), ' ');
    answer += '\r';
    for (std::size_t i = 0; i < answer.size(); ++i) {
        while (session.unreadInput() > 64) {
            // Paced, the program draws as it goes, and must not be left blocked writing.
            if (paced) {
                session.collectUntil(std::chrono::steady_clock::now());
            } else {
                session.collect(std::chrono::milliseconds(1));
            }
        }
        const auto typed = std::chrono::steady_clock::now();
        session.type(answer.substr(i, 1));
        if (resize) {
            session.resize(24, i % 2 == 0 ? 81 : 80);
        }
        if (paced) {
            session.collectUntil(typed + std::chrono::milliseconds(1));
        } else {
            session.collect(std::chrono::milliseconds(1));
        }
    }
    // What it draws for the keys left is read until it waits for the next answer.
    for (int tries = 0; tries < 600 && !session.waitForRead(0, std::chrono::milliseconds(100)); ++tries) {
        session.collect(std::chrono::milliseconds(10));
    }
    for (const char* rest : {"1\r", "4 5 6\r", "2\r"}) {
        if (!session.typeWhenReading(rest)) {
            std::fprintf(stderr, "the program did not read the answer %s\n", rest);
            return 1;
        }
    }
    return endWithEnter(session);
}

int memory(const std::string& program, const std::string& input)
{
    const ChildRun run = runWithoutTerminal(
        {.arguments = {program}, .environment = inherited(), .standardInput = input, .standardOutput = "/dev/null"});
    if (run.status == -1) {
        std::fprintf(stderr, "the program could not be run\n");
        return 1;
    }
    std::printf("%ld\n", run.peakResidentKiB);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 6 && std::strcmp(argv[1], "latency") == 0) {
        return latency(argv[2], argv[3], argv[4], std::atoi(argv[5]));
    }
    if (argc == 4 && std::strcmp(argv[1], "memory") == 0) {
        return memory(argv[2], argv[3]);
    }
    if (argc >= 5 && (std::strcmp(argv[1], "storm") == 0 || std::strcmp(argv[1], "paced") == 0)) {
        return storm(std::atoi(argv[2]), std::strcmp(argv[3], "resize") == 0, std::strcmp(argv[1], "paced") == 0,
                     std::vector<std::string>(argv + 4, argv + argc));
    }
    if (argc >= 3 && std::strcmp(argv[1], "typed") == 0) {
        return typed(std::vector<std::string>(argv + 2, argv + argc));
    }
    std::fprintf(
        stderr,
        "usage: measure latency PROGRAM FLOOR KEY RUNS | measure memory PROGRAM INPUT | measure typed PROGRAM... | "
        "measure storm|paced KEYS resize|still PROGRAM...\n");
    return 2;
}
