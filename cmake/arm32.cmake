# 32-bit Arm, hard-float, against the armhf libraries of Debian's multiarch, with the programs run
# under qemu-user. The armhf loader and libraries lie in the host's own root, so qemu needs no
# other one.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)

set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm)

# Libraries and CMake packages come from the armhf folders, by CMAKE_LIBRARY_ARCHITECTURE; headers
# that are the same on every architecture are shared.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/arm-linux-gnueabihf/pkgconfig:/usr/share/pkgconfig)

# Debian 12 builds its armhf libraries with a 32-bit time_t; Debian 13 with 64 bits
# (cmake/library_abi.cmake).
set(QL_LIBRARY_TIME_BITS 32 CACHE STRING "The bits of time_t in the libraries of the target")

# The note that passing some arguments changed in GCC 7.1 concerns only code built before that.
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)
