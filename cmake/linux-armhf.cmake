# 32-bit Arm, hardware floating point (Debian armhf): Debian's g++-arm-linux-gnueabihf,
# the tests under qemu-arm-static.
set(SPHERE_TRIPLET arm-linux-gnueabihf)
set(SPHERE_QEMU_CPU arm)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
