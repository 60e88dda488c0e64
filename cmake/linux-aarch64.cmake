# 64-bit Arm (Debian arm64): Debian's g++-aarch64-linux-gnu,
# the tests under qemu-aarch64-static.
set(SPHERE_TRIPLET aarch64-linux-gnu)
set(SPHERE_QEMU_CPU aarch64)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
