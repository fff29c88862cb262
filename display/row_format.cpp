/*
 * Turns the fields of a weather block into the texts of list cells. FormatCell handles column 0 as
 * the row number; for other columns it dispatches by list kind to a per-list formatter, which
 * loads one layer and picks a text for the column. Most texts are put together by TextWriter,
 * which writes into the caller's buffer and leaves an empty string when the text overflows. The
 * pressure and angle texts go through snprintf and are checked with Fits. FileSectionCellText maps
 * a weather-file section to a list kind and formats the cell through FormatCell.
 */
#include "display/row_format.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// All arithmetic in double precision and in a fixed order, so texts are reproducible to
// the digit. The three single-precision factors keep their float values widened to
// double; that decides some metre figures at the last digit.
constexpr double METRES_TO_FEET = 3.28084;
// Divides values kept in 65536ths: a wind direction of 16384 becomes 16384 x 360 / 65536 = 90
// degrees.
constexpr double ONE_OVER_65536 = 1.52587890625e-05;
constexpr double FULL_CIRCLE = 360.0;
// Pressures are kept in sixteenths of a millibar. A Qnh of 16211 gives 1013.1875, shown as
// "1013.2mb", and 29.92 x 16211 / 16211.2 gives "29.92" inches.
constexpr double SIXTEENTH_MILLIBAR = 0.0625;
constexpr double STANDARD_INCHES = 29.92;
constexpr double ONE_OVER_STANDARD_SIXTEENTHS = 6.168574812475326e-05;  // 1 / (1013.2 x 16)
constexpr double MINUTES_PER_DEGREE = 60.0;
constexpr double ROUNDING_HALF = 0.5;
constexpr double FAHRENHEIT_NINE = 9.0;
constexpr double FAHRENHEIT_HALF = 2.5;
constexpr double FAHRENHEIT_FIFTH = 0.2;
constexpr double FAHRENHEIT_MINUS_FIFTH = -0.2;
// Ranges are kept in hundredths of a mile, so one step is 52.8 feet.
constexpr double FEET_PER_HUNDREDTH_MILE = static_cast<double>(52.8f);
constexpr double HALF_METRE_IN_FEET = static_cast<double>(1.64042f);
constexpr double FEET_TO_METRES = static_cast<double>(0.3048f);

// Metres are added to the range only below 6.22 miles (10 km).
constexpr uint32_t METRES_SHOWN_BELOW_RANGE = 622;

constexpr const char* PRECIPITATION_NAMES[3] = {"None", "Rain", "Snow"};
// Runway codes 37 to 44 take these names in order. A one-letter name is padded with a leading
// space so that every name fills two characters.
constexpr const char* COMPASS_NAMES[8] = {" N", "NE", " E", "SE", " S", "SW", " W", "NW"};
// Indexed by the designator byte; a byte of 5 or more shows as UNKNOWN_DESIGNATOR.
constexpr char DESIGNATOR_LETTERS[5] = {' ', 'L', 'R', 'C', 'W'};
constexpr char UNKNOWN_DESIGNATOR = '?';
constexpr uint8_t FIRST_COMPASS_RUNWAY = 37;
constexpr uint8_t LAST_COMPASS_RUNWAY = 44;
constexpr uint8_t LAST_NUMBERED_RUNWAY = 36;

// A snprintf result that did not fit leaves no text rather than a cut-off one.
bool Fits(int written, char* out, size_t outSize) {
    // Requires outSize of at least 1, which FormatCell ensures before any formatter runs.
    if (written < 0 || static_cast<size_t>(written) >= outSize) {
        out[0] = '\0';
        return false;
    }
    return true;
}

// Cells are rebuilt for every layer of every list on a refresh, so the common integer
// texts are put together here rather than through snprintf. The result is the same text
// that "%d" and "%.0f" would give.
struct TextWriter {
    char* Out;
    size_t Size;
    size_t Length = 0;
    // Once set it stays set, because Length no longer grows; Finish then empties the whole text.
    bool Overflow = false;

    void Put(char c) {
        // Keeps one byte for the terminator: with Size 4, three characters are stored and the
        // fourth Put sets Overflow.
        if (Length + 1 < Size) {
            Out[Length++] = c;
        } else {
            Overflow = true;
        }
    }
    void Put(const char* text) {
        while (*text != '\0') Put(*text++);
    }
    void PutInteger(int64_t value) {
        // 24 bytes are more than the 19 digits of any int64 magnitude.
        char digits[24];
        int count = 0;
        // The negation is done in unsigned arithmetic, so INT64_MIN, whose magnitude does not fit
        // in int64_t, still yields its digits.
        uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
        // A do-while, so a value of 0 still writes the digit '0'.
        do {
            digits[count++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (value < 0) Put('-');
        while (count > 0) Put(digits[--count]);
    }
    // "%.0f": to nearest, ties to even as the formatter does, keeping the sign of a
    // negative value that rounds to 0. Values here stay far below 2^53.
    void PutRounded(double value) {
        // nearbyint follows the current rounding mode, which by default is to nearest with ties to
        // even: 2.5 gives 2 and 3.5 gives 4.
        const double rounded = std::nearbyint(value);
        // -0.4 rounds to -0.0. PutInteger alone would print "0", so the '-' is added here to match
        // "%.0f".
        if (std::signbit(rounded) && rounded == 0.0) Put('-');
        PutInteger(static_cast<int64_t>(rounded));
    }
    bool Finish() {
        // On overflow the terminator goes at index 0, so a cut text is never handed back.
        Out[Overflow ? 0 : Length] = '\0';
        return !Overflow;
    }
};

bool FormatFeet(double metres, char* out, size_t outSize) {
    TextWriter text{out, outSize};
    // 10 metres gives 32.8084, which shows as "33ft".
    text.PutRounded(metres * METRES_TO_FEET);
    text.Put("ft");
    return text.Finish();
}

bool FormatInteger(int64_t value, const char* suffix, char* out, size_t outSize) {
    TextWriter text{out, outSize};
    text.PutInteger(value);
    text.Put(suffix);
    return text.Finish();
}

bool FormatRounded(double value, const char* suffix, char* out, size_t outSize) {
    TextWriter text{out, outSize};
    text.PutRounded(value);
    text.Put(suffix);
    return text.Finish();
}

bool FormatText(const char* value, char* out, size_t outSize) {
    TextWriter text{out, outSize};
    text.Put(value);
    return text.Finish();
}

bool FormatInteger(int64_t value, char* out, size_t outSize) {
    return FormatInteger(value, "", out, outSize);
}

bool FormatCelsiusAndFahrenheit(int celsius, int fahrenheit, char* out, size_t outSize) {
    TextWriter text{out, outSize};
    text.PutInteger(celsius);
    text.Put("C (");
    text.PutInteger(fahrenheit);
    text.Put("F)");
    return text.Finish();
}

// Tenths of a mile, put together from whole tenths: the same text as "%.1f" of
// tenths x 0.1 (no range comes near a rounding tie), at a fraction of its cost.
bool FormatRange(uint16_t range, char* out, size_t outSize) {
    const uint32_t r = range;
    // Hundredths rounded to tenths: a range of 155 gives 16 tenths, shown as "1.6".
    const int tenths = static_cast<int>((r + 5) / 10);
    TextWriter text{out, outSize};
    text.PutInteger(tenths / 10);
    text.Put('.');
    text.Put(static_cast<char>('0' + tenths % 10));
    text.Put("sm");
    if (r < METRES_SHOWN_BELOW_RANGE) {
        // Adding half a metre in feet before the truncating cast rounds to the nearest metre. For
        // 155: (155 x 52.8 + 1.64042) x 0.3048 is about 2494.98, so the text is "1.6sm (2494m)".
        const int metres =
            static_cast<int>((r * FEET_PER_HUNDREDTH_MILE + HALF_METRE_IN_FEET) * FEET_TO_METRES);
        text.Put(" (");
        text.PutInteger(metres);
        text.Put("m)");
    }
    return text.Finish();
}

int FahrenheitOf(int celsius) {
    // The cast truncates toward zero. For 20: (180 + 2.5) x -0.2 = -36.5 becomes -36, and 32 -
    // (-36) gives 68.
    return 32 - static_cast<int>((celsius * FAHRENHEIT_NINE + FAHRENHEIT_HALF) * FAHRENHEIT_MINUS_FIFTH);
}

bool FormatTemperature(int celsius, char* out, size_t outSize) {
    return FormatCelsiusAndFahrenheit(celsius, FahrenheitOf(celsius), out, outSize);
}

// A difference of temperatures: scaled to Fahrenheit without the offset of 32.
bool FormatTemperatureDifference(int celsius, char* out, size_t outSize) {
    // A variation of 10 gives (90 + 2.5) x 0.2 = 18.5, which becomes 18, so the text is "10C
    // (18F)".
    const int fahrenheit = static_cast<int>((celsius * FAHRENHEIT_NINE + FAHRENHEIT_HALF) * FAHRENHEIT_FIFTH);
    return FormatCelsiusAndFahrenheit(celsius, fahrenheit, out, outSize);
}

// Degrees and minutes; exactly 0.0 means "no position" and shows nothing. The module is
// untrusted: an angle that is not a number or whose whole degrees do not fit an int
// cannot be shown as degrees and also leaves the cell empty.
bool FormatAngle(double angle, bool longitude, char* out, size_t outSize) {
    if (angle == 0.0) return false;
    const double magnitude = std::fabs(angle);
    if (!(magnitude < 2147483648.0)) return false;
    const int degrees = static_cast<int>(magnitude);
    const double minutes = (magnitude - degrees) * MINUTES_PER_DEGREE;
    int written;
    if (longitude) {
        // -122.5 gives "W122 30.00". Width 2 is shorter than the two decimals, so 5.5 minutes
        // shows as "5.50" with no leading zero.
        written = std::snprintf(out, outSize, "%c%03d %02.2f", angle < 0.0 ? 'W' : 'E', degrees, minutes);
    } else {
        written = std::snprintf(out, outSize, "%c%02d %02.2f", angle < 0.0 ? 'S' : 'N', degrees, minutes);
    }
    return Fits(written, out, outSize);
}

// Two runway codes, each four characters, one after the other.
bool FormatRunwayPair(const uint8_t* codes, char* out, size_t outSize) {
    // Needs eight characters and a terminator. FormatRunway writes five bytes, so the second call
    // overwrites the first one's terminator and the text ends at index 8.
    if (outSize < 2 * 4 + 1) {
        out[0] = '\0';
        return false;
    }
    FormatRunway(codes[0], codes[1], out);
    FormatRunway(codes[2], codes[3], out + 4);
    return true;
}

bool FormatVisibilityCell(const WeatherBlock& block, int32_t row, int32_t column, char* out, size_t outSize) {
    // Row 0 is the base layer and rows 1 to count are the upper layers, so a row equal to the
    // count is still valid.
    if (row > BlockUpperVisibilityCount(block)) return false;
    const VisibilityLayer layer = LoadVisibilityLayer(VisibilitySlot(block, row));
    switch (column) {
        case 1:
            return FormatFeet(layer.LowerAltitude, out, outSize);
        case 2:
            return FormatFeet(layer.UpperAltitude, out, outSize);
        case 3:
            return FormatRange(layer.Range, out, outSize);
        default:
            return false;
    }
}

bool FormatPressureCell(const WeatherBlock& block, int32_t row, int32_t column, char* out, size_t outSize) {
    if (row != 0) return false;
    const PressureRecord pressure = LoadPressureRecord(block.Bytes + OFS_PRESSURE);
    switch (column) {
        case 1: {
            const double qnh = pressure.Qnh;
            return Fits(std::snprintf(out, outSize, "%.1fmb (%.2f\")", qnh * SIXTEENTH_MILLIBAR,
                                      (STANDARD_INCHES * qnh) * ONE_OVER_STANDARD_SIXTEENTHS),
                        out, outSize);
        }
        case 2:
            return Fits(std::snprintf(out, outSize, "%.1fmb", pressure.Drift * SIXTEENTH_MILLIBAR), out,
                        outSize);
        default:
            return false;
    }
}

bool FormatTemperatureCell(const WeatherBlock& block, int32_t row, int32_t column, char* out,
                           size_t outSize) {
    // Rows past the layer count return false and leave out as FormatCell emptied it; the same
    // holds for clouds and winds.
    if (row >= BlockTemperatureCount(block)) return false;
    const TemperatureLayer layer = LoadTemperatureLayer(TemperatureAt(block, row));
    switch (column) {
        case 1:
            return FormatFeet(layer.Altitude, out, outSize);
        case 2:
            return FormatTemperature(layer.Day, out, outSize);
        case 3:
            return FormatTemperatureDifference(layer.DayNightVariation, out, outSize);
        case 4:
            return FormatTemperature(layer.DewPoint, out, outSize);
        default:
            return false;
    }
}

bool FormatStationCell(const WeatherBlock& block, const RunwayBuffer& runways, const StationRequest& request,
                       int32_t row, int32_t column, char* out, size_t outSize) {
    if (row != 0) return false;
    switch (column) {
        case 1: {
            char icao[5];
            FormatIcao(BlockIcao(block), icao);
            return FormatText(icao, out, outSize);
        }
        case 2:
            return FormatAngle(BlockLatitude(block), false, out, outSize);
        case 3:
            return FormatAngle(BlockLongitude(block), true, out, outSize);
        case 4: {
            const int feet =
                static_cast<int>(BlockElevation(block) * METRES_TO_FEET * ONE_OVER_65536 + ROUNDING_HALF);
            return FormatInteger(feet, out, outSize);
        }
        case 5:
        case 6:
            // Runways belong to the station the reply names; a reply for another station shows nothing.
            if (std::memcmp(runways.Bytes + RWY_ICAO, request.Bytes + SRQ_ICAO, 4) != 0) return false;
            return FormatRunwayPair(runways.Bytes + (column == 5 ? RWY_DEPARTURE : RWY_ARRIVAL), out,
                                    outSize);
        default:
            return false;
    }
}

bool FormatCloudCell(const WeatherBlock& block, int32_t row, int32_t column, char* out, size_t outSize) {
    if (row >= BlockCloudCount(block)) return false;
    const CloudLayer layer = LoadCloudLayer(CloudAt(block, row));
    switch (column) {
        case 1:
            return FormatFeet(layer.LowerAltitude, out, outSize);
        case 2:
            return FormatFeet(layer.UpperAltitude, out, outSize);
        case 3:
            return FormatFeet(layer.Deviation, out, outSize);
        case 4:
            // The cover is shown in eighths: 5 gives "5/8".
            return FormatInteger(layer.Cover, "/8", out, outSize);
        case 5:
            return FormatInteger(layer.Type, out, outSize);
        case 6:
            return FormatInteger(layer.Turbulence, out, outSize);
        case 7:
            return FormatInteger(layer.Icing, out, outSize);
        case 8:
            // Types 0 to 2 are shown by name, and any other value by its number.
            if (layer.PrecipType < 3) {
                return FormatText(PRECIPITATION_NAMES[layer.PrecipType], out, outSize);
            }
            return FormatInteger(layer.PrecipType, out, outSize);
        case 9:
            return FormatInteger(layer.PrecipRate, out, outSize);
        case 10:
            return FormatFeet(layer.PrecipBase, out, outSize);
        case 11:
            return FormatInteger(layer.TopShape, out, outSize);
        default:
            return false;
    }
}

bool FormatWindCell(const WeatherBlock& block, int32_t row, int32_t column, char* out, size_t outSize) {
    if (row >= BlockWindCount(block)) return false;
    const WindLayer layer = LoadWindLayer(WindAt(block, row));
    switch (column) {
        case 1:
            return FormatFeet(layer.UpperAltitude, out, outSize);
        case 2:
            return FormatInteger(layer.Speed, "kn", out, outSize);
        case 3:
            // 16384 gives 90.0, rounded and shown as "90T".
            return FormatRounded(layer.Direction * FULL_CIRCLE * ONE_OVER_65536, "T", out, outSize);
        case 4:
            return FormatInteger(ShownGust(layer.Gust, layer.Speed), "kn", out, outSize);
        case 5:
            return FormatInteger(layer.Turbulence, out, outSize);
        case 6:
            return FormatInteger(layer.Shear, out, outSize);
        case 7:
            return FormatRounded(layer.Variance * FULL_CIRCLE * ONE_OVER_65536, "", out, outSize);
        case 8:
            return FormatFeet(layer.GapAbove, out, outSize);
        default:
            return false;
    }
}

}  // namespace

void FormatIcao(const uint8_t* icao, char out[5]) {
    // The identifier is not terminated when all four characters are used.
    int length = 0;
    // Stops at the first zero byte or after four bytes. Each byte outside printable ASCII is
    // replaced by '?'.
    while (length < 4 && icao[length] != 0) {
        const uint8_t c = icao[length];
        out[length++] = c >= 0x20 && c <= 0x7E ? static_cast<char>(c) : '?';
    }
    out[length] = '\0';
}

bool FormatRowNumber(int32_t row, char* out, size_t outSize) {
    if (out == nullptr || outSize == 0) return false;
    // "% 3d ": a sign place (space for positive), right-aligned in three, then a space.
    char number[24];
    TextWriter digits{number, sizeof number};
    // Row 7 gives the digits " 7" of length 2, so one pad space is added and the text is "  7 ".
    // Row 123 gives " 123" with no padding, so the text is " 123 ".
    if (row >= 0) digits.Put(' ');
    digits.PutInteger(row);
    digits.Finish();
    TextWriter text{out, outSize};
    for (size_t pad = digits.Length; pad < 3; ++pad) text.Put(' ');
    text.Put(number);
    text.Put(' ');
    return text.Finish();
}

void FormatRunway(uint8_t number, uint8_t designator, char out[5]) {
    const char letter =
        designator < sizeof DESIGNATOR_LETTERS ? DESIGNATOR_LETTERS[designator] : UNKNOWN_DESIGNATOR;
    // Number 9 with designator 1 gives "09L ". Code 37 with designator 0 gives " N  ". Number 0,
    // or any number above 44, gives four spaces with no designator letter.
    if (number >= 1 && number <= LAST_NUMBERED_RUNWAY) {
        out[0] = static_cast<char>('0' + number / 10);
        out[1] = static_cast<char>('0' + number % 10);
        out[2] = letter;
    } else if (number >= FIRST_COMPASS_RUNWAY && number <= LAST_COMPASS_RUNWAY) {
        const char* compass = COMPASS_NAMES[number - FIRST_COMPASS_RUNWAY];
        out[0] = compass[0];
        out[1] = compass[1];
        out[2] = letter;
    } else {
        out[0] = ' ';
        out[1] = ' ';
        out[2] = ' ';
    }
    out[3] = ' ';
    out[4] = '\0';
}

int32_t ListLayerRows(const WeatherBlock& block, ListKind kind) {
    switch (kind) {
        case LIST_VISIBILITY:
            // The extra row is the base layer, which is kept apart from the upper visibility
            // count.
            return BlockUpperVisibilityCount(block) + 1;
        case LIST_PRESSURE:
            return 1;
        case LIST_TEMPERATURE:
            return BlockTemperatureCount(block);
        case LIST_STATION:
            return 1;
        case LIST_CLOUD:
            return BlockCloudCount(block);
        case LIST_WINDS:
            return BlockWindCount(block);
        case LIST_NONE:
            break;
    }
    return 0;
}

bool FormatCell(const WeatherBlock& block, const RunwayBuffer& runways, const StationRequest& request,
                ListKind kind, int32_t row, int32_t column, char* out, size_t outSize) {
    if (out == nullptr || outSize == 0) return false;
    // Emptied first, so every false return below leaves "" in the cell.
    out[0] = '\0';
    if (row < 0) return false;
    // Column 0 is handled before the kind is looked at, so every kind, LIST_NONE included, gets
    // its row number.
    if (column == 0) return FormatRowNumber(row, out, outSize);
    switch (kind) {
        case LIST_VISIBILITY:
            return FormatVisibilityCell(block, row, column, out, outSize);
        case LIST_PRESSURE:
            return FormatPressureCell(block, row, column, out, outSize);
        case LIST_TEMPERATURE:
            return FormatTemperatureCell(block, row, column, out, outSize);
        case LIST_STATION:
            return FormatStationCell(block, runways, request, row, column, out, outSize);
        case LIST_CLOUD:
            return FormatCloudCell(block, row, column, out, outSize);
        case LIST_WINDS:
            return FormatWindCell(block, row, column, out, outSize);
        case LIST_NONE:
            break;
    }
    return false;
}

bool FileSectionCellText(const WeatherBlock& block, WeatherFileSection section, int32_t row, int32_t column,
                         char* out, size_t outSize) {
    // The first and last sections have no list, and their cells stay empty.
    static const ListKind LIST_OF_SECTION[WFILE_SECTION_COUNT] = {
        LIST_NONE,        LIST_STATION, LIST_PRESSURE, LIST_VISIBILITY,
        LIST_TEMPERATURE, LIST_CLOUD,   LIST_WINDS,    LIST_NONE};
    if (section < 0 || section >= WFILE_SECTION_COUNT || LIST_OF_SECTION[section] == LIST_NONE) return false;
    // Default-constructed statics, built once and shared by every call, are passed as the runway
    // and request buffers.
    static const RunwayBuffer NO_RUNWAYS{};
    static const StationRequest NO_REQUEST{};
    return FormatCell(block, NO_RUNWAYS, NO_REQUEST, LIST_OF_SECTION[section], row, column, out, outSize);
}
