# Cross build for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu and
# the arm64 multiarch libraries (dpkg --add-architecture arm64; libpng-dev:arm64,
# libgtest-dev:arm64). Programs built here run under qemu-aarch64 from
# qemu-user, which also runs the tests:
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DORBELINE_WINDOW=OFF
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# Libraries and headers of the target only; programs (pkg-config, the
# emulator) of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# The cross toolchain's loader, C library and C++ library live under
# /usr/aarch64-linux-gnu (qemu's -L); the multiarch ones of libpng's
# dependencies in /lib/aarch64-linux-gnu may be a newer point release, and
# that loader with this C library (found through /etc/ld.so.cache) hangs in
# the first pthread_create, so the guest looks in the cross folder first.
set(ORBELINE_AARCH64_PREFIX /usr/aarch64-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L ${ORBELINE_AARCH64_PREFIX}
    -E LD_LIBRARY_PATH=${ORBELINE_AARCH64_PREFIX}/lib)
