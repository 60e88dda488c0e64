// The key wait on a POSIX terminal.

#include "console.h"

#include <fcntl.h>
#include <unistd.h>

#include "posix/key_read.h"
#include "posix/raw_mode.h"

int waitForKey()
{
    // The terminal itself: standard input may have ended or be a file.
    const int terminal = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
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
    close(terminal);
    return key;
}
