# 64-bit RISC-V (Debian riscv64): Debian's g++-riscv64-linux-gnu. Built
# only: Debian 12 has no riscv64 libraries for multiarch in its main
# archive, so there is nothing for qemu-riscv64-static to run it with.
set(SPHERE_TRIPLET riscv64-linux-gnu)
set(SPHERE_QEMU_CPU riscv64)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
