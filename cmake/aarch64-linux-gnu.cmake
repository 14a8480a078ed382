# Cross-building Kestrove for 64-bit ARM Linux (`make linux-aarch64`):
# Debian's g++-aarch64-linux-gnu, whose C library (libc6-dev-arm64-cross)
# links static-pie programs. The program runs on the build machine under
# qemu-user-static (qemu-aarch64-static), which is how the tests run it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(KESTROVE_CROSS_PREFIX aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${KESTROVE_CROSS_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${KESTROVE_CROSS_PREFIX}-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static)

# Headers and libraries of the target only; programs of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${KESTROVE_CROSS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
