// The Windows console: the texts written to it (or to a file or pipe) and
// the wait for one key press on it.

#include "console.h"

#include <array>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "core/cp866.h"
#include "core/standard_output.h"
#include "windows/console_event.h"

namespace {

// Standard output in the Windows manner: on a console, the texts go out as
// UTF-16 through the console's own wide output, so that its code pages stay
// as the user set them; to a file or a pipe, as the code page 866 bytes
// themselves. Either way "\n" becomes CR LF.
class ConsoleWriter {
public:
    ConsoleWriter() : handle_(GetStdHandle(STD_OUTPUT_HANDLE))
    {
        DWORD mode = 0;
        console_ = handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr && GetConsoleMode(handle_, &mode) != 0;
    }

    bool put(const char* text, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i) {
            // Room for CR LF, the longest a byte becomes.
            if (used_ + 2 > wide_.size() && !flush()) {
                return false;
            }
            const auto byte = static_cast<unsigned char>(text[i]);
            if (byte == '\n') {
                append('\r', u'\r');
            }
            append(text[i], static_cast<char16_t>(cp866::toUnicode(byte)));
        }
        return true;
    }

    bool flush()
    {
        std::size_t done = 0;
        while (done < used_) {
            DWORD written = 0;
            const auto left = static_cast<DWORD>(used_ - done);
            const BOOL ok = console_ ? WriteConsoleW(handle_, wide_.data() + done, left, &written, nullptr)
                                     : WriteFile(handle_, bytes_.data() + done, left, &written, nullptr);
            if (ok == 0 || written == 0) {
                used_ = 0;
                return false;
            }
            done += written;
        }
        used_ = 0;
        return true;
    }

private:
    void append(char byte, char16_t unit)
    {
        bytes_[used_] = byte;
        wide_[used_] = static_cast<wchar_t>(unit);
        ++used_;
    }

    HANDLE handle_;
    bool console_ = false;
    std::array<char, 512> bytes_{};
    std::array<wchar_t, 512> wide_{};
    std::size_t used_ = 0;
};

// The character's code in the console's input code page, as a signed 8-bit
// value; "?" where that page has none, as the console's own conversion gives.
int codeInInputPage(char16_t character)
{
    const auto wide = static_cast<wchar_t>(character);
    std::array<char, 8> bytes{};
    BOOL lost = FALSE;
    const UINT page = GetConsoleCP();
    // UTF-7 and UTF-8 take no default character; a page of that kind has no
    // single-byte code for most characters anyway.
    const bool takesDefault = page != CP_UTF7 && page != CP_UTF8;
    const int size = WideCharToMultiByte(page, 0, &wide, 1, bytes.data(), static_cast<int>(bytes.size()),
                                         takesDefault ? "?" : nullptr, takesDefault ? &lost : nullptr);
    if (size != 1 || lost != FALSE) {
        return cp866::unmappable;
    }
    return static_cast<signed char>(bytes[0]);
}

ConsoleEvent eventOf(const INPUT_RECORD& record)
{
    switch (record.EventType) {
    case KEY_EVENT:
        return {ConsoleEvent::Type::key, record.Event.KeyEvent.bKeyDown != FALSE, record.Event.KeyEvent.wVirtualKeyCode,
                static_cast<char16_t>(record.Event.KeyEvent.uChar.UnicodeChar)};
    case MOUSE_EVENT:
        return {ConsoleEvent::Type::mouse, false, 0, 0};
    case WINDOW_BUFFER_SIZE_EVENT:
        return {ConsoleEvent::Type::windowSize, false, 0, 0};
    case MENU_EVENT:
        return {ConsoleEvent::Type::menu, false, 0, 0};
    case FOCUS_EVENT:
        return {ConsoleEvent::Type::focus, false, 0, 0};
    default:
        return {ConsoleEvent::Type::other, false, 0, 0};
    }
}

int readConsoleKey(HANDLE input)
{
    for (;;) {
        INPUT_RECORD record{};
        DWORD count = 0;
        if (ReadConsoleInputW(input, &record, 1, &count) == 0) {
            return -1;
        }
        if (count == 0) {
            continue;
        }
        if (const auto key = keyFromEvent(eventOf(record), codeInInputPage)) {
            return *key;
        }
    }
}

// While the key is awaited: the console whose mode is changed and the mode
// to put back, for the control handler.
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): the control handler takes no context, only globals
HANDLE changedInput = INVALID_HANDLE_VALUE;
DWORD savedInputMode = 0;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

// Ctrl+Break, the console window closing, logoff or shutdown end the
// program from another thread: the saved mode goes back first, then the
// default action (the end of the process) goes on.
BOOL WINAPI restoreOnControl(DWORD /*event*/)
{
    SetConsoleMode(changedInput, savedInputMode);
    return FALSE;
}

int waitOnConsole(HANDLE input)
{
    DWORD saved = 0;
    if (GetConsoleMode(input, &saved) == 0) {
        return -1;
    }
    changedInput = input;
    savedInputMode = saved;
    SetConsoleCtrlHandler(restoreOnControl, TRUE);
    // Virtual-terminal input off as well, so that arrows arrive as key events.
    const DWORD raw = saved & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT |
                                                  ENABLE_VIRTUAL_TERMINAL_INPUT);
    if (SetConsoleMode(input, raw) == 0) {
        SetConsoleCtrlHandler(restoreOnControl, FALSE);
        return -1;
    }
    int key = readConsoleKey(input);
    if (SetConsoleMode(input, saved) == 0) {
        key = -1;
    }
    SetConsoleCtrlHandler(restoreOnControl, FALSE);
    // What the key left behind (its release, the rest of a paste) is dropped.
    FlushConsoleInputBuffer(input);
    return key;
}

}  // namespace

void prepareEditedInput()
{
    // Console and file reads on Windows always wait, and the console edits
    // the line itself: arrows, Home, End, Delete, history.
}

void prepareStandardOutput()
{
    static StandardOutput<ConsoleWriter> output;
}

int waitForKey()
{
    // The console itself: standard input may have ended or be a file.
    HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    if (input == INVALID_HANDLE_VALUE) {
        return -1;
    }
    const int key = waitOnConsole(input);
    CloseHandle(input);
    return key;
}
