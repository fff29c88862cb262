// Reading a whole number from text as atoi does, without its undefined overflow. Shared by
// every reader of typed or stored numbers (dialog fields, the stored window placement).
#pragma once

#include <cstdint>

#include "common/char_class.h"

struct IntegerReading {
    int32_t Value;
    bool Negative;  // a '-' sign was read, so "-0" is known as negative
    int End;        // index of the first character not taken
};

// Leading white space, an optional sign, then the digits up to the first other character,
// all inside text[begin, end). No digits give 0. Numbers past the 32-bit range saturate at
// its limits instead of wrapping.
inline IntegerReading ReadSaturatedInteger(const char* text, int begin, int end) {
    IntegerReading reading{0, false, begin};
    int i = begin;
    while (i < end && IsSpace(text[i])) i++;
    if (i < end && (text[i] == '-' || text[i] == '+')) {
        reading.Negative = text[i] == '-';
        i++;
    }
    int64_t magnitude = 0;
    for (; i < end && IsDigit(text[i]); i++)
        if (magnitude <= INT32_MAX) magnitude = magnitude * 10 + (text[i] - '0');
    const int64_t value = reading.Negative ? -magnitude : magnitude;
    reading.Value = value > INT32_MAX   ? INT32_MAX
                    : value < INT32_MIN ? INT32_MIN
                                        : static_cast<int32_t>(value);
    reading.End = i;
    return reading;
}
