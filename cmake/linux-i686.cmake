# 32-bit x86 (Debian i386): Debian's g++-i686-linux-gnu,
# the tests under qemu-i386-static.
set(SPHERE_TRIPLET i686-linux-gnu)
set(SPHERE_QEMU_CPU i386)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
