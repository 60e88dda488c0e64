#pragma once

// Starts a program as its own process, the way every test and the benchmark
// run the program under test: in a session of its own, with the environment
// given and nothing else inherited.

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

struct ChildOptions {
    std::vector<std::string> arguments{};  // the program first
    std::vector<std::string> environment{};
    std::string standardInput{};      // a file to read instead of the terminal
    std::string standardOutput{};     // a file to write to instead of the terminal
    bool closeStandardInput = false;  // as `program <&-`
    bool ignoreHangup = false;
    std::vector<int> passedDescriptors{};  // open in the child as 3, 4, ...
};

inline std::vector<char*> pointersTo(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (auto& s : strings) {
        pointers.push_back(s.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// In the child after fork: only what is safe there, then exec.
[[noreturn]] inline void execChild(ChildOptions& options)
{
    // Out of the way first, so that no descriptor is overwritten before it
    // has been moved.
    std::vector<int> moved;
    for (const int from : options.passedDescriptors) {
        moved.push_back(fcntl(from, F_DUPFD_CLOEXEC, 100));
    }
    for (std::size_t i = 0; i < moved.size(); ++i) {
        if (moved[i] < 0 || dup2(moved[i], 3 + static_cast<int>(i)) < 0) {
            _exit(126);
        }
    }
    for (const auto& [path, target, flags] : {std::tuple{&options.standardInput, STDIN_FILENO, O_RDONLY},
                                              std::tuple{&options.standardOutput, STDOUT_FILENO, O_WRONLY}}) {
        if (!path->empty()) {
            const int fd = open(path->c_str(), flags);
            if (fd < 0 || dup2(fd, target) < 0) {
                _exit(126);
            }
            close(fd);
        }
    }
    if (options.closeStandardInput) {
        close(STDIN_FILENO);
    }
    if (options.ignoreHangup) {
        signal(SIGHUP, SIG_IGN);
    }
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    auto argv = pointersTo(options.arguments);
    auto envp = pointersTo(options.environment);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
}

// A sanitizer build of the program reads its options from the environment.
inline void sanitizerOptionsInto(std::vector<std::string>& environment)
{
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
        if (const char* value = std::getenv(name)) {
            environment.push_back(std::string(name) + "=" + value);
        }
    }
}

// Forks a child that leads a new session, runs `prepare` (which sets up its
// standard descriptors; only what is safe after fork), then applies
// `options` and execs. The child's pid, or -1.
template <class Prepare>
pid_t startChild(ChildOptions options, Prepare prepare)
{
    const pid_t child = fork();
    if (child == 0) {
        setsid();
        prepare();
        execChild(options);
    }
    return child;
}

// A file with the given content, removed again when this goes.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& content)
    {
        const int fd = mkstemp(path_.data());
        ok_ = fd >= 0 && write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
        if (fd >= 0) {
            close(fd);
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() { unlink(path_.c_str()); }

    [[nodiscard]] bool ok() const { return ok_; }
    [[nodiscard]] const std::string& path() const { return path_; }

private:
    std::string path_ = "/tmp/sphere-test-XXXXXX";
    bool ok_ = false;
};

// How a run without any terminal went.
struct ChildRun {
    int status = -1;  // the wait status, -1 if the child could not be run
    std::string out;  // what it wrote to standard output (unless redirected)
    std::string err;
    long peakResidentKiB = 0;
};

// Runs the program as `setsid program <file`: no terminal anywhere. Its
// standard output and error are collected.
inline ChildRun runWithoutTerminal(ChildOptions options)
{
    ChildRun run;
    std::array<int, 2> out{};
    std::array<int, 2> err{};
    if (pipe2(out.data(), O_CLOEXEC) != 0 || pipe2(err.data(), O_CLOEXEC) != 0) {
        return run;
    }
    const pid_t child = startChild(std::move(options), [&] {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
    });
    close(out[1]);
    close(err[1]);
    std::array<pollfd, 2> fds = {{{out[0], POLLIN, 0}, {err[0], POLLIN, 0}}};
    const std::array<std::string*, 2> sinks = {&run.out, &run.err};
    int open = 2;
    while (open > 0 && poll(fds.data(), fds.size(), 10000) > 0) {
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                std::array<char, 4096> chunk{};
                const ssize_t n = read(fds[i].fd, chunk.data(), chunk.size());
                if (n > 0) {
                    sinks[i]->append(chunk.data(), static_cast<std::size_t>(n));
                } else if (n == 0 || errno != EINTR) {
                    close(fds[i].fd);
                    fds[i].fd = -1;
                    --open;
                }
            }
        }
    }
    for (const pollfd& p : fds) {
        if (p.fd >= 0) {
            close(p.fd);
        }
    }
    if (child < 0) {
        return run;
    }
    rusage usage{};
    while (wait4(child, &run.status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.peakResidentKiB = usage.ru_maxrss;
    return run;
}

// The exit code when the program ended normally, else how it ended.
inline std::string ending(int status)
{
    if (status == -1) {
        return "still running";
    }
    if (WIFSIGNALED(status)) {
        return "killed by signal " + std::to_string(WTERMSIG(status));
    }
    return std::to_string(WEXITSTATUS(status));
}

// Turns a case's description into the name of its test: letters, digits
// and underscores only.
inline std::string testNameOf(const std::string& description)
{
    std::string name;
    for (const char c : description) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (plain) {
            name += c;
        } else if (name.empty() || name.back() != '_') {
            name += '_';
        }
    }
    while (!name.empty() && name.back() == '_') {
        name.pop_back();
    }
    return name;
}

// Like testNameOf, but each character that is not a letter or a digit
// becomes an underscore of its own.
inline std::string testNameUnderscorePerSign(const std::string& text)
{
    std::string name;
    for (const char c : text) {
        name += ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) ? c : '_';
    }
    return name;
}
