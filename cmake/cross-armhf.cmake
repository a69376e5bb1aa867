# Toolchain of the `cross-armhf` preset: 32-bit ARM with hardware floating point (Debian's armhf:
# ARMv7-A, Thumb-2, VFPv3-D16), run here by qemu-arm.
set(QUORVANE_CROSS_ARCH armhf)
set(QUORVANE_CROSS_TRIPLET arm-linux-gnueabihf)
set(QUORVANE_CROSS_PROCESSOR arm)
set(QUORVANE_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
