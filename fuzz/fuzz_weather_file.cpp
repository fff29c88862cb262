// Arbitrary bytes as a weather file. Whatever the reader accepts must write back out to
// text that reads to the same block and source, and write again to the same text;
// whatever it refuses must come with problems whose messages are UTF-8 text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "display/row_format.h"
#include "weather/weather_file.h"

namespace {

// Walks the text by lead byte: below 0x80 one byte, 0xC2 to 0xDF two, 0xE0 to 0xEF three, 0xF0 to
// 0xF4 four; any other lead, 0x80 to 0xC1 or above 0xF4, fails. Each following byte must be
// 10xxxxxx, and the terminating NUL is not, so a cut sequence fails without reading past it.
bool IsUtf8(const char* text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0) {
        int length = *p < 0x80                    ? 1
                     : (*p >= 0xC2 && *p <= 0xDF) ? 2
                     : (*p >= 0xE0 && *p <= 0xEF) ? 3
                     : (*p >= 0xF0 && *p <= 0xF4) ? 4
                                                  : 0;
        if (length == 0) return false;
        for (int i = 1; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
        }
        p += length;
    }
    return true;
}

// Latitude and longitude are compared by their bytes, so a NaN read back as the same NaN matches,
// while 0 and -0 differ.
bool SameSource(const WeatherFileSource& a, const WeatherFileSource& b) {
    return a.Kind == b.Kind && std::memcmp(a.Icao, b.Icao, 4) == 0 &&
           std::memcmp(&a.Latitude, &b.Latitude, sizeof a.Latitude) == 0 &&
           std::memcmp(&a.Longitude, &b.Longitude, sizeof a.Longitude) == 0;
}

// Kept off the stack and reused by every run; Report serves both reads.
WeatherFileReport Report;
char Text[WEATHER_FILE_TEXT_CAPACITY];
char Again[WEATHER_FILE_TEXT_CAPACITY];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WeatherBlock block;
    WeatherFileSource source;
    if (!ReadWeatherFile(reinterpret_cast<const char*>(data), size, block, source, Report)) {
        if (Report.Count <= 0) std::abort();
        // A refused file names at least one problem; when Count exceeds WEATHER_FILE_MAX_PROBLEMS
        // only that many are kept and checked.
        const int32_t kept =
            Report.Count < WEATHER_FILE_MAX_PROBLEMS ? Report.Count : WEATHER_FILE_MAX_PROBLEMS;
        for (int32_t i = 0; i < kept; ++i) {
            const WeatherFileProblem& problem = Report.Problems[i];
            if (problem.Line < 0 || static_cast<size_t>(problem.Line) > size + 1) std::abort();
            if (std::memchr(problem.Message, 0, sizeof problem.Message) == nullptr) std::abort();
            if (problem.Message[0] == '\0' || !IsUtf8(problem.Message)) std::abort();
            if (i > 0 && Report.Problems[i - 1].Line > problem.Line) std::abort();
        }
        return 0;
    }
    // An accepted file leaves no problem in the report.
    if (Report.Count != 0) std::abort();
    char message[WEATHER_FILE_MESSAGE_SIZE];
    size_t length = 0;
    if (!WriteWeatherFile(block, source, FileSectionCellText, Text, sizeof Text, length, message,
                          sizeof message))
        std::abort();

    WeatherBlock back;
    WeatherFileSource backSource;
    if (!ReadWeatherFile(Text, length, back, backSource, Report)) std::abort();
    if (std::memcmp(back.Bytes, block.Bytes, WEATHER_BLOCK_SIZE) != 0) std::abort();
    if (!SameSource(source, backSource)) std::abort();

    size_t againLength = 0;
    if (!WriteWeatherFile(back, backSource, FileSectionCellText, Again, sizeof Again, againLength, message,
                          sizeof message)) {
        std::abort();
    }
    // The second write, from what was read back, must give exactly the first text.
    if (againLength != length || std::memcmp(Again, Text, length) != 0) std::abort();
    return 0;
}
