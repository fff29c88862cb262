// One key's value of the weather file read into its place: whole and fixed-point numbers
// stored at their width, doubles, station identifiers, hex bytes and the source's kind.
// A value that does not fit its field is an error, never cut or clamped.
#include <cmath>
#include <cstring>

#include "weather/weather_file_reader.h"
#include "weather/weather_file_values.h"

namespace weather_file_detail {

namespace {

// Stored values for messages: "0 to 4095.9375 mb".
struct RangeText {
    char Text[96];
    explicit RangeText(const WeatherFileKey& key) {
        TextOut out{Text, sizeof Text - 1};
        out.Put("expected ");
        if (key.Value == WFILE_VALUE_DOUBLE) {
            out.PutDouble(key.Min);
            out.Put(" to ");
            out.PutDouble(key.Max);
        } else {
            out.PutFixed(static_cast<int64_t>(key.Min), key.Scale);
            out.Put(" to ");
            out.PutFixed(static_cast<int64_t>(key.Max), key.Scale);
        }
        if (key.Unit[0] != '\0') {
            out.Put(' ');
            out.Put(key.Unit);
        }
        Text[out.Length] = '\0';
    }
};

}  // namespace

// Reads one key's value into its place (dest: the block or a layer record), or says
// at this line what was wrong with it. equals joins key and value in the messages
// the way the line does.
bool Reader::ReadValue(const WeatherFileKey& key, const char* equals, Span value, uint8_t* dest) {
    if (value.Empty()) {
        Problem(Line, "%s has no value", key.Name);
        return false;
    }
    switch (key.Value) {
        case WFILE_VALUE_INTEGER:
        case WFILE_VALUE_FIXED:
            return ReadStoredNumber(key, equals, value, dest);
        case WFILE_VALUE_DOUBLE:
            return ReadDouble(key, equals, value, dest);
        case WFILE_VALUE_ICAO:
            return ReadIcao(key, equals, value, dest);
        case WFILE_VALUE_BYTES:
            if (!ParseHex(value, dest + key.Offset, key.Width)) {
                Problem(Line, "%s%s%s is not %u bytes in hex: expected hex: and %u hex digits", key.Name,
                        equals, Quote(value).Text, static_cast<unsigned>(key.Width),
                        static_cast<unsigned>(2 * key.Width));
                return false;
            }
            return true;
        case WFILE_VALUE_SOURCE_KIND:
            return ReadSourceKind(equals, value);
        case WFILE_VALUE_STATION_ID:
            return ReadStationId(key, equals, value);
    }
    return false;
}

// A whole or fixed-point number, stored at the key's width when it is in range and a
// whole number of the key's steps.
bool Reader::ReadStoredNumber(const WeatherFileKey& key, const char* equals, Span value, uint8_t* dest) {
    bool negative = false;
    int64_t magnitude = 0;
    bool exact = true;
    bool tooLarge = false;
    bool readable;
    if (key.Value == WFILE_VALUE_INTEGER) {
        readable = ParseInteger(value, magnitude, tooLarge);
        negative = magnitude < 0;
        if (negative) magnitude = -magnitude;
    } else {
        readable = ParseFixed(value, key.Scale, negative, magnitude, exact, tooLarge);
    }
    if (!readable) {
        Problem(Line, "%s%s%s is not a number: expected %s", key.Name, equals, Quote(value).Text,
                key.Value == WFILE_VALUE_INTEGER ? "a whole number" : "a decimal number such as 1013.25");
        return false;
    }
    const int64_t stored = negative ? -magnitude : magnitude;
    // A value between steps lies beyond stored, away from zero.
    const bool beyondEnd = !exact && (negative ? static_cast<double>(stored) <= key.Min
                                               : static_cast<double>(stored) >= key.Max);
    if (tooLarge || beyondEnd || static_cast<double>(stored) < key.Min ||
        static_cast<double>(stored) > key.Max) {
        Problem(Line, "%s%s%s is out of range: %s", key.Name, equals, Quote(value).Text, RangeText(key).Text);
        return false;
    }
    if (!exact) {
        SayBetweenSteps(key, equals, value, negative, magnitude);
        return false;
    }
    StoreStored(dest + key.Offset, key.Width, stored);
    return true;
}

// The value lies strictly between two stored steps; names both.
void Reader::SayBetweenSteps(const WeatherFileKey& key, const char* equals, Span value, bool negative,
                             int64_t magnitude) {
    char nearest[80];
    TextOut out{nearest, sizeof nearest - 1};
    out.PutFixed(negative ? -magnitude - 1 : magnitude, key.Scale);
    out.Put(" and ");
    out.PutFixed(negative ? -magnitude : magnitude + 1, key.Scale);
    nearest[out.Length] = '\0';
    Problem(Line, "%s%s%s is not a whole number of 1/%d %s: the nearest are %s", key.Name, equals,
            Quote(value).Text, static_cast<int>(key.Scale), key.Unit, nearest);
}

bool Reader::ReadDouble(const WeatherFileKey& key, const char* equals, Span value, uint8_t* dest) {
    double number = 0.0;
    bool outOfRange = false;
    uint8_t bytes[8];
    if (IsHex(value)) {
        if (!ParseHex(value, bytes, 8)) {
            Problem(Line, "%s%s%s is not 8 bytes in hex: expected hex: and 16 hex digits", key.Name, equals,
                    Quote(value).Text);
            return false;
        }
        number = LoadF64(bytes);
    } else if (!ParseDecimalDouble(value, number, outOfRange)) {
        Problem(Line, "%s%s%s is not a number: expected a decimal number such as -0.4614%s", key.Name, equals,
                Quote(value).Text, std::isinf(key.Max) ? ", or hex: and 16 hex digits" : "");
        return false;
    }
    // The station's position is whatever the module sent, NaN included; the
    // source's is a position the station dialog can hold.
    const bool anyDouble = std::isinf(key.Min) && std::isinf(key.Max);
    if (outOfRange) {
        Problem(Line, "%s%s%s is out of range: expected a number a double can hold", key.Name, equals,
                Quote(value).Text);
        return false;
    }
    if (!anyDouble && !(number >= key.Min && number <= key.Max)) {
        Problem(Line, "%s%s%s is out of range: %s", key.Name, equals, Quote(value).Text, RangeText(key).Text);
        return false;
    }
    if (!IsHex(value)) StoreF64(bytes, number);
    if (key.Section == WFILE_SECTION_SOURCE) {
        (key.Offset == 0 ? Source.Latitude : Source.Longitude) = number;
    } else {
        std::memcpy(dest + key.Offset, bytes, 8);
    }
    return true;
}

bool Reader::ReadIcao(const WeatherFileKey& key, const char* equals, Span value, uint8_t* dest) {
    const bool read =
        IsHex(value) ? ParseHex(value, dest + key.Offset, 4) : ParseQuoted(value, dest + key.Offset, false);
    if (!read) {
        Problem(Line,
                "%s%s%s is not a station identifier: expected up to 4 characters in double quotes, "
                "or hex: and 8 hex digits",
                key.Name, equals, Quote(value).Text);
    }
    return read;
}

bool Reader::ReadSourceKind(const char* equals, Span value) {
    for (int32_t kind = 0; kind < WEATHER_SOURCE_KIND_COUNT; ++kind) {
        if (value.Is(SOURCE_KIND_NAMES[kind])) {
            Source.Kind = static_cast<WeatherSourceKind>(kind);
            KindRead = true;
            return true;
        }
    }
    Problem(Line, "kind%s%s is not a source: expected aircraft, station, location or global", equals,
            Quote(value).Text);
    return false;
}

bool Reader::ReadStationId(const WeatherFileKey& key, const char* equals, Span value) {
    uint8_t icao[4];
    if (!ParseQuoted(value, icao, true)) {
        Problem(Line, "%s%s%s is not a station identifier: expected 1 to 4 characters in double quotes",
                key.Name, equals, Quote(value).Text);
        return false;
    }
    bool allSpaces = true;
    for (int i = 0; i < 4 && icao[i] != 0; ++i) {
        if (icao[i] != ' ') allSpaces = false;
    }
    if (allSpaces) {
        Problem(Line, "%s%s%s names no station: expected 1 to 4 characters that are not all spaces", key.Name,
                equals, Quote(value).Text);
        return false;
    }
    if (IcaoIsGlob(icao)) {
        Problem(Line, "%s%s%s is the global weather, not a station: write kind = global instead", key.Name,
                equals, Quote(value).Text);
        return false;
    }
    std::memcpy(Source.Icao, icao, 4);
    return true;
}

}  // namespace weather_file_detail
