// What the weather file's lines did not give, looked at once all are read: a missing
// section, a required key or surface line a section lacks, the keys of [source] that its
// kind needs or forbids. The lists' layer counts are stored here too, when all are known.
#include "weather/weather_file_reader.h"

namespace weather_file_detail {

// What the lines did not give, once all are read.
void Reader::CheckComplete() {
    for (int32_t s = 0; s < WFILE_SECTION_COUNT; ++s) {
        if (SectionLine[s] == 0) Problem(LastLine, "no [%s] section", WEATHER_FILE_SECTION_NAMES[s]);
    }
    for (int32_t s = 0; s < WFILE_SECTION_COUNT; ++s) {
        const WeatherFileSection section = static_cast<WeatherFileSection>(s);
        if (SectionLine[s] == 0 || WeatherFileListOf(section) != nullptr) continue;
        uint32_t given = 0;
        const int32_t first = FirstKeyOf(section);
        bool missing = false;
        for (int32_t k = first; k < EndKeyOf(section); ++k) {
            if (KeyLine[k] != 0) given |= 1u << (k - first);
            if (KeyLine[k] == 0 && !WEATHER_FILE_KEYS[k].Optional) missing = true;
        }
        if (missing) {
            Problem(SectionLine[s], "[%s] has no %s", WEATHER_FILE_SECTION_NAMES[s],
                    KeyNames(section, true, given).Text);
        }
    }
    for (int32_t l = 0; l < WEATHER_FILE_LIST_COUNT; ++l) {
        const WeatherFileList& list = WEATHER_FILE_LISTS[l];
        if (SectionLine[list.Section] == 0) continue;
        if (list.SurfaceOffset != 0 && SurfaceLine[l] == 0) {
            Problem(SectionLine[list.Section], "[%s] has no surface line: expected one for the surface layer",
                    WEATHER_FILE_SECTION_NAMES[list.Section]);
        }
        const int32_t layers = Layers[l] < list.Capacity ? Layers[l] : list.Capacity;
        StoreI32(Block.Bytes + list.CountOffset, layers);
    }
    CheckSourceKeys();
}

// Which keys of [source] belong depends on its kind.
void Reader::CheckSourceKeys() {
    const int32_t line = SectionLine[WFILE_SECTION_SOURCE];
    const int32_t first = FirstKeyOf(WFILE_SECTION_SOURCE);
    if (line == 0 || !KindRead) return;  // no section, or no kind to check against: said already
    const int32_t icao = KeyLine[first + 1];
    const int32_t latitude = KeyLine[first + 2];
    const int32_t longitude = KeyLine[first + 3];
    const char* kind = SOURCE_KIND_NAMES[Source.Kind];
    const bool station = Source.Kind == WEATHER_SOURCE_STATION;
    const bool location = Source.Kind == WEATHER_SOURCE_LOCATION;
    if (station && icao == 0) Problem(line, "[source] of kind = station has no icao");
    if (location && (latitude == 0 || longitude == 0)) {
        Problem(line, "[source] of kind = location has no %s",
                latitude == 0 && longitude == 0 ? "latitude, longitude"
                                                : (latitude == 0 ? "latitude" : "longitude"));
    }
    if (!station && icao != 0) {
        Problem(icao, "icao belongs to a source of kind = station only, and this one is of kind = %s", kind);
    }
    if (!location && latitude != 0) {
        Problem(latitude,
                "latitude belongs to a source of kind = location only, and this one is of kind = %s", kind);
    }
    if (!location && longitude != 0) {
        Problem(longitude,
                "longitude belongs to a source of kind = location only, and this one is of kind = %s", kind);
    }
}

}  // namespace weather_file_detail
