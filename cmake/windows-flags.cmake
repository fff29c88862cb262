# Compile and link settings of every Windows build (the 64-bit `windows` and the 32-bit
# `windows32` preset). Include it once from the top-level CMakeLists.txt, before the
# first target is declared: the settings are directory-wide, so the core libraries, the
# program, the tools and the test programs all get them. On other builds it does nothing.
#
#   include(cmake/windows-flags.cmake)
#
# What it sets, and why:
# - _WIN32_WINNT and WINVER 0x0501: the program must start on Windows XP SP3, so the
#   Windows headers declare nothing newer. A newer function (the DPI calls, say) is then
#   looked up at run time with GetProcAddress, and scripts/check-imports keeps the import
#   tables honest.
# - 32-bit: -msse2 -mfpmath=sse. With the x87 unit that i686 uses by default, doubles are
#   kept in 80-bit registers and rounded at stores, so cell texts and parsed values come out
#   different from the 64-bit build. -mstackrealign: Windows calls window and dialog
#   procedures with a stack aligned to 4 bytes only, and SSE spills need 16.
#   The 32-bit program thus needs a processor with SSE2 (Pentium 4, Athlon 64 or later).
# - 32-bit link: subsystem and OS version 5.01 in the PE header, the version of XP.
# - C runtime: MinGW's own printf family, so that cell texts match glibc's to the digit.
# - Byte-identical output from the same sources in any directory: no time stamp in the PE
#   header, source and build paths mapped away, deterministic archives, symbols stripped.
if(NOT WIN32)
  return()
endif()

add_compile_definitions(_WIN32_WINNT=0x0501 WINVER=0x0501)

if(MINGW)
  # MinGW's own printf family (correctly rounded, "inf" and "nan" as in glibc) rather than
  # msvcrt's, whose digits and special texts differ: the cell texts must be the same on
  # every build. libstdc++ already chooses it for C++; this says so for every language.
  add_compile_definitions(__USE_MINGW_ANSI_STDIO=1)
  set(nimbrel_c_cxx "$<COMPILE_LANGUAGE:C,CXX>")
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    add_compile_options("$<${nimbrel_c_cxx}:-msse2;-mfpmath=sse;-mstackrealign>")
    add_link_options(-Wl,--major-subsystem-version,5,--minor-subsystem-version,1
                     -Wl,--major-os-version,5,--minor-os-version,1)
  endif()

  # The build tree lies inside the source tree, so its map comes last: the last map
  # that matches a path wins.
  add_compile_options(
    "$<${nimbrel_c_cxx}:-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=>"
    "$<${nimbrel_c_cxx}:-ffile-prefix-map=${CMAKE_BINARY_DIR}/=>")
  add_link_options(-Wl,--no-insert-timestamp -s)
  foreach(lang C CXX)
    set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcD <TARGET> <LINK_FLAGS> <OBJECTS>")
    set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qD <TARGET> <LINK_FLAGS> <OBJECTS>")
    set(CMAKE_${lang}_ARCHIVE_FINISH "<CMAKE_RANLIB> -D <TARGET>")
  endforeach()
  unset(nimbrel_c_cxx)
endif()
