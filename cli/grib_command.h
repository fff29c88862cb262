// nimbrel-weather grib: a GRIB2 file's fields, one line each, as a user checking a download
// wants to see them, and whether winds aloft finds every level's fields in it; and the GRIB2
// file read whole that winds and show --winds take. Portable C++ only.
#pragma once

#include "cli/command_stream.h"
#include "grib/grib.h"

// The largest file read: as large as an answer of the service may be.
constexpr size_t GRIB_FILE_LIMIT = 2 * 1024 * 1024;

// Exit statuses: COMMAND_OK for a file read whole, COMMAND_BAD_INPUT for one that cannot be
// (its reason on err), COMMAND_USAGE for arguments it does not take.
int RunGribCommand(int argc, const char* const* argv, const CommandStream& out, const CommandStream& err,
                   const CommandInput* in);

// Reads the file at path into store. False after saying on err why it cannot be read whole, as
// "PATH: why" (the reader's own text for a file that is no GRIB2 it reads).
bool ReadGribFile(const char* path, GribStore* store, const CommandStream& err);
