# Unit test programs (GoogleTest), declared the same way on the Linux build and on the
# Windows builds. Include this file once from the top-level CMakeLists.txt, after
# windows-flags.cmake; then, per test program:
#
#   nimbrel_add_unit_test(test_display
#     SOURCES row_format_test.cpp ...
#     LIBRARIES nimbrel_display nimbrel_test_support)
#
# The program gets the repository root on its include path, GTest::gtest_main, the platform
# fakes and every library in LIBRARIES; it lies in the current binary directory. Each GoogleTest case becomes
# one CTest test, named as GoogleTest names it:
# - Linux: Debian's GoogleTest; the cases are listed by running the program after the build.
# - Windows (MinGW cross build): GoogleTest built for the target (windows-tests.cmake); the
#   program is a static console exe and every case runs under Wine, through the toolchain's
#   CMAKE_CROSSCOMPILING_EMULATOR (scripts/lib/wine-run, the project's own test prefix, no
#   display), told that the program is a GoogleTest program: a case passes only when the
#   program printed GoogleTest's closing line, since under Wine a crash can end with exit
#   code 0. The cases are listed under Wine when ctest starts (DISCOVERY_MODE PRE_TEST),
#   so building needs no Wine; a listing counts only when it lists cases.
#     cmake --preset windows32 && cmake --build --preset windows32 && ctest --preset windows32
#   Without GoogleTest sources (a Windows machine without NIMBREL_GOOGLETEST_SOURCE) the
#   test programs are left out and the rest builds as usual.
# NIMBREL_UNIT_TESTS_FOUND tells whether test programs are built.
enable_testing()
include(GoogleTest)

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows-tests.cmake)
  nimbrel_googletest_for_windows(NIMBREL_UNIT_TESTS_FOUND)
  if(NOT NIMBREL_UNIT_TESTS_FOUND)
    message(STATUS "No GoogleTest sources at ${NIMBREL_GOOGLETEST_SOURCE}: unit test programs not built")
  endif()
else()
  find_package(GTest REQUIRED)
  set(NIMBREL_UNIT_TESTS_FOUND TRUE)
endif()

function(nimbrel_add_unit_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBRARIES")
  if(NOT NIMBREL_UNIT_TESTS_FOUND)
    return()
  endif()
  add_executable(${name} ${arg_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} nimbrel_platform_fake GTest::gtest GTest::gtest_main)
  # GCC 12 reports false -Wrestrict overlaps inside std::string assignments at -O2 and
  # above (a known compiler fault); the tests assign strings freely. MinGW's GCC, at -Os,
  # also takes a replaced global operator new/delete pair over malloc/free for a mismatch.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE -Wno-restrict -Wno-mismatched-new-delete)
  endif()
  if(CMAKE_CROSSCOMPILING)
    if(MINGW)
      # One file that needs no MinGW runtime DLLs in the Wine prefix.
      target_link_options(${name} PRIVATE -static)
      # Tests find their fixtures from __FILE__: keep the source paths the release maps away.
      target_compile_options(${name} PRIVATE "-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=${CMAKE_SOURCE_DIR}/")
    endif()
    if(CMAKE_CROSSCOMPILING_EMULATOR MATCHES "wine-run$")
      set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR ${CMAKE_CROSSCOMPILING_EMULATOR} --googletest)
    endif()
    # Wine's first start in a fresh prefix takes a while; two programs may wait for it.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 300)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30)
  endif()
endfunction()
