// Helpers shared by the weather file's reader and writer; not part of its interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "weather/weather_file.h"

namespace weather_file_detail {

constexpr const char* SOURCE_KIND_NAMES[WEATHER_SOURCE_KIND_COUNT] = {"aircraft", "station", "location",
                                                                      "global"};
constexpr const char* HEX_PREFIX = "hex:";
// Room for any double as the writer writes it ("-2.2250738585072014e-308") and as a
// reader takes it: a longer number is no value of a weather file.
constexpr size_t DOUBLE_TEXT_CAPACITY = 64;
constexpr size_t HEX_PREFIX_LENGTH = 4;

// Bounded text output into a fixed buffer; an overflow is remembered, not written.
struct TextOut {
    char* Out;
    size_t Capacity;
    size_t Length = 0;
    bool Overflow = false;

    void Put(char c) {
        if (Length < Capacity) {
            Out[Length++] = c;
        } else {
            Overflow = true;
        }
    }
    void Put(const char* text, size_t size) {
        if (size > Capacity - Length) {
            Overflow = true;
            return;
        }
        std::memcpy(Out + Length, text, size);
        Length += size;
    }
    void Put(const char* text) { Put(text, std::strlen(text)); }
    void PutSpaces(size_t count) {
        if (count > Capacity - Length) {
            Overflow = true;
            return;
        }
        std::memset(Out + Length, ' ', count);
        Length += count;
    }
    void PutUnsigned(uint64_t value);
    void PutSigned(int64_t value);
    // The exact decimal of stored / scale; scale is a power of two, so it ends.
    void PutFixed(int64_t stored, int32_t scale);
    // Shortest decimal that reads back to the same double; value must be finite.
    void PutDouble(double value);
    void PutHex(const uint8_t* bytes, size_t count);
};

// The stored value of an integer field, widened with its sign.
int64_t LoadStored(const uint8_t* at, uint32_t width, bool isSigned);
void StoreStored(uint8_t* at, uint32_t width, int64_t value);

// A station identifier the format can write as text: up to four characters from space to
// tilde other than the quote and the backslash, then only NULs.
bool IcaoIsText(const uint8_t* icao);
bool IsIcaoTextCharacter(char c);

// The first and one-past-last table index of each section's keys, worked out once at
// compile time: the reader and the writer look them up for every line.
struct KeyRange {
    int32_t First;
    int32_t End;
};
struct SectionKeyRanges {
    KeyRange Of[WFILE_SECTION_COUNT];
};
constexpr SectionKeyRanges FindSectionKeyRanges() {
    SectionKeyRanges ranges{};
    for (int32_t s = 0; s < WFILE_SECTION_COUNT; ++s) {
        int32_t first = 0;
        while (first < WEATHER_FILE_KEY_COUNT && WEATHER_FILE_KEYS[first].Section != s) ++first;
        int32_t end = first;
        while (end < WEATHER_FILE_KEY_COUNT && WEATHER_FILE_KEYS[end].Section == s) ++end;
        ranges.Of[s] = {first, end};
    }
    return ranges;
}
inline constexpr SectionKeyRanges SECTION_KEYS = FindSectionKeyRanges();

// The table keeps each section's keys together, so one range holds them all; and no
// section has more keys than a 32-bit mask of "given" keys has bits.
constexpr bool SectionsAreGrouped() {
    int32_t total = 0;
    for (const KeyRange& range : SECTION_KEYS.Of) {
        if (range.End - range.First > 32) return false;
        total += range.End - range.First;
    }
    return total == WEATHER_FILE_KEY_COUNT;
}
static_assert(SectionsAreGrouped());

constexpr int32_t FirstKeyOf(WeatherFileSection section) { return SECTION_KEYS.Of[section].First; }
constexpr int32_t EndKeyOf(WeatherFileSection section) { return SECTION_KEYS.Of[section].End; }

}  // namespace weather_file_detail
