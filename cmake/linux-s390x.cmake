# IBM Z, big-endian (Debian s390x): Debian's g++-s390x-linux-gnu,
# the tests under qemu-s390x-static.
set(SPHERE_TRIPLET s390x-linux-gnu)
set(SPHERE_QEMU_CPU s390x)
set(CMAKE_SYSTEM_PROCESSOR s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
