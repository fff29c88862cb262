// Reading the numbers typed into the edit dialogs and converting them into the
// weather block's own units. Typed input is never refused: a numeric field always
// writes its destination; only the latitude and longitude kinds can fail.
#pragma once

#include <cstdint>

// What a field holds and how it is stored. A negative kind -N stores the integer
// clamped into 0..N. Kinds 10 to 29 and 31 and above store nothing.
constexpr int32_t FIELD_INTEGER = 0;           // integer, 16 bits
constexpr int32_t FIELD_FEET = 1;              // feet typed, metres stored
constexpr int32_t FIELD_RANGE = 2;             // metres, or statute miles with a point; hundredths of a mile
constexpr int32_t FIELD_QNH = 3;               // millibars or inches of mercury; sixteenths of a millibar
constexpr int32_t FIELD_TEMPERATURE = 4;       // Celsius, or Fahrenheit with F; Celsius stored
constexpr int32_t FIELD_DIRECTION = 5;         // degrees typed, 65536ths of a circle stored
constexpr int32_t FIELD_PRECIPITATION = 6;     // 0 None, 1 Rain, 2 Snow
constexpr int32_t FIELD_TEMPERATURE_DIFF = 7;  // a difference, Celsius or Fahrenheit with F
constexpr int32_t FIELD_LATITUDE = 8;          // "N53 21.45": degrees as a double, north positive
constexpr int32_t FIELD_LONGITUDE = 9;         // "W002 04.32": degrees as a double, east positive
constexpr int32_t FIELD_DRIFT = 30;            // millibars or inches of mercury; sixteenths of a millibar

// FIELD_CLAMPED: an integer clamped into 0..upper; the kind carries its bound as -upper.
constexpr int32_t FieldClampedTo(int32_t upper) { return -upper; }

// At most this many characters of a field are read; the rest is ignored.
constexpr int FIELD_TEXT_LIMIT = 64;

// What a stored position adds to the station dialog's PositionValid mask.
constexpr uint32_t POSITION_LATITUDE_BIT = 1;
constexpr uint32_t POSITION_LONGITUDE_BIT = 2;
constexpr uint32_t POSITION_BOTH_BITS = POSITION_LATITUDE_BIT | POSITION_LONGITUDE_BIT;

enum FieldStore : int32_t {
    FIELD_STORE_NOTHING = 0,   // an unknown kind, or a position that failed
    FIELD_STORE_WORD = 1,      // Word: the low 16 bits go into the destination field
    FIELD_STORE_POSITION = 2,  // Position: degrees for a latitude or longitude
};

struct FieldValue {
    FieldStore Store;
    int32_t Word;
    double Position;
};

// The conversion alone: no state is read or written.
FieldValue EvaluateFieldText(const char* text, int32_t kind);

// Whether degrees lie where a latitude (-90..90) or longitude may: a longitude keeps the
// minutes of its last degree ('E180 59.99'), nothing beyond them.
bool PositionOnTheGlobe(double degrees, bool latitude);

// What a record field can hold. A result beyond it is stored as the nearest value the
// field holds, never wrapped into it.
enum FieldStorage : uint8_t {
    STORAGE_UNSIGNED16 = 0,  // 0..65535, two bytes
    STORAGE_SIGNED16 = 1,    // -32768..32767, two bytes
    STORAGE_BYTE = 2,        // 0..255, one byte
};

int32_t ClampToStorage(int32_t value, FieldStorage storage);
uint32_t StorageWidth(FieldStorage storage);

// Converts text for kind and stores the result, clamped, into the field's one or two
// bytes (little-endian). False, with nothing stored, for a kind that stores no word.
bool StoreFieldText(const char* text, int32_t kind, FieldStorage storage, uint8_t* destination);

// Applies the conversion of text for kind. word16 (two bytes, little-endian) receives
// the 16-bit kinds, position the latitude and longitude kinds; a null destination is
// skipped. Returns the position's bit when a latitude or longitude was stored, else 0.
uint32_t ParseFieldText(const char* text, int32_t kind, uint8_t* word16, double* position);
