/*
 * Checks a weather block against the limits its fields may hold, and describes the first fault it
 * finds as text. WeatherCouldBe runs the checks in a fixed order: counts, then cloud fields, wind
 * fields and dew points, then, unless overlap is allowed, overlapping cloud layers. Each check
 * returns false through Fault, which writes the reason into the same buffer. The chain stops at
 * the first failure, so the reason always names a single fault.
 */
#include "weather/weather_could_be.h"

#include <cstdio>

namespace {

// Writes the fault ("cloud cover of layer 3 is 9, above 8"), when there is room for it, and
// says the block fails. An index below 0 is left out (a count has none).
bool Fault(char* why, size_t whySize, const char* what, int32_t index, int32_t value, const char* relation,
           int32_t limit) {
    // Without a buffer the block still fails; only the message is skipped.
    if (why == nullptr || whySize == 0) return false;
    // Counts pass index -1, giving for example "wind count is 30, above 24" instead of naming a
    // layer.
    if (index < 0)
        std::snprintf(why, whySize, "%s is %d, %s %d", what, value, relation, limit);
    else
        std::snprintf(why, whySize, "%s %d is %d, %s %d", what, index, value, relation, limit);
    return false;
}

bool CountsFit(const WeatherBlock& block, char* why, size_t whySize) {
    struct Count {
        const char* Name;
        uint32_t Offset;
        int32_t Capacity;
    };
    constexpr Count COUNTS[] = {
        {"temperature count", OFS_TEMPERATURE_COUNT, TEMPERATURE_CAPACITY},
        {"wind count", OFS_WIND_COUNT, WIND_CAPACITY},
        {"cloud count", OFS_CLOUD_COUNT, CLOUD_CAPACITY},
        {"upper visibility count", OFS_UPPER_VISIBILITY_COUNT, UPPER_VISIBILITY_CAPACITY}};
    for (const Count& c : COUNTS) {
        const int32_t raw = BlockRawCount(block, c.Offset);
        // A raw value of -1 for the first count reads "temperature count is -1, below 0".
        if (raw < 0) return Fault(why, whySize, c.Name, -1, raw, "below", 0);
        if (raw > c.Capacity) return Fault(why, whySize, c.Name, -1, raw, "above", c.Capacity);
    }
    return true;
}

bool CloudFieldsFit(const WeatherBlock& block, char* why, size_t whySize) {
    // The walk uses the clamped count, so k stays inside the array even when the raw count is out
    // of range.
    for (int32_t k = 0; k < BlockCloudCount(block); ++k) {
        const CloudLayer c = LoadCloudLayer(CloudAt(block, k));
        const struct {
            const char* Name;
            uint8_t Value;
            uint8_t Max;
        } fields[] = {{"cloud cover of layer", c.Cover, CLOUD_COVER_MAX},
                      {"cloud type of layer", c.Type, CLOUD_TYPE_MAX},
                      {"cloud turbulence of layer", c.Turbulence, CLOUD_TURBULENCE_MAX},
                      {"cloud icing of layer", c.Icing, CLOUD_ICING_MAX},
                      {"precipitation type of layer", c.PrecipType, CLOUD_PRECIP_TYPE_MAX},
                      {"precipitation rate of layer", c.PrecipRate, CLOUD_PRECIP_RATE_MAX},
                      {"cloud top shape of layer", c.TopShape, CLOUD_TOP_SHAPE_MAX}};
        for (const auto& f : fields)
            if (f.Value > f.Max) return Fault(why, whySize, f.Name, k, f.Value, "above", f.Max);
        // A base equal to its top passes; only a base strictly above it fails.
        if (c.LowerAltitude > c.UpperAltitude)
            return Fault(why, whySize, "cloud base of layer", k, c.LowerAltitude, "above its top",
                         c.UpperAltitude);
    }
    return true;
}

bool WindFieldsFit(const WeatherBlock& block, char* why, size_t whySize) {
    for (int32_t k = 0; k < BlockWindCount(block); ++k) {
        const WindLayer w = LoadWindLayer(WindAt(block, k));
        if (w.Turbulence > WIND_TURBULENCE_MAX)
            return Fault(why, whySize, "wind turbulence of layer", k, w.Turbulence, "above",
                         WIND_TURBULENCE_MAX);
        if (w.Shear > WIND_SHEAR_MAX)
            return Fault(why, whySize, "wind shear of layer", k, w.Shear, "above", WIND_SHEAR_MAX);
    }
    return true;
}

bool DewPointsFit(const WeatherBlock& block, char* why, size_t whySize) {
    for (int32_t k = 0; k < BlockTemperatureCount(block); ++k) {
        const TemperatureLayer t = LoadTemperatureLayer(TemperatureAt(block, k));
        // A dew point equal to the day temperature passes; only one strictly above it fails.
        if (t.DewPoint > t.Day)
            return Fault(why, whySize, "dew point of layer", k, t.DewPoint, "above its temperature", t.Day);
    }
    return true;
}

// The first two cloud layers that overlap, lower index first; false when none do.
bool FirstOverlap(const WeatherBlock& block, int32_t* first, int32_t* second) {
    const int32_t count = BlockCloudCount(block);
    for (int32_t a = 0; a < count; ++a) {
        const CloudLayer layer = LoadCloudLayer(CloudAt(block, a));
        // Each layer is paired only with later ones, so the lowest first index wins: layers 1 and
        // 3 are reported before layers 2 and 3.
        for (int32_t b = a + 1; b < count; ++b) {
            if (!CloudLayersOverlap(layer, LoadCloudLayer(CloudAt(block, b)))) continue;
            *first = a;
            *second = b;
            return true;
        }
    }
    return false;
}

}  // namespace

// Runs the same search as the overlap check, but with no other limits and no message.
bool BlockCloudsOverlap(const WeatherBlock& block) {
    int32_t first = 0, second = 0;
    return FirstOverlap(block, &first, &second);
}

bool WeatherCouldBe(const WeatherBlock& block, bool cloudsMayOverlap, char* why, size_t whySize) {
    // Clearing the buffer first means a passing block leaves an empty reason behind.
    if (why != nullptr && whySize > 0) why[0] = 0;
    if (!CountsFit(block, why, whySize) || !CloudFieldsFit(block, why, whySize) ||
        !WindFieldsFit(block, why, whySize) || !DewPointsFit(block, why, whySize))
        return false;
    int32_t first = 0, second = 0;
    // The overlap search runs only after every field and count has fitted.
    if (!cloudsMayOverlap && FirstOverlap(block, &first, &second)) {
        if (why != nullptr && whySize > 0)
            std::snprintf(why, whySize, "cloud layers %d and %d overlap", first, second);
        return false;
    }
    return true;
}
