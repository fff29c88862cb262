# GoogleTest for the Windows builds, compiled with the cross compiler from the sources
# that Debian's googletest package ships (/usr/src/googletest): static gtest, gtest_main,
# gmock and gmock_main, under the names of the native package (GTest::gtest,
# GTest::gtest_main, GTest::gmock, GTest::gmock_main), so a test program links the same
# names on every build.
#
#   nimbrel_googletest_for_windows(<found-variable>)
#
# Sets <found-variable> to TRUE when the targets exist afterwards. unit-tests.cmake calls it
# on Windows builds; nothing else needs to. NIMBREL_GOOGLETEST_SOURCE names another source
# tree (a googletest release's top folder) when /usr/src/googletest is not there, as on a
# Windows machine.
set(NIMBREL_GOOGLETEST_SOURCE /usr/src/googletest
    CACHE PATH "GoogleTest sources built for the Windows test programs")

function(nimbrel_googletest_for_windows found)
  if(TARGET GTest::gtest_main)
    set(${found} TRUE PARENT_SCOPE)
    return()
  endif()
  if(NOT EXISTS ${NIMBREL_GOOGLETEST_SOURCE}/CMakeLists.txt)
    set(${found} FALSE PARENT_SCOPE)
    return()
  endif()
  # Static, not installed, no pthreads: GoogleTest locks with its own Windows code.
  set(BUILD_SHARED_LIBS OFF)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  add_subdirectory(${NIMBREL_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # GCC 12's win32 thread model lacks what GoogleTest's Notification is built on; our
  # porting hook supplies it (see the header).
  target_include_directories(gtest BEFORE PUBLIC ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/googletest-mingw)
  foreach(library gtest gtest_main gmock gmock_main)
    # Third-party code: its warnings are not ours to fail on.
    target_compile_options(${library} PRIVATE -Wno-error)
    if(NOT TARGET GTest::${library})
      add_library(GTest::${library} ALIAS ${library})
    endif()
  endforeach()
  set(${found} TRUE PARENT_SCOPE)
endfunction()
