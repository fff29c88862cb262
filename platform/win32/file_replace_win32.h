// Writing a file whole on Win32 so that it is never left half-written: the window's weather
// files and settings file go through it, and nimbrel-weather's saves (platform/file_replace.h,
// implemented in the same file). Every call it makes exists on Windows XP.
#pragma once

#include <windows.h>

#include <cstddef>

// Makes data the whole content of the file at path. The text goes to a new file beside it
// first ("<path>.<process id>.tmp"), is flushed to the disk, and then takes the old file's
// place in one move, so a write that fails or is cut off leaves the old file as it was.
// False with the system's error code in error; the new file is then gone again.
// What a failed replace was doing, for a message.
enum ReplaceStep { REPLACE_WRITING, REPLACE_MOVING };
bool ReplaceFileWhole(const wchar_t* path, const char* data, size_t size, DWORD* error,
                      ReplaceStep* step = nullptr);
