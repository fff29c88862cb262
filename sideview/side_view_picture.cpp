// The fields of a block the picture reads, and whether two blocks give the same picture.
#include "sideview/side_view_internal.h"

namespace side_view_detail {

// Resets the whole picture first, so a block whose timestamp is zero leaves HasWeather false and
// every count at zero. Two such blocks then give equal pictures whatever their other bytes hold.
void ReadPicture(const WeatherBlock& block, Picture* picture) {
    *picture = Picture{};
    if (BlockTimeStamp(block) == 0) return;  // no weather: the rest is not drawn
    picture->HasWeather = true;
    picture->Elevation = BlockElevation(block);
    const PressureRecord pressure = LoadPressureRecord(block.Bytes + OFS_PRESSURE);
    picture->Qnh = pressure.Qnh;
    picture->Drift = pressure.Drift;
    // The row count is one more than the upper count, so an upper count of 2 reads VisibilitySlot
    // 0, 1 and 2.
    picture->VisibilityRows = BlockUpperVisibilityCount(block) + 1;
    for (int32_t r = 0; r < picture->VisibilityRows; ++r) {
        const VisibilityLayer layer = LoadVisibilityLayer(VisibilitySlot(block, r));
        picture->Visibilities[r] = {layer.LowerAltitude, layer.UpperAltitude, layer.Range};
    }
    picture->TemperatureCount = BlockTemperatureCount(block);
    for (int32_t k = 0; k < picture->TemperatureCount; ++k) {
        const TemperatureLayer layer = LoadTemperatureLayer(TemperatureAt(block, k));
        picture->Temperatures[k] = {layer.Altitude, layer.Day, layer.DewPoint};
    }
    picture->WindCount = BlockWindCount(block);
    for (int32_t k = 0; k < picture->WindCount; ++k) {
        const WindLayer layer = LoadWindLayer(WindAt(block, k));
        picture->Winds[k] = {layer.UpperAltitude, layer.Speed, layer.Gust, layer.Direction, layer.GapAbove};
    }
    picture->CloudCount = BlockCloudCount(block);
    for (int32_t k = 0; k < picture->CloudCount; ++k) {
        const CloudLayer layer = LoadCloudLayer(CloudAt(block, k));
        picture->Clouds[k] = {layer.UpperAltitude, layer.LowerAltitude, layer.Cover,      layer.Type,
                              layer.Turbulence,    layer.Icing,         layer.PrecipBase, layer.PrecipType,
                              layer.PrecipRate,    layer.TopShape};
    }
}

}  // namespace side_view_detail

using namespace side_view_detail;

// Compares only what ReadPicture copied. Bytes of a block that it never reads cannot make two
// blocks differ. Both pictures start from Picture{}, so entries past each count hold the same
// defaults on both sides.
bool SideViewSamePicture(const WeatherBlock& a, const WeatherBlock& b) {
    Picture first, second;
    ReadPicture(a, &first);
    ReadPicture(b, &second);
    return first == second;
}
