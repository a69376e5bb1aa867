# Toolchain of the `cross-arm64` preset: 64-bit ARM (Debian's arm64), run here by qemu-aarch64.
set(QUORVANE_CROSS_ARCH arm64)
set(QUORVANE_CROSS_TRIPLET aarch64-linux-gnu)
set(QUORVANE_CROSS_PROCESSOR aarch64)
set(QUORVANE_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
