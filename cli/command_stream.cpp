/*
 * Formats command text and hands its bytes and length, without a terminator, to a CommandStream's
 * Write callback.
 */
#include "cli/command_stream.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

void Put(const CommandStream& stream, const char* text) {
    stream.Write(stream.Context, text, std::strlen(text));
}

void Print(const CommandStream& stream, const char* format, ...) {
    char line[COMMAND_LINE_SIZE];
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    // An encoding error writes nothing.
    if (written < 0) return;
    // vsnprintf returns the untruncated length, so it is capped at sizeof line - 1 to pass only
    // what the buffer holds.
    const size_t size =
        static_cast<size_t>(written) < sizeof line ? static_cast<size_t>(written) : sizeof line - 1;
    stream.Write(stream.Context, line, size);
}

int UsageError(const CommandStream& err, const char* format, ...) {
    char message[COMMAND_LINE_SIZE];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    Print(err, "nimbrel-weather: %s\nTry 'nimbrel-weather --help'.\n", message);
    return COMMAND_USAGE;
}
