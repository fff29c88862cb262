// What the side view's units share while they lay out a block: the fields the picture reads,
// the builder that places shapes in the pane, their arithmetic, and each part's entry. Not
// part of the side view's interface.
#pragma once

#include <cstdint>

#include "sideview/side_view_geometry.h"

namespace side_view_detail {

// Sizes at 96 DPI that more than one part uses.
constexpr int32_t BASE_DPI = 96;
constexpr int32_t GAP_96 = 2;
constexpr int32_t MARGIN_96 = 4;
constexpr int32_t HAZE_STRIP_96 = 16;  // left of the clouds, so every haze band stays in reach
constexpr int32_t FEATHER_LENGTH_96 = 8;
constexpr int32_t MIN_BAND_96 = 3;

constexpr int64_t FULL_CIRCLE_UNITS = 65536;

// The fields the picture reads, decoded; layers beyond the counts stay zero, so two blocks
// that differ only where the view does not look compare equal.
struct PictureVisibility {
    int16_t Lower;
    uint16_t Upper;
    uint16_t Range;
    bool operator==(const PictureVisibility&) const = default;
};
struct PictureTemperature {
    uint16_t Altitude;
    int16_t Day;
    int16_t DewPoint;
    bool operator==(const PictureTemperature&) const = default;
};
struct PictureWind {
    uint16_t Upper;
    uint16_t Speed;
    uint16_t Gust;
    uint16_t Direction;
    uint16_t GapAbove;
    bool operator==(const PictureWind&) const = default;
};
struct PictureCloud {
    uint16_t Upper;
    uint16_t Lower;
    uint8_t Cover;
    uint8_t Type;
    uint8_t Turbulence;
    uint8_t Icing;
    int16_t PrecipBase;
    uint8_t PrecipType;
    uint8_t PrecipRate;
    uint8_t TopShape;
    bool operator==(const PictureCloud&) const = default;
};
struct Picture {
    bool HasWeather;
    int32_t Elevation;
    uint16_t Qnh;
    int16_t Drift;
    int32_t VisibilityRows;  // the surface layer and the upper ones
    int32_t TemperatureCount;
    int32_t WindCount;
    int32_t CloudCount;
    PictureVisibility Visibilities[UPPER_VISIBILITY_CAPACITY + 1];
    PictureTemperature Temperatures[TEMPERATURE_CAPACITY];
    PictureWind Winds[WIND_CAPACITY];
    PictureCloud Clouds[CLOUD_CAPACITY];
    bool operator==(const Picture&) const = default;
};

void ReadPicture(const WeatherBlock& block, Picture* picture);

inline int64_t Clamp(int64_t value, int64_t low, int64_t high) {
    return value < low ? low : (value > high ? high : value);
}
inline int32_t Clamp32(int64_t value, int32_t low, int32_t high) {
    return static_cast<int32_t>(Clamp(value, low, high));
}

// Division rounding to nearest, halves away from zero; divisor above 0.
inline int64_t DivideRounded(int64_t value, int64_t divisor) {
    return value >= 0 ? (value + divisor / 2) / divisor : -((-value + divisor / 2) / divisor);
}
inline int64_t FloorToMultiple(int64_t value, int64_t step) {
    const int64_t quotient = value / step;
    return (value % step != 0 && value < 0 ? quotient - 1 : quotient) * step;
}
inline int64_t CeilToMultiple(int64_t value, int64_t step) { return -FloorToMultiple(-value, step); }

// The block keeps layer altitudes in metres and the station's elevation in 1/65536 metre.
constexpr int64_t FEET_PER_100000_METRES = 328084;
constexpr int64_t ELEVATION_UNITS_PER_METRE = 65536;
inline int64_t FeetOfMetres(int64_t metres) { return DivideRounded(metres * FEET_PER_100000_METRES, 100000); }
inline int64_t FeetOfElevation(int32_t elevation) {
    return DivideRounded(static_cast<int64_t>(elevation) * FEET_PER_100000_METRES,
                         ELEVATION_UNITS_PER_METRE * 100000);
}

// The pane and the parts of it a layout is being built in.
struct Builder {
    SideViewLayout* Layout;
    int32_t Width;
    int32_t Height;
    int32_t Dpi;
    int64_t Ground;
    int64_t Top;
    SideRect Plot;
    int32_t WeatherLeft;   // the haze, clouds and temperatures
    int32_t WeatherRight;  // where the wind column begins
    int32_t CaptionTop;

    // value (pixels at 96 DPI) at this DPI, to nearest; a size that is not 0 stays a pixel at least.
    int32_t Scaled(int32_t value) const {
        const int64_t pixels = DivideRounded(static_cast<int64_t>(value) * Dpi, BASE_DPI);
        return static_cast<int32_t>(value > 0 && pixels < 1 ? 1 : pixels);
    }

    SideRect InsidePane(int64_t left, int64_t top, int64_t right, int64_t bottom) const {
        SideRect r;
        r.Left = Clamp32(left, 0, Width);
        r.Right = Clamp32(right, r.Left, Width);
        r.Top = Clamp32(top, 0, Height);
        r.Bottom = Clamp32(bottom, r.Top, Height);
        return r;
    }
    SidePoint PointInPane(int64_t x, int64_t y) const {
        return {Clamp32(x, 0, Width), Clamp32(y, 0, Height)};
    }

    // A new shape, all values 0, or nullptr when the array is full (the capacity is counted
    // so that it never is).
    SideShape* Add(SideShapeKind kind, ListKind list, int32_t row) {
        if (Layout->Count >= SIDE_VIEW_CAPACITY) return nullptr;
        SideShape* shape = &Layout->Shapes[Layout->Count++];
        *shape = SideShape{};
        shape->Kind = kind;
        shape->List = list;
        shape->Row = list == LIST_NONE ? -1 : row;
        return shape;
    }

    // The pixel row of an altitude: the ground on the plot's last row, the scale's top on its first.
    int32_t YOf(int64_t feet) const {
        const int64_t span = Top - Ground;
        const int64_t rows = Plot.Bottom - Plot.Top - 1;
        const int64_t above = Clamp(feet, Ground, Top) - Ground;
        return static_cast<int32_t>(Plot.Bottom - 1 - above * rows / span);
    }

    // A band from base to top: at least a few pixels high, so every layer can be seen and hit.
    SideRect Band(int64_t baseFeet, int64_t topFeet, int32_t left, int32_t right) const {
        int64_t top = YOf(topFeet);
        int64_t bottom = YOf(baseFeet) + 1;
        const int64_t least = Scaled(MIN_BAND_96);
        if (bottom - top < least) {
            top = Clamp(bottom - least, Plot.Top, bottom);
            bottom = Clamp(top + least, top, Plot.Bottom);
        }
        return InsidePane(left, top, right, bottom);
    }

    SideRect Square(int64_t centreX, int64_t centreY, int32_t size) const {
        return InsidePane(centreX - size / 2, centreY - size / 2, centreX - size / 2 + size,
                          centreY - size / 2 + size);
    }
};

// A rectangle's anchor; inside it whenever it has pixels.
inline SidePoint CentreOf(const SideRect& r) {
    return {static_cast<int32_t>((static_cast<int64_t>(r.Left) + r.Right) / 2),
            static_cast<int32_t>((static_cast<int64_t>(r.Top) + r.Bottom) / 2)};
}
inline void SetAltitudes(SideShape* shape, int64_t base, int64_t top) {
    shape->AltitudeFeet = static_cast<int32_t>(base);
    shape->TopFeet = static_cast<int32_t>(top);
}
inline bool Inside(const SideRect& box, int32_t x, int32_t y) {
    return x >= box.Left && x < box.Right && y >= box.Top && y < box.Bottom;
}

// A layer's altitudes in feet, the lower first.
struct Span {
    int64_t Base;
    int64_t Top;
};
Span SpanOf(int64_t lowerMetres, int64_t upperMetres);
constexpr int32_t MOST_BANDS =
    CLOUD_CAPACITY > UPPER_VISIBILITY_CAPACITY + 1 ? CLOUD_CAPACITY : UPPER_VISIBILITY_CAPACITY + 1;
void PlaceInLanes(SideRect* bands, int32_t count, int32_t left, int32_t right, int32_t laneWidth,
                  int32_t room);

// The parts, in the order BuildSideView calls them (the order they are painted in).
void ChooseScale(const Picture& picture, int64_t* ground, int64_t* top);
void ChooseTemperatureAxis(Builder& b, const Picture& picture);
void AddScale(Builder& b);
void AddHaze(Builder& b, const Picture& picture);
void AddWindBands(Builder& b, const Picture& picture);
void AddClouds(Builder& b, const Picture& picture);
int32_t TemperatureOrder(const Picture& picture, int32_t order[TEMPERATURE_CAPACITY]);
void AddFreezingLevels(Builder& b, const Picture& picture, const int32_t* order, int32_t count);
void AddTemperaturePoints(Builder& b, const Picture& picture, const int32_t* order, int32_t count);
void AddWindBarbs(Builder& b, const Picture& picture);

// The values a wind layer shows, on its band, its barb and the caption.
void SetWindValues(SideShape* shape, const PictureWind& wind);

// A barb's shaft from foot to tip with room for its feathers on every side.
SideRect BarbShaftBox(SidePoint foot, SidePoint tip, int32_t feathers);

// The caption's figures: which shown, the values of each, their widths and where they go.
struct CaptionPlan {
    int32_t Count;
    SideShape Items[SIDE_VIEW_CAPTION_ITEMS];  // values only; the box is placed later
    int32_t Widths[SIDE_VIEW_CAPTION_ITEMS];   // of their texts
    int32_t Lines;                             // 0 when the pane has no room for a caption
    int32_t LineHeight;
};
// Planned before the plot, which takes what the caption leaves of the pane's height.
void PlanCaption(const Builder& b, const Picture& picture, CaptionPlan* plan);
void AddCaption(Builder& b, const CaptionPlan& plan);

}  // namespace side_view_detail
