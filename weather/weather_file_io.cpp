// Weather files on disk through the C standard library: the whole file in one caller-
// owned buffer, read or written in one go.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "weather/weather_file.h"

namespace {

void FileProblem(WeatherFileReport& report, const char* what, int error) {
    report.Count = 1;
    report.Problems[0].Line = 0;
    std::snprintf(report.Problems[0].Message, sizeof report.Problems[0].Message, "%s: %s", what,
                  std::strerror(error));
}

}  // namespace

bool OpenWeatherFile(const char* path, WeatherFileBuffer& buffer, WeatherBlock& block,
                     WeatherFileSource& source, WeatherFileReport& report) {
    report.Count = 0;
    buffer.Size = 0;
    // errno is cleared so that a failing fopen leaves only its own code; an fopen that fails
    // without setting one reports code 0.
    errno = 0;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        FileProblem(report, "cannot open the file", errno);
        return false;
    }
    // One byte more than the largest file tells a file that is too large.
    const size_t size = std::fread(buffer.Bytes, 1, sizeof buffer.Bytes, file);
    // ferror and errno are read before fclose, which may change errno.
    const bool failed = std::ferror(file) != 0;
    const int error = errno;
    std::fclose(file);
    if (failed) {
        FileProblem(report, "cannot read the file", error);
        return false;
    }
    buffer.Size = size;
    // size exceeds WEATHER_FILE_MAX_SIZE only when the file holds more bytes, since the buffer has
    // exactly one byte more; a file of exactly 1048576 bytes passes.
    if (size > WEATHER_FILE_MAX_SIZE) {
        report.Count = 1;
        report.Problems[0].Line = 0;
        std::snprintf(report.Problems[0].Message, sizeof report.Problems[0].Message,
                      "the file is larger than 1 MB (at most %llu bytes)",
                      static_cast<unsigned long long>(WEATHER_FILE_MAX_SIZE));
        return false;
    }
    // On failure the reader leaves block and source untouched.
    return ReadWeatherFile(buffer.Bytes, size, block, source, report);
}

bool SaveWeatherFile(const char* path, const WeatherBlock& block, const WeatherFileSource& source,
                     WeatherFileCellText cellText, WeatherFileBuffer& buffer, char* message,
                     size_t messageSize) {
    size_t length = 0;
    // The whole text is built in buffer before the file is opened, so a refused block leaves any
    // existing file at path as it was.
    if (!WriteWeatherFile(block, source, cellText, buffer.Bytes, sizeof buffer.Bytes, length, message,
                          messageSize)) {
        return false;
    }
    buffer.Size = length;
    errno = 0;
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        if (message != nullptr && messageSize > 0) {
            std::snprintf(message, messageSize, "cannot create %s: %s", path, std::strerror(errno));
        }
        return false;
    }
    const size_t written = std::fwrite(buffer.Bytes, 1, length, file);
    // errno is taken right after fwrite, before fclose can overwrite it.
    const int error = errno;
    const bool closed = std::fclose(file) == 0;
    // A failed close counts as a failed write, since buffered bytes may reach the file only at
    // close; the error falls back to fclose's errno, then EIO.
    if (written != length || !closed) {
        if (message != nullptr && messageSize > 0) {
            std::snprintf(message, messageSize, "cannot write %s: %s", path,
                          std::strerror(error != 0 ? error : (errno != 0 ? errno : EIO)));
        }
        return false;
    }
    return true;
}
