# Unit test programs (GoogleTest), declared the same way on the Linux build and on the
# Windows builds. Include this file once from the top-level CMakeLists.txt, after
# windows-flags.cmake; then, per test program:
#
#   nimbrel_add_unit_test(test_display
#     SOURCES row_format_test.cpp ...
#     LIBRARIES nimbrel_display nimbrel_test_support)
#
# The program gets the repository root on its include path, GTest::gtest_main, the platform
# fakes and every library in LIBRARIES; it lies in the current binary directory.
# - Linux: Debian's GoogleTest; each GoogleTest case becomes one CTest test, named as
#   GoogleTest names it and labelled with its program (the cases are listed by running the
#   program after the build).
# - Windows (MinGW cross build): GoogleTest built for the target (windows-tests.cmake); the
#   program is a static console exe and is one CTest test, named after it: it runs once
#   under Wine for all its cases, through the toolchain's CMAKE_CROSSCOMPILING_EMULATOR
#   (scripts/lib/wine-run, the project's own test prefix, no display), told that the program
#   is a GoogleTest program: it passes only when the program printed GoogleTest's closing
#   line and no failed case, since under Wine a crash can end with exit code 0. Building
#   needs no Wine.
#     cmake --preset windows32 && cmake --build --preset windows32 && ctest --preset windows32
#   Without GoogleTest sources (a Windows machine without NIMBREL_GOOGLETEST_SOURCE) the
#   test programs are left out and the rest builds as usual.
# Build time: a test program is compiled in batches of four sources (a unity build, so that
# GoogleTest's headers are read once a batch), over one precompiled GoogleTest header, and at
# -O1 outside the Debug build: the test code's own speed does not matter, the libraries it
# tests keep their build's optimisation.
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

# What every test program is compiled with; the shared precompiled GoogleTest header is
# built with the same, or the compiler would refuse it. GCC 12 reports false -Wrestrict,
# -Warray-bounds and -Wstringop-overflow faults inside std::string (a known compiler fault;
# with the header precompiled they are no longer taken for a system header's); the tests
# assign strings freely. MinGW's GCC, at -Os, also takes a replaced global operator
# new/delete pair over malloc/free for a mismatch. A unity build puts a test's fixtures,
# in an anonymous namespace, beside the next file's classes: no fault either.
add_library(nimbrel_unit_test_settings INTERFACE)
target_include_directories(nimbrel_unit_test_settings INTERFACE ${CMAKE_SOURCE_DIR})
target_link_libraries(nimbrel_unit_test_settings INTERFACE GTest::gtest)
target_compile_options(nimbrel_unit_test_settings INTERFACE $<$<NOT:$<CONFIG:Debug>>:-O1>)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(nimbrel_unit_test_settings INTERFACE -Wno-restrict -Wno-mismatched-new-delete
    -Wno-subobject-linkage -Wno-array-bounds -Wno-stringop-overflow)
endif()
if(NIMBREL_UNIT_TESTS_FOUND)
  file(WRITE ${CMAKE_BINARY_DIR}/unit_test_pch.cpp "// The precompiled GoogleTest header's own unit.\n")
  add_library(nimbrel_gtest_pch OBJECT ${CMAKE_BINARY_DIR}/unit_test_pch.cpp)
  target_link_libraries(nimbrel_gtest_pch PRIVATE nimbrel_unit_test_settings)
  target_precompile_headers(nimbrel_gtest_pch PRIVATE <gtest/gtest.h>)
endif()

function(nimbrel_add_unit_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBRARIES")
  if(NOT NIMBREL_UNIT_TESTS_FOUND)
    return()
  endif()
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} nimbrel_platform_fake nimbrel_unit_test_settings
    GTest::gtest GTest::gtest_main)
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 4)
  target_precompile_headers(${name} REUSE_FROM nimbrel_gtest_pch)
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
    # One run of the program for all its cases: every start under Wine costs about a second,
    # and a case is told apart by GoogleTest's own output.
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 600 LABELS ${name})
  else()
    # Natively a start costs nothing: each case runs alone, labelled with its program so
    # that CTest's time summary gives each program's time.
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30 PROPERTIES LABELS ${name})
  endif()
endfunction()
