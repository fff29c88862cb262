// The visibility layers as haze bands, thicker for a shorter range, at the weather area's left.
#include "sideview/side_view_internal.h"

using namespace side_view_detail;

namespace {

constexpr int32_t HAZE_LANE_96 = 4;

// Haze density by range (1/100 statute mile): the shorter the range the thicker the band.
struct HazeStep {
    uint16_t RangeUpTo;
    uint8_t Density;
};
constexpr HazeStep HAZE_STEPS[] = {{25, 224}, {50, 192}, {100, 160}, {300, 112}, {500, 72}, {1000, 32}};

uint8_t HazeDensity(uint16_t range) {
    for (const HazeStep& step : HAZE_STEPS)
        if (range <= step.RangeUpTo) return step.Density;
    return 0;
}

}  // namespace

namespace side_view_detail {

void AddHaze(Builder& b, const Picture& picture) {
    const int32_t count = picture.VisibilityRows;
    Span spans[MOST_BANDS];
    SideRect boxes[MOST_BANDS];
    for (int32_t r = 0; r < count; ++r) {
        spans[r] = SpanOf(picture.Visibilities[r].Lower, picture.Visibilities[r].Upper);
        boxes[r] = b.Band(spans[r].Base, spans[r].Top, b.WeatherLeft, b.WeatherRight);
    }
    PlaceInLanes(boxes, count, b.WeatherLeft, b.WeatherRight, b.Scaled(HAZE_LANE_96),
                 b.Scaled(HAZE_STRIP_96));
    for (int32_t r = 0; r < count; ++r) {
        SideShape* haze = b.Add(SHAPE_HAZE_BAND, LIST_VISIBILITY, r);
        if (haze == nullptr) return;
        haze->Box = boxes[r];
        haze->From = haze->To = CentreOf(haze->Box);
        SetAltitudes(haze, spans[r].Base, spans[r].Top);
        haze->RangeHundredthsMile = picture.Visibilities[r].Range;
        haze->HazeDensity = HazeDensity(picture.Visibilities[r].Range);
    }
}

}  // namespace side_view_detail
