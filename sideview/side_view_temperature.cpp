// The day temperature and dew point against altitude across the weather area, and the
// freezing levels where the day temperature crosses 0 C.
#include <initializer_list>

#include "sideview/side_view_internal.h"

using namespace side_view_detail;

namespace {

constexpr int32_t POINT_SIZE_96 = 7;
constexpr int32_t LINE_REACH_96 = 2;
constexpr int32_t TEMPERATURE_AXIS_LEAST_COLD = -30;  // the axis spans at least -30 to 30 C
constexpr int32_t TEMPERATURE_AXIS_LEAST_WARM = 30;
constexpr int32_t TEMPERATURE_AXIS_STEP = 10;

int32_t XOfTemperature(const Builder& b, int64_t celsius) {
    const int64_t low = b.Layout->TemperatureMinC, high = b.Layout->TemperatureMaxC;
    const int64_t columns = b.WeatherRight - b.WeatherLeft - 1;
    if (columns <= 0) return b.WeatherLeft;
    return static_cast<int32_t>(b.WeatherLeft + (Clamp(celsius, low, high) - low) * columns / (high - low));
}

}  // namespace

namespace side_view_detail {

// Temperature layers by altitude, the module's order kept among equal altitudes.
int32_t TemperatureOrder(const Picture& picture, int32_t order[TEMPERATURE_CAPACITY]) {
    const int32_t count = picture.TemperatureCount;
    for (int32_t k = 0; k < count; ++k) {
        int32_t at = k;
        while (at > 0 && picture.Temperatures[order[at - 1]].Altitude > picture.Temperatures[k].Altitude) {
            order[at] = order[at - 1];
            --at;
        }
        order[at] = k;
    }
    return count;
}

// The axis from the coldest to the warmest value, in whole steps, -30 to 30 C at least.
void ChooseTemperatureAxis(Builder& b, const Picture& picture) {
    int64_t coldest = TEMPERATURE_AXIS_LEAST_COLD, warmest = TEMPERATURE_AXIS_LEAST_WARM;
    for (int32_t k = 0; k < picture.TemperatureCount; ++k) {
        for (const int64_t t : {picture.Temperatures[k].Day, picture.Temperatures[k].DewPoint}) {
            coldest = t < coldest ? t : coldest;
            warmest = t > warmest ? t : warmest;
        }
    }
    b.Layout->TemperatureMinC = static_cast<int32_t>(FloorToMultiple(coldest, TEMPERATURE_AXIS_STEP));
    b.Layout->TemperatureMaxC = static_cast<int32_t>(CeilToMultiple(warmest, TEMPERATURE_AXIS_STEP));
}

// Where the day temperature passes 0 C between two layers next in altitude, a line across
// the weather area, standing for the lower of the two rows.
void AddFreezingLevels(Builder& b, const Picture& picture, const int32_t* order, int32_t count) {
    const int32_t reach = b.Scaled(LINE_REACH_96);
    for (int32_t i = 0; i + 1 < count; ++i) {
        const PictureTemperature& lower = picture.Temperatures[order[i]];
        const PictureTemperature& upper = picture.Temperatures[order[i + 1]];
        if ((lower.Day > 0) == (upper.Day > 0)) continue;
        const int64_t lowFeet = FeetOfMetres(lower.Altitude), highFeet = FeetOfMetres(upper.Altitude);
        const int64_t feet = lowFeet + (0 - static_cast<int64_t>(lower.Day)) * (highFeet - lowFeet) /
                                           (static_cast<int64_t>(upper.Day) - lower.Day);
        SideShape* line = b.Add(SHAPE_FREEZING_LEVEL, LIST_TEMPERATURE, order[i]);
        if (line == nullptr) return;
        const int32_t y = b.YOf(feet);
        line->From = b.PointInPane(b.WeatherLeft, y);
        line->To = b.PointInPane(b.WeatherRight, y);
        line->Box = b.InsidePane(b.WeatherLeft, static_cast<int64_t>(y) - reach, b.WeatherRight,
                                 static_cast<int64_t>(y) + reach + 1);
        SetAltitudes(line, feet, feet);
        line->TemperatureC = 0;
    }
}

// The two polylines, each point standing for its row; a painter joins the points of one
// kind in the order they come, which is by altitude.
void AddTemperaturePoints(Builder& b, const Picture& picture, const int32_t* order, int32_t count) {
    const int32_t size = b.Scaled(POINT_SIZE_96);
    for (const SideShapeKind kind : {SHAPE_TEMPERATURE_POINT, SHAPE_DEW_POINT_POINT}) {
        for (int32_t i = 0; i < count; ++i) {
            const PictureTemperature& layer = picture.Temperatures[order[i]];
            SideShape* point = b.Add(kind, LIST_TEMPERATURE, order[i]);
            if (point == nullptr) return;
            const int64_t feet = FeetOfMetres(layer.Altitude);
            const int32_t x = XOfTemperature(b, kind == SHAPE_TEMPERATURE_POINT ? layer.Day : layer.DewPoint);
            const int32_t y = b.YOf(feet);
            point->From = point->To = b.PointInPane(x, y);
            point->Box = b.Square(x, y, size);
            SetAltitudes(point, feet, feet);
            point->TemperatureC = layer.Day;
            point->DewPointC = layer.DewPoint;
        }
    }
}

}  // namespace side_view_detail
