// The key wait on a POSIX terminal.

#include "console.h"

#include <fcntl.h>
#include <unistd.h>

#include "key_read.h"
#include "line_editor.h"
#include "raw_mode.h"

void prepareEditedInput()
{
    // O_NONBLOCK belongs to the file description, which the terminal's other
    // users share; shells clear it too.
    const int flags = fcntl(STDIN_FILENO, F_GETFL);
    if (flags >= 0 && (flags & O_NONBLOCK) != 0) {
        fcntl(STDIN_FILENO, F_SETFL, flags & ~O_NONBLOCK);
    }
    prepareLineEditing();
}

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
