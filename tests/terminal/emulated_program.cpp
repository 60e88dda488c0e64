// The cross-built program as the terminal suites run it: the emulator
// (qemu-user) with the program, given the arguments and the environment of
// this process, in this process.

#include <cstdio>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

#include "child_process.h"

int main(int argc, char* argv[])
{
    std::vector<std::string> arguments{SPHERE_EMULATOR, SPHERE_TARGET_PROGRAM};
    const std::span given(argv, static_cast<std::size_t>(argc));
    arguments.insert(arguments.end(), given.begin() + 1, given.end());
    auto pointers = pointersTo(arguments);
    execv(pointers[0], pointers.data());
    std::perror(SPHERE_EMULATOR);
    return 127;
}
