# Cross-compiles for 64-bit Windows with Debian's mingw-w64 compilers, against the Windows
# toolchain that scripts/windows_toolchain builds (Qt, QCoro, QtKeychain, zlib and minizip).
#
# NUVORA_WINDOWS_PREFIX is that toolchain's install prefix; scripts/windows_toolchain prints it
# and the "windows" preset reads it from the environment variable of the same name.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The posix-thread variant: std::thread, std::mutex and the coroutine runtime need winpthreads,
# which the win32-thread variant lacks.
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_AR x86_64-w64-mingw32-ar CACHE FILEPATH "")
set(CMAKE_RANLIB x86_64-w64-mingw32-ranlib CACHE FILEPATH "")

if(NOT NUVORA_WINDOWS_PREFIX AND DEFINED ENV{NUVORA_WINDOWS_PREFIX})
  set(NUVORA_WINDOWS_PREFIX "$ENV{NUVORA_WINDOWS_PREFIX}")
endif()
set(NUVORA_WINDOWS_PREFIX "${NUVORA_WINDOWS_PREFIX}" CACHE PATH
    "Install prefix of the Windows toolchain (scripts/windows_toolchain prints it)")
# try_compile projects get a copy of this file, not of the cache.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES NUVORA_WINDOWS_PREFIX)

# Libraries and headers come from the mingw sysroot and the toolchain prefix only; programs
# (moc, rcc, uic) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${NUVORA_WINDOWS_PREFIX})
set(CMAKE_PREFIX_PATH ${NUVORA_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Qt's Windows build uses the build machine's Qt tools of the same version.
set(QT_HOST_PATH /usr CACHE PATH "")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "")

# Tests and tools run under Wine (scripts/test-windows installs it).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine_run)
