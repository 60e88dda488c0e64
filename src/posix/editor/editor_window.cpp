#include "posix/editor/editor_window.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <dlfcn.h>
#include <poll.h>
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

// How long the terminal's answer to cursorQuery is awaited: a terminal far
// away answers later, and its answer then reaches the editor as a key that
// does nothing.
constexpr std::chrono::milliseconds cursorReportWait{200};

// The number at `at` in `bytes`, and `at` past it; none if there is none.
std::optional<std::size_t> numberAt(const std::string& bytes, std::size_t& at)
{
    std::size_t value = 0;
    const std::size_t first = at;
    while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9' && at - first < 6) {
        value = value * 10 + static_cast<std::size_t>(bytes[at] - '0');
        ++at;
    }
    return at > first ? std::optional<std::size_t>(value) : std::nullopt;
}

// Takes the first answer ESC [ row ; column R out of `bytes`; its column,
// 0 for the first.
std::optional<std::size_t> takeCursorReport(std::string& bytes)
{
    for (std::size_t start = bytes.find("\033["); start != std::string::npos; start = bytes.find("\033[", start + 1)) {
        std::size_t at = start + 2;
        if (!numberAt(bytes, at) || at >= bytes.size() || bytes[at] != ';') {
            continue;
        }
        ++at;
        const std::optional<std::size_t> column = numberAt(bytes, at);
        if (!column || *column == 0 || at >= bytes.size() || bytes[at] != 'R') {
            continue;
        }
        bytes.erase(start, at + 1 - start);
        return *column - 1;
    }
    return std::nullopt;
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

bool windowSizeChanged(const Libedit& lib, EditLine* editor)
{
    int rows = 0;
    int columns = 0;
    if (lib.get(editor, EL_GETTC, "li", &rows, nullptr) != 0 ||
        lib.get(editor, EL_GETTC, "co", &columns, nullptr) != 0) {
        return true;
    }
    const winsize size = windowSize();
    return rows != std::min(size.ws_row, mostRows) || columns != std::min(size.ws_col, mostColumns);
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

bool answersCursorQuery()
{
    // Loaded with libedit: looked up, not loaded anew (without libedit the
    // editor is not used at all).
    void* tinfo = dlopen("libtinfo.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (tinfo == nullptr) {
        return false;
    }
    using Tigetstr = char* (*)(const char*);
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): dlsym hands functions over as void*
    const auto tigetstr = reinterpret_cast<Tigetstr>(dlsym(tinfo, "tigetstr"));
    // libedit has read the terminal type's entry: it is the current one.
    const char* query = tigetstr != nullptr ? tigetstr("u7") : nullptr;
    // tigetstr marks a capability that is no string with (char*)-1. (A
    // bit_cast here crashes clang-tidy 14's analyzer.)
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the mark is an address
    const bool isString = query != nullptr && reinterpret_cast<std::intptr_t>(query) != -1;
    const bool answers = isString && cursorQuery == std::string_view(query);
    dlclose(tinfo);
    return answers;
}

std::optional<std::size_t> readCursorReport(std::string& typedAhead)
{
    const auto deadline = std::chrono::steady_clock::now() + cursorReportWait;
    std::string got;
    for (;;) {
        if (const std::optional<std::size_t> column = takeCursorReport(got)) {
            typedAhead += got;
            return column;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd ready{STDIN_FILENO, POLLIN, 0};
        const int polled = poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR) {
            continue;
        }
        if (polled <= 0) {
            break;
        }
        std::array<char, 64> chunk{};
        const ssize_t n = ::read(STDIN_FILENO, chunk.data(), chunk.size());
        if (n <= 0) {
            break;
        }
        got.append(chunk.data(), static_cast<std::size_t>(n));
    }
    typedAhead += got;
    return std::nullopt;
}
