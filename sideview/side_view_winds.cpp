// The wind column's bands: the altitudes each wind layer covers, and the values a wind
// layer shows on its band, its barb and the caption.
#include "sideview/side_view_internal.h"

using namespace side_view_detail;

namespace {

// A wind layer covers the altitudes from the layer below it (its top and the gap above it)
// to its own top; the lowest one from the ground. Equal tops count the earlier row as below.
int64_t WindBaseFeet(const Builder& b, const Picture& picture, int32_t k) {
    const int64_t top = picture.Winds[k].Upper;  // metres, compared as stored
    int64_t highestBelow = -1;
    for (int32_t j = 0; j < picture.WindCount; ++j) {
        const int64_t other = picture.Winds[j].Upper;
        if (j == k || other > top || (other == top && j > k)) continue;
        const int64_t above = other + picture.Winds[j].GapAbove;
        if (above > highestBelow) highestBelow = above;
    }
    int64_t base = highestBelow < 0 ? b.Ground : FeetOfMetres(highestBelow);
    base = base > b.Ground ? base : b.Ground;
    const int64_t topFeet = FeetOfMetres(top);
    return base < topFeet ? base : topFeet;
}

uint16_t GustFigure(uint16_t gust, uint16_t speed) {
    const uint32_t figure = ShownGust(gust, speed);  // as the list shows it
    return static_cast<uint16_t>(figure > UINT16_MAX ? UINT16_MAX : figure);
}

}  // namespace

namespace side_view_detail {

void SetWindValues(SideShape* shape, const PictureWind& wind) {
    shape->WindSpeedKnots = wind.Speed;
    shape->WindGustKnots = GustFigure(wind.Gust, wind.Speed);
    shape->WindDirectionDegrees =
        static_cast<uint16_t>(DivideRounded(wind.Direction * 360, FULL_CIRCLE_UNITS));
}

void AddWindBands(Builder& b, const Picture& picture) {
    for (int32_t k = 0; k < picture.WindCount; ++k) {
        const int64_t top = FeetOfMetres(picture.Winds[k].Upper);
        const int64_t base = WindBaseFeet(b, picture, k);
        SideShape* band = b.Add(SHAPE_WIND_BAND, LIST_WINDS, k);
        if (band == nullptr) return;
        band->Box = b.Band(base, top, b.WeatherRight, b.Plot.Right);
        band->From = band->To = CentreOf(band->Box);
        SetAltitudes(band, base, top);
        SetWindValues(band, picture.Winds[k]);
    }
}

}  // namespace side_view_detail
