// A small stand-in for an interactive shell with job control, to run the
// program as a job in a pseudo-terminal:
//
//   job_control_parent [--background] [--ignore-ttou] [--block-ttou]
//                      [--stdin FILE] [--nonblocking-stdin] [--keep-no-mode]
//                      [--continue-stopped-only] [--prompt-mode]
//                      [--max-descriptors N] PROGRAM [ARGUMENT...]
//
// It must lead the session of its terminal (standard input). It runs
// PROGRAM in a process group of its own, in the foreground unless
// --background, and then does what a shell does: when the job stops it takes
// the terminal back and puts its own mode back (not with --keep-no-mode, as
// dash does not); "fg" gives the terminal to the job and continues it; "bg"
// continues it where it is; "say TEXT" writes TEXT to the terminal on a row
// of its own, as a shell tells of a stopped job. PROGRAM may start processes
// of its own (a script): they are the job with it. With
// --continue-stopped-only, "fg" and "bg" continue only a stopped job (bash
// and zsh send a running one no continue). With --prompt-mode the terminal
// is in the mode of the shell's own line editor (-icrnl -icanon -echo,
// discard and lnext undefined) whenever the shell has it, from before the
// job starts; "fg" puts the shell's mode back first, as readline does once
// the command is typed. --max-descriptors is the job's RLIMIT_NOFILE.
// Commands come one a line
// on descriptor 3:
//
//   fg | bg | signal NUMBER | say TEXT
//
// and it reports on descriptor 4, one a line:
//
//   started | stopped SIGNAL MODE | continued | exited STATUS | killed SIGNAL
//
// where MODE is "kept" if the terminal was still in the shell's own mode
// when the job stopped, "changed" otherwise. When descriptor 3 closes, the
// job is killed and the parent ends.

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "terminal_mode.h"

namespace {

constexpr int commandFd = 3;
constexpr int reportFd = 4;
constexpr int terminalFd = STDIN_FILENO;

struct Options {
    bool background = false;
    bool ignoreTtou = false;
    bool blockTtou = false;
    bool nonblockingStdin = false;
    bool keepNoMode = false;
    bool continueStoppedOnly = false;
    bool promptMode = false;
    rlim_t maxDescriptors = 0;  // 0: as inherited
    const char* standardInput = nullptr;
    char** program = nullptr;
};

void report(const std::string& line)
{
    const std::string text = line + "\n";
    if (write(reportFd, text.data(), text.size()) < 0) {
        std::perror("report");
    }
}

[[noreturn]] void runJob(const Options& options)
{
    // The shell hears of its job through SIGCHLD held back; the job must not inherit that.
    sigset_t child;
    sigemptyset(&child);
    sigaddset(&child, SIGCHLD);
    sigprocmask(SIG_UNBLOCK, &child, nullptr);
    setpgid(0, 0);
    if (!options.background) {
        tcsetpgrp(terminalFd, getpgrp());
    }
    for (const int s : {SIGTSTP, SIGTTIN, SIGTTOU, SIGINT, SIGQUIT}) {
        signal(s, SIG_DFL);
    }
    if (options.ignoreTtou) {
        signal(SIGTTOU, SIG_IGN);
    }
    if (options.blockTtou) {
        // The signal mask, unlike a handler, outlives exec.
        sigset_t ttou;
        sigemptyset(&ttou);
        sigaddset(&ttou, SIGTTOU);
        sigprocmask(SIG_BLOCK, &ttou, nullptr);
    }
    if (options.standardInput != nullptr) {
        const int in = open(options.standardInput, O_RDONLY);
        if (in < 0 || dup2(in, STDIN_FILENO) < 0) {
            _exit(126);
        }
        close(in);
    }
    if (options.nonblockingStdin) {
        fcntl(STDIN_FILENO, F_SETFL, fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
    }
    close(commandFd);
    close(reportFd);
    if (options.maxDescriptors != 0) {
        const rlimit limit{options.maxDescriptors, options.maxDescriptors};
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    execv(options.program[0], options.program);
    _exit(127);
}

Options parse(int argc, char** argv)
{
    Options options;
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        const std::string flag = argv[i];
        if (flag == "--background") {
            options.background = true;
        } else if (flag == "--ignore-ttou") {
            options.ignoreTtou = true;
        } else if (flag == "--block-ttou") {
            options.blockTtou = true;
        } else if (flag == "--nonblocking-stdin") {
            options.nonblockingStdin = true;
        } else if (flag == "--keep-no-mode") {
            options.keepNoMode = true;
        } else if (flag == "--continue-stopped-only") {
            options.continueStoppedOnly = true;
        } else if (flag == "--prompt-mode") {
            options.promptMode = true;
        } else if (flag == "--max-descriptors" && i + 1 < argc) {
            options.maxDescriptors = std::strtoul(argv[++i], nullptr, 10);
        } else if (flag == "--stdin" && i + 1 < argc) {
            options.standardInput = argv[++i];
        } else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            std::exit(2);
        }
    }
    if (i == argc) {
        std::fprintf(stderr, "no program\n");
        std::exit(2);
    }
    options.program = argv + i;
    return options;
}

// Written in the shell's own mode, where a line end starts a new row.
void say(const std::string& text)
{
    const std::string line = "\n" + text + "\n";
    if (write(terminalFd, line.data(), line.size()) < 0) {
        std::perror("say");
    }
}

// The mode of the shell's own line editor while a command is typed.
termios promptModeOf(termios mode)
{
    mode.c_iflag &= ~static_cast<tcflag_t>(ICRNL);
    mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    mode.c_cc[VDISCARD] = _POSIX_VDISABLE;
    mode.c_cc[VLNEXT] = _POSIX_VDISABLE;
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    return mode;
}

// What the shell knows of its job and its terminal.
struct Shell {
    const Options& options;
    termios shellMode{};
    pid_t job = 0;
    bool stopped = false;  // as last reported
};

void continueJob(const Shell& shell)
{
    if (!shell.options.continueStoppedOnly || shell.stopped) {
        kill(-shell.job, SIGCONT);
    }
}

// Runs the command on one line; false once descriptor 3 has closed.
bool obey(const Shell& shell)
{
    static std::string pending;
    std::array<char, 256> chunk{};
    const ssize_t n = read(commandFd, chunk.data(), chunk.size());
    if (n <= 0) {
        return n < 0 && errno == EINTR;
    }
    pending.append(chunk.data(), static_cast<std::size_t>(n));
    for (std::size_t end = 0; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
        const std::string command = pending.substr(0, end);
        if (command == "fg") {
            if (shell.options.promptMode) {
                tcsetattr(terminalFd, TCSADRAIN, &shell.shellMode);
            }
            tcsetpgrp(terminalFd, shell.job);
            continueJob(shell);
        } else if (command == "bg") {
            continueJob(shell);
        } else if (command.rfind("signal ", 0) == 0) {
            kill(-shell.job, std::atoi(command.c_str() + 7));
        } else if (command.rfind("say ", 0) == 0) {
            say(command.substr(4));
        }
    }
    return true;
}

void reportContinued(Shell& shell)
{
    // Said once, however many ways it is heard of.
    if (shell.stopped) {
        shell.stopped = false;
        report("continued");
    }
}

// The job has stopped: the shell takes the terminal back, and its mode unless
// --keep-no-mode.
void reportStopped(Shell& shell, int stopSignal)
{
    // Stopped again without a continue heard of: it was continued in
    // between, and the news of it was overtaken. The wait status keeps the
    // latest change alone, and a SIGCHLD sent while one is pending is lost
    // (a job in the background that reads stops at once).
    reportContinued(shell);
    termios found{};
    tcgetattr(terminalFd, &found);
    tcsetpgrp(terminalFd, getpgrp());
    if (!shell.options.keepNoMode) {
        tcsetattr(terminalFd, TCSADRAIN, &shell.shellMode);
    }
    const bool kept = sameMode(found, shell.shellMode);
    if (shell.options.promptMode) {
        const termios prompt = promptModeOf(shell.shellMode);
        tcsetattr(terminalFd, TCSADRAIN, &prompt);
    }
    shell.stopped = true;
    // Once this is read, the shell has its terminal (and its mode) back.
    report("stopped " + std::to_string(stopSignal) + (kept ? " kept" : " changed"));
}

// Reports, in order, what became of the job since it was last asked; false
// once it has ended.
bool watch(Shell& shell, int childSignals)
{
    // The signals only wake the shell; the wait status tells what changed.
    signalfd_siginfo info{};
    while (read(childSignals, &info, sizeof info) > 0) {
    }
    int status = 0;
    while (waitpid(shell.job, &status, WNOHANG | WUNTRACED | WCONTINUED) == shell.job) {
        if (WIFSTOPPED(status)) {
            reportStopped(shell, WSTOPSIG(status));
        } else if (WIFCONTINUED(status)) {
            reportContinued(shell);
        } else {
            // Ended by itself, so continued first if it was stopped; a signal
            // may end a stopped job.
            if (WIFEXITED(status)) {
                reportContinued(shell);
            }
            tcsetpgrp(terminalFd, getpgrp());
            report(WIFSIGNALED(status) ? "killed " + std::to_string(WTERMSIG(status))
                                       : "exited " + std::to_string(WEXITSTATUS(status)));
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const Options options = parse(argc, argv);
    // As an interactive shell: job-control signals are not for the shell.
    for (const int s : {SIGTSTP, SIGTTIN, SIGTTOU, SIGINT, SIGQUIT}) {
        signal(s, SIG_IGN);
    }
    termios shellMode{};
    if (tcgetattr(terminalFd, &shellMode) != 0) {
        std::perror("tcgetattr");
        return 2;
    }
    if (options.promptMode) {
        const termios prompt = promptModeOf(shellMode);
        tcsetattr(terminalFd, TCSADRAIN, &prompt);
    }
    // What becomes of the job is heard as it happens, each change by a
    // SIGCHLD of its own.
    sigset_t child;
    sigemptyset(&child);
    sigaddset(&child, SIGCHLD);
    sigprocmask(SIG_BLOCK, &child, nullptr);
    const int childSignals = signalfd(-1, &child, SFD_NONBLOCK | SFD_CLOEXEC);
    if (childSignals < 0) {
        std::perror("signalfd");
        return 2;
    }
    const pid_t job = fork();
    if (job == 0) {
        runJob(options);
    }
    setpgid(job, job);
    if (!options.background) {
        tcsetpgrp(terminalFd, job);
    }
    report("started");
    Shell shell{.options = options, .shellMode = shellMode, .job = job};
    bool running = true;
    bool commanded = true;
    while (commanded) {
        // Once the job has ended, nothing more is heard of it.
        std::array<pollfd, 2> ready{{{commandFd, POLLIN, 0}, {running ? childSignals : -1, POLLIN, 0}}};
        if (poll(ready.data(), ready.size(), -1) < 0) {
            continue;
        }
        // A command before what it caused: its effects come with a later signal.
        if (ready[0].revents != 0) {
            commanded = obey(shell);
        }
        if (ready[1].revents != 0) {
            running = watch(shell, childSignals);
        }
    }
    if (running) {
        kill(-job, SIGKILL);
        waitpid(job, nullptr, 0);
    }
    return 0;
}
