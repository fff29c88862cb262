// Writing a file whole without ever leaving it half-written, for nimbrel-weather's saves: the
// text goes to a new file beside the old one (the same folder, named by the process, so that
// two saves of one file never share it), is flushed to the disk, and then takes the old file's
// place in one step, so a write that fails or is cut off leaves the old file as it was. A path
// that names a device or a pipe (/dev/stdout, NUL, CON) is written into as it is. Windows:
// platform/win32/file_replace_win32.cpp, the same code the window saves with; Linux:
// platform/posix/file_replace_posix.cpp.
#pragma once

#include <cstddef>

// Makes data the whole content of the file at path (in the system's narrow encoding). False
// with the reason in message ("cannot replace the file: Access is denied"); the new file is
// then gone again.
bool PlatformReplaceFileWhole(const char* path, const char* data, size_t size, char* message,
                              size_t messageSize);
