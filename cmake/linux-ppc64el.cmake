# 64-bit POWER, little-endian (Debian ppc64el): Debian's g++-powerpc64le-linux-gnu,
# the tests under qemu-ppc64le-static.
set(SPHERE_TRIPLET powerpc64le-linux-gnu)
set(SPHERE_QEMU_CPU ppc64le)
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
