#include "sideview/side_view_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

// Sizes at 96 DPI.
constexpr int32_t BASE_DPI = 96;
constexpr int32_t LOWEST_DPI = 24;
constexpr int32_t HIGHEST_DPI = 1920;
constexpr int32_t TEXT_HEIGHT_96 = 13;
constexpr int32_t SCALE_WIDTH_96 = 48;  // five digits and a sign, the tick
constexpr int32_t TICK_LENGTH_96 = 6;
constexpr int32_t GAP_96 = 2;
constexpr int32_t MARGIN_96 = 4;
constexpr int32_t HAZE_STRIP_96 = 16;  // left of the clouds, so every haze band stays in reach
constexpr int32_t HAZE_LANE_96 = 4;
constexpr int32_t CLOUD_LANE_96 = 10;
constexpr int32_t MIN_BAND_96 = 3;
constexpr int32_t MARK_SIZE_96 = 10;
constexpr int32_t POINT_SIZE_96 = 7;
constexpr int32_t LINE_REACH_96 = 2;
constexpr int32_t WIND_COLUMN_96 = 72;
constexpr int32_t BARB_LENGTH_96 = 26;
constexpr int32_t FEATHER_LENGTH_96 = 8;
constexpr int32_t CAPTION_GAP_96 = 8;  // after each caption figure
constexpr int32_t CAPTION_MOST_LINES = 2;

// The pane's sides are bounded so that no sum or product of coordinates nears 32 bits.
constexpr int32_t LARGEST_PANE_SIDE = 16384;

constexpr int64_t FEET_PER_100000_METRES = 328084;
constexpr int64_t ELEVATION_UNITS_PER_METRE = 65536;
constexpr int64_t FULL_CIRCLE_UNITS = 65536;
constexpr double RADIANS_PER_CIRCLE = 6.283185307179586;
constexpr int64_t ALTITUDE_ROUNDING_FEET = 1000;
constexpr int64_t SMALLEST_HEADROOM_FEET = 1000;
constexpr int64_t HEADROOM_PARTS = 10;  // a tenth of the span above the highest layer

// Scale steps, smallest first: the first whose ticks lie far enough apart is taken.
constexpr int32_t SCALE_STEPS_FEET[] = {100, 200, 500, 1000, 2000, 5000, 10000, 20000};

constexpr int32_t TEMPERATURE_AXIS_LEAST_COLD = -30;  // the axis spans at least -30 to 30 C
constexpr int32_t TEMPERATURE_AXIS_LEAST_WARM = 30;
constexpr int32_t TEMPERATURE_AXIS_STEP = 10;

// The most a barb shows: four pennants. The painter packs them and the feathers closer on a
// shaft too short for its usual spacing (one shortened to stay in the pane).
constexpr int32_t LARGEST_BARB_SPEED = 200;

// Haze density by range (1/100 statute mile): the shorter the range the thicker the band.
struct HazeStep {
    uint16_t RangeUpTo;
    uint8_t Density;
};
constexpr HazeStep HAZE_STEPS[] = {{25, 224}, {50, 192}, {100, 160}, {300, 112}, {500, 72}, {1000, 32}};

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

void ReadPicture(const WeatherBlock& block, Picture* picture) {
    *picture = Picture{};
    if (BlockTimeStamp(block) == 0) return;  // no weather: the rest is not drawn
    picture->HasWeather = true;
    picture->Elevation = BlockElevation(block);
    const PressureRecord pressure = LoadPressureRecord(block.Bytes + OFS_PRESSURE);
    picture->Qnh = pressure.Qnh;
    picture->Drift = pressure.Drift;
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

int64_t Clamp(int64_t value, int64_t low, int64_t high) {
    return value < low ? low : (value > high ? high : value);
}
int32_t Clamp32(int64_t value, int32_t low, int32_t high) {
    return static_cast<int32_t>(Clamp(value, low, high));
}

// Division rounding to nearest, halves away from zero; divisor above 0.
int64_t DivideRounded(int64_t value, int64_t divisor) {
    return value >= 0 ? (value + divisor / 2) / divisor : -((-value + divisor / 2) / divisor);
}
int64_t FloorToMultiple(int64_t value, int64_t step) {
    const int64_t quotient = value / step;
    return (value % step != 0 && value < 0 ? quotient - 1 : quotient) * step;
}
int64_t CeilToMultiple(int64_t value, int64_t step) { return -FloorToMultiple(-value, step); }

int64_t FeetOfMetres(int64_t metres) { return DivideRounded(metres * FEET_PER_100000_METRES, 100000); }
int64_t FeetOfElevation(int32_t elevation) {
    return DivideRounded(static_cast<int64_t>(elevation) * FEET_PER_100000_METRES,
                         ELEVATION_UNITS_PER_METRE * 100000);
}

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
SidePoint CentreOf(const SideRect& r) {
    return {static_cast<int32_t>((static_cast<int64_t>(r.Left) + r.Right) / 2),
            static_cast<int32_t>((static_cast<int64_t>(r.Top) + r.Bottom) / 2)};
}

void SetAltitudes(SideShape* shape, int64_t base, int64_t top) {
    shape->AltitudeFeet = static_cast<int32_t>(base);
    shape->TopFeet = static_cast<int32_t>(top);
}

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

uint8_t HazeDensity(uint16_t range) {
    for (const HazeStep& step : HAZE_STEPS)
        if (range <= step.RangeUpTo) return step.Density;
    return 0;
}

struct Span {
    int64_t Base;
    int64_t Top;
};
// A layer whose top lies below its base is drawn between the two all the same.
Span SpanOf(int64_t lowerMetres, int64_t upperMetres) {
    const int64_t lower = FeetOfMetres(lowerMetres), upper = FeetOfMetres(upperMetres);
    return lower <= upper ? Span{lower, upper} : Span{upper, lower};
}
constexpr int32_t MOST_BANDS =
    CLOUD_CAPACITY > UPPER_VISIBILITY_CAPACITY + 1 ? CLOUD_CAPACITY : UPPER_VISIBILITY_CAPACITY + 1;

// Bands that share pixel rows are drawn one over the other, each later one moved right of
// every earlier one it meets, so that each keeps a strip in sight and in reach. The lanes
// take at most room pixels: with many of them a lane narrows, down to a pixel.
void PlaceInLanes(SideRect* bands, int32_t count, int32_t left, int32_t right, int32_t laneWidth,
                  int32_t room) {
    int32_t lanes[MOST_BANDS];
    int32_t highest = 0;
    for (int32_t k = 0; k < count; ++k) {
        lanes[k] = 0;
        for (int32_t j = 0; j < k; ++j) {
            const int32_t top = bands[j].Top > bands[k].Top ? bands[j].Top : bands[k].Top;
            const int32_t bottom = bands[j].Bottom < bands[k].Bottom ? bands[j].Bottom : bands[k].Bottom;
            const bool meet = bottom - top > 1;  // more than the row where one ends and the next begins
            if (meet && lanes[j] + 1 > lanes[k]) lanes[k] = lanes[j] + 1;
        }
        highest = lanes[k] > highest ? lanes[k] : highest;
    }
    const int32_t width = highest > 0 && laneWidth * highest > room ? room / highest : laneWidth;
    for (int32_t k = 0; k < count; ++k) {
        bands[k].Left = Clamp32(left + static_cast<int64_t>(lanes[k]) * width, left, right);
        bands[k].Right = right;
    }
}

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

// Where a barb's gust figure goes, width wide and text high, on the foot's row: right of the
// foot where the pane has room; else moved in from the pane's edge while it still starts
// right of the foot; else left of the barb (shaft and feathers) where the plot has room;
// else against the pane's edge. Empty when the figure is wider than the pane: a cut figure
// would show a wrong number.
SideRect GustBoxOf(const Builder& b, int64_t footX, int64_t footY, int64_t barbLeft, int32_t width) {
    const int32_t text = b.Layout->TextHeight;
    if (width > b.Width || text > b.Height) return SideRect{};
    const int64_t top = Clamp(footY - text / 2, 0, b.Height - text);
    const int64_t atEdge = static_cast<int64_t>(b.Width) - width;
    int64_t left = footX + b.Scaled(FEATHER_LENGTH_96);
    if (left > atEdge) left = atEdge > footX || barbLeft - width < b.Plot.Left ? atEdge : barbLeft - width;
    return b.InsidePane(left, top, left + width, top + text);
}

bool Inside(const SideRect& box, int32_t x, int32_t y) {
    return x >= box.Left && x < box.Right && y >= box.Top && y < box.Bottom;
}

// A barb's shaft from foot to tip with room for its feathers on every side.
SideRect BarbShaftBox(SidePoint foot, SidePoint tip, int32_t feathers) {
    return {std::min(foot.X, tip.X) - feathers, std::min(foot.Y, tip.Y) - feathers,
            std::max(foot.X, tip.X) + feathers, std::max(foot.Y, tip.Y) + feathers + 1};
}

// The largest part (0 to 1) of the shaft (dx, dy) from the foot that stays within 0 to
// right and 0 to bottom; a foot already outside gives 0.
double ShaftScaleInPane(int64_t footX, int64_t footY, double dx, double dy, int32_t right, int32_t bottom) {
    double scale = 1.0;
    const auto limit = [&scale](double foot, double along, double most) {
        if (foot + along > most) scale = std::min(scale, along != 0 ? (most - foot) / along : 0.0);
        if (foot + along < 0) scale = std::min(scale, along != 0 ? foot / -along : 0.0);
    };
    limit(static_cast<double>(footX), dx, right);
    limit(static_cast<double>(footY), dy, bottom);
    return scale > 0 ? scale : 0.0;
}

void AddWindBarbs(Builder& b, const Picture& picture) {
    const int32_t length = b.Scaled(BARB_LENGTH_96);
    const int32_t feathers = b.Layout->FeatherPixels;
    const int64_t footX = b.WeatherRight + (b.Plot.Right - b.WeatherRight) / 2;
    for (int32_t k = 0; k < picture.WindCount; ++k) {
        const PictureWind& wind = picture.Winds[k];
        const int64_t feet = FeetOfMetres(wind.Upper);
        SideShape* barb = b.Add(SHAPE_WIND_BARB, LIST_WINDS, k);
        if (barb == nullptr) return;
        const int32_t footY = b.YOf(feet);
        // The shaft points to where the wind comes from, north up, as on a map. Near the
        // pane's edge it is shortened along its own direction: clamping each end of it to the
        // pane on its own would bend the direction drawn.
        const double angle = wind.Direction * (RADIANS_PER_CIRCLE / FULL_CIRCLE_UNITS);
        const double dx = length * std::sin(angle), dy = -length * std::cos(angle);
        const double scale = ShaftScaleInPane(footX, footY, dx, dy, b.Width - 1, b.Height - 1);
        const int64_t tipX = footX + std::lround(dx * scale);
        const int64_t tipY = footY + std::lround(dy * scale);
        barb->From = b.PointInPane(footX, footY);
        barb->To = b.PointInPane(tipX, tipY);
        SetAltitudes(barb, feet, feet);
        SetWindValues(barb, wind);
        // What the pointer finds: the shaft with its feathers, and the gust's figure.
        const SideRect shaft = BarbShaftBox(barb->From, barb->To, feathers);
        int64_t left = shaft.Left, right = shaft.Right, top = shaft.Top, bottom = shaft.Bottom;
        if (barb->WindGustKnots > 0) {
            char gust[SIDE_CAPTION_TEXT_CAPACITY];
            SideViewGustText(*barb, gust, sizeof gust);
            barb->GustBox = GustBoxOf(b, footX, footY, left, SideViewTextWidth(gust, b.Layout->TextHeight));
            const SideRect& g = barb->GustBox;
            if (g.Right > g.Left) {
                left = left < g.Left ? left : g.Left;
                right = right > g.Right ? right : g.Right;
                top = top < g.Top ? top : g.Top;
                bottom = bottom > g.Bottom ? bottom : g.Bottom;
            }
        }
        barb->Box = b.InsidePane(left, top, right, bottom);
        const int32_t speed = wind.Speed > LARGEST_BARB_SPEED ? LARGEST_BARB_SPEED : wind.Speed;
        const int32_t fives = (speed + 2) / 5;  // to the nearest 5 kn
        barb->Pennants = static_cast<uint8_t>(fives / 10);
        barb->FullFeathers = static_cast<uint8_t>(fives % 10 / 2);
        barb->HalfFeathers = static_cast<uint8_t>(fives % 2);
    }
}

uint8_t AtMost(uint8_t value, uint8_t largest) { return value > largest ? largest : value; }

void AddClouds(Builder& b, const Picture& picture) {
    const int32_t count = picture.CloudCount;
    const int32_t cloudsLeft =
        Clamp32(static_cast<int64_t>(b.WeatherLeft) + b.Scaled(HAZE_STRIP_96), b.WeatherLeft, b.WeatherRight);
    Span spans[MOST_BANDS];
    SideRect boxes[MOST_BANDS];
    for (int32_t k = 0; k < count; ++k) {
        spans[k] = SpanOf(picture.Clouds[k].Lower, picture.Clouds[k].Upper);
        boxes[k] = b.Band(spans[k].Base, spans[k].Top, cloudsLeft, b.WeatherRight);
    }
    PlaceInLanes(boxes, count, cloudsLeft, b.WeatherRight, b.Scaled(CLOUD_LANE_96),
                 (b.WeatherRight - cloudsLeft) / 2);
    const int32_t mark = b.Scaled(MARK_SIZE_96);
    const int32_t gap = b.Scaled(GAP_96);
    for (int32_t k = 0; k < count; ++k) {
        const PictureCloud& cloud = picture.Clouds[k];
        const Span span = spans[k];
        SideShape* band = b.Add(SHAPE_CLOUD_BAND, LIST_CLOUD, k);
        if (band == nullptr) return;
        band->Box = boxes[k];
        band->From = band->To = CentreOf(band->Box);
        SetAltitudes(band, span.Base, span.Top);
        band->CoverEighths = AtMost(cloud.Cover, MAX_COVER_EIGHTHS);
        band->CloudType = cloud.Type;
        band->TopShape = cloud.TopShape;
        band->PrecipType = cloud.PrecipType;
        band->Level = AtMost(cloud.PrecipRate, MAX_PRECIPITATION_RATE);
        const SideRect box = band->Box;

        // Precipitation falls from the base to its own base, or to the ground if that lies higher.
        const int64_t precipBase =
            FeetOfMetres(cloud.PrecipBase) > b.Ground ? FeetOfMetres(cloud.PrecipBase) : b.Ground;
        if (cloud.PrecipType != 0 && precipBase < span.Base) {
            const int32_t streakBottom = b.YOf(precipBase) + 1;
            if (streakBottom > box.Bottom) {
                SideShape* streak = b.Add(SHAPE_PRECIPITATION, LIST_CLOUD, k);
                if (streak == nullptr) return;
                streak->Box = b.InsidePane(box.Left, box.Bottom, box.Right, streakBottom);
                const int64_t middle = (static_cast<int64_t>(box.Left) + box.Right) / 2;
                streak->From = b.PointInPane(middle, box.Bottom);
                streak->To = b.PointInPane(middle, streakBottom - 1);
                SetAltitudes(streak, precipBase, span.Base);
                streak->PrecipType = cloud.PrecipType;
                streak->Level = AtMost(cloud.PrecipRate, MAX_PRECIPITATION_RATE);
            }
        }
        // The marks sit at the band's right end, icing outermost, centred on the band.
        const int64_t middleY = (static_cast<int64_t>(box.Top) + box.Bottom) / 2;
        int64_t markRight = static_cast<int64_t>(box.Right) - gap;
        const struct {
            SideShapeKind Kind;
            uint8_t Level;
        } marks[] = {{SHAPE_ICING_MARK, cloud.Icing}, {SHAPE_TURBULENCE_MARK, cloud.Turbulence}};
        for (const auto& m : marks) {
            if (m.Level == 0) continue;
            SideShape* shape = b.Add(m.Kind, LIST_CLOUD, k);
            if (shape == nullptr) return;
            shape->Box =
                b.InsidePane(markRight - mark, middleY - mark / 2, markRight, middleY - mark / 2 + mark);
            shape->From = shape->To = CentreOf(shape->Box);
            SetAltitudes(shape, span.Base, span.Top);
            shape->Level = AtMost(m.Level, MAX_HAZARD_LEVEL);
            markRight -= mark + gap;
        }
    }
}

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

int32_t XOfTemperature(const Builder& b, int64_t celsius) {
    const int64_t low = b.Layout->TemperatureMinC, high = b.Layout->TemperatureMaxC;
    const int64_t columns = b.WeatherRight - b.WeatherLeft - 1;
    if (columns <= 0) return b.WeatherLeft;
    return static_cast<int32_t>(b.WeatherLeft + (Clamp(celsius, low, high) - low) * columns / (high - low));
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

// The lowest layer of a list (by altitude, the earlier row among equals), or -1 for none.
template <typename AltitudeAt>
int32_t LowestRow(int32_t count, AltitudeAt altitudeAt) {
    int32_t lowest = -1;
    for (int32_t k = 0; k < count; ++k)
        if (lowest < 0 || altitudeAt(k) < altitudeAt(lowest)) lowest = k;
    return lowest;
}

// The caption's figures: which shown, the values of each, their widths and where they go.
struct CaptionPlan {
    int32_t Count;
    SideShape Items[SIDE_VIEW_CAPTION_ITEMS];  // values only; the box is placed later
    int32_t Widths[SIDE_VIEW_CAPTION_ITEMS];   // of their texts
    int32_t Lines;                             // 0 when the pane has no room for a caption
    int32_t LineHeight;
};

// Each figure's cell on the caption's lines. Where every figure fits a fifth of the width
// the cells are equal; else the figures follow each other, a new line where one would pass
// the edge, each line's spare room shared among its cells. The number of lines, or more
// than most when a figure does not fit a line of its own.
int32_t FlowCaption(const int32_t* widths, int32_t count, int32_t paneWidth, int32_t gap, int32_t most,
                    SideRect* cells, int32_t lineHeight, int32_t top) {
    if (count <= 0) return 0;
    bool equal = true;
    for (int32_t i = 0; i < count; ++i) equal = equal && widths[i] + gap <= paneWidth / count;
    if (equal) {
        for (int32_t i = 0; i < count; ++i)
            cells[i] = {static_cast<int32_t>(static_cast<int64_t>(paneWidth) * i / count), top,
                        static_cast<int32_t>(static_cast<int64_t>(paneWidth) * (i + 1) / count),
                        top + lineHeight};
        return 1;
    }
    int32_t lines = 0;
    for (int32_t first = 0; first < count;) {
        if (widths[first] > paneWidth) return most + 1;
        int32_t used = 0, end = first;
        while (end < count && used + widths[end] <= paneWidth) used += widths[end++] + gap;
        const int32_t spare = paneWidth - used > 0 ? paneWidth - used : 0;
        int32_t x = 0;
        for (int32_t i = first; i < end; ++i) {
            const int32_t share =
                spare * (i - first + 1) / (end - first) - spare * (i - first) / (end - first);
            const int32_t right = i + 1 == end ? paneWidth : x + widths[i] + gap + share;
            cells[i] = {x, top + lines * lineHeight, right, top + (lines + 1) * lineHeight};
            x = right;
        }
        ++lines;
        first = end;
    }
    return lines;
}

// The caption's figures and their lines: the full forms on as few lines as fit, else the
// short forms; figures that fit no line even then are left out, never cut. A line is
// taken when the pane is two lines more high than the caption.
void PlanCaption(const Builder& b, const Picture& picture, CaptionPlan* plan) {
    *plan = CaptionPlan{};
    plan->LineHeight = b.Layout->TextHeight + b.Scaled(MARGIN_96);
    const int32_t temperatureRow =
        LowestRow(picture.TemperatureCount, [&](int32_t k) { return picture.Temperatures[k].Altitude; });
    const int32_t windRow = LowestRow(picture.WindCount, [&](int32_t k) { return picture.Winds[k].Upper; });
    const struct {
        SideCaptionItem Item;
        ListKind List;
        int32_t Row;
    } items[SIDE_VIEW_CAPTION_ITEMS] = {
        {CAPTION_QNH, LIST_PRESSURE, 0},
        {CAPTION_GROUND, LIST_STATION, 0},
        {CAPTION_SURFACE_VISIBILITY, LIST_VISIBILITY, 0},
        {CAPTION_SURFACE_TEMPERATURE, LIST_TEMPERATURE, temperatureRow},
        {CAPTION_SURFACE_WIND, LIST_WINDS, windRow},
    };
    for (const auto& item : items) {
        if (item.Row < 0) continue;
        SideShape& caption = plan->Items[plan->Count++];
        caption = SideShape{};
        caption.Kind = SHAPE_CAPTION;
        caption.Caption = item.Item;
        caption.List = item.List;
        caption.Row = item.Row;
        switch (item.Item) {
            case CAPTION_QNH:
                caption.Qnh = picture.Qnh;
                caption.Drift = picture.Drift;
                break;
            case CAPTION_GROUND:
                SetAltitudes(&caption, b.Ground, b.Ground);
                break;
            case CAPTION_SURFACE_VISIBILITY:
                caption.RangeHundredthsMile = picture.Visibilities[0].Range;
                break;
            case CAPTION_SURFACE_TEMPERATURE: {
                const PictureTemperature& layer = picture.Temperatures[item.Row];
                const int64_t feet = FeetOfMetres(layer.Altitude);
                SetAltitudes(&caption, feet, feet);
                caption.TemperatureC = layer.Day;
                caption.DewPointC = layer.DewPoint;
                break;
            }
            case CAPTION_SURFACE_WIND: {
                const int64_t feet = FeetOfMetres(picture.Winds[item.Row].Upper);
                SetAltitudes(&caption, feet, feet);
                SetWindValues(&caption, picture.Winds[item.Row]);
                break;
            }
            case CAPTION_NONE:
                break;
        }
    }
    const int32_t roomForLines = b.Height / plan->LineHeight - 2;
    const int32_t most = roomForLines < CAPTION_MOST_LINES ? roomForLines : CAPTION_MOST_LINES;
    if (most < 1) return;
    const int32_t gap = b.Scaled(CAPTION_GAP_96);
    SideRect cells[SIDE_VIEW_CAPTION_ITEMS];
    int32_t* widths = plan->Widths;
    for (const bool shortForm : {false, true}) {
        for (int32_t i = 0; i < plan->Count; ++i) {
            plan->Items[i].ShortCaption = shortForm;
            char text[SIDE_CAPTION_TEXT_CAPACITY];
            SideViewCaptionText(plan->Items[i], text, sizeof text);
            widths[i] = SideViewTextWidth(text, b.Layout->TextHeight);
        }
        // Figures that fit no line alone are left out once the short forms are tried.
        if (shortForm) {
            int32_t kept = 0;
            for (int32_t i = 0; i < plan->Count; ++i) {
                if (widths[i] > b.Width) continue;
                widths[kept] = widths[i];
                plan->Items[kept++] = plan->Items[i];
            }
            plan->Count = kept;
        }
        const int32_t lines =
            FlowCaption(widths, plan->Count, b.Width, gap, most, cells, plan->LineHeight, 0);
        if (lines <= most) {
            plan->Lines = plan->Count > 0 ? lines : 0;
            break;
        }
    }
    // Too many lines even short: figures from the last are left out until the rest fit.
    while (plan->Lines == 0 && plan->Count > 0) {
        --plan->Count;
        const int32_t lines =
            FlowCaption(widths, plan->Count, b.Width, gap, most, cells, plan->LineHeight, 0);
        if (plan->Count > 0 && lines <= most) plan->Lines = lines;
    }
}

void AddCaption(Builder& b, const CaptionPlan& plan) {
    if (plan.Lines == 0) return;
    const int32_t gap = b.Scaled(CAPTION_GAP_96);
    SideRect cells[SIDE_VIEW_CAPTION_ITEMS];
    FlowCaption(plan.Widths, plan.Count, b.Width, gap, plan.Lines, cells, plan.LineHeight, b.CaptionTop);
    for (int32_t i = 0; i < plan.Count; ++i) {
        SideShape* caption = b.Add(SHAPE_CAPTION, plan.Items[i].List, plan.Items[i].Row);
        if (caption == nullptr) return;
        *caption = plan.Items[i];
        caption->Box = b.InsidePane(cells[i].Left, cells[i].Top, cells[i].Right, cells[i].Bottom);
        caption->From = caption->To = CentreOf(caption->Box);
    }
}

}  // namespace

void BuildSideView(const WeatherBlock& block, const SideViewPane& pane, SideViewLayout* layout) {
    layout->Count = 0;
    layout->Plot = SideRect{};
    Builder b{};
    b.Layout = layout;
    b.Width = Clamp32(pane.Width, 0, LARGEST_PANE_SIDE);
    b.Height = Clamp32(pane.Height, 0, LARGEST_PANE_SIDE);
    b.Dpi = pane.Dpi <= 0 ? BASE_DPI : Clamp32(pane.Dpi, LOWEST_DPI, HIGHEST_DPI);
    layout->TextHeight = b.Scaled(TEXT_HEIGHT_96);
    layout->FeatherPixels = b.Scaled(FEATHER_LENGTH_96);

    Picture picture;
    ReadPicture(block, &picture);
    ChooseScale(picture, &b.Ground, &b.Top);
    layout->GroundFeet = static_cast<int32_t>(b.Ground);
    layout->TopFeet = static_cast<int32_t>(b.Top);
    ChooseTemperatureAxis(b, picture);
    if (b.Width == 0 || b.Height == 0) return;

    if (!picture.HasWeather) {
        SideShape* text = b.Add(SHAPE_NO_WEATHER, LIST_NONE, -1);
        text->Box = b.InsidePane(0, 0, b.Width, b.Height);
        text->From = text->To = CentreOf(text->Box);
        return;
    }

    // The caption takes a line or two of text at the bottom when the pane has room for it and more.
    CaptionPlan caption;
    PlanCaption(b, picture, &caption);
    b.CaptionTop = b.Height - caption.Lines * caption.LineHeight;
    const int32_t margin = b.Scaled(MARGIN_96);
    b.Plot.Left = Clamp32(b.Scaled(SCALE_WIDTH_96), 0, b.Width);
    b.Plot.Right = Clamp32(static_cast<int64_t>(b.Width) - margin, b.Plot.Left, b.Width);
    b.Plot.Top = Clamp32(layout->TextHeight / 2 + margin, 0, b.CaptionTop);
    b.Plot.Bottom = Clamp32(static_cast<int64_t>(b.CaptionTop) - margin, b.Plot.Top, b.CaptionTop);
    const int32_t plotWidth = b.Plot.Right - b.Plot.Left;
    const int32_t windWidth =
        b.Scaled(WIND_COLUMN_96) < plotWidth / 3 ? b.Scaled(WIND_COLUMN_96) : plotWidth / 3;
    b.WeatherLeft = b.Plot.Left;
    b.WeatherRight = b.Plot.Right - windWidth;

    if (b.Plot.Bottom - b.Plot.Top >= 2 && plotWidth >= 3) {
        layout->Plot = b.Plot;
        int32_t order[TEMPERATURE_CAPACITY];
        const int32_t temperatures = TemperatureOrder(picture, order);
        AddScale(b);
        AddHaze(b, picture);
        AddWindBands(b, picture);
        AddClouds(b, picture);
        AddFreezingLevels(b, picture, order, temperatures);
        AddTemperaturePoints(b, picture, order, temperatures);
        AddWindBarbs(b, picture);
    }
    AddCaption(b, caption);
}

bool SideViewHitTest(const SideViewLayout& layout, int32_t x, int32_t y, ListKind* list, int32_t* row) {
    *list = LIST_NONE;
    *row = -1;
    const int32_t count = layout.Count < SIDE_VIEW_CAPACITY ? layout.Count : SIDE_VIEW_CAPACITY;
    for (int32_t i = count - 1; i >= 0; --i) {
        const SideShape& shape = layout.Shapes[i];
        if (shape.List == LIST_NONE) continue;
        // A barb's Box also spans the empty corners between its shaft and its gust figure,
        // which belong to the bands around it.
        const bool hit = shape.Kind == SHAPE_WIND_BARB
                             ? Inside(BarbShaftBox(shape.From, shape.To, layout.FeatherPixels), x, y) ||
                                   Inside(shape.GustBox, x, y)
                             : Inside(shape.Box, x, y);
        if (hit) {
            *list = shape.List;
            *row = shape.Row;
            return true;
        }
    }
    return false;
}

bool SideViewSamePicture(const WeatherBlock& a, const WeatherBlock& b) {
    Picture first, second;
    ReadPicture(a, &first);
    ReadPicture(b, &second);
    return first == second;
}

void SideViewCaptionText(const SideShape& caption, char* out, size_t outSize) {
    const bool shortForm = caption.ShortCaption;
    switch (caption.Caption) {
        case CAPTION_QNH:
            if (shortForm)
                std::snprintf(out, outSize, "Q%d", static_cast<int>((caption.Qnh + 8) / 16));
            else
                std::snprintf(out, outSize, "Q%.1f", caption.Qnh / 16.0);
            break;
        case CAPTION_GROUND:
            std::snprintf(out, outSize, "%d ft", static_cast<int>(caption.AltitudeFeet));
            break;
        case CAPTION_SURFACE_VISIBILITY:
            std::snprintf(out, outSize, "%.1f sm", caption.RangeHundredthsMile / 100.0);
            break;
        case CAPTION_SURFACE_TEMPERATURE:
            std::snprintf(out, outSize, "%d/%d C", static_cast<int>(caption.TemperatureC),
                          static_cast<int>(caption.DewPointC));
            break;
        case CAPTION_SURFACE_WIND:
            if (caption.WindGustKnots > 0 && !shortForm)
                std::snprintf(out, outSize, "%03u/%uG%u", static_cast<unsigned>(caption.WindDirectionDegrees),
                              static_cast<unsigned>(caption.WindSpeedKnots),
                              static_cast<unsigned>(caption.WindGustKnots));
            else
                std::snprintf(out, outSize, "%03u/%u", static_cast<unsigned>(caption.WindDirectionDegrees),
                              static_cast<unsigned>(caption.WindSpeedKnots));
            break;
        case CAPTION_NONE:
            std::snprintf(out, outSize, "%s", "");
            break;
    }
}

void SideViewGustText(const SideShape& barb, char* out, size_t outSize) {
    if (barb.WindGustKnots > 0)
        std::snprintf(out, outSize, "G%u", static_cast<unsigned>(barb.WindGustKnots));
    else
        std::snprintf(out, outSize, "%s", "");
}

int32_t SideViewTextWidth(const char* text, int32_t textHeight) {
    // Advances in thousandths of the em, the wider of the two faces; anything else as an em.
    struct Advance {
        char Char;
        int16_t PerMille;
    };
    static constexpr Advance ADVANCES[] = {
        {' ', 318}, {'.', 318}, {'/', 337}, {'-', 361}, {'?', 531}, {'C', 698}, {'G', 775}, {'Q', 787},
        {'f', 352}, {'t', 392}, {'s', 521}, {'m', 974}, {'0', 636}, {'1', 636}, {'2', 636}, {'3', 636},
        {'4', 636}, {'5', 636}, {'6', 636}, {'7', 636}, {'8', 636}, {'9', 636},
    };
    const int64_t height = textHeight > 0 ? textHeight : 0;
    int64_t width = 1;
    for (size_t i = 0; text[i] != 0 && i < SIDE_CAPTION_TEXT_CAPACITY; ++i) {
        int64_t perMille = 1000;
        for (const Advance& a : ADVANCES)
            if (a.Char == text[i]) perMille = a.PerMille;
        width += DivideRounded(perMille * height, 1000);
    }
    return static_cast<int32_t>(width < INT32_MAX ? width : INT32_MAX);
}
