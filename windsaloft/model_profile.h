// The model's winds and temperatures aloft at one place and time: each isobaric level's
// geopotential height, wind and temperature, read from the decoded answers of the two forecast
// hours around the time (grib/grib.h), bilinear in the grid cell (the wind on its U and V
// components, never on its direction), linear in time, and the dew point from the temperature
// and the relative humidity (Magnus). Pure.
#pragma once

#include <cstdint>

#include "grib/grib.h"
#include "windsaloft/model_source.h"

struct ModelLevel {
    int32_t Hpa;
    bool Valid;           // every field of the level was there at the place
    double HeightFeet;    // geopotential height above mean sea level
    double DirectionDeg;  // true, where the wind blows from, 0 to 360
    double SpeedKnots;
    double TemperatureC;
    double DewPointC;
};

struct ModelProfile {
    ModelLevel Levels[MODEL_LEVEL_COUNT];  // in MODEL_LEVELS_HPA's order
    int32_t ValidCount;
};

// The profile at latitude and longitude (degrees, either longitude convention), fraction of the
// way from the early hour's answer to the late one's (late may be the early store itself for a
// time on the hour). A level is Valid only when all its fields (HGT, TMP, RH, UGRD, VGRD) are in
// both answers and around the place. False when no level is.
bool ModelProfileAt(const GribStore& early, const GribStore& late, double fraction, double latitude,
                    double longitude, ModelProfile* profile);

// The dew point of air at temperatureC and relativeHumidity (percent, 0 to 100; at or below 0
// the dew point is as low as the formula goes).
double DewPointMagnus(double temperatureC, double relativeHumidity);
// The direction a wind blows from (0 to 360, true) and its speed in knots, from its eastward and
// northward components in metres a second.
void WindFromComponents(double u, double v, double* directionDeg, double* speedKnots);
