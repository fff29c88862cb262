// The model's levels set above a station's surface: each level above the station's ground and
// above the surface layers becomes a wind layer (from its height to halfway to the next level's,
// the last one as far above it as halfway down to the one below) and a temperature layer at its
// height; the upper layers the block held before are replaced, the surface layers (row 0, the
// report's) stay as they are. Levels below the ground are left out. Pure.
#pragma once

#include "weather/weather_block.h"
#include "windsaloft/model_profile.h"

// The block keeps its layer 0 of winds and temperatures (made as a report would when it has
// none); its other wind and temperature layers become the profile's. Nothing changes when the
// profile has no valid level above the surface. The layers are consistent as an edit leaves
// them: ascending, within their fields, counts within the capacity.
void MergeProfileIntoBlock(const ModelProfile& profile, WeatherBlock* block);
