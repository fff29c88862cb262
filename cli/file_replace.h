// Writing a file whole without ever leaving it half-written: what the commands that save
// use, on Linux and on Windows.
#pragma once

#include <cstddef>

// Makes data the whole content of the file at path. The text goes to a new file beside it
// first (the same folder), is flushed to the disk, and then takes the old file's place in
// one step, so a write that fails or is cut off leaves the old file as it was. A path that
// names a device or a pipe (/dev/stdout) is written into as it is; a link to a file keeps
// being a link, and the file it names is replaced. False with the reason in message; the
// new file is then gone again.
bool ReplaceFileWhole(const char* path, const char* data, size_t size, char* message, size_t messageSize);
