// The altitude scale: its ends, and its ticks and labels left of the plot.
#include "sideview/side_view_internal.h"

using namespace side_view_detail;

namespace {

constexpr int32_t TICK_LENGTH_96 = 6;
constexpr int64_t ALTITUDE_ROUNDING_FEET = 1000;
constexpr int64_t SMALLEST_HEADROOM_FEET = 1000;
constexpr int64_t HEADROOM_PARTS = 10;  // a tenth of the span above the highest layer

// Scale steps, smallest first: the first whose ticks lie far enough apart is taken.
constexpr int32_t SCALE_STEPS_FEET[] = {100, 200, 500, 1000, 2000, 5000, 10000, 20000};

void AddScaleMark(Builder& b, int64_t feet) {
    const int32_t y = b.YOf(feet);
    const int32_t tickLeft = b.Plot.Left - b.Scaled(TICK_LENGTH_96);
    SideShape* tick = b.Add(SHAPE_SCALE_TICK, LIST_NONE, -1);
    if (tick == nullptr) return;
    tick->Box = b.InsidePane(tickLeft, y, b.Plot.Left, static_cast<int64_t>(y) + 1);
    tick->From = b.PointInPane(tickLeft, y);
    tick->To = b.PointInPane(b.Plot.Left, y);
    SetAltitudes(tick, feet, feet);
    SideShape* label = b.Add(SHAPE_SCALE_LABEL, LIST_NONE, -1);
    if (label == nullptr) return;
    const int32_t text = b.Layout->TextHeight;
    const int64_t top = Clamp(static_cast<int64_t>(y) - text / 2, 0, b.Height > text ? b.Height - text : 0);
    label->Box = b.InsidePane(0, top, static_cast<int64_t>(tickLeft) - b.Scaled(GAP_96), top + text);
    label->From = label->To = CentreOf(label->Box);
    SetAltitudes(label, feet, feet);
}

}  // namespace

namespace side_view_detail {

// The scale's ends: the ground at the block's elevation, the top a little above the
// highest layer, a few thousand feet apart at least, never above the ceiling.
void ChooseScale(const Picture& picture, int64_t* ground, int64_t* top) {
    *ground = Clamp(FeetOfElevation(picture.Elevation), SIDE_VIEW_LOWEST_GROUND_FEET,
                    SIDE_VIEW_HIGHEST_GROUND_FEET);
    int64_t highestMetres = 0;
    auto consider = [&](int64_t metres) { highestMetres = metres > highestMetres ? metres : highestMetres; };
    for (int32_t r = 0; r < picture.VisibilityRows; ++r) {
        consider(picture.Visibilities[r].Upper);
        consider(picture.Visibilities[r].Lower);
    }
    for (int32_t k = 0; k < picture.TemperatureCount; ++k) consider(picture.Temperatures[k].Altitude);
    for (int32_t k = 0; k < picture.WindCount; ++k) consider(picture.Winds[k].Upper);
    for (int32_t k = 0; k < picture.CloudCount; ++k) {
        consider(picture.Clouds[k].Upper);
        consider(picture.Clouds[k].Lower);
    }
    const int64_t highest = Clamp(FeetOfMetres(highestMetres), *ground, SIDE_VIEW_CEILING_FEET);
    const int64_t headroom = (highest - *ground) / HEADROOM_PARTS;
    int64_t wanted = highest + (headroom > SMALLEST_HEADROOM_FEET ? headroom : SMALLEST_HEADROOM_FEET);
    if (wanted < *ground + SIDE_VIEW_MIN_SPAN_FEET) wanted = *ground + SIDE_VIEW_MIN_SPAN_FEET;
    *top = Clamp(CeilToMultiple(wanted, ALTITUDE_ROUNDING_FEET), *ground + SIDE_VIEW_MIN_SPAN_FEET,
                 SIDE_VIEW_CEILING_FEET);
}

// A mark at the ground with its altitude, then one at each multiple of a step: the
// smallest step whose marks lie two lines of text apart and fit the array.
void AddScale(Builder& b) {
    const int64_t span = b.Top - b.Ground;
    const int64_t rows = b.Plot.Bottom - b.Plot.Top - 1;
    const int64_t spacing = 2 * static_cast<int64_t>(b.Layout->TextHeight);
    int64_t step = SCALE_STEPS_FEET[sizeof SCALE_STEPS_FEET / sizeof SCALE_STEPS_FEET[0] - 1];
    for (const int32_t candidate : SCALE_STEPS_FEET) {
        const bool fits = span / candidate + 2 <= SIDE_VIEW_MAX_SCALE_TICKS;
        if (fits && rows * candidate >= spacing * span) {
            step = candidate;
            break;
        }
    }
    AddScaleMark(b, b.Ground);
    const int32_t groundY = b.YOf(b.Ground);
    for (int64_t feet = FloorToMultiple(b.Ground, step) + step; feet <= b.Top; feet += step) {
        if (groundY - b.YOf(feet) < b.Layout->TextHeight) continue;  // the ground's label is there
        AddScaleMark(b, feet);
    }
}

}  // namespace side_view_detail
