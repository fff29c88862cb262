// nimbrel-weather: the command-line companion of Nimbrel for weather files. The commands
// live in weather_command.cpp; this is only the process around them.
#include <cstdio>

#include "cli/weather_command.h"

namespace {

void WriteToFile(void* context, const char* text, size_t size) {
    std::fwrite(text, 1, size, static_cast<std::FILE*>(context));
}

size_t ReadFromFile(void* context, char* buffer, size_t size) {
    return std::fread(buffer, 1, size, static_cast<std::FILE*>(context));
}

}  // namespace

int main(int argc, char** argv) {
    const CommandStream out{WriteToFile, stdout};
    const CommandStream err{WriteToFile, stderr};
    const CommandInput in{ReadFromFile, stdin};
    int status = RunWeatherCommand(argc, argv, out, err, &in);
    // Output that never arrived (a full disk, a closed pipe) is no success.
    if ((std::fflush(stdout) != 0 || std::ferror(stdout) != 0) && status == COMMAND_OK) {
        std::fputs("nimbrel-weather: the output could not be written\n", stderr);
        status = COMMAND_BAD_INPUT;
    }
    return status;
}
