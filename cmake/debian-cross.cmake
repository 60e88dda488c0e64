# What every Linux cross build shares: Debian's cross compiler for
# SPHERE_TRIPLET (package g++-<triplet>), the target's libraries from
# Debian's multiarch (/usr/lib/<triplet>, where the loader of the target finds
# them too), and qemu-user for the tests and the build's run checks. The
# toolchain file of each architecture sets SPHERE_TRIPLET, SPHERE_QEMU_CPU
# and CMAKE_SYSTEM_PROCESSOR, then includes this one; where the target's
# loader is not where multiarch puts it, SPHERE_QEMU_LD_PREFIX too.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${SPHERE_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${SPHERE_TRIPLET}-g++)
set(SPHERE_COMPILER_INSTALLER "tools/install_packages.sh cross installs it (Debian: g++-${SPHERE_TRIPLET})")

set(CMAKE_FIND_ROOT_PATH /usr/${SPHERE_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The static build of qemu-user: a dynamic one would itself read the
# loader's variables (LD_AUDIT, LD_PRELOAD) meant for the program it runs.
# Without -L it finds the target's loader and libraries where multiarch put
# them, with the C library's own gconv modules; with -L, in the folder named.
find_program(SPHERE_QEMU qemu-${SPHERE_QEMU_CPU}-static)
if(SPHERE_QEMU)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${SPHERE_QEMU})
    if(SPHERE_QEMU_LD_PREFIX)
        list(APPEND CMAKE_CROSSCOMPILING_EMULATOR -L ${SPHERE_QEMU_LD_PREFIX})
    endif()
endif()
