// The cross-built program as the terminal suites run it: the emulator
// (qemu-user) with the program, given the arguments and the environment of
// this process, in this process. The suites give the program an environment
// of their own, so the folder of the target's loader, where there is one, is
// an argument of qemu's rather than its QEMU_LD_PREFIX.

#include <cstdio>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

#include "child_process.h"

int main(int argc, char* argv[])
{
    std::vector<std::string> arguments{SPHERE_EMULATOR};
#ifdef SPHERE_EMULATOR_LD_PREFIX
    arguments.insert(arguments.end(), {"-L", SPHERE_EMULATOR_LD_PREFIX});
#endif
    arguments.emplace_back(SPHERE_TARGET_PROGRAM);
    const std::span given(argv, static_cast<std::size_t>(argc));
    arguments.insert(arguments.end(), given.begin() + 1, given.end());
    auto pointers = pointersTo(arguments);
    execv(pointers[0], pointers.data());
    std::perror(SPHERE_EMULATOR);
    return 127;
}
