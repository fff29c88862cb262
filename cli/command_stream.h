// Where a command's text goes and how it says what went wrong: the streams and exit
// statuses shared by the commands of nimbrel-weather. Portable C++ only.
#pragma once

#include <cstddef>

// Exit statuses.
constexpr int COMMAND_OK = 0;
constexpr int COMMAND_BAD_INPUT = 1;  // a file that does not read, or output that could not be written
constexpr int COMMAND_USAGE = 2;      // arguments the command does not take

// Where a command's text goes: stdout or stderr in the program, a string in the tests.
struct CommandStream {
    void (*Write)(void* context, const char* text, size_t size);
    void* Context;
};

// Where a command reads reports given as "-": stdin in the program, a string in the tests.
// Read returns the bytes it put into buffer, 0 at the end.
struct CommandInput {
    size_t (*Read)(void* context, char* buffer, size_t size);
    void* Context;
};

constexpr size_t COMMAND_LINE_SIZE = 1024;  // a list's widest line: 12 cells of at most 64 characters

void Put(const CommandStream& stream, const char* text);
// printf-style; a line longer than COMMAND_LINE_SIZE is cut.
void Print(const CommandStream& stream, const char* format, ...);
// "nimbrel-weather: MESSAGE" and a pointer to --help on err; returns COMMAND_USAGE.
int UsageError(const CommandStream& err, const char* format, ...);
