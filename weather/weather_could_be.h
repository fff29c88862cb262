// Whether a block is weather the program itself could have made: every count within its
// array, every field the edit dialogs clamp within what they let through, each cloud's base at
// or below its top, no dew point above its layer's temperature, and no two cloud layers
// overlapping. Code that builds weather from other weather (easing, merges) checks what it
// builds with this; a block straight from the module may fail it. Pure.
#pragma once

#include <cstddef>

#include "weather/weather_block.h"

// The ranges the edit dialogs store (editing/edit_dialog.cpp clamps into them).
constexpr uint8_t CLOUD_COVER_MAX = 8;  // eighths
constexpr uint8_t CLOUD_TYPE_MAX = 10;
constexpr uint8_t CLOUD_TURBULENCE_MAX = 4;
constexpr uint8_t CLOUD_ICING_MAX = 4;
constexpr uint8_t CLOUD_PRECIP_TYPE_MAX = 2;  // none, rain, snow
constexpr uint8_t CLOUD_PRECIP_RATE_MAX = 5;
constexpr uint8_t CLOUD_TOP_SHAPE_MAX = 10;
constexpr uint8_t WIND_TURBULENCE_MAX = 4;
constexpr uint8_t WIND_SHEAR_MAX = 3;

// Whether two cloud layers share any height: touching (one's top the other's base) is not.
inline bool CloudLayersOverlap(const CloudLayer& a, const CloudLayer& b) {
    return a.LowerAltitude < b.UpperAltitude && b.LowerAltitude < a.UpperAltitude;
}

// Whether any two of the block's cloud layers (within its clamped count) overlap.
bool BlockCloudsOverlap(const WeatherBlock& block);

// True when the block could be; else false, with the first fault found in why ("cloud 3:
// cover 9 above 8"; cut to whySize, which may be 0 with why null). Overlapping clouds pass only
// when cloudsMayOverlap: weather built between two blocks of which one already had them.
bool WeatherCouldBe(const WeatherBlock& block, bool cloudsMayOverlap, char* why, size_t whySize);
