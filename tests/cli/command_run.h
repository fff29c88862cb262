// What a run of nimbrel-weather as a function gave: its exit status and both streams,
// shared by the command tests.
#pragma once

#include <cstddef>
#include <string>

struct CommandRun {
    int Status = -1;
    std::string Out;
    std::string Err;
};

// A CommandStream writer into a std::string.
inline void AppendToString(void* context, const char* text, size_t size) {
    static_cast<std::string*>(context)->append(text, size);
}
