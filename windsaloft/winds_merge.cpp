// The profile's levels into a block's upper wind and temperature layers (see winds_merge.h).
#include "windsaloft/winds_merge.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "weather/metar.h"

namespace {

constexpr double CIRCLE_PER_DEGREE = 65536.0 / 360.0;
constexpr int32_t HIGHEST_ALTITUDE = 65535;  // metres: what a layer's altitude field holds

// The levels one list takes: their indexes in the profile and heights in whole metres.
struct TakenLevels {
    int32_t Count;
    int32_t Level[MODEL_LEVEL_COUNT];
    int32_t Metres[MODEL_LEVEL_COUNT];
};

// Halves away from zero, as a report's values are stored.
int32_t RoundToInt(double value, int32_t low, int32_t high) {
    if (!(value > low)) return low;  // NaN too
    if (value >= high) return high;
    return static_cast<int32_t>(value < 0 ? std::ceil(value - 0.5) : std::floor(value + 0.5));
}

uint16_t DirectionToCircle(double degrees) {
    const int64_t ticks = static_cast<int64_t>(std::floor(degrees * CIRCLE_PER_DEGREE + 0.5));
    return static_cast<uint16_t>(ticks & 0xFFFF);
}

bool AllNumbers(const ModelLevel& level) {
    return std::isfinite(level.HeightFeet) && std::isfinite(level.DirectionDeg) &&
           std::isfinite(level.SpeedKnots) && std::isfinite(level.TemperatureC) &&
           std::isfinite(level.DewPointC);
}

// The valid levels above the station, strictly above the surface layer's height (whole metres)
// and above each other, that leave room for a layer's top above them.
TakenLevels TakeLevels(const ModelProfile& profile, double station, int32_t surface) {
    TakenLevels taken{};
    int32_t below = surface;
    for (int32_t k = 0; k < MODEL_LEVEL_COUNT; ++k) {
        const ModelLevel& level = profile.Levels[k];
        if (!level.Valid || !AllNumbers(level)) continue;
        const double metres = level.HeightFeet * METRES_PER_FOOT;
        const int32_t whole = RoundToInt(metres, -1, HIGHEST_ALTITUDE);
        if (!(metres > station) || whole <= below || whole >= HIGHEST_ALTITUDE) continue;
        taken.Level[taken.Count] = k;
        taken.Metres[taken.Count] = whole;
        taken.Count++;
        below = whole;
    }
    return taken;
}

// A list's surface layer: the block's own, or made as a report makes it. Returns its record.
uint8_t* SurfaceLayer(WeatherBlock& block, uint32_t countOffset, int32_t capacity, uint8_t* first,
                      bool temperature) {
    if (ClampCount(BlockRawCount(block, countOffset), capacity) > 0) return first;
    const double station = BlockElevation(block) / 65536.0;
    if (temperature)
        StoreTemperatureLayer(first, MetarDefaultSurfaceTemperature(station));
    else
        StoreWindLayer(first, MetarDefaultSurfaceWind(station));
    return first;
}

// Layers 1 on are the taken levels now: the slots the old layers held past them are emptied.
void ReplaceUpperLayers(WeatherBlock& block, uint32_t countOffset, int32_t capacity, uint32_t layerSize,
                        uint8_t* first, int32_t newUpper) {
    const int32_t before = ClampCount(BlockRawCount(block, countOffset), capacity);
    for (int32_t k = 1 + newUpper; k < before; ++k) std::memset(first + k * layerSize, 0, layerSize);
    StoreI32(block.Bytes + countOffset, 1 + newUpper);
}

void MergeTemperatures(const ModelProfile& profile, const TakenLevels& taken, WeatherBlock& block) {
    uint8_t* first =
        SurfaceLayer(block, OFS_TEMPERATURE_COUNT, TEMPERATURE_CAPACITY, TemperatureAt(block, 0), true);
    const int32_t count = taken.Count < TEMPERATURE_CAPACITY - 1 ? taken.Count : TEMPERATURE_CAPACITY - 1;
    for (int32_t i = 0; i < count; ++i) {
        const ModelLevel& level = profile.Levels[taken.Level[i]];
        TemperatureLayer t{};
        t.Altitude = static_cast<uint16_t>(taken.Metres[i]);
        const int32_t day = RoundToInt(level.TemperatureC, INT16_MIN, INT16_MAX);
        const int32_t dew = RoundToInt(level.DewPointC, INT16_MIN, INT16_MAX);
        t.Day = static_cast<int16_t>(day);
        t.DewPoint = static_cast<int16_t>(dew < day ? dew : day);
        StoreTemperatureLayer(TemperatureAt(block, 1 + i), t);
    }
    ReplaceUpperLayers(block, OFS_TEMPERATURE_COUNT, TEMPERATURE_CAPACITY, TEMPERATURE_LAYER_SIZE, first,
                       count);
}

// A wind layer's top: halfway (rounded up) to the next level, the last as far above its level
// as halfway down to the one below.
int32_t WindTop(const TakenLevels& taken, int32_t i, int32_t surfaceTop) {
    const int32_t here = taken.Metres[i];
    if (i + 1 < taken.Count) return (here + taken.Metres[i + 1] + 1) / 2;
    const int32_t below = i > 0 ? taken.Metres[i - 1] : surfaceTop;
    const int32_t top = here + (here - below + 1) / 2;
    return top < HIGHEST_ALTITUDE ? top : HIGHEST_ALTITUDE;
}

void MergeWinds(const ModelProfile& profile, const TakenLevels& taken, WeatherBlock& block) {
    uint8_t* first = SurfaceLayer(block, OFS_WIND_COUNT, WIND_CAPACITY, WindAt(block, 0), false);
    const int32_t surfaceTop = LoadWindLayer(first).UpperAltitude;
    const int32_t count = taken.Count < WIND_CAPACITY - 1 ? taken.Count : WIND_CAPACITY - 1;
    for (int32_t i = 0; i < count; ++i) {
        const ModelLevel& level = profile.Levels[taken.Level[i]];
        WindLayer w{};  // no gust, turbulence, shear, variance or gap: as a report's surface layer
        w.UpperAltitude = static_cast<uint16_t>(WindTop(taken, i, surfaceTop));
        w.Speed = static_cast<uint16_t>(RoundToInt(level.SpeedKnots, 0, UINT16_MAX));
        w.Direction = DirectionToCircle(level.DirectionDeg);
        StoreWindLayer(WindAt(block, 1 + i), w);
    }
    ReplaceUpperLayers(block, OFS_WIND_COUNT, WIND_CAPACITY, WIND_LAYER_SIZE, first, count);
}

// The top of a list's surface layer as it is, or as it would be made.
int32_t SurfaceWindTop(const WeatherBlock& block, double station) {
    if (BlockWindCount(block) > 0) return LoadWindLayer(WindAt(block, 0)).UpperAltitude;
    return MetarDefaultSurfaceWind(station).UpperAltitude;
}
int32_t SurfaceTemperatureAltitude(const WeatherBlock& block, double station) {
    if (BlockTemperatureCount(block) > 0) return LoadTemperatureLayer(TemperatureAt(block, 0)).Altitude;
    return MetarDefaultSurfaceTemperature(station).Altitude;
}

}  // namespace

bool MergeProfileIntoBlock(const ModelProfile& profile, WeatherBlock* block) {
    if (block == nullptr) return false;
    WeatherBlock& b = *block;
    const double station = BlockElevation(b) / 65536.0;
    const TakenLevels winds = TakeLevels(profile, station, SurfaceWindTop(b, station));
    const TakenLevels temperatures = TakeLevels(profile, station, SurfaceTemperatureAltitude(b, station));
    if (winds.Count > 0) MergeWinds(profile, winds, b);
    if (temperatures.Count > 0) MergeTemperatures(profile, temperatures, b);
    return winds.Count > 0 || temperatures.Count > 0;
}
