# Cross build for 32-bit Windows with Debian's MinGW-w64 (win32 thread model). The
# release's main program is built with it: it runs on 32-bit and 64-bit Windows from
# XP SP3 on. The compile and link settings of Windows builds are in windows-flags.cmake.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(TOOLCHAIN_PREFIX i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
