// The side view's geometry: which shapes a block gives and where, the scale's ends, the
// hit test, the DPI scaling, the same-picture check, and that no block and no pane puts a
// shape outside the pane or a row outside its list.
#include "sideview/side_view_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "bench/full_block.h"
#include "common/byte_order.h"

namespace {

// A block with weather and no layers but the surface visibility (from the ground to 0 m,
// so it does not raise the scale).
WeatherBlock WeatherAt(int32_t elevationMetres) {
    // A zeroed block, then only the fields a picture needs: a station, the elevation, a nonzero
    // time stamp, the pressure and the surface visibility.
    WeatherBlock block{};
    uint8_t* b = block.Bytes;
    std::memcpy(b + OFS_ICAO, "EGLL", 4);
    // The elevation is stored in 1/65536 metre units, so 25 m is written as 1638400.
    StoreI32(b + OFS_ELEVATION, elevationMetres * 65536);
    // A zero time stamp shows the no-weather text, as ABlockWithoutWeather checks, so any nonzero
    // one gives a plot.
    StoreU32(b + OFS_TIMESTAMP, 1);
    StorePressureRecord(b + OFS_PRESSURE, {16211, -24});
    StoreVisibilityLayer(b + OFS_BASE_VISIBILITY, {0, 0, 1000, 0});
    return block;
}

// Each Add writes the new row at the current count and then raises the count by one, so rows keep
// the order of the calls and the row numbers the tests look up follow it.
void AddCloud(WeatherBlock& block, const CloudLayer& layer) {
    const int32_t k = BlockCloudCount(block);
    StoreCloudLayer(CloudAt(block, k), layer);
    StoreI32(block.Bytes + OFS_CLOUD_COUNT, k + 1);
}
void AddWind(WeatherBlock& block, const WindLayer& layer) {
    const int32_t k = BlockWindCount(block);
    StoreWindLayer(WindAt(block, k), layer);
    StoreI32(block.Bytes + OFS_WIND_COUNT, k + 1);
}
void AddTemperature(WeatherBlock& block, const TemperatureLayer& layer) {
    const int32_t k = BlockTemperatureCount(block);
    StoreTemperatureLayer(TemperatureAt(block, k), layer);
    StoreI32(block.Bytes + OFS_TEMPERATURE_COUNT, k + 1);
}
void AddUpperVisibility(WeatherBlock& block, const VisibilityLayer& layer) {
    const int32_t k = BlockUpperVisibilityCount(block);
    StoreVisibilityLayer(UpperVisibilityAt(block, k), layer);
    StoreI32(block.Bytes + OFS_UPPER_VISIBILITY_COUNT, k + 1);
}

// Cloud from 600 to 1500 m, 6/8 of type 8, top shape 7, rain at rate 4 down to 200 m, icing 2, turbulence 3.
constexpr CloudLayer RAIN_CLOUD = {1500, 600, 50, 6, 8, 3, 2, 200, PRECIPITATION_RAIN, 4, 7, 0};

// Surface visibility from below the ground to 500 m, one upper visibility band, one temperature at
// the ground, one wind at 900 m with direction 16384, a quarter turn, and the rain cloud.
WeatherBlock OneOfEachBlock() {
    WeatherBlock block = WeatherAt(25);
    StoreVisibilityLayer(block.Bytes + OFS_BASE_VISIBILITY, {500, -10, 300, 0});
    AddUpperVisibility(block, {3000, 500, 1200, 0});
    AddTemperature(block, {0, 12, 4, 7});
    AddWind(block, {900, 14, 8, 16384, 1, 0, 0, 0, 100});
    AddCloud(block, RAIN_CLOUD);
    return block;
}

// Every list full and every cloud with all its marks; temperatures swinging across 0 C
// so that every segment has a freezing level.
WeatherBlock WorstCaseBlock() {
    // Starts from every list full, then gives every cloud snow down to 0 m with icing and
    // turbulence at 4, so each cloud draws a streak and both marks.
    WeatherBlock block = FullWeatherBlock();
    for (int32_t k = 0; k < CLOUD_CAPACITY; ++k) {
        CloudLayer cloud = LoadCloudLayer(CloudAt(block, k));
        cloud.PrecipType = PRECIPITATION_SNOW;
        cloud.PrecipBase = 0;
        cloud.Icing = 4;
        cloud.Turbulence = 4;
        StoreCloudLayer(CloudAt(block, k), cloud);
    }
    // Temperatures 400 m apart alternate 5 and -5 C, so each neighbouring pair crosses 0, which is
    // why EachLayerGivesItsShapes expects one freezing level fewer than temperature points.
    for (int32_t k = 0; k < TEMPERATURE_CAPACITY; ++k)
        StoreTemperatureLayer(TemperatureAt(block, k), {static_cast<uint16_t>(400 * k),
                                                        static_cast<int16_t>(k % 2 == 0 ? 5 : -5), 0, -10});
    return block;
}

WeatherBlock OverlappingBlock() {
    // Five identical rain clouds with a small cloud inside them, surface and upper visibilities
    // over the same altitudes, and three winds and three temperatures at 1000 m each, so shapes
    // lie on top of one another.
    WeatherBlock block = WeatherAt(0);
    for (int32_t k = 0; k < 5; ++k) AddCloud(block, RAIN_CLOUD);
    AddCloud(block, {1200, 900, 0, 3, 1, 0, 0, 0, 0, 0, 0, 0});  // inside the others
    StoreVisibilityLayer(block.Bytes + OFS_BASE_VISIBILITY, {2000, 0, 100, 0});
    AddUpperVisibility(block, {2000, 0, 300, 0});
    AddUpperVisibility(block, {1800, 200, 500, 0});
    for (int32_t k = 0; k < 3; ++k)
        AddWind(block, {1000, static_cast<uint16_t>(10 * k), 0, 0, 0, 0, 0, 0, 500});
    for (int32_t k = 0; k < 3; ++k) AddTemperature(block, {1000, 0, 0, 0});
    return block;
}

WeatherBlock ExtremeAltitudesBlock() {
    // A station below sea level with fields at the ends of their types, and a cloud and an upper
    // visibility whose base lies above their top.
    WeatherBlock block = WeatherAt(-500);
    StoreVisibilityLayer(block.Bytes + OFS_BASE_VISIBILITY, {65535, INT16_MIN, 0, 0});
    AddUpperVisibility(block, {0, INT16_MAX, 65535, 0});                      // upside down
    AddCloud(block, {0, 65535, 65535, 8, 10, 4, 4, INT16_MIN, 2, 5, 10, 0});  // upside down
    AddCloud(block, {65535, 65535, 0, 8, 1, 0, 0, INT16_MAX, 1, 5, 1, 0});
    AddWind(block, {65535, 65535, 65535, 65535, 255, 255, 65535, 0, 65535});
    AddWind(block, {0, 0, 0, 0, 0, 0, 0, 0, 65535});
    AddTemperature(block, {65535, INT16_MAX, 0, INT16_MIN});
    AddTemperature(block, {0, INT16_MIN, 0, INT16_MAX});
    return block;
}

// A high station with every layer below its ground.
WeatherBlock BelowTheGroundBlock() {
    WeatherBlock block = WeatherAt(2000);
    AddUpperVisibility(block, {500, 100, 200, 0});
    AddCloud(block, RAIN_CLOUD);
    AddWind(block, {300, 20, 0, 0, 0, 0, 0, 0, 100});
    AddWind(block, {800, 30, 0, 0, 0, 0, 0, 0, 0});
    AddTemperature(block, {100, 5, 0, 0});
    AddTemperature(block, {900, -5, 0, -8});
    return block;
}

// Every byte of the layers at its largest, the counts too large, the elevation at an end.
WeatherBlock AllOnesBlock(int32_t elevation, int32_t count) {
    // Every byte at 0xFF gives each field its largest unsigned value or -1 and a nonzero time
    // stamp; then every count is set to count, INT32_MAX far above any list or -1 below zero.
    WeatherBlock block{};
    std::memset(block.Bytes, 0xFF, sizeof block.Bytes);
    StoreI32(block.Bytes + OFS_ELEVATION, elevation);
    for (const uint32_t at :
         {OFS_TEMPERATURE_COUNT, OFS_WIND_COUNT, OFS_CLOUD_COUNT, OFS_UPPER_VISIBILITY_COUNT})
        StoreI32(block.Bytes + at, count);
    return block;
}

// Bytes as a broken module might send them, from a fixed seed.
WeatherBlock ScrambledBlock(uint32_t seed) {
    // A linear congruential step fills each byte from the state's top eight bits; the same seed
    // always gives the same block.
    WeatherBlock block{};
    uint32_t state = seed;
    for (uint8_t& byte : block.Bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<uint8_t>(state >> 24);
    }
    // The counts are set apart from the noise so they stay near the lists' sizes; the moduli let a
    // count run a few rows past the 16 clouds, 24 winds, 24 temperatures and 12 upper visibilities
    // that a full block shows.
    StoreI32(block.Bytes + OFS_CLOUD_COUNT, static_cast<int32_t>(seed % 20));
    StoreI32(block.Bytes + OFS_WIND_COUNT, static_cast<int32_t>(seed % 27));
    StoreI32(block.Bytes + OFS_TEMPERATURE_COUNT, static_cast<int32_t>(seed % 25));
    StoreI32(block.Bytes + OFS_UPPER_VISIBILITY_COUNT, static_cast<int32_t>(seed % 13));
    return block;
}

struct NamedBlock {
    const char* Name;
    WeatherBlock Block;
};

std::vector<NamedBlock> BlockTable() {
    // The full block with a zero time stamp: every layer is there, but it must show no weather.
    WeatherBlock noWeather = FullWeatherBlock();
    StoreU32(noWeather.Bytes + OFS_TIMESTAMP, 0);
    return {
        {"no weather", noWeather},
        {"empty", WeatherAt(25)},
        {"one of each layer", OneOfEachBlock()},
        {"every list full", FullWeatherBlock()},
        {"every list full, every mark", WorstCaseBlock()},
        {"layers overlapping", OverlappingBlock()},
        {"negative and extreme altitudes", ExtremeAltitudesBlock()},
        {"layers below the ground", BelowTheGroundBlock()},
        {"all ones, largest elevation", AllOnesBlock(INT32_MAX, INT32_MAX)},
        {"all ones, lowest elevation", AllOnesBlock(INT32_MIN, -1)},
        {"scrambled 1", ScrambledBlock(1)},
        {"scrambled 2", ScrambledBlock(0x9E3779B9u)},
        {"scrambled 3", ScrambledBlock(12345)},
    };
}

// Ordinary panes at two DPIs, one-pixel and tiny panes, lopsided ones, DPI values of 0, negative,
// 1 and INT32_MAX, a huge pane and one with every value at an end of int32.
const SideViewPane PANES[] = {
    {400, 600, 96},
    {400, 600, 192},
    {1, 1, 96},
    {5, 5, 96},
    {40, 30, 96},
    {60, 900, 144},
    {900, 60, 96},
    {300, 400, 0},
    {300, 400, -7},
    {300, 400, INT32_MAX},
    {300, 400, 1},
    {100000, 70000, 96},
    {INT32_MAX, INT32_MAX, INT32_MIN},
};

// The layout lives on the heap in the tests only, so each test keeps a small stack.
std::unique_ptr<SideViewLayout> Build(const WeatherBlock& block, const SideViewPane& pane) {
    auto layout = std::make_unique<SideViewLayout>();
    BuildSideView(block, pane, layout.get());
    return layout;
}

int32_t CountOf(const SideViewLayout& layout, SideShapeKind kind) {
    int32_t count = 0;
    for (int32_t i = 0; i < layout.Count; ++i) count += layout.Shapes[i].Kind == kind ? 1 : 0;
    return count;
}

// Returns the first shape of kind in layout order, with a row of -1 matching any row, or null when
// none matches.
const SideShape* Find(const SideViewLayout& layout, SideShapeKind kind, int32_t row = -1) {
    for (int32_t i = 0; i < layout.Count; ++i)
        if (layout.Shapes[i].Kind == kind && (row < 0 || layout.Shapes[i].Row == row))
            return &layout.Shapes[i];
    return nullptr;
}

// The number of rows a shape of each list may name in this block: the visibility list has the
// surface visibility as row 0 ahead of the upper ones, and a list not named here allows no row at
// all.
int32_t RowsOf(const WeatherBlock& block, ListKind list) {
    switch (list) {
        case LIST_VISIBILITY:
            return BlockUpperVisibilityCount(block) + 1;
        case LIST_PRESSURE:
        case LIST_STATION:
            return 1;
        case LIST_TEMPERATURE:
            return BlockTemperatureCount(block);
        case LIST_CLOUD:
            return BlockCloudCount(block);
        case LIST_WINDS:
            return BlockWindCount(block);
        default:
            return 0;
    }
}

// Integer halves, rounded toward zero: a box from 10 to 21 has its centre at 15.
int32_t CentreX(const SideRect& r) { return (r.Left + r.Right) / 2; }
int32_t CentreY(const SideRect& r) { return (r.Top + r.Bottom) / 2; }

// For every block in every pane the layout stays within its capacity, and each shape's box, ends
// and values keep to their ranges.
TEST(SideViewGeometry, EveryShapeLiesInsideThePaneAndStandsForARowOfItsList) {
    for (const NamedBlock& named : BlockTable()) {
        for (const SideViewPane& pane : PANES) {
            SCOPED_TRACE(::testing::Message() << named.Name << " in " << pane.Width << "x" << pane.Height
                                              << " at " << pane.Dpi << " dpi");
            const auto layout = Build(named.Block, pane);
            ASSERT_GE(layout->Count, 0);
            ASSERT_LE(layout->Count, SIDE_VIEW_CAPACITY);
            // A negative width or height is taken as 0, so in such a pane every box must sit empty
            // at the origin; int64 keeps the comparisons exact at INT32_MAX.
            const int64_t width = pane.Width < 0 ? 0 : pane.Width, height = pane.Height < 0 ? 0 : pane.Height;
            for (int32_t i = 0; i < layout->Count; ++i) {
                const SideShape& s = layout->Shapes[i];
                EXPECT_LE(0, s.Box.Left);
                EXPECT_LE(s.Box.Left, s.Box.Right);
                EXPECT_LE(s.Box.Right, width);
                EXPECT_LE(0, s.Box.Top);
                EXPECT_LE(s.Box.Top, s.Box.Bottom);
                EXPECT_LE(s.Box.Bottom, height);
                // Ends are points and may lie on the pane's far edge, while boxes end there
                // exclusively.
                for (const SidePoint& p : {s.From, s.To}) {
                    EXPECT_TRUE(p.X >= 0 && p.X <= width && p.Y >= 0 && p.Y <= height) << "shape " << i;
                }
                // A shape that stands for no list carries row -1.
                if (s.List == LIST_NONE) {
                    EXPECT_EQ(s.Row, -1);
                } else {
                    EXPECT_TRUE(s.Row >= 0 && s.Row < RowsOf(named.Block, s.List)) << "shape " << i;
                }
                EXPECT_LE(s.AltitudeFeet, s.TopFeet) << "shape " << i;  // a base never above its top
                EXPECT_LE(s.CoverEighths, MAX_COVER_EIGHTHS);
                EXPECT_LE(s.WindDirectionDegrees, 360);
                // At most 200 knots of feathers, that is 4 pennants at 50 each.
                EXPECT_LE(s.Pennants * 50 + s.FullFeathers * 10 + s.HalfFeathers * 5, 200);
                if (s.Kind == SHAPE_ICING_MARK || s.Kind == SHAPE_TURBULENCE_MARK) {
                    EXPECT_TRUE(s.Level >= 1 && s.Level <= MAX_HAZARD_LEVEL);
                }
                if (s.Kind == SHAPE_PRECIPITATION) {
                    EXPECT_LE(s.Level, MAX_PRECIPITATION_RATE);
                }
                // A shaft kept inside the pane still points where the wind comes from: to
                // within its ends' rounding to pixels and the direction's to degrees.
                const int32_t dx = s.To.X - s.From.X, dy = s.To.Y - s.From.Y;
                const double length = std::sqrt(double(dx) * dx + double(dy) * dy);
                // Shafts shorter than 4 pixels are skipped, as their rounding leaves the direction
                // too loose to check.
                if (s.Kind == SHAPE_WIND_BARB && length >= 4) {
                    // atan2 of dx and -dy is the angle clockwise from straight up, as screen y
                    // grows downward: a shaft to the right gives pi / 2, 90 degrees.
                    const double drawn = std::atan2(dx, -dy),
                                 meant = s.WindDirectionDegrees * std::numbers::pi / 180;
                    // remainder wraps the difference into -pi to pi, so 359 degrees drawn against
                    // 1 meant counts as 2 degrees off.
                    const double off = std::remainder(drawn - meant, 2 * std::numbers::pi);
                    // 0.75 / length allows for rounding the ends to whole pixels and 0.01 radians
                    // for rounding the direction to whole degrees, half a degree being about
                    // 0.0087; a 26-pixel shaft may be off by about 0.039 radians, some 2.2
                    // degrees.
                    EXPECT_LE(std::fabs(off), 0.75 / length + 0.01)
                        << "shape " << i << ": " << s.WindDirectionDegrees << " degrees drawn as "
                        << drawn * 180 / std::numbers::pi;
                }
            }
            // For any block the scale's ground and top stay within their limits and at least the
            // least span apart.
            EXPECT_LE(SIDE_VIEW_LOWEST_GROUND_FEET, layout->GroundFeet);
            EXPECT_LE(layout->GroundFeet + SIDE_VIEW_MIN_SPAN_FEET, layout->TopFeet);
            EXPECT_LE(layout->TopFeet, SIDE_VIEW_CEILING_FEET);
        }
    }
}

// A pane with no pixels, by a zero or negative width or height, gets no shapes at all, not even
// the no-weather text.
TEST(SideViewGeometry, APaneWithoutPixelsGetsNoShapes) {
    const SideViewPane panes[] = {
        {0, 0, 96}, {0, 600, 96}, {400, 0, 96}, {-400, 600, 96}, {400, INT32_MIN, 96}};
    for (const SideViewPane& pane : panes) {
        for (const NamedBlock& named : BlockTable()) {
            EXPECT_EQ(Build(named.Block, pane)->Count, 0)
                << named.Name << " " << pane.Width << "x" << pane.Height;
        }
    }
}

TEST(SideViewGeometry, ABlockWithoutWeatherShowsTheNoWeatherTextAloneAndHitsNothing) {
    WeatherBlock block = FullWeatherBlock();
    StoreU32(block.Bytes + OFS_TIMESTAMP, 0);
    const auto layout = Build(block, {400, 600, 96});
    ASSERT_EQ(layout->Count, 1);
    EXPECT_EQ(layout->Shapes[0].Kind, SHAPE_NO_WEATHER);
    EXPECT_EQ(layout->Shapes[0].Box, (SideRect{0, 0, 400, 600}));
    ListKind list;
    int32_t row;
    // list and row are unset before the call, so this also checks that a miss writes LIST_NONE and
    // -1.
    EXPECT_FALSE(SideViewHitTest(*layout, 200, 300, &list, &row));
    EXPECT_EQ(list, LIST_NONE);
    EXPECT_EQ(row, -1);
}

// How many shapes of each kind a block gives in a roomy pane.
TEST(SideViewGeometry, EachLayerGivesItsShapes) {
    struct Case {
        const char* Name;
        WeatherBlock Block;
        int32_t Haze, CloudBands, Streaks, Icing, Turbulence, WindBands, Barbs, Temperatures, DewPoints,
            Freezing, Captions;
    } cases[] = {
        {"empty", WeatherAt(25), 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3},
        {"one of each layer", OneOfEachBlock(), 2, 1, 1, 1, 1, 1, 1, 1, 1, 0, 5},
        {"every list full", FullWeatherBlock(), 13, 16, 12, 0, 16, 24, 24, 24, 24, 1, 5},
        {"every list full, every mark", WorstCaseBlock(), 13, 16, 16, 16, 16, 24, 24, 24, 24, 23, 5},
    };
    // The empty block draws only the surface haze band and three captions; one of each layer adds
    // an upper haze band and two captions; the full block's twelve streaks become sixteen once
    // every cloud has snow down to the ground, and its one freezing level twenty-three.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto layout = Build(c.Block, {500, 900, 96});
        EXPECT_EQ(CountOf(*layout, SHAPE_HAZE_BAND), c.Haze);
        EXPECT_EQ(CountOf(*layout, SHAPE_CLOUD_BAND), c.CloudBands);
        EXPECT_EQ(CountOf(*layout, SHAPE_PRECIPITATION), c.Streaks);
        EXPECT_EQ(CountOf(*layout, SHAPE_ICING_MARK), c.Icing);
        EXPECT_EQ(CountOf(*layout, SHAPE_TURBULENCE_MARK), c.Turbulence);
        EXPECT_EQ(CountOf(*layout, SHAPE_WIND_BAND), c.WindBands);
        EXPECT_EQ(CountOf(*layout, SHAPE_WIND_BARB), c.Barbs);
        EXPECT_EQ(CountOf(*layout, SHAPE_TEMPERATURE_POINT), c.Temperatures);
        EXPECT_EQ(CountOf(*layout, SHAPE_DEW_POINT_POINT), c.DewPoints);
        EXPECT_EQ(CountOf(*layout, SHAPE_FREEZING_LEVEL), c.Freezing);
        EXPECT_EQ(CountOf(*layout, SHAPE_CAPTION), c.Captions);
        EXPECT_EQ(CountOf(*layout, SHAPE_NO_WEATHER), 0);
        // At least two scale marks, one label for each, and no more marks than the limit.
        EXPECT_GE(CountOf(*layout, SHAPE_SCALE_TICK), 2);
        EXPECT_EQ(CountOf(*layout, SHAPE_SCALE_LABEL), CountOf(*layout, SHAPE_SCALE_TICK));
        EXPECT_LE(CountOf(*layout, SHAPE_SCALE_TICK), SIDE_VIEW_MAX_SCALE_TICKS);
    }
}

TEST(SideViewGeometry, ACloudCarriesItsValuesAndItsStreaksReachThePrecipitationBase) {
    const auto layout = Build(OneOfEachBlock(), {400, 600, 96});
    const SideShape* band = Find(*layout, SHAPE_CLOUD_BAND, 0);
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->List, LIST_CLOUD);
    // 600 m at 0.3048 m a foot is 1968.5 ft, shown as 1969; 1500 m is 4921.3 ft.
    EXPECT_EQ(band->AltitudeFeet, 1969);  // 600 m
    EXPECT_EQ(band->TopFeet, 4921);       // 1500 m
    EXPECT_EQ(band->CoverEighths, 6);
    EXPECT_EQ(band->CloudType, 8);
    EXPECT_EQ(band->TopShape, 7);
    EXPECT_EQ(band->PrecipType, PRECIPITATION_RAIN);
    EXPECT_LT(band->Box.Top, band->Box.Bottom);

    const SideShape* streak = Find(*layout, SHAPE_PRECIPITATION, 0);
    ASSERT_NE(streak, nullptr);
    EXPECT_EQ(streak->Box.Top, band->Box.Bottom);  // from the cloud's base down
    EXPECT_GT(streak->Box.Bottom, streak->Box.Top);
    EXPECT_EQ(streak->AltitudeFeet, 656);  // 200 m
    EXPECT_EQ(streak->Level, 4);
    // The streak's line starts on the cloud's base and ends on the last row of its box, since
    // Bottom is exclusive.
    EXPECT_EQ(streak->From.Y, band->Box.Bottom);
    EXPECT_EQ(streak->To.Y, streak->Box.Bottom - 1);

    const SideShape* icing = Find(*layout, SHAPE_ICING_MARK, 0);
    const SideShape* turbulence = Find(*layout, SHAPE_TURBULENCE_MARK, 0);
    ASSERT_TRUE(icing != nullptr && turbulence != nullptr);
    EXPECT_EQ(icing->Level, 2);
    EXPECT_EQ(turbulence->Level, 3);
    // Both marks sit inside the band's right end, turbulence to the left of icing.
    EXPECT_LE(icing->Box.Right, band->Box.Right);
    EXPECT_LE(turbulence->Box.Right, icing->Box.Left);  // side by side, not on top of each other
}

TEST(SideViewGeometry, HigherLayersLieHigherInThePane) {
    WeatherBlock block = WeatherAt(0);
    AddCloud(block, {3000, 2500, 0, 4, 1, 0, 0, 0, 0, 0, 0, 0});
    AddCloud(block, {1000, 500, 0, 4, 1, 0, 0, 0, 0, 0, 0, 0});
    AddWind(block, {6000, 40, 0, 0, 0, 0, 0, 0, 0});
    AddWind(block, {600, 10, 0, 0, 0, 0, 0, 0, 0});
    const auto layout = Build(block, {400, 600, 96});
    // Clouds keep the order they were added, so row 0 is the upper one at 2500 to 3000 m; a higher
    // altitude gives a smaller y.
    EXPECT_LT(Find(*layout, SHAPE_CLOUD_BAND, 0)->Box.Bottom, Find(*layout, SHAPE_CLOUD_BAND, 1)->Box.Top);
    EXPECT_LT(Find(*layout, SHAPE_WIND_BARB, 0)->From.Y, Find(*layout, SHAPE_WIND_BARB, 1)->From.Y);
    // Shape and altitude agree: the ground on the plot's last row.
    const SideShape* lowBand = Find(*layout, SHAPE_WIND_BAND, 1);
    // The lower wind band starts at the ground, which for a station at 0 m is 0 ft on the plot's
    // bottom edge.
    EXPECT_EQ(lowBand->Box.Bottom, layout->Plot.Bottom);
    EXPECT_EQ(lowBand->AltitudeFeet, layout->GroundFeet);
}

TEST(SideViewGeometry, AnUpsideDownLayerIsDrawnBetweenItsTwoAltitudes) {
    WeatherBlock upright = WeatherAt(0), upsideDown = WeatherAt(0);
    AddCloud(upright, {2000, 800, 0, 5, 2, 0, 0, 0, 0, 0, 0, 0});
    AddCloud(upsideDown, {800, 2000, 0, 5, 2, 0, 0, 0, 0, 0, 0, 0});
    AddUpperVisibility(upright, {3000, 1000, 200, 0});
    AddUpperVisibility(upsideDown, {1000, 3000, 200, 0});
    const auto a = Build(upright, {400, 600, 96});
    const auto b = Build(upsideDown, {400, 600, 96});
    // Swapping a layer's two altitudes draws the same box, and the shape still reports the lower
    // one as its base: 800 m is 2624.7 ft, shown as 2625, and 2000 m is 6561.7 ft.
    EXPECT_EQ(Find(*a, SHAPE_CLOUD_BAND, 0)->Box, Find(*b, SHAPE_CLOUD_BAND, 0)->Box);
    EXPECT_EQ(Find(*a, SHAPE_HAZE_BAND, 1)->Box, Find(*b, SHAPE_HAZE_BAND, 1)->Box);
    EXPECT_EQ(Find(*b, SHAPE_CLOUD_BAND, 0)->AltitudeFeet, 2625);
    EXPECT_EQ(Find(*b, SHAPE_CLOUD_BAND, 0)->TopFeet, 6562);
}

// Layers at the same altitudes are drawn over each other, each one moved right, so each
// keeps a strip where the pointer finds it.
TEST(SideViewGeometry, OverlappingLayersEachKeepAPlaceWhereTheyAreHit) {
    const WeatherBlock block = OverlappingBlock();
    const auto layout = Build(block, {400, 600, 96});
    for (const SideShapeKind kind : {SHAPE_CLOUD_BAND, SHAPE_HAZE_BAND}) {
        for (int32_t i = 0; i < layout->Count; ++i) {
            const SideShape& s = layout->Shapes[i];
            if (s.Kind != kind) continue;
            bool reached = false;
            // Every pixel of the band's box is tried until one hits this band's own list and row.
            for (int32_t y = s.Box.Top; y < s.Box.Bottom && !reached; ++y) {
                for (int32_t x = s.Box.Left; x < s.Box.Right && !reached; ++x) {
                    ListKind list;
                    int32_t row;
                    reached = SideViewHitTest(*layout, x, y, &list, &row) && list == s.List && row == s.Row;
                }
            }
            EXPECT_TRUE(reached) << "kind " << kind << " row " << s.Row;
        }
    }
    // Where they all overlap, the last one drawn is on top.
    const SideShape* last = Find(*layout, SHAPE_CLOUD_BAND, 4);
    ListKind list;
    int32_t row;
    ASSERT_TRUE(SideViewHitTest(*layout, last->Box.Left + 1, last->Box.Top + 1, &list, &row));
    EXPECT_EQ(list, LIST_CLOUD);
    EXPECT_EQ(row, 4);
}

TEST(SideViewGeometry, TheScaleRunsFromTheGroundToALittleAboveTheHighestLayer) {
    struct Case {
        const char* Name;
        int32_t ElevationMetres;
        void (*AddLayer)(WeatherBlock&);
        int32_t Ground, Top;
    } cases[] = {
        {"nothing above the ground", 25, [](WeatherBlock&) {}, 82, 4000},
        {"a cloud top", 25,
         [](WeatherBlock& b) {
             AddCloud(b, {3000, 2000, 0, 4, 1, 0, 0, 0, 0, 0, 0, 0});
         },
         82, 11000},
        {"a wind layer", 25,
         [](WeatherBlock& b) {
             AddWind(b, {10000, 50, 0, 0, 0, 0, 0, 0, 0});
         },
         82, 37000},
        {"a temperature", 25,
         [](WeatherBlock& b) {
             AddTemperature(b, {15000, -50, 0, -60});
         },
         82, 55000},
        {"a visibility top", 25,
         [](WeatherBlock& b) {
             AddUpperVisibility(b, {2000, 0, 500, 0});
         },
         82, 8000},
        {"a layer above the ceiling", 25,
         [](WeatherBlock& b) {
             AddCloud(b, {65535, 65000, 0, 4, 1, 0, 0, 0, 0, 0, 0, 0});
         },
         82, 60000},
        {"below sea level", -100, [](WeatherBlock&) {}, -328, 3000},
        {"a layer below a high station", 5000,
         [](WeatherBlock& b) {
             AddCloud(b, {1000, 500, 0, 4, 1, 0, 0, 0, 0, 0, 0, 0});
         },
         16404, 20000},
    };
    // The ground is the elevation in feet, 25 m giving 82 and -100 m giving -328, and the top lies
    // a little above the highest layer: a cloud top at 3000 m, 9843 ft, gives 11000, while a layer
    // below the station raises nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WeatherBlock block = WeatherAt(c.ElevationMetres);
        c.AddLayer(block);
        const auto layout = Build(block, {400, 600, 96});
        EXPECT_EQ(layout->GroundFeet, c.Ground);
        EXPECT_EQ(layout->TopFeet, c.Top);
        const SideShape* ground = Find(*layout, SHAPE_SCALE_LABEL);
        ASSERT_NE(ground, nullptr);
        EXPECT_EQ(ground->AltitudeFeet, c.Ground);  // the first mark says the ground's altitude
    }

    const struct {
        int32_t Elevation;
        int32_t Ground;
    } ends[] = {{INT32_MAX, SIDE_VIEW_HIGHEST_GROUND_FEET}, {INT32_MIN, SIDE_VIEW_LOWEST_GROUND_FEET}};
    // An elevation at either end of int32 clamps the ground to its limit, and with nothing above
    // it the top lies exactly 3000 ft higher.
    for (const auto& end : ends) {
        WeatherBlock block = WeatherAt(0);
        StoreI32(block.Bytes + OFS_ELEVATION, end.Elevation);
        const auto layout = Build(block, {400, 600, 96});
        EXPECT_EQ(layout->GroundFeet, end.Ground);
        EXPECT_EQ(layout->TopFeet, end.Ground + 3000);
    }
}

TEST(SideViewGeometry, TheHighestLayerStaysBelowTheTopOfThePlot) {
    WeatherBlock block = WeatherAt(25);
    AddCloud(block, {3000, 2000, 0, 4, 1, 0, 0, 0, 0, 0, 0, 0});
    const auto layout = Build(block, {400, 600, 96});
    // More than 10 pixels lie between the cloud's top and the plot's top.
    EXPECT_GT(Find(*layout, SHAPE_CLOUD_BAND, 0)->Box.Top, layout->Plot.Top + 10);
}

TEST(SideViewGeometry, ScaleMarksClimbWithTheirAltitudesAndLieApart) {
    const auto layout = Build(FullWeatherBlock(), {400, 600, 96});
    const SideShape* previous = nullptr;
    for (int32_t i = 0; i < layout->Count; ++i) {
        const SideShape& s = layout->Shapes[i];
        if (s.Kind != SHAPE_SCALE_TICK) continue;
        EXPECT_GE(s.AltitudeFeet, layout->GroundFeet);
        EXPECT_LE(s.AltitudeFeet, layout->TopFeet);
        // Each tick ends on the plot's left edge.
        EXPECT_EQ(s.To.X, layout->Plot.Left);
        if (previous != nullptr) {
            EXPECT_GT(s.AltitudeFeet, previous->AltitudeFeet);
            // Each tick lies at least one text height above the one before, so neighbouring labels
            // cannot overlap.
            EXPECT_GE(previous->From.Y - s.From.Y, layout->TextHeight);
        }
        previous = &s;
    }
    // The full block must give at least one tick.
    ASSERT_NE(previous, nullptr);
}

TEST(SideViewGeometry, TemperaturesFollowAltitudeAndTheFreezingLevelLiesWhereTheyCrossZero) {
    WeatherBlock block = WeatherAt(0);
    AddTemperature(block, {2000, -5, 0, -9});
    AddTemperature(block, {0, 15, 0, 10});
    AddTemperature(block, {4000, -20, 0, -30});
    const auto layout = Build(block, {400, 600, 96});
    // Rows are added at 2000, 0 and 4000 m, so by altitude the points come as rows 1, 0 and 2.
    const int32_t rowsByAltitude[] = {1, 0, 2};
    for (const SideShapeKind kind : {SHAPE_TEMPERATURE_POINT, SHAPE_DEW_POINT_POINT}) {
        int32_t seen = 0;
        for (int32_t i = 0; i < layout->Count; ++i) {
            if (layout->Shapes[i].Kind != kind) continue;
            ASSERT_LT(seen, 3);
            EXPECT_EQ(layout->Shapes[i].Row, rowsByAltitude[seen++]);
        }
        EXPECT_EQ(seen, 3);
    }
    const SideShape* warm = Find(*layout, SHAPE_TEMPERATURE_POINT, 1);
    const SideShape* cold = Find(*layout, SHAPE_TEMPERATURE_POINT, 2);
    // Both profiles share one temperature axis, warmer to the right, so the warm point lies right
    // of its own dew point.
    EXPECT_GT(warm->From.X, cold->From.X);  // warmer to the right
    EXPECT_GT(warm->From.X, Find(*layout, SHAPE_DEW_POINT_POINT, 1)->From.X);
    EXPECT_EQ(warm->TemperatureC, 15);
    EXPECT_EQ(warm->DewPointC, 10);

    ASSERT_EQ(CountOf(*layout, SHAPE_FREEZING_LEVEL), 1);
    const SideShape* freezing = Find(*layout, SHAPE_FREEZING_LEVEL);
    // From 15 C at 0 m to -5 C at 2000 m the temperature falls 20 degrees, so 0 C lies 15 / 20 of
    // the way up, at 1500 m, 4921 ft.
    EXPECT_EQ(freezing->AltitudeFeet, 4921);  // three quarters of the way to 2000 m
    EXPECT_EQ(freezing->List, LIST_TEMPERATURE);
    EXPECT_EQ(freezing->Row, 1);  // the layer below the crossing
    // The freezing level is a level line, lying between the ground point and the 2000 m point.
    EXPECT_EQ(freezing->From.Y, freezing->To.Y);
    EXPECT_LT(freezing->From.Y, warm->From.Y);
    EXPECT_GT(freezing->From.Y, Find(*layout, SHAPE_TEMPERATURE_POINT, 0)->From.Y);
    // The temperature axis spans at least -30 to 30 C, wider than these values, which run from -30
    // to 15.
    EXPECT_LE(layout->TemperatureMinC, -30);
    EXPECT_GE(layout->TemperatureMaxC, 30);
}

TEST(SideViewGeometry, AWindBandRunsFromTheLayerBelowAndItsGapToItsTop) {
    WeatherBlock block = WeatherAt(0);
    AddWind(block, {3000, 30, 0, 0, 0, 0, 0, 0, 0});
    AddWind(block, {600, 10, 0, 0, 0, 0, 0, 0, 150});
    const auto layout = Build(block, {400, 600, 96});
    const SideShape* upper = Find(*layout, SHAPE_WIND_BAND, 0);
    const SideShape* lower = Find(*layout, SHAPE_WIND_BAND, 1);
    // The lower layer is at 600 m with a gap of 150 m above it, so the upper band begins at 750 m
    // and ends at 3000 m, 9843 ft; the lower band runs from the ground to 600 m, 1969 ft.
    EXPECT_EQ(upper->AltitudeFeet, 2461);  // 750 m
    EXPECT_EQ(upper->TopFeet, 9843);
    EXPECT_EQ(lower->AltitudeFeet, 0);
    EXPECT_EQ(lower->TopFeet, 1969);
    EXPECT_LT(upper->Box.Bottom, lower->Box.Top);  // the gap lies between them
    // The barb stands on its band's top.
    EXPECT_EQ(Find(*layout, SHAPE_WIND_BARB, 0)->From.Y, upper->Box.Top);
}

TEST(SideViewGeometry, AWindBarbCarriesItsSpeedGustAndDirection) {
    struct Case {
        uint16_t Speed, Gust, Direction;
        uint16_t ShownGust, Degrees;
        uint8_t Pennants, Full, Half;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, 0, 0},          {2, 0, 0, 0, 0, 0, 0, 0},
        {3, 0, 0, 0, 0, 0, 0, 1},          {10, 5, 16384, 15, 90, 0, 1, 0},
        {15, 25, 32768, 25, 180, 0, 1, 1}, {48, 10, 49152, 58, 270, 1, 0, 0},
        {65, 0, 65535, 0, 360, 1, 1, 1},   {65535, 65535, 65535, 65535, 360, 4, 0, 0},
    };
    // The direction field takes 65536 units a turn, 16384 for 90 degrees, and 65535 shows as 360.
    // In feathers speeds go to the nearest 5 knots: 2 gives nothing, 3 a half, 48 one pennant, and
    // 65535 stops at 4 pennants.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Speed << " kn gusting " << c.Gust << " from " << c.Direction);
        WeatherBlock block = WeatherAt(0);
        AddWind(block, {1000, c.Speed, c.Gust, c.Direction, 0, 0, 0, 0, 0});
        const auto layout = Build(block, {400, 600, 96});
        const SideShape* barb = Find(*layout, SHAPE_WIND_BARB, 0);
        ASSERT_NE(barb, nullptr);
        EXPECT_EQ(barb->WindSpeedKnots, c.Speed);
        EXPECT_EQ(barb->WindGustKnots, c.ShownGust);
        EXPECT_EQ(barb->WindDirectionDegrees, c.Degrees);
        EXPECT_EQ(barb->Pennants, c.Pennants);
        EXPECT_EQ(barb->FullFeathers, c.Full);
        EXPECT_EQ(barb->HalfFeathers, c.Half);
    }
    // The shaft points to where the wind comes from, north up.
    const struct {
        uint16_t Direction;
        int32_t Dx, Dy;  // signs
    } shafts[] = {{0, 0, -1}, {16384, 1, 0}, {32768, 0, 1}, {49152, -1, 0}};
    // For the four quarter turns the shaft runs along one axis, so |dx| + |dy| is its whole
    // length, 26 pixels at 96 DPI.
    for (const auto& shaft : shafts) {
        WeatherBlock block = WeatherAt(0);
        AddWind(block, {1000, 20, 0, shaft.Direction, 0, 0, 0, 0, 0});
        const auto layout = Build(block, {400, 600, 96});
        const SideShape* barb = Find(*layout, SHAPE_WIND_BARB, 0);
        const int32_t dx = barb->To.X - barb->From.X, dy = barb->To.Y - barb->From.Y;
        EXPECT_EQ((dx > 0) - (dx < 0), shaft.Dx) << shaft.Direction;
        EXPECT_EQ((dy > 0) - (dy < 0), shaft.Dy) << shaft.Direction;
        EXPECT_EQ(std::abs(dx) + std::abs(dy), 26) << shaft.Direction;
    }
}

// A barb's gust figure is never cut: its box is as wide as the text, lies inside the pane
// and inside what the pointer finds for the barb; right of the foot where the pane has room,
// else moved in from the pane's edge, or left of the barb's shaft and feathers.
TEST(SideViewGeometry, AGustFigureFitsItsBoxInsideThePane) {
    enum GustPlace { RIGHT_OF_FOOT, AT_THE_EDGE, LEFT_OF_THE_BARB };
    struct Case {
        const char* Name;
        SideViewPane Pane;
        uint16_t Speed, Gust, Direction;
        GustPlace Place;
    } cases[] = {
        {"2 digits, the window's pane at 96 DPI", {296, 544, 96}, 20, 5, 16384, RIGHT_OF_FOOT},
        {"3 digits, the window's pane at 96 DPI", {296, 544, 96}, 90, 17, 16384, AT_THE_EDGE},
        {"3 digits from the west at 96 DPI", {296, 544, 96}, 90, 17, 49152, AT_THE_EDGE},
        {"2 digits, the window's pane at 144 DPI", {446, 730, 144}, 20, 5, 0, RIGHT_OF_FOOT},
        {"3 digits, the window's pane at 144 DPI", {446, 730, 144}, 101, 6, 0, AT_THE_EDGE},
        {"2 digits, a narrow pane", {120, 544, 96}, 20, 5, 0, LEFT_OF_THE_BARB},
        {"3 digits, a narrow pane at 144 DPI", {180, 544, 144}, 101, 6, 0, LEFT_OF_THE_BARB},
        {"5 digits, a narrow pane", {120, 544, 96}, 65535, 65535, 0, AT_THE_EDGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WeatherBlock block = WeatherAt(0);
        AddWind(block, {1000, c.Speed, c.Gust, c.Direction, 0, 0, 0, 0, 0});
        const auto layout = Build(block, c.Pane);
        const SideShape* barb = Find(*layout, SHAPE_WIND_BARB, 0);
        ASSERT_NE(barb, nullptr);
        char gust[SIDE_CAPTION_TEXT_CAPACITY];
        SideViewGustText(*barb, gust, sizeof gust);
        ASSERT_GT(std::strlen(gust), 2u) << gust;
        const SideRect& g = barb->GustBox;
        // The box must be at least as wide as the measured text and as tall as a text line.
        EXPECT_GE(g.Right - g.Left, SideViewTextWidth(gust, layout->TextHeight)) << gust;
        EXPECT_GE(g.Bottom - g.Top, layout->TextHeight);
        EXPECT_GE(g.Left, 0);
        EXPECT_LE(g.Right, c.Pane.Width);
        EXPECT_TRUE(g.Top <= barb->From.Y && barb->From.Y < g.Bottom);  // on the foot's row
        // The figure lies inside the barb's own box, which the hit test and the focus mark use.
        EXPECT_TRUE(barb->Box.Left <= g.Left && g.Right <= barb->Box.Right && barb->Box.Top <= g.Top &&
                    g.Bottom <= barb->Box.Bottom);
        // Feathers reach 8 pixels at 96 DPI and scale with it, 12 at 144 DPI; barbLeft is the
        // shaft's leftmost end less that reach.
        const int32_t feathers = 8 * c.Pane.Dpi / 96;
        const int32_t barbLeft = (barb->From.X < barb->To.X ? barb->From.X : barb->To.X) - feathers;
        switch (c.Place) {
            case RIGHT_OF_FOOT:
                EXPECT_EQ(g.Left, barb->From.X + feathers);
                break;
            case AT_THE_EDGE:
                EXPECT_EQ(g.Right, c.Pane.Width);
                break;
            case LEFT_OF_THE_BARB:
                EXPECT_EQ(g.Right, barbLeft);
                EXPECT_GE(g.Left, layout->Plot.Left);
                break;
        }
    }
    // No gust, no figure; a pane narrower than the figure shows none rather than a cut one.
    WeatherBlock calm = WeatherAt(0);
    AddWind(calm, {1000, 20, 0, 0, 0, 0, 0, 0, 0});
    const auto calmLayout = Build(calm, {296, 544, 96});
    const SideShape* still = Find(*calmLayout, SHAPE_WIND_BARB, 0);
    ASSERT_NE(still, nullptr);
    // A calm barb has an empty gust box, and its text is cleared even though the buffer held "x".
    EXPECT_EQ(still->GustBox, SideRect{});
    char none[4] = "x";
    SideViewGustText(*still, none, sizeof none);
    EXPECT_STREQ(none, "");
    WeatherBlock gusty = WeatherAt(0);
    AddWind(gusty, {1000, 65535, 65535, 0, 0, 0, 0, 0, 0});
    const auto tiny = Build(gusty, {81, 544, 144});  // a plot 3 pixels wide; "G65535" takes 82
    const SideShape* squeezed = Find(*tiny, SHAPE_WIND_BARB, 0);
    ASSERT_NE(squeezed, nullptr);
    // No room for the whole figure gives no box rather than a cut one.
    EXPECT_EQ(squeezed->GustBox, SideRect{});
}

TEST(SideViewGeometry, HazeIsThickerForAShorterRange) {
    const uint16_t ranges[] = {0, 25, 26, 100, 300, 500, 1000, 1001, 65535};
    // Starts above any density so the first range passes; each longer range must give no more haze
    // than the one before.
    int32_t previous = 256;
    for (const uint16_t range : ranges) {
        WeatherBlock block = WeatherAt(0);
        StoreVisibilityLayer(block.Bytes + OFS_BASE_VISIBILITY, {1000, 0, range, 0});
        const auto layout = Build(block, {400, 600, 96});
        const SideShape* haze = Find(*layout, SHAPE_HAZE_BAND, 0);
        ASSERT_NE(haze, nullptr);
        // The range is carried as stored.
        EXPECT_EQ(haze->RangeHundredthsMile, range);
        EXPECT_LE(haze->HazeDensity, previous) << range;
        previous = haze->HazeDensity;
    }
    EXPECT_EQ(previous, 0);  // beyond 10 miles the air is clear
}

TEST(SideViewGeometry, ValuesAtTheEndsOfTheirFieldsAreShownAtTheEndsOfTheirRanges) {
    const auto layout = Build(ExtremeAltitudesBlock(), {400, 600, 96});
    const SideShape* band = Find(*layout, SHAPE_CLOUD_BAND, 0);
    // A cover and a cloud type at their ends are passed as they are.
    EXPECT_EQ(band->CoverEighths, 8);
    EXPECT_EQ(band->CloudType, 10);
    const SideShape* streak = Find(*layout, SHAPE_PRECIPITATION, 0);
    ASSERT_NE(streak, nullptr);
    EXPECT_EQ(streak->AltitudeFeet, layout->GroundFeet);  // a base below the ground stops there
    EXPECT_EQ(streak->Box.Bottom, layout->Plot.Bottom);
    EXPECT_EQ(Find(*layout, SHAPE_PRECIPITATION, 1), nullptr);  // its base lies above the cloud
    // A cloud above the ceiling is a thin band at the top of the plot.
    const SideShape* high = Find(*layout, SHAPE_CLOUD_BAND, 1);
    EXPECT_EQ(high->Box.Top, layout->Plot.Top);
    EXPECT_GT(high->Box.Bottom, high->Box.Top);
    const SideShape* haze = Find(*layout, SHAPE_HAZE_BAND, 0);
    EXPECT_EQ(haze->AltitudeFeet, -107507);  // as stored, drawn from the ground
    EXPECT_EQ(haze->Box.Bottom, layout->Plot.Bottom);
    EXPECT_EQ(haze->Box.Top, layout->Plot.Top);
    const SideShape* hot = Find(*layout, SHAPE_TEMPERATURE_POINT, 0);
    EXPECT_EQ(hot->TemperatureC, INT16_MAX);
    EXPECT_EQ(layout->TemperatureMaxC, 32770);
    EXPECT_EQ(layout->TemperatureMinC, -32770);

    WeatherBlock marks = WeatherAt(0);
    // Every byte field of this cloud is 255: cover, icing, turbulence and rate are held to their
    // largest values, while top shape and precipitation type pass unchanged.
    AddCloud(marks, {2000, 1000, 0, 255, 255, 255, 255, 0, 255, 255, 255, 255});
    const auto marked = Build(marks, {400, 600, 96});
    EXPECT_EQ(Find(*marked, SHAPE_CLOUD_BAND, 0)->CoverEighths, MAX_COVER_EIGHTHS);
    EXPECT_EQ(Find(*marked, SHAPE_CLOUD_BAND, 0)->TopShape, 255);  // as stored: the painter shows it unknown
    EXPECT_EQ(Find(*marked, SHAPE_ICING_MARK, 0)->Level, MAX_HAZARD_LEVEL);
    EXPECT_EQ(Find(*marked, SHAPE_TURBULENCE_MARK, 0)->Level, MAX_HAZARD_LEVEL);
    EXPECT_EQ(Find(*marked, SHAPE_PRECIPITATION, 0)->Level, MAX_PRECIPITATION_RATE);
    EXPECT_EQ(Find(*marked, SHAPE_PRECIPITATION, 0)->PrecipType, 255);
}

TEST(SideViewGeometry, HitTestFindsTheTopmostShapeThatStandsForARow) {
    const auto layout = Build(OneOfEachBlock(), {400, 600, 96});
    const SideShape* band = Find(*layout, SHAPE_CLOUD_BAND, 0);
    const SideShape* point = Find(*layout, SHAPE_TEMPERATURE_POINT, 0);
    const SideShape* dew = Find(*layout, SHAPE_DEW_POINT_POINT, 0);
    const SideShape* barb = Find(*layout, SHAPE_WIND_BARB, 0);
    const SideShape* label = Find(*layout, SHAPE_SCALE_LABEL);
    const SideShape* upperHaze = Find(*layout, SHAPE_HAZE_BAND, 1);
    // Finds the first caption shape of an item in layout order, or null.
    auto caption = [&](SideCaptionItem item) -> const SideShape* {
        for (int32_t i = 0; i < layout->Count; ++i)
            if (layout->Shapes[i].Kind == SHAPE_CAPTION && layout->Shapes[i].Caption == item)
                return &layout->Shapes[i];
        return nullptr;
    };
    struct Case {
        const char* Name;
        int32_t X, Y;
        bool Hit;
        ListKind List;
        int32_t Row;
    } cases[] = {
        {"a cloud", band->Box.Right - 30, CentreY(band->Box) - 2, true, LIST_CLOUD, 0},
        {"an icing mark on the cloud", CentreX(Find(*layout, SHAPE_ICING_MARK)->Box),
         CentreY(Find(*layout, SHAPE_ICING_MARK)->Box), true, LIST_CLOUD, 0},
        {"haze left of the clouds", layout->Plot.Left + 1, CentreY(band->Box), true, LIST_VISIBILITY, 1},
        {"haze above the clouds", CentreX(upperHaze->Box), upperHaze->Box.Top + 1, true, LIST_VISIBILITY, 1},
        {"a temperature point", point->From.X, point->From.Y, true, LIST_TEMPERATURE, 0},
        {"a dew point", dew->From.X, dew->From.Y, true, LIST_TEMPERATURE, 0},
        {"a barb", barb->From.X, barb->From.Y, true, LIST_WINDS, 0},
        {"a barb's tip", barb->To.X, barb->To.Y, true, LIST_WINDS, 0},
        {"a barb's gust, above its band", barb->From.X + 30, barb->From.Y - 3, true, LIST_WINDS, 0},
        {"above a wind from the east", barb->From.X + 20, barb->From.Y - 20, false, LIST_NONE, -1},
        {"the QNH", CentreX(caption(CAPTION_QNH)->Box), CentreY(caption(CAPTION_QNH)->Box), true,
         LIST_PRESSURE, 0},
        {"the ground", CentreX(caption(CAPTION_GROUND)->Box), CentreY(caption(CAPTION_GROUND)->Box), true,
         LIST_STATION, 0},
        {"the surface wind", CentreX(caption(CAPTION_SURFACE_WIND)->Box),
         CentreY(caption(CAPTION_SURFACE_WIND)->Box), true, LIST_WINDS, 0},
        {"a scale label", CentreX(label->Box), CentreY(label->Box), false, LIST_NONE, -1},
        {"above every layer", CentreX(band->Box), layout->Plot.Top + 1, false, LIST_NONE, -1},
        {"left of the pane", -1, 300, false, LIST_NONE, -1},
        {"below the pane", 200, 600, false, LIST_NONE, -1},
        {"far away", INT32_MIN, INT32_MAX, false, LIST_NONE, -1},
    };
    // list and row start unset, so every case, miss or hit, must write both.
    for (const Case& c : cases) {
        ListKind list;
        int32_t row;
        EXPECT_EQ(SideViewHitTest(*layout, c.X, c.Y, &list, &row), c.Hit) << c.Name;
        EXPECT_EQ(list, c.List) << c.Name;
        EXPECT_EQ(row, c.Row) << c.Name;
    }
}

// A gusty barb's shaft and gust figure lie apart; the empty corners of the box around both
// belong to what lies under them, here the band of the wind layer above.
TEST(SideViewGeometry, ABarbIsHitOnItsShaftAndItsGustFigureNotInTheCornersBetween) {
    WeatherBlock block = WeatherAt(0);
    AddWind(block, {500, 20, 15, 0, 0, 0, 0, 0, 0});  // from the north, gusting 35
    AddWind(block, {3000, 10, 0, 0, 0, 0, 0, 0, 0});
    const auto layout = Build(block, {300, 500, 96});
    const SideShape* barb = Find(*layout, SHAPE_WIND_BARB, 0);
    ASSERT_NE(barb, nullptr);
    ASSERT_GT(barb->GustBox.Right, barb->GustBox.Left);
    struct Case {
        const char* Name;
        int32_t X, Y;
        int32_t Row;
    } cases[] = {
        {"the foot", barb->From.X, barb->From.Y, 0},
        {"the tip", barb->To.X, barb->To.Y, 0},
        {"the gust figure", CentreX(barb->GustBox), CentreY(barb->GustBox), 0},
        {"the corner above the gust figure", 290, 385, 1},
        {"the corner above the gust figure, at the box's top", barb->Box.Right - 1, barb->Box.Top, 1},
    };
    // The two corners lie inside the barb's box but on neither its shaft nor its figure, so they
    // hit row 1, the 3000 m layer's band, instead.
    for (const Case& c : cases) {
        ListKind list;
        int32_t row;
        EXPECT_TRUE(SideViewHitTest(*layout, c.X, c.Y, &list, &row)) << c.Name;
        EXPECT_EQ(list, LIST_WINDS) << c.Name;
        EXPECT_EQ(row, c.Row) << c.Name << " at " << c.X << "," << c.Y;
    }
    // The focus mark still surrounds all of it.
    EXPECT_LE(barb->Box.Left, barb->GustBox.Left);
    EXPECT_GE(barb->Box.Right, barb->GustBox.Right);
    // The box reaches up to the tip, which for a wind from the north is the shaft's top.
    EXPECT_LE(barb->Box.Top, barb->To.Y);
}

TEST(SideViewGeometry, MarksTextAndBarbsGrowWithTheDpi) {
    struct Case {
        int32_t Dpi;
        int32_t Text, Scale, Mark, Point, Barb;
    } cases[] = {
        {96, 13, 48, 10, 7, 26},   {120, 16, 60, 13, 9, 33}, {144, 20, 72, 15, 11, 39},
        {192, 26, 96, 20, 14, 52}, {0, 13, 48, 10, 7, 26},   {-96, 13, 48, 10, 7, 26},
    };
    WeatherBlock block = OneOfEachBlock();
    // Each size is its 96 DPI value times dpi / 96 to the nearest pixel, halves up: at 120 DPI a
    // 10-pixel mark is 12.5, drawn 13, and a 7-pixel point 8.75, drawn 9; a DPI of 0 or below is
    // taken as 96.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Dpi << " dpi");
        const auto layout = Build(block, {800, 1200, c.Dpi});
        EXPECT_EQ(layout->TextHeight, c.Text);
        EXPECT_EQ(layout->Plot.Left, c.Scale);
        const SideShape* icing = Find(*layout, SHAPE_ICING_MARK, 0);
        EXPECT_EQ(icing->Box.Right - icing->Box.Left, c.Mark);
        EXPECT_EQ(icing->Box.Bottom - icing->Box.Top, c.Mark);
        const SideShape* point = Find(*layout, SHAPE_TEMPERATURE_POINT, 0);
        EXPECT_EQ(point->Box.Right - point->Box.Left, c.Point);
        const SideShape* barb = Find(*layout, SHAPE_WIND_BARB, 0);
        EXPECT_EQ(barb->To.X - barb->From.X, c.Barb);  // a wind from the east
        const SideShape* label = Find(*layout, SHAPE_SCALE_LABEL);
        EXPECT_EQ(label->Box.Bottom - label->Box.Top, c.Text);
    }
}

TEST(SideViewGeometry, SamePictureIgnoresWhatTheViewDoesNotDraw) {
    struct Change {
        const char* Name;
        void (*Apply)(WeatherBlock&);
        bool Same;
    } changes[] = {
        {"nothing", [](WeatherBlock&) {}, true},
        {"the header", [](WeatherBlock& b) { b.Bytes[OFS_HEADER + 3] ^= 0xFF; }, true},
        {"the station name", [](WeatherBlock& b) { std::memcpy(b.Bytes + OFS_ICAO, "KSEA", 4); }, true},
        {"the position", [](WeatherBlock& b) { StoreF64(b.Bytes + OFS_LATITUDE, 10.0); }, true},
        {"the time stamp, still weather", [](WeatherBlock& b) { StoreU32(b.Bytes + OFS_TIMESTAMP, 99); },
         true},
        {"reserved bytes",
         [](WeatherBlock& b) {
             b.Bytes[OFS_RESERVED896] ^= 1;
             b.Bytes[OFS_RESERVED1008] ^= 1;
         },
         true},
        {"a layer beyond the count",
         [](WeatherBlock& b) { b.Bytes[OFS_CLOUDS + CLOUD_LAYER_SIZE + CLD_COVER] ^= 1; }, true},
        {"a cloud's deviation", [](WeatherBlock& b) { b.Bytes[OFS_CLOUDS + CLD_DEVIATION] ^= 1; }, true},
        {"a wind's variance and shear",
         [](WeatherBlock& b) {
             b.Bytes[OFS_WINDS + WND_VARIANCE] ^= 1;
             b.Bytes[OFS_WINDS + WND_SHEAR] ^= 1;
         },
         true},
        {"the day/night variation",
         [](WeatherBlock& b) { b.Bytes[OFS_TEMPERATURES + TMP_DAY_NIGHT_VARIATION] ^= 1; }, true},
        {"no weather", [](WeatherBlock& b) { StoreU32(b.Bytes + OFS_TIMESTAMP, 0); }, false},
        {"the elevation", [](WeatherBlock& b) { b.Bytes[OFS_ELEVATION + 2] ^= 1; }, false},
        {"the QNH", [](WeatherBlock& b) { b.Bytes[OFS_PRESSURE + PRS_QNH] ^= 1; }, false},
        {"the drift", [](WeatherBlock& b) { b.Bytes[OFS_PRESSURE + PRS_DRIFT] ^= 1; }, false},
        {"the surface range", [](WeatherBlock& b) { b.Bytes[OFS_BASE_VISIBILITY + VIS_RANGE] ^= 1; }, false},
        {"an upper visibility's base",
         [](WeatherBlock& b) { b.Bytes[OFS_UPPER_VISIBILITIES + VIS_LOWER_ALTITUDE] ^= 1; }, false},
        {"a dew point", [](WeatherBlock& b) { b.Bytes[OFS_TEMPERATURES + TMP_DEW_POINT] ^= 1; }, false},
        {"a wind's gap", [](WeatherBlock& b) { b.Bytes[OFS_WINDS + WND_GAP_ABOVE] ^= 1; }, false},
        {"a wind's gust", [](WeatherBlock& b) { b.Bytes[OFS_WINDS + WND_GUST] ^= 1; }, false},
        {"a cloud's top shape", [](WeatherBlock& b) { b.Bytes[OFS_CLOUDS + CLD_TOP_SHAPE] ^= 1; }, false},
        {"a cloud's precipitation base", [](WeatherBlock& b) { b.Bytes[OFS_CLOUDS + CLD_PRECIP_BASE] ^= 1; },
         false},
        {"a count", [](WeatherBlock& b) { StoreI32(b.Bytes + OFS_WIND_COUNT, 0); }, false},
    };
    // Each change is tried in both argument orders: changes to what the view does not draw, such
    // as rows beyond the count or a cloud's deviation, must be called the same picture, and any
    // change to what it draws must not.
    const WeatherBlock before = OneOfEachBlock();
    for (const Change& change : changes) {
        WeatherBlock after = before;
        change.Apply(after);
        EXPECT_EQ(SideViewSamePicture(before, after), change.Same) << change.Name;
        EXPECT_EQ(SideViewSamePicture(after, before), change.Same) << change.Name;
    }
    // A count above the capacity reads as the capacity.
    WeatherBlock full = FullWeatherBlock(), beyond = FullWeatherBlock();
    StoreI32(beyond.Bytes + OFS_CLOUD_COUNT, 5000);
    EXPECT_TRUE(SideViewSamePicture(full, beyond));
    // Two blocks without weather look alike whatever else they hold.
    WeatherBlock a = FullWeatherBlock(), b = OneOfEachBlock();
    StoreU32(a.Bytes + OFS_TIMESTAMP, 0);
    StoreU32(b.Bytes + OFS_TIMESTAMP, 0);
    EXPECT_TRUE(SideViewSamePicture(a, b));
}

// Whatever a refresh changes, a block called the same picture gives the same shapes.
TEST(SideViewGeometry, BlocksCalledTheSamePictureGiveTheSameShapes) {
    const SideViewPane pane = {500, 700, 120};
    int32_t same = 0, different = 0;
    for (const NamedBlock& named : BlockTable()) {
        const auto before = Build(named.Block, pane);
        uint32_t state = 7;
        // 200 trials per block, each flipping one bit: the state's bits from 8 up pick the byte,
        // its top three bits pick which of the eight bits.
        for (int32_t trial = 0; trial < 200; ++trial) {
            WeatherBlock after = named.Block;
            state = state * 1664525u + 1013904223u;
            after.Bytes[(state >> 8) % WEATHER_BLOCK_SIZE] ^= static_cast<uint8_t>(1u << (state >> 29));
            if (!SideViewSamePicture(named.Block, after)) {
                ++different;
                continue;
            }
            ++same;
            const auto again = Build(after, pane);
            // A block called the same picture must give the same count and each shape equal field
            // by field, in the same order.
            ASSERT_EQ(again->Count, before->Count) << named.Name << " trial " << trial;
            for (int32_t i = 0; i < again->Count; ++i)
                ASSERT_EQ(again->Shapes[i], before->Shapes[i])
                    << named.Name << " trial " << trial << " shape " << i;
        }
    }
    EXPECT_GT(same, 100);  // the table exercised both answers
    EXPECT_GT(different, 100);
}

// A full block whose surface wind is gusty from 260: the widest caption the view shows.
WeatherBlock GustyFullBlock() {
    WeatherBlock block = FullWeatherBlock();
    WindLayer surface = LoadWindLayer(WindAt(block, 0));
    // Speed 28 with gust 12 shows as G40 in the wind caption.
    surface.Speed = 28;
    surface.Gust = 12;
    surface.Direction = 47332;  // 260 degrees
    StoreWindLayer(WindAt(block, 0), surface);
    return block;
}

std::string CaptionTextOf(const SideShape& shape) {
    // The buffer has the caption capacity, so no caption here is cut.
    char text[SIDE_CAPTION_TEXT_CAPACITY];
    SideViewCaptionText(shape, text, sizeof text);
    return text;
}

TEST(SideViewGeometry, CaptionTextsInFullAndShortForm) {
    const auto layout = Build(GustyFullBlock(), {600, 900, 96});
    struct Case {
        SideCaptionItem Item;
        const char* Full;
        const char* Short;
    } cases[] = {
        {CAPTION_QNH, "Q1013.2", "Q1013"},
        {CAPTION_GROUND, "82 ft", "82 ft"},
        {CAPTION_SURFACE_VISIBILITY, "5.0 sm", "5.0 sm"},
        {CAPTION_SURFACE_TEMPERATURE, "15/8 C", "15/8 C"},
        {CAPTION_SURFACE_WIND, "260/28G40", "260/28"},
    };
    // The short forms drop the QNH's tenth and the wind's gust; the other captions stay as they
    // are.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Full);
        const SideShape* found = nullptr;
        for (int32_t i = 0; i < layout->Count; ++i)
            if (layout->Shapes[i].Kind == SHAPE_CAPTION && layout->Shapes[i].Caption == c.Item)
                found = &layout->Shapes[i];
        ASSERT_NE(found, nullptr);
        SideShape shape = *found;
        shape.ShortCaption = false;
        EXPECT_EQ(CaptionTextOf(shape), c.Full);
        shape.ShortCaption = true;
        EXPECT_EQ(CaptionTextOf(shape), c.Short);
    }
    // Five bytes hold four characters and the terminator.
    char cut[5];
    SideShape wind = SideShape{};
    wind.Caption = CAPTION_SURFACE_WIND;
    wind.WindDirectionDegrees = 260;
    wind.WindSpeedKnots = 28;
    SideViewCaptionText(wind, cut, sizeof cut);
    EXPECT_STREQ(cut, "260/");  // cut to the buffer, ended
}

// The caption's figures are never cut: each whole in its cell, the cells inside the pane,
// apart, below the plot, on one line or two, the short forms or fewer figures only where
// the full ones do not fit.
TEST(SideViewGeometry, CaptionFiguresFitTheirCellsWhole) {
    struct Case {
        const char* Name;
        SideViewPane Pane;
        int32_t Figures, Lines;
        bool Short;
    } cases[] = {
        {"the window's pane at 96 DPI", {296, 544, 96}, 5, 1, false},
        {"the window's pane at 144 DPI", {446, 730, 144}, 5, 1, false},
        {"roomy", {700, 900, 96}, 5, 1, false},
        {"narrow: two lines", {180, 544, 96}, 5, 2, false},
        {"narrower: the short forms", {140, 544, 96}, 5, 2, true},
        {"too narrow for all: fewer figures", {60, 544, 96}, 2, 2, true},
        {"too low for two lines: fewer figures", {180, 4 * 17 - 1, 96}, 3, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto layout = Build(GustyFullBlock(), c.Pane);
        int32_t figures = 0, shortForms = 0, firstTop = -1, lines = 0;
        for (int32_t i = 0; i < layout->Count; ++i) {
            const SideShape& s = layout->Shapes[i];
            if (s.Kind != SHAPE_CAPTION) continue;
            ++figures;
            shortForms += s.ShortCaption ? 1 : 0;
            // A line is counted each time a caption lies lower than every caption before it; the
            // first always counts, as firstTop starts at -1.
            if (firstTop < 0 || s.Box.Top != firstTop) lines += s.Box.Top > firstTop ? 1 : 0;
            firstTop = s.Box.Top > firstTop ? s.Box.Top : firstTop;
            const std::string text = CaptionTextOf(s);
            EXPECT_LE(SideViewTextWidth(text.c_str(), layout->TextHeight), s.Box.Right - s.Box.Left) << text;
            EXPECT_GE(s.Box.Left, 0);
            EXPECT_LE(s.Box.Right, c.Pane.Width);
            EXPECT_LE(s.Box.Bottom, c.Pane.Height);
            EXPECT_GE(s.Box.Top, layout->Plot.Bottom);
            // Each caption is checked against every caption before it; shared edges are allowed,
            // as the ends are exclusive.
            for (int32_t j = 0; j < i; ++j) {
                const SideRect& o = layout->Shapes[j].Box;
                if (layout->Shapes[j].Kind != SHAPE_CAPTION) continue;
                EXPECT_FALSE(o.Left < s.Box.Right && s.Box.Left < o.Right && o.Top < s.Box.Bottom &&
                             s.Box.Top < o.Bottom)
                    << text << " over another figure";
            }
        }
        EXPECT_EQ(figures, c.Figures);
        EXPECT_EQ(lines, c.Lines);
        EXPECT_EQ(shortForms > 0, c.Short);
    }
}

TEST(SideViewGeometry, TextWidthsGrowWithTheTextAndItsHeight) {
    // Even an empty text measures one pixel.
    EXPECT_EQ(SideViewTextWidth("", 13), 1);
    EXPECT_LT(SideViewTextWidth("260/28", 13), SideViewTextWidth("260/28G40", 13));
    EXPECT_LT(SideViewTextWidth("260/28G40", 13), SideViewTextWidth("260/28G40", 20));
    // Not narrower than the text drawn: 13 pixel digits are 8 wide in the wider face.
    EXPECT_GE(SideViewTextWidth("1013", 13), 4 * 8);
    EXPECT_GE(SideViewTextWidth("\x01\xff", 13), 2 * 13);  // an unknown character as an em
}

}  // namespace
