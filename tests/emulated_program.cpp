// The cross-built program as the terminal suites run it: the emulator
// (qemu-user) with the program, given the arguments and the environment of
// this process, in this process.

#include <cstdio>
#include <unistd.h>
#include <vector>

int main(int argc, char* argv[])
{
    static char emulator[] = SPHERE_EMULATOR;
    static char program[] = SPHERE_TARGET_PROGRAM;
    std::vector<char*> arguments{emulator, program};
    arguments.insert(arguments.end(), argv + 1, argv + argc);
    arguments.push_back(nullptr);
    execv(emulator, arguments.data());
    std::perror(emulator);
    return 127;
}
