# The common part of the ARM toolchain files (cross-arm64.cmake, cross-armhf.cmake): Debian's cross
# compiler for QUORVANE_CROSS_TRIPLET, the libraries of Debian's multiarch packages for that
# architecture (libsdl2-dev:ARCH, libpng-dev:ARCH, ... under /usr/lib/<triplet>), and qemu-user to run
# what is built: ctest runs the unit tests through CMAKE_CROSSCOMPILING_EMULATOR.
#
# The emulator is pinned to `-L /`: the program then runs on the loader and the C library of the
# multiarch libc6:ARCH, one package. qemu's other prefix, the cross compiler's own
# /usr/<triplet> (by -L or QEMU_LD_PREFIX), would pair that tree's ld.so with the multiarch libc.so.6
# that the libraries' dependencies bring in; two builds of glibc disagree on the layout of the data
# they share (_rtld_global), and the first thread the program starts spins for ever in pthread_create.
foreach(tool ${QUORVANE_CROSS_TRIPLET}-g++ ${QUORVANE_CROSS_QEMU})
  find_program(QUORVANE_FOUND_${tool} ${tool})
  if(NOT QUORVANE_FOUND_${tool})
    message(FATAL_ERROR "${tool} is not installed: run scripts/install-deps --cross ${QUORVANE_CROSS_ARCH} (or make cross ARCH=${QUORVANE_CROSS_ARCH})")
  endif()
endforeach()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${QUORVANE_CROSS_PROCESSOR})
set(CMAKE_C_COMPILER ${QUORVANE_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${QUORVANE_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${QUORVANE_CROSS_TRIPLET})
# Debian's per-triplet pkg-config reads only that architecture's .pc files.
set(PKG_CONFIG_EXECUTABLE ${QUORVANE_CROSS_TRIPLET}-pkg-config CACHE FILEPATH "pkg-config of the target")
set(CMAKE_CROSSCOMPILING_EMULATOR ${QUORVANE_CROSS_QEMU} -L /)
