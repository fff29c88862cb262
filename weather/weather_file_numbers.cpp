// The weather file's numbers, shared by its reader and writer: number output (exact
// fixed-point and shortest round-trip doubles), stored values by width, and station
// identifiers as text; beside them the interface's two small services, the source of
// what the window shows and a problem's message.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "weather/weather_file_internal.h"

namespace weather_file_detail {

void TextOut::PutUnsigned(uint64_t value) {
    char digits[24];
    char* first = digits + sizeof digits;
    do {
        *--first = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    Put(first, static_cast<size_t>(digits + sizeof digits - first));
}

void TextOut::PutSigned(int64_t value) {
    if (value < 0) {
        Put('-');
        PutUnsigned(0 - static_cast<uint64_t>(value));
    } else {
        PutUnsigned(static_cast<uint64_t>(value));
    }
}

void TextOut::PutFixed(int64_t stored, int32_t scale) {
    const uint64_t magnitude = stored < 0 ? 0 - static_cast<uint64_t>(stored) : static_cast<uint64_t>(stored);
    const uint64_t divisor = static_cast<uint64_t>(scale);
    if (stored < 0) Put('-');
    PutUnsigned(magnitude / divisor);
    uint64_t rest = magnitude % divisor;
    if (rest == 0) return;
    Put('.');
    // Each step moves one decimal out; a power-of-two divisor runs out of remainder.
    while (rest != 0) {
        rest *= 10;
        Put(static_cast<char>('0' + rest / divisor));
        rest %= divisor;
    }
}

// The shortest text that reads back as the same double: the fewest significant digits that
// round-trip, written plain or with an exponent, whichever is shorter (plain on a tie).
// (std::to_chars would pull the C++ exception runtime into the program.) Finite values
// only; the writer writes the others as hex.
void TextOut::PutDouble(double value) {
    char scientific[DOUBLE_TEXT_CAPACITY];
    // More digits never stop a value from reading back, so the fewest are searched by halves.
    int low = 1, high = 17;
    while (low < high) {
        const int middle = (low + high) / 2;
        std::snprintf(scientific, sizeof scientific, "%.*e", middle - 1, value);
        if (std::strtod(scientific, nullptr) == value)
            high = middle;
        else
            low = middle + 1;
    }
    const int precision = low;
    const int length = std::snprintf(scientific, sizeof scientific, "%.*e", precision - 1, value);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof scientific) {
        Overflow = true;
        return;
    }
    // The exponent of the scientific form gives the decimals the plain form needs.
    const char* e = std::strchr(scientific, 'e');
    const int exponent = e != nullptr ? std::atoi(e + 1) : 0;
    const int decimals = precision - 1 - exponent > 0 ? precision - 1 - exponent : 0;
    char plain[DOUBLE_TEXT_CAPACITY];
    const int plainLength = std::snprintf(plain, sizeof plain, "%.*f", decimals, value);
    // "%.*e" pads the exponent to two digits ("1e-05"), as the shortest forms of both runtimes do.
    char shortest[DOUBLE_TEXT_CAPACITY];
    const int shortLength = std::snprintf(shortest, sizeof shortest, "%.*g", precision, value);
    if (plainLength > 0 && static_cast<size_t>(plainLength) < sizeof plain && plainLength <= shortLength &&
        std::strtod(plain, nullptr) == value) {
        Put(plain, static_cast<size_t>(plainLength));
    } else if (shortLength > 0 && static_cast<size_t>(shortLength) < sizeof shortest) {
        Put(shortest, static_cast<size_t>(shortLength));
    } else {
        Overflow = true;
    }
}

void TextOut::PutHex(const uint8_t* bytes, size_t count) {
    constexpr char DIGITS[] = "0123456789abcdef";
    for (size_t i = 0; i < count; ++i) {
        Put(DIGITS[bytes[i] >> 4]);
        Put(DIGITS[bytes[i] & 15]);
    }
}

int64_t LoadStored(const uint8_t* at, uint32_t width, bool isSigned) {
    switch (width) {
        case 1:
            return isSigned ? static_cast<int8_t>(at[0]) : at[0];
        case 2:
            return isSigned ? LoadI16(at) : LoadU16(at);
        case 4:
            return isSigned ? LoadI32(at) : static_cast<int64_t>(LoadU32(at));
        default:
            return 0;
    }
}

void StoreStored(uint8_t* at, uint32_t width, int64_t value) {
    switch (width) {
        case 1:
            at[0] = static_cast<uint8_t>(value);
            break;
        case 2:
            StoreU16(at, static_cast<uint16_t>(value));
            break;
        case 4:
            StoreU32(at, static_cast<uint32_t>(value));
            break;
        default:
            break;
    }
}

bool IsIcaoTextCharacter(char c) { return c >= ' ' && c <= '~' && c != '"' && c != '\\'; }

bool IcaoIsText(const uint8_t* icao) {
    int length = 0;
    while (length < 4 && icao[length] != 0) {
        if (!IsIcaoTextCharacter(static_cast<char>(icao[length]))) return false;
        ++length;
    }
    for (int i = length; i < 4; ++i) {
        if (icao[i] != 0) return false;
    }
    return true;
}

}  // namespace weather_file_detail

bool WeatherFileSourceFor(WeatherMode mode, const StationRequest& request, WeatherFileSource& source) {
    WeatherFileSource result{};
    switch (mode) {
        case MODE_AIRCRAFT:
            result.Kind = WEATHER_SOURCE_AIRCRAFT;
            break;
        case MODE_GLOBAL:
            result.Kind = WEATHER_SOURCE_GLOBAL;
            break;
        case MODE_STATION:
            result.Kind = WEATHER_SOURCE_STATION;
            std::memcpy(result.Icao, request.Bytes + SRQ_ICAO, RequestIcaoLength(request));
            break;
        case MODE_LOCATION:
            result.Kind = WEATHER_SOURCE_LOCATION;
            result.Latitude = LoadF64(request.Bytes + SRQ_LATITUDE);
            result.Longitude = LoadF64(request.Bytes + SRQ_LONGITUDE);
            break;
        default:
            return false;
    }
    source = result;
    return true;
}

bool FormatWeatherFileProblem(const char* fileName, const WeatherFileProblem& problem, char* out,
                              size_t outSize) {
    if (out == nullptr || outSize == 0) return false;
    if (problem.Line > 0) {
        std::snprintf(out, outSize, "%s:%d: %s", fileName, static_cast<int>(problem.Line), problem.Message);
    } else {
        std::snprintf(out, outSize, "%s: %s", fileName, problem.Message);
    }
    return true;
}
