// Standard input as the answers are typed and edited at a POSIX terminal.

#include "console.h"

#include <fcntl.h>
#include <unistd.h>

#include "posix/editor/line_editor.h"
#include "posix/editor/plain_input.h"

void prepareEditedInput()
{
    // O_NONBLOCK belongs to the file description, which the terminal's other
    // users share; shells clear it too.
    const int flags = fcntl(STDIN_FILENO, F_GETFL);
    if (flags >= 0 && (flags & O_NONBLOCK) != 0) {
        fcntl(STDIN_FILENO, F_SETFL, flags & ~O_NONBLOCK);
    }
    if (!prepareLineEditing()) {
        preparePlainInput();
    }
}
