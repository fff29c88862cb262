// The profile at a place and time from the model's answers (see model_profile.h).
#include "windsaloft/model_profile.h"

#include <cmath>

namespace {

constexpr double KELVIN_AT_0_C = 273.15;
constexpr double METRES_PER_FOOT = 0.3048;
constexpr double KNOTS_PER_METRE_A_SECOND = 3600.0 / 1852.0;
constexpr double EARTH_MEAN_RADIUS_METRES = 6371008.8;
constexpr double PI = 3.14159265358979323846;

// The parameters of a level, discipline 0 (meteorological), as the answer numbers them.
enum LevelField : uint8_t { FIELD_HGT, FIELD_TMP, FIELD_RH, FIELD_UGRD, FIELD_VGRD, LEVEL_FIELD_COUNT };
struct Parameter {
    uint8_t Category, Number;
};
constexpr Parameter PARAMETERS[LEVEL_FIELD_COUNT] = {{3, 5}, {0, 0}, {1, 1}, {2, 2}, {2, 3}};
static_assert(LEVEL_FIELD_COUNT == MODEL_FIELDS_PER_LEVEL);
constexpr uint8_t ISOBARIC = 100;  // level type: pressure, in Pa

// One field's value at the place, bilinear between the grid points around it.
bool ValueAt(const GribStore& store, LevelField which, int32_t hpa, double latitude, double longitude,
             double* value) {
    const Parameter& p = PARAMETERS[which];
    const GribField* field = GribFind(store, 0, p.Category, p.Number, ISOBARIC, hpa * 100.0);
    return field != nullptr && GribInterpolate(store, *field, latitude, longitude, *value) &&
           std::isfinite(*value);
}

// Every field of a level at the place and time: in space in each answer, then linear between
// the two hours. The wind stays in components here: angles would average 350 and 10 to 180.
bool LevelValues(const GribStore& early, const GribStore& late, double fraction, int32_t hpa, double latitude,
                 double longitude, double values[LEVEL_FIELD_COUNT]) {
    for (uint8_t f = 0; f < LEVEL_FIELD_COUNT; ++f) {
        const LevelField which = static_cast<LevelField>(f);
        double first = 0, second = 0;
        if (!ValueAt(early, which, hpa, latitude, longitude, &first)) return false;
        values[f] = first;
        if (fraction <= 0) continue;
        if (!ValueAt(late, which, hpa, latitude, longitude, &second)) return false;
        values[f] = first + fraction * (second - first);
    }
    return true;
}

}  // namespace

double DewPointMagnus(double temperatureC, double relativeHumidity) {
    if (!(relativeHumidity > 0) || !(temperatureC > -MAGNUS_B_C)) return -MAGNUS_B_C;
    if (relativeHumidity > 100) relativeHumidity = 100;
    const double gamma =
        std::log(relativeHumidity / 100.0) + MAGNUS_A * temperatureC / (MAGNUS_B_C + temperatureC);
    return MAGNUS_B_C * gamma / (MAGNUS_A - gamma);
}

void WindFromComponents(double u, double v, double* directionDeg, double* speedKnots) {
    const double speed = std::sqrt(u * u + v * v);
    *speedKnots = speed * KNOTS_PER_METRE_A_SECOND;
    if (!(speed > 0)) {
        *directionDeg = 0;
        return;
    }
    // Where it blows from: the opposite of the vector, clockwise from true north.
    double degrees = std::atan2(-u, -v) * 180.0 / PI;
    if (degrees < 0) degrees += 360;
    *directionDeg = degrees >= 360 ? 0 : degrees;
}

double GeometricMetres(double geopotentialMetres) {
    return EARTH_MEAN_RADIUS_METRES * geopotentialMetres / (EARTH_MEAN_RADIUS_METRES - geopotentialMetres);
}

bool ModelProfileAt(const GribStore& early, const GribStore& late, double fraction, double latitude,
                    double longitude, ModelProfile* profile) {
    *profile = ModelProfile{};
    for (int32_t k = 0; k < MODEL_LEVEL_COUNT; ++k) profile->Levels[k].Hpa = MODEL_LEVELS_HPA[k];
    if (!(fraction >= 0 && fraction <= 1) || !(latitude >= -90 && latitude <= 90) ||
        !std::isfinite(longitude))
        return false;
    for (int32_t k = 0; k < MODEL_LEVEL_COUNT; ++k) {
        double values[LEVEL_FIELD_COUNT];
        if (!LevelValues(early, late, fraction, MODEL_LEVELS_HPA[k], latitude, longitude, values)) continue;
        ModelLevel& level = profile->Levels[k];
        level.Valid = true;
        level.HeightFeet = GeometricMetres(values[FIELD_HGT]) / METRES_PER_FOOT;
        level.TemperatureC = values[FIELD_TMP] - KELVIN_AT_0_C;
        level.DewPointC = DewPointMagnus(level.TemperatureC, values[FIELD_RH]);
        WindFromComponents(values[FIELD_UGRD], values[FIELD_VGRD], &level.DirectionDeg, &level.SpeedKnots);
        profile->ValidCount++;
    }
    return profile->ValidCount > 0;
}
