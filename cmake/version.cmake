# The version is set once, in project(Nimbrel VERSION ...) in the top-level
# CMakeLists.txt. This file carries it to where it is shown:
# - ${CMAKE_BINARY_DIR}/generated/version.h (from resources/version.h.in): the version
#   resource of nimbrel.rc includes it, and so can a program that prints `--version`;
# - the interface library `nimbrel_version`, which puts that header on the include path:
#     target_link_libraries(some_program PRIVATE nimbrel_version)
#     #include "version.h"   ->  NIMBREL_VERSION_STRING "1.0.0"
# - ${CMAKE_BINARY_DIR}/version.txt, one line, read by scripts/package for the zip's name.
# Include it from the top-level CMakeLists.txt after project().
configure_file(${CMAKE_CURRENT_LIST_DIR}/../resources/version.h.in ${CMAKE_BINARY_DIR}/generated/version.h
               @ONLY)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/version.txt CONTENT "${PROJECT_VERSION}\n")
add_library(nimbrel_version INTERFACE)
target_include_directories(nimbrel_version INTERFACE ${CMAKE_BINARY_DIR}/generated)
