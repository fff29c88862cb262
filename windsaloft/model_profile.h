// The model's winds and temperatures aloft at one place and time: each isobaric level's
// height, wind and temperature, read from the decoded answers of the two forecast hours around
// the time (grib/grib.h), bilinear in the grid cell (the wind on its U and V components, never on
// its direction), linear in time, and the dew point from the temperature and the relative
// humidity (Magnus, over water). Pure.
#pragma once

#include <cstdint>

#include "grib/grib.h"
#include "windsaloft/model_source.h"

// Magnus over water (these constants are good to about 0.4 C from -45 to 60 C); the model's
// relative humidity is taken as over water at every temperature.
constexpr double MAGNUS_A = 17.62;
constexpr double MAGNUS_B_C = 243.12;

struct ModelLevel {
    int32_t Hpa;
    bool Valid;           // every field of the level was there at the place
    double HeightFeet;    // above mean sea level: the geopotential height made geometric
    double DirectionDeg;  // true, where the wind blows from, 0 to 360 (0 for a calm)
    double SpeedKnots;
    double TemperatureC;
    double DewPointC;
};

struct ModelProfile {
    ModelLevel Levels[MODEL_LEVEL_COUNT];  // in MODEL_LEVELS_HPA's order
    int32_t ValidCount;
};

// The profile at latitude and longitude (degrees, either longitude convention), fraction of the
// way (0 to 1) from the early hour's answer to the late one's (late may be the early store itself
// for a time on the hour; at fraction 0 the late one is not read). A level is Valid only when all
// its fields (HGT, TMP, RH, UGRD, VGRD) are in the answers read and around the place. False when
// no level is, or for a fraction or place that is no number or out of range; the levels not
// valid hold 0 but for their Hpa.
bool ModelProfileAt(const GribStore& early, const GribStore& late, double fraction, double latitude,
                    double longitude, ModelProfile* profile);

// The dew point of air at temperatureC and relativeHumidity (percent, 0 to 100; above 100 is
// taken as 100, at or below 0 the dew point is as low as the formula goes: -MAGNUS_B_C).
double DewPointMagnus(double temperatureC, double relativeHumidity);
// The direction a wind blows from (0 to 360, true; 0 for a calm) and its speed in knots, from
// its eastward and northward components in metres a second.
void WindFromComponents(double u, double v, double* directionDeg, double* speedKnots);
// Metres above mean sea level of a geopotential height (metres), on a sphere of the earth's
// mean radius: 16,000 gpm is about 16,040 m.
double GeometricMetres(double geopotentialMetres);
