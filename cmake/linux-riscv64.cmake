# 64-bit RISC-V (Debian riscv64): Debian's g++-riscv64-linux-gnu, the tests
# under qemu-riscv64-static. Debian 12 has no riscv64 libraries for
# multiarch in its main archive: the program runs with the cross compiler's
# own C library and libstdc++ (/usr/riscv64-linux-gnu), which come without
# gconv modules, libedit and libtinfo.
set(SPHERE_TRIPLET riscv64-linux-gnu)
set(SPHERE_QEMU_CPU riscv64)
set(SPHERE_QEMU_LD_PREFIX /usr/${SPHERE_TRIPLET})
set(CMAKE_SYSTEM_PROCESSOR riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
