// The key wait on a POSIX terminal.

#include "console.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "posix/key_read.h"
#include "posix/raw_mode.h"

namespace {

// A standard descriptor open on the controlling terminal (the one /dev/tty
// names); -1 if none is.
int standardTerminal()
{
    const pid_t session = getsid(0);
    for (const int fd : std::array{STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (isatty(fd) == 1 && tcgetsid(fd) == session) {
            return fd;
        }
    }
    return -1;
}

}  // namespace

int waitForKey()
{
    // The terminal itself: standard input may have ended or be a file. With
    // no descriptor to spare (RLIMIT_NOFILE), the one already open on it.
    int terminal = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    const bool borrowed = terminal < 0 && (errno == EMFILE || errno == ENFILE);
    if (borrowed) {
        terminal = standardTerminal();
    }
    if (terminal < 0) {
        return -1;
    }
    int key = -1;
    {
        RawMode raw(terminal);
        if (raw.applied()) {
            key = readKey(terminal);
            if (!raw.restore()) {
                key = -1;
            }
        }
    }
    if (!borrowed) {
        close(terminal);
    }
    return key;
}
