// The model's levels set above a station's surface: each level above the station's ground and
// above the surface layers becomes a wind layer (from the layer below it to halfway to the next
// level's height, the last one as far above it as halfway down to the one below) and a
// temperature layer at its height; the upper layers the block held before are replaced, the
// surface layers (row 0, the report's) stay as they are. Levels below the ground are left out.
// Pure.
#pragma once

#include "weather/weather_block.h"
#include "windsaloft/model_profile.h"

// The block keeps its layer 0 of winds and temperatures (made as a report would when it has
// none: MetarDefaultSurfaceWind, MetarDefaultSurfaceTemperature); its other wind and
// temperature layers become the profile's. Each list takes the valid levels, in whole metres,
// above the station's elevation, above its own surface layer (the wind layer 0's top, the
// temperature layer 0's altitude) and above the level taken before; a list with no such level
// is left as it is, and nothing changes when neither has one (false). The layers are consistent
// as an edit leaves them: ascending, within their fields, counts within the capacity, the
// slots the old layers held past the new count 0.
//   Temperature layer: altitude the level's height, day the temperature, dew point the dew
//   point (never above the day), day/night variation 0.
//   Wind layer: top halfway (rounded up) to the next level taken, the last one's as far above
//   its level as halfway down to the level below (or the surface layer's top); speed in whole
//   knots, direction the wind blows from in 65536ths of a circle, and gust, turbulence, shear,
//   variance and the gap above 0, as a report's surface layer is made.
bool MergeProfileIntoBlock(const ModelProfile& profile, WeatherBlock* block);
