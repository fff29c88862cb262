// What the weather service calls a station (see station_id.h).
#include "realweather/station_id.h"

#include "common/char_class.h"

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

// out may be text itself: it is written once everything is read.
bool ReadStationId(const char* text, char out[STATION_ID_SIZE]) {
    char id[STATION_ID_SIZE] = {};
    bool fits = text != nullptr;
    for (int i = 0; i < 4 && fits; ++i) {
        id[i] = Upper(text[i]);
        // An early 0 fails here: nothing is read past it.
        fits = i == 0 ? IsLetter(id[i]) : IsLetter(id[i]) || IsDigit(id[i]);
    }
    fits = fits && text[4] == 0;
    for (size_t i = 0; i < STATION_ID_SIZE; ++i) out[i] = fits ? id[i] : 0;
    return fits;
}

uint32_t StationKey(const char* station) {
    uint32_t key = 0;
    for (int i = 0; i < 4 && station[i] != 0; ++i)
        key |= uint32_t{static_cast<unsigned char>(Upper(station[i]))} << (8 * i);
    return key;
}
