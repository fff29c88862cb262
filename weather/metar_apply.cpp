// A decoded report merged into a weather block, the calm block a report is laid over
// when there is no simulator, and the unit conversions both directions share.
#include <cstring>

#include "weather/metar.h"

namespace {

constexpr double METRES_PER_MILE = 1609.344;
constexpr double CIRCLE_PER_DEGREE = 65536.0 / 360.0;
// The window's own inch conversion: 29.92 inches shown for 1013.2 millibars.
constexpr double SIXTEENTHS_PER_HUNDREDTH_INCH = 1013.2 * 16.0 / 2992.0;

// Heights the report gives no figure for, in metres.
constexpr double STRATUS_THICKNESS = 600.0;
constexpr double CIRRUS_THICKNESS = 300.0;
constexpr double CUMULONIMBUS_THICKNESS = 8000.0;
constexpr int32_t CIRRUS_LEVEL_HUNDREDS = 200;       // a plain layer from 20,000 ft up is cirrus
constexpr int32_t UNMEASURED_VERTICAL_HUNDREDS = 1;  // VV///: 100 ft
constexpr int32_t SURFACE_VISIBILITY_TOP = 1500;

// Oktas by MetarCover: the middle of each range, rounded up; VV is an overcast.
constexpr uint8_t COVER_EIGHTHS[5] = {2, 4, 6, 8, 8};

uint16_t ClampU16(double v) {
    if (!(v > 0.0)) return 0;
    if (v >= 65535.0) return 65535;
    return static_cast<uint16_t>(v + 0.5);
}
int16_t ClampI16(double v) {
    if (v <= -32768.0) return -32768;
    if (v >= 32767.0) return 32767;
    return static_cast<int16_t>(v < 0 ? v - 0.5 : v + 0.5);
}
uint16_t DegreesToCircle(double degrees) {
    const long ticks = static_cast<long>(degrees * CIRCLE_PER_DEGREE + 0.5);
    return static_cast<uint16_t>(ticks & 0xFFFF);
}

double StationMetres(const WeatherBlock& block) { return BlockElevation(block) / 65536.0; }

// Layer 0 of an array, created as the default when the block has none.
uint8_t* SurfaceLayer(WeatherBlock& block, uint32_t countOffset, int32_t capacity, uint8_t* first,
                      void (*makeDefault)(uint8_t*, double)) {
    if (ClampCount(BlockRawCount(block, countOffset), capacity) == 0) {
        makeDefault(first, StationMetres(block));
        StoreI32(block.Bytes + countOffset, 1);
    }
    return first;
}
void StoreDefaultWind(uint8_t* p, double station) { StoreWindLayer(p, MetarDefaultSurfaceWind(station)); }
void StoreDefaultTemperature(uint8_t* p, double station) {
    StoreTemperatureLayer(p, MetarDefaultSurfaceTemperature(station));
}

void ApplyWind(const MetarWind& wind, WeatherBlock& block) {
    uint8_t* p = SurfaceLayer(block, OFS_WIND_COUNT, WIND_CAPACITY, WindAt(block, 0), StoreDefaultWind);
    WindLayer w = LoadWindLayer(p);
    w.Speed = wind.Speed;
    w.Direction = wind.Variable ? 0 : DegreesToCircle(wind.Direction);
    // Store the excess over the speed where the window shows that as the reported gust,
    // else the gust.
    w.Gust = 0;
    if (wind.Gust > wind.Speed) {
        const uint16_t excess = static_cast<uint16_t>(wind.Gust - wind.Speed);
        w.Gust = ShownGust(excess, wind.Speed) == wind.Gust ? excess : wind.Gust;
    }
    // Variance is the swing to either side of the direction: half the reported range.
    w.Variance = 0;
    if (wind.Variable) {
        w.Variance = 32768;
    } else if (wind.HasRange) {
        const int32_t spread = (wind.RangeTo - wind.RangeFrom + 360) % 360;
        w.Variance = DegreesToCircle(spread / 2.0);
    }
    StoreWindLayer(p, w);
}

void ApplyTemperature(const MetarReport& r, WeatherBlock& block) {
    uint8_t* p = SurfaceLayer(block, OFS_TEMPERATURE_COUNT, TEMPERATURE_CAPACITY, TemperatureAt(block, 0),
                              StoreDefaultTemperature);
    TemperatureLayer t = LoadTemperatureLayer(p);
    t.Day = r.Temperature;
    if (r.HasDewPoint) {
        t.DewPoint = r.DewPoint;
    } else if (t.DewPoint > t.Day) {
        t.DewPoint = t.Day;  // a kept dew point cannot stand above the new temperature
    }
    StoreTemperatureLayer(p, t);
}

CloudLayer MakeCloud(const MetarCloud& c, double station) {
    CloudLayer layer{};
    layer.Cover = COVER_EIGHTHS[c.Cover <= METAR_COVER_VV ? c.Cover : static_cast<uint8_t>(METAR_COVER_OVC)];
    if (c.Cover == METAR_COVER_VV) {
        // An obscured sky: a layer from the ground up to the vertical visibility.
        const int32_t height = c.Height < 0 ? UNMEASURED_VERTICAL_HUNDREDS : c.Height;
        layer.Type = METAR_TYPE_STRATUS;
        layer.LowerAltitude = ClampU16(station);
        layer.UpperAltitude = ClampU16(station + height * METRES_PER_HUNDRED_FEET);
        return layer;
    }
    const double base = station + c.Height * METRES_PER_HUNDRED_FEET;
    double thickness = STRATUS_THICKNESS;
    layer.Type = METAR_TYPE_STRATUS;
    if (c.Kind == METAR_CLOUD_CB) {
        layer.Type = METAR_TYPE_CUMULONIMBUS;
        layer.TopShape = 6;
        thickness = CUMULONIMBUS_THICKNESS;
    } else if (c.Kind == METAR_CLOUD_TCU) {
        layer.Type = METAR_TYPE_CUMULUS;
        layer.TopShape = 3;
        thickness = METAR_TOWERING_CUMULUS_METRES;
    } else if (c.Height >= CIRRUS_LEVEL_HUNDREDS) {
        layer.Type = METAR_TYPE_CIRRUS;
        thickness = CIRRUS_THICKNESS;
    }
    layer.LowerAltitude = ClampU16(base);
    layer.UpperAltitude = ClampU16(base + thickness);
    return layer;
}

void ApplyClouds(const MetarReport& r, WeatherBlock& block) {
    const double station = StationMetres(block);
    const int32_t before = BlockCloudCount(block);
    int32_t count = r.Sky == METAR_SKY_LAYERS ? r.CloudCount : 0;
    if (count > CLOUD_CAPACITY) count = CLOUD_CAPACITY;
    if (count < 0) count = 0;
    for (int32_t k = 0; k < count; ++k) {
        CloudLayer layer = MakeCloud(r.Clouds[k], station);
        if (k == r.PrecipitationCloud) {
            layer.PrecipType = r.PrecipitationType;
            layer.PrecipRate = r.PrecipitationRate;
            layer.PrecipBase = ClampI16(station);  // it reaches the ground: it was seen there
        }
        StoreCloudLayer(CloudAt(block, k), layer);
    }
    for (int32_t k = count; k < before; ++k) std::memset(CloudAt(block, k), 0, CLOUD_LAYER_SIZE);
    StoreI32(block.Bytes + OFS_CLOUD_COUNT, count);
}

// A report without a cloud group leaves the layers, but its precipitation is the only one:
// it goes on the layer it would fall from were the layers its cloud groups, none elsewhere.
// True when a layer changed.
bool PrecipitationOnKeptClouds(const MetarReport& r, WeatherBlock& block) {
    const double station = StationMetres(block);
    const int32_t count = BlockCloudCount(block);
    MetarCloud seen[CLOUD_CAPACITY] = {};
    int32_t layerOf[CLOUD_CAPACITY] = {};
    int32_t seenCount = 0;
    bool changed = false;
    for (int32_t k = 0; k < count; ++k) {
        uint8_t* p = CloudAt(block, k);
        changed |= p[CLD_PRECIP_TYPE] != 0 || p[CLD_PRECIP_RATE] != 0;
        p[CLD_PRECIP_TYPE] = 0;
        p[CLD_PRECIP_RATE] = 0;
        if (MetarCloudOfLayer(LoadCloudLayer(p), station, &seen[seenCount])) layerOf[seenCount++] = k;
    }
    if (r.PrecipitationType == METAR_PRECIP_NONE) return changed;
    const int32_t from = MetarPrecipitationCloud(seen, seenCount, r.PrecipitationShower != 0);
    if (from < 0) return changed;
    CloudLayer layer = LoadCloudLayer(CloudAt(block, layerOf[from]));
    layer.PrecipType = r.PrecipitationType;
    layer.PrecipRate = r.PrecipitationRate;
    layer.PrecipBase = ClampI16(station);  // it reaches the ground: it was seen there
    StoreCloudLayer(CloudAt(block, layerOf[from]), layer);
    return true;
}

}  // namespace

WindLayer MetarDefaultSurfaceWind(double stationMetres) {
    WindLayer w{};
    w.UpperAltitude = ClampU16(stationMetres + METAR_SURFACE_WIND_TOP_METRES);
    return w;
}

TemperatureLayer MetarDefaultSurfaceTemperature(double stationMetres) {
    TemperatureLayer t{};
    t.Altitude = ClampU16(stationMetres);
    t.Day = 15;
    t.DewPoint = 5;
    return t;
}

uint16_t MetarMetresToRange(uint32_t metres) {
    double range = metres / METRES_PER_MILE * 100.0;
    if (metres >= 10000 && range < 622.0) range = 622.0;
    return ClampU16(range);
}

uint16_t MetarQnhFromTenths(uint32_t hectopascalTenths) { return ClampU16(hectopascalTenths * 1.6); }
uint16_t MetarQnhFromInches(uint32_t hundredthsOfInch) {
    return ClampU16(hundredthsOfInch * SIXTEENTHS_PER_HUNDREDTH_INCH);
}
uint32_t MetarInchesFromQnh(uint16_t qnh) {
    return static_cast<uint32_t>(qnh / SIXTEENTHS_PER_HUNDREDTH_INCH + 0.5);
}

int MetarApply(const MetarReport& r, WeatherBlock* block) {
    if (block == nullptr) return 0;
    WeatherBlock& b = *block;
    int changed = 0;
    if (r.Wind.Present) {
        ApplyWind(r.Wind, b);
        changed = 1;
    }
    if (r.Visibility.Present) {
        const MetarVisibility& v = r.Visibility;
        const uint16_t range = v.Unit == METAR_VIS_MILES ? ClampU16(v.Value) : MetarMetresToRange(v.Value);
        StoreU16(b.Bytes + OFS_BASE_VISIBILITY + VIS_RANGE, range);
        changed = 1;
    }
    if (r.Sky != METAR_SKY_NOT_GIVEN) {
        ApplyClouds(r, b);
        changed = 1;
    }
    if (r.HasTemperature) {
        ApplyTemperature(r, b);
        changed = 1;
    }
    if (r.HasQnh || r.HasAltimeter) {
        const uint16_t qnh = r.HasQnh ? MetarQnhFromTenths(r.QnhTenths) : MetarQnhFromInches(r.Altimeter);
        StoreU16(b.Bytes + OFS_PRESSURE + PRS_QNH, qnh);
        changed = 1;
    }
    // A report that says anything says what falls: no weather group is no precipitation.
    const bool reported = changed || r.WeatherCount > 0;
    if (r.Sky == METAR_SKY_NOT_GIVEN && reported && PrecipitationOnKeptClouds(r, b)) changed = 1;
    return changed;
}

void MetarDefaultBlock(const char* icao, int32_t elevationFeet, WeatherBlock* block) {
    if (block == nullptr) return;
    WeatherBlock& b = *block;
    std::memset(b.Bytes, 0, sizeof b.Bytes);
    for (int i = 0; i < 4 && icao != nullptr && icao[i] != 0; ++i)
        b.Bytes[OFS_ICAO + i] = static_cast<uint8_t>(icao[i]);

    // Elevation is metres x 65536 in 32 bits: about 107,000 ft either way.
    constexpr int32_t LIMIT_FEET = 100000;
    if (elevationFeet > LIMIT_FEET) elevationFeet = LIMIT_FEET;
    if (elevationFeet < -LIMIT_FEET) elevationFeet = -LIMIT_FEET;
    const double station = elevationFeet * METRES_PER_FOOT;
    const double scaled = station * 65536.0;
    StoreI32(b.Bytes + OFS_ELEVATION, static_cast<int32_t>(scaled < 0 ? scaled - 0.5 : scaled + 0.5));
    StoreU32(b.Bytes + OFS_TIMESTAMP, 1);

    StorePressureRecord(b.Bytes + OFS_PRESSURE, {MetarQnhFromTenths(10130), 0});  // a whole hectopascal
    StoreVisibilityLayer(b.Bytes + OFS_BASE_VISIBILITY,
                         {ClampU16(station + SURFACE_VISIBILITY_TOP), 0, MetarMetresToRange(10000), 0});
    StoreTemperatureLayer(TemperatureAt(b, 0), MetarDefaultSurfaceTemperature(station));
    StoreI32(b.Bytes + OFS_TEMPERATURE_COUNT, 1);
    StoreWindLayer(WindAt(b, 0), MetarDefaultSurfaceWind(station));
    StoreI32(b.Bytes + OFS_WIND_COUNT, 1);
}
