// A Windows helper for the Wine tests: runs PROGRAM on this console with
// standard input from NUL, prints "waiting" once its key wait has switched
// the console's line input off, and when PROGRAM has ended, however that
// came about, prints whether the console's input mode is what it was:
//
//   console_mode_probe PROGRAM   ->   waiting, then "kept" or "changed"
//
// The probe shares the console, and so its control events; it outlives
// them.

#include <cstdio>
#include <string>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace {

BOOL WINAPI outliveControl(DWORD /*event*/)
{
    return TRUE;
}

bool lineInputOff(HANDLE input)
{
    DWORD mode = 0;
    return GetConsoleMode(input, &mode) != 0 && (mode & ENABLE_LINE_INPUT) == 0;
}

bool start(const char* program, PROCESS_INFORMATION& process)
{
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE nul =
        CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nul;
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::string commandLine = std::string("\"") + program + "\"";
    return CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                          &process) != 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: console_mode_probe PROGRAM\n");
        return 2;
    }
    SetConsoleCtrlHandler(outliveControl, TRUE);
    HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    DWORD before = 0;
    if (input == INVALID_HANDLE_VALUE || GetConsoleMode(input, &before) == 0) {
        std::fprintf(stderr, "no console\n");
        return 2;
    }
    PROCESS_INFORMATION process{};
    if (!start(argv[1], process)) {
        std::fprintf(stderr, "cannot start %s\n", argv[1]);
        return 2;
    }
    for (int i = 0; i < 3000 && !lineInputOff(input); ++i) {
        Sleep(10);
    }
    if (!lineInputOff(input)) {
        std::fprintf(stderr, "the program never waited for a key\n");
        TerminateProcess(process.hProcess, 1);
        return 2;
    }
    std::printf("waiting\n");
    std::fflush(stdout);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD after = 0;
    GetConsoleMode(input, &after);
    std::printf("%s\n", after == before ? "kept" : "changed");
    return 0;
}
