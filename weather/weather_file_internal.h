// Helpers shared by the weather file's reader and writer; not part of its interface.
#pragma once

#include <cstddef>
#include <cstdint>

#include "weather/weather_file.h"

namespace weather_file_detail {

constexpr const char* SOURCE_KIND_NAMES[WEATHER_SOURCE_KIND_COUNT] = {"aircraft", "station", "location",
                                                                      "global"};
constexpr const char* HEX_PREFIX = "hex:";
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
        for (size_t i = 0; i < size; ++i) Out[Length + i] = text[i];
        Length += size;
    }
    void Put(const char* text) {
        while (*text != '\0') Put(*text++);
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

// The first and one-past-last table index of a section's keys (the table is grouped).
int32_t FirstKeyOf(WeatherFileSection section);
int32_t EndKeyOf(WeatherFileSection section);

}  // namespace weather_file_detail
