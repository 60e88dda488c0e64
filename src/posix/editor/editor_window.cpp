#include "posix/editor/editor_window.h"

#include <algorithm>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// libedit keeps two buffers of rows × columns characters for the screen and
// clears them whenever the size changes: a window that claims 10000 × 10000
// would cost it 700 MB. No screen is larger than this.
constexpr unsigned short mostRows = 1000;
constexpr unsigned short mostColumns = 4000;

// The size of the window the answer is drawn in, taken from standard input
// as libedit takes it (the editor is used only when standard output is the
// same terminal); 0 × 0 if it cannot be told.
winsize windowSize()
{
    winsize size{};
    ioctl(STDIN_FILENO, TIOCGWINSZ, &size);
    return size;
}

// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): set by the signal handler
volatile std::sig_atomic_t resizeSeen = 0;

extern "C" void noteResize(int /*signalNumber*/)
{
    resizeSeen = 1;
}

}  // namespace

std::size_t terminalWidth()
{
    return windowSize().ws_col;
}

bool windowFits()
{
    const winsize size = windowSize();
    return size.ws_row <= mostRows && size.ws_col <= mostColumns;
}

void tellWindowSize(const Libedit& lib, EditLine* editor)
{
    if (windowFits()) {
        lib.resize(editor);
        return;
    }
    const winsize size = windowSize();
    const auto rows = std::to_string(std::min(size.ws_row, mostRows));
    const auto columns = std::to_string(std::min(size.ws_col, mostColumns));
    lib.set(editor, EL_SETTC, "li", rows.c_str(), nullptr);
    lib.set(editor, EL_SETTC, "co", columns.c_str(), nullptr);
}

sigset_t windowSizeSignal()
{
    sigset_t winch;
    sigemptyset(&winch);
    sigaddset(&winch, SIGWINCH);
    return winch;
}

bool windowResized()
{
    if (resizeSeen != 0) {
        resizeSeen = 0;
        static_cast<void>(windowResized());  // one more held back is the same change
        return true;
    }
    sigset_t pending;
    if (sigpending(&pending) != 0 || sigismember(&pending, SIGWINCH) != 1) {
        return false;
    }
    const sigset_t winch = windowSizeSignal();
    const timespec now{};
    return sigtimedwait(&winch, nullptr, &now) == SIGWINCH;
}

WindowSizeWatch::WindowSizeWatch()
{
    struct sigaction action {};
    action.sa_handler = noteResize;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: the wait for a key ends.
    sigaction(SIGWINCH, &action, &previous_);
}

WindowSizeWatch::~WindowSizeWatch()
{
    sigaction(SIGWINCH, &previous_, nullptr);
    resizeSeen = 0;
}
