// The weather file's reader, one struct whose parts live in four units: the lines and
// their structure (weather_file_read.cpp: sections, keys, layer rows, the walk), one key's
// value into its place (weather_file_read_values.cpp), the text's encoding and version line
// (weather_file_read_text.cpp) and what the lines did not give (weather_file_read_complete.cpp).
// Not part of the weather file's interface.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/byte_cursor.h"
#include "weather/weather_file_internal.h"

namespace weather_file_detail {

// Longest piece of the file quoted in a message.
constexpr size_t QUOTE_LIMIT = 40;

inline Span TrimBlanksBack(Span span) {
    while (span.End > span.Begin && IsBlank(span.End[-1])) --span.End;
    return span;
}

// A piece of the file fit to quote: at most QUOTE_LIMIT bytes, cut on a character
// boundary so the message stays UTF-8, with "..." when cut.
struct Quote {
    char Text[QUOTE_LIMIT + 4];
    explicit Quote(Span span);
};

// The names of a section's keys, "qnh, drift"; with missingOnly, those of its required
// keys that are not in given (bit k - first for key k).
struct KeyNames {
    char Text[160];
    KeyNames(WeatherFileSection section, bool missingOnly, uint32_t given);
};

// The text is untrusted: every walk goes through a cursor bounded by the text's end. The
// block is built in a scratch copy and handed out only when the whole file has read
// without a problem.
struct Reader {
    WeatherFileReport& Report;
    WeatherBlock Block{};
    WeatherFileSource Source{};
    int32_t Line = 0;
    int32_t LastLine = 0;
    int32_t Section = -1;      // the section of the lines now read; -1 before any
    bool SkipSection = false;  // after a bad section line: its lines are not looked at
    int32_t SectionLine[WFILE_SECTION_COUNT] = {};
    int32_t KeyLine[WEATHER_FILE_KEY_COUNT] = {};  // keys of single-key sections: where given
    // List sections, indexed like WEATHER_FILE_LISTS.
    int32_t Layers[WEATHER_FILE_LIST_COUNT] = {};
    int32_t Spares[WEATHER_FILE_LIST_COUNT] = {};
    int32_t SurfaceLine[WEATHER_FILE_LIST_COUNT] = {};
    bool KindRead = false;  // [source] kind given and known

    explicit Reader(WeatherFileReport& report) : Report(report) {}

    // Counts a problem, and keeps its message while the report has room.
    void Problem(int32_t line, const char* format, ...);

    // ---- the whole file and its lines (weather_file_read.cpp) ----

    bool Read(const char* text, size_t size);
    void ContentLine(Span line);
    void SectionHeader(Span line);
    void KeyLineOf(WeatherFileSection section, Span line);
    void RowLine(int32_t listIndex, Span line);
    uint8_t* SlotOf(int32_t listIndex, bool surface, bool layer);
    bool ReadPairs(WeatherFileSection section, ByteCursor& pairs, uint8_t* record, uint32_t& given);
    int32_t FindKey(WeatherFileSection section, Span name, int32_t hint = -1);

    // ---- one key's value (weather_file_read_values.cpp) ----

    bool ReadValue(const WeatherFileKey& key, const char* equals, Span value, uint8_t* dest);
    bool ReadStoredNumber(const WeatherFileKey& key, const char* equals, Span value, uint8_t* dest);
    void SayBetweenSteps(const WeatherFileKey& key, const char* equals, Span value, bool negative,
                         int64_t magnitude);
    bool ReadDouble(const WeatherFileKey& key, const char* equals, Span value, uint8_t* dest);
    bool ReadIcao(const WeatherFileKey& key, const char* equals, Span value, uint8_t* dest);
    bool ReadSourceKind(const char* equals, Span value);
    bool ReadStationId(const WeatherFileKey& key, const char* equals, Span value);

    // ---- the text's encoding and version line (weather_file_read_text.cpp) ----

    bool CheckText(const char* text, size_t size, ByteCursor& lines);
    bool CheckCharacters(ByteCursor text);
    bool VersionLine(Span whole);

    // ---- once all lines are read (weather_file_read_complete.cpp) ----

    void CheckComplete();
    void CheckSourceKeys();
};

}  // namespace weather_file_detail
