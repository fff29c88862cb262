// Where two layouts of one pane differ: nothing for the same picture, every shape and
// profile line that differs inside a part, a Temperature change in a few small parts far
// from the wind column, the whole pane when the plot moved, and how parts are joined.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "bench/full_block.h"
#include "sideview/side_view_geometry.h"

// Named: a unity build puts this file beside the geometry's tests.
namespace side_view_changes_test {

// The window's pane at 96 DPI, given as width, height and DPI; every layout in these tests is
// built for it, so part boxes and shape boxes share one coordinate space.
constexpr SideViewPane PANE = {296, 544, 96};

// Kept out of the stack: about 19 KB each.
SideViewLayout Before, After;

// A box with no width or no height holds no pixels and so lies within anything; otherwise each
// edge must lie on or inside outer's, with Right and Bottom as exclusive ends. For example
// {5,5,5,9} lies within any part, while {0,0,11,10} does not lie within {0,0,10,10}.
bool Within(const SideRect& inner, const SideRect& outer) {
    if (inner.Right <= inner.Left || inner.Bottom <= inner.Top) return true;
    return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right &&
           inner.Bottom <= outer.Bottom;
}

// Strict comparisons on exclusive ends: {0,0,10,10} and {10,0,20,10} share only an edge and do not
// meet, while a one-pixel overlap does.
bool Meet(const SideRect& a, const SideRect& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// One part must hold the whole box, so a box split between two parts that together cover it still
// fails. An empty box passes even when there are no parts.
bool Covered(const SideRect& box, const SideViewParts& parts) {
    for (int32_t i = 0; i < parts.Count; ++i)
        if (Within(box, parts.Parts[i])) return true;
    return box.Right <= box.Left || box.Bottom <= box.Top;
}

// Prints a rectangle as left,top-right,bottom for failure messages.
std::string Show(const SideRect& r) {
    return std::to_string(r.Left) + "," + std::to_string(r.Top) + "-" + std::to_string(r.Right) + "," +
           std::to_string(r.Bottom);
}

// Each rectangle is led by a space so the list reads on after the words outside or in.
std::string Show(const SideViewParts& parts) {
    std::string text;
    for (int32_t i = 0; i < parts.Count; ++i) text += " " + Show(parts.Parts[i]);
    return text;
}

// Overlapping parts are counted twice, so this is at least the area they cover; the cast makes
// each product 64-bit before it is summed.
int64_t Area(const SideViewParts& parts) {
    int64_t area = 0;
    for (int32_t i = 0; i < parts.Count; ++i)
        area += static_cast<int64_t>(parts.Parts[i].Right - parts.Parts[i].Left) *
                (parts.Parts[i].Bottom - parts.Parts[i].Top);
    return area;
}

// A twin is a shape equal in every field, wherever it sits in the other layout; a shape that moved
// by one pixel or changed one value has none.
bool HasTwin(const SideViewLayout& layout, const SideShape& shape) {
    for (int32_t i = 0; i < layout.Count; ++i)
        if (layout.Shapes[i] == shape) return true;
    return false;
}

// The lines a painter draws through the profile points of kind, as boxes with their ends.
std::vector<std::pair<SidePoint, SidePoint>> Lines(const SideViewLayout& layout, SideShapeKind kind) {
    // Points are taken in layout order, so a line joins neighbours in the order the builder
    // emitted them; n points give n - 1 lines, and fewer than two give none, which the i + 1 test
    // also keeps from wrapping the unsigned size.
    std::vector<SidePoint> points;
    for (int32_t i = 0; i < layout.Count; ++i)
        if (layout.Shapes[i].Kind == kind) points.push_back(layout.Shapes[i].From);
    std::vector<std::pair<SidePoint, SidePoint>> lines;
    for (size_t i = 0; i + 1 < points.size(); ++i) lines.push_back({points[i], points[i + 1]});
    return lines;
}

// Every shape of one layout that the other has nowhere lies in a part (a freezing level with
// its label's room above it), and so does every line through the profile points that the
// other does not draw.
void ExpectDifferencesInside(const SideViewLayout& one, const SideViewLayout& other,
                             const SideViewParts& parts, const char* what) {
    for (int32_t i = 0; i < one.Count; ++i) {
        // A shape drawn identically in both layouts needs no redraw, so only unmatched shapes must
        // be covered.
        if (HasTwin(other, one.Shapes[i])) continue;
        SideRect box = one.Shapes[i].Box;
        // The box is raised by one text height, stopping at the pane's top, so the label drawn
        // above the line must be inside a part too: a top at 5 with a 13-pixel text height becomes
        // 0.
        if (one.Shapes[i].Kind == SHAPE_FREEZING_LEVEL) box.Top = std::max(box.Top - one.TextHeight, 0);
        EXPECT_TRUE(Covered(box, parts))
            << what << ": shape " << i << " kind " << static_cast<int>(one.Shapes[i].Kind) << " at "
            << Show(box) << " outside" << Show(parts);
    }
    // Profile lines are no shapes of their own, so each segment between consecutive points is
    // checked as well.
    for (const SideShapeKind kind : {SHAPE_TEMPERATURE_POINT, SHAPE_DEW_POINT_POINT}) {
        const auto otherLines = Lines(other, kind);
        for (const auto& [a, b] : Lines(one, kind)) {
            // A segment with the same two ends in the other layout is drawn the same there.
            if (std::find(otherLines.begin(), otherLines.end(), std::make_pair(a, b)) != otherLines.end())
                continue;
            // The box spans both ends with one pixel added past the larger coordinate, so a level
            // or upright segment still has width and height and Covered cannot pass it as empty;
            // ends (10,20) and (30,5) give 10,5-31,21.
            const SideRect box = {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X) + 1,
                                  std::max(a.Y, b.Y) + 1};
            EXPECT_TRUE(Covered(box, parts)) << what << ": the line of kind " << static_cast<int>(kind)
                                             << " at " << Show(box) << " outside" << Show(parts);
        }
    }
}

// Writes the new row at the current count and then raises the count, so rows keep the order of the
// calls.
void AddTemperature(WeatherBlock& block, const TemperatureLayer& layer) {
    const int32_t k = BlockTemperatureCount(block);
    StoreTemperatureLayer(TemperatureAt(block, k), layer);
    StoreI32(block.Bytes + OFS_TEMPERATURE_COUNT, k + 1);
}
// As AddTemperature, for the wind list.
void AddWind(WeatherBlock& block, const WindLayer& layer) {
    const int32_t k = BlockWindCount(block);
    StoreWindLayer(WindAt(block, k), layer);
    StoreI32(block.Bytes + OFS_WIND_COUNT, k + 1);
}

// Surface weather with temperatures low down and winds high up, as the moving weather has.
WeatherBlock LowTemperaturesHighWinds() {
    // A zeroed block given a station, a nonzero time stamp, the pressure and the surface
    // visibility, then two temperatures at 0 and 1500 m and two winds at 6000 and 9000 m.
    WeatherBlock block{};
    std::memcpy(block.Bytes + OFS_ICAO, "EGLL", 4);
    StoreU32(block.Bytes + OFS_TIMESTAMP, 1);
    StorePressureRecord(block.Bytes + OFS_PRESSURE, {16211, -24});
    StoreVisibilityLayer(block.Bytes + OFS_BASE_VISIBILITY, {500, -10, 300, 0});
    // This first temperature row is the one the Temperature test makes a degree colder.
    AddTemperature(block, {0, 9, 3, 8});
    AddTemperature(block, {1500, 5, 0, 1});
    AddWind(block, {6000, 40, 55, 49152, 0, 0, 0, 0, 100});
    AddWind(block, {9000, 60, 0, 51000, 0, 0, 0, 0, 0});
    return block;
}

TEST(SideViewChanges, TheSamePictureChangesNothing) {
    const WeatherBlock block = FullWeatherBlock();
    BuildSideView(block, PANE, &Before);
    BuildSideView(block, PANE, &After);
    // The parts start with a count of 3, so the test sees the call set it back to 0 when nothing
    // differs.
    SideViewParts parts = {3, {}};
    EXPECT_FALSE(SideViewChangedParts(Before, After, PANE, &parts));
    EXPECT_EQ(parts.Count, 0);
}

// Each change is tried both ways, full to changed and changed to full, and the parts must cover
// every unmatched shape and segment of either layout.
TEST(SideViewChanges, EveryShapeThatDiffersLiesInTheArea) {
    const WeatherBlock full = FullWeatherBlock();
    struct Change {
        const char* Name;
        void (*Apply)(WeatherBlock&);
    } changes[] = {
        {"a cloud's cover",
         [](WeatherBlock& b) {
             CloudLayer cloud = LoadCloudLayer(CloudAt(b, 3));
             // Flipping the two low bits changes the cover whatever it was.
             cloud.Cover = static_cast<uint8_t>(cloud.Cover ^ 3);
             StoreCloudLayer(CloudAt(b, 3), cloud);
         }},
        {"a wind's gust",
         [](WeatherBlock& b) {
             WindLayer wind = LoadWindLayer(WindAt(b, 4));
             wind.Gust = 30;
             StoreWindLayer(WindAt(b, 4), wind);
         }},
        {"a wind layer less",
         [](WeatherBlock& b) { StoreI32(b.Bytes + OFS_WIND_COUNT, BlockWindCount(b) - 1); }},
        {"five temperature layers less",
         [](WeatherBlock& b) { StoreI32(b.Bytes + OFS_TEMPERATURE_COUNT, BlockTemperatureCount(b) - 5); }},
        {"the middle temperature much warmer",
         [](WeatherBlock& b) {
             TemperatureLayer layer = LoadTemperatureLayer(TemperatureAt(b, 12));
             layer.Day = 30;
             StoreTemperatureLayer(TemperatureAt(b, 12), layer);
         }},
        {"temperatures in another order",
         [](WeatherBlock& b) {
             TemperatureLayer layer = LoadTemperatureLayer(TemperatureAt(b, 3));
             // Moving row 3 up to 9000 m changes where its points fall in the profile, so the
             // segments on both sides of it change.
             layer.Altitude = 9000;
             StoreTemperatureLayer(TemperatureAt(b, 3), layer);
         }},
        {"the scale's top higher",
         [](WeatherBlock& b) {
             CloudLayer cloud = LoadCloudLayer(CloudAt(b, 15));
             // A higher cloud top raises the scale's top, which moves most shapes of the pane.
             cloud.UpperAltitude = 15000;
             StoreCloudLayer(CloudAt(b, 15), cloud);
         }},
    };
    for (const Change& change : changes) {
        // Each change starts from a fresh copy of the full block.
        WeatherBlock changed = full;
        change.Apply(changed);
        // A shape found only in the changed layout on one pass is found only in the full one on
        // the other, so both passes test additions and removals.
        for (const bool forth : {true, false}) {
            BuildSideView(forth ? full : changed, PANE, &Before);
            BuildSideView(forth ? changed : full, PANE, &After);
            SideViewParts parts;
            // Every change in the table alters the picture, so the call must report one.
            ASSERT_TRUE(SideViewChangedParts(Before, After, PANE, &parts)) << change.Name;
            ExpectDifferencesInside(Before, After, parts, change.Name);
            ExpectDifferencesInside(After, Before, parts, change.Name);
        }
    }
}

// The moving weather's Temperature change: the lowest day temperature a degree colder.
TEST(SideViewChanges, ATemperatureChangeLeavesTheWindColumnAlone) {
    const WeatherBlock before = LowTemperaturesHighWinds();
    WeatherBlock after = before;
    TemperatureLayer lowest = LoadTemperatureLayer(TemperatureAt(after, 0));
    lowest.Day = 8;
    StoreTemperatureLayer(TemperatureAt(after, 0), lowest);
    BuildSideView(before, PANE, &Before);
    BuildSideView(after, PANE, &After);
    SideViewParts parts;
    ASSERT_TRUE(SideViewChangedParts(Before, After, PANE, &parts));
    ExpectDifferencesInside(Before, After, parts, "the lowest day temperature");
    ExpectDifferencesInside(After, Before, parts, "the lowest day temperature");
    // Wind barbs and scale labels must not even touch a part, which is stricter than lying outside
    // one: no part may reach into their boxes.
    for (int32_t i = 0; i < After.Count; ++i) {
        const SideShape& shape = After.Shapes[i];
        if (shape.Kind != SHAPE_WIND_BARB && shape.Kind != SHAPE_SCALE_LABEL) continue;
        for (int32_t k = 0; k < parts.Count; ++k)
            EXPECT_FALSE(Meet(shape.Box, parts.Parts[k])) << "kind " << static_cast<int>(shape.Kind) << " at "
                                                          << Show(shape.Box) << " in" << Show(parts);
    }
    // The limit is 296 * 544 / 10 = 16102 pixels, and Area counts overlaps twice, so the pixels
    // actually covered are fewer still.
    EXPECT_LT(Area(parts), PANE.Width * PANE.Height / 10) << Show(parts);
}

TEST(SideViewChanges, AnotherPlotRedrawsTheWholePane) {
    BuildSideView(WeatherBlock{}, PANE, &Before);  // no weather: no plot
    BuildSideView(LowTemperaturesHighWinds(), PANE, &After);
    SideViewParts parts;
    // Going from no plot to a plot gives one part, the whole pane from its origin.
    ASSERT_TRUE(SideViewChangedParts(Before, After, PANE, &parts));
    ASSERT_EQ(parts.Count, 1);
    EXPECT_EQ(parts.Parts[0], (SideRect{0, 0, PANE.Width, PANE.Height}));
}

// Boxes far apart stay parts of their own; a box joins a part where the joined rectangle is
// hardly larger than the two, and the ninth box joins where that adds least.
TEST(SideViewChanges, PartsAreJoinedWhereThatAddsLittle) {
    struct Case {
        const char* Name;
        std::vector<SideRect> Boxes;
        std::vector<SideRect> Parts;
    } cases[] = {
        {"an empty box", {{5, 5, 5, 9}}, {}},
        {"two far apart", {{0, 0, 10, 10}, {200, 300, 210, 310}}, {{0, 0, 10, 10}, {200, 300, 210, 310}}},
        {"one inside another", {{0, 0, 100, 100}, {10, 10, 20, 20}}, {{0, 0, 100, 100}}},
        {"side by side", {{0, 0, 50, 20}, {50, 0, 100, 20}}, {{0, 0, 100, 20}}},
        {"a long line across a tall box",
         {{0, 100, 250, 104}, {100, 0, 120, 300}},
         {{0, 100, 250, 104}, {100, 0, 120, 300}}},
        {"a third joining the first two",
         {{0, 0, 40, 40}, {60, 0, 100, 40}, {30, 0, 70, 40}},
         {{0, 0, 100, 40}}},
    };
    // In "a long line across a tall box" the joined rectangle is 250 by 300, 75000 pixels against
    // 1000 and 6000 for the two, so they stay apart; in the last case the third box overlaps both
    // others, so all three become one part 100 by 40.
    for (const Case& c : cases) {
        // Each case starts with no parts.
        SideViewParts parts = {};
        for (const SideRect& box : c.Boxes) SideViewAddPart(&parts, box);
        std::vector<SideRect> got(parts.Parts, parts.Parts + parts.Count);
        std::vector<SideRect> want = c.Parts;
        // Parts come in no set order, so both lists are sorted the same way before they are
        // compared.
        const auto order = [](const SideRect& a, const SideRect& b) {
            return std::tie(a.Left, a.Top, a.Right, a.Bottom) < std::tie(b.Left, b.Top, b.Right, b.Bottom);
        };
        std::sort(got.begin(), got.end(), order);
        std::sort(want.begin(), want.end(), order);
        EXPECT_EQ(got, want) << c.Name << ":" << Show(parts);
    }

    // More boxes far apart than parts: the last joins the one it adds least to.
    SideViewParts parts = {};
    // Boxes 200 pixels apart, each 10 by 100, fill every part without joining.
    for (int32_t i = 0; i < SIDE_VIEW_MOST_PARTS; ++i)
        SideViewAddPart(&parts, {i * 200, 0, i * 200 + 10, 100});
    ASSERT_EQ(parts.Count, SIDE_VIEW_MOST_PARTS);
    // Joining the new box to the part at 600 gives 600,0-660,100, 6000 pixels for 2000 of boxes,
    // 4000 added; any part further right lies at least 140 pixels away and would add more, so the
    // nearest one wins.
    SideViewAddPart(&parts, {650, 0, 660, 100});
    ASSERT_EQ(parts.Count, SIDE_VIEW_MOST_PARTS);
    // The joined part must hold both the old box at 600 and the new one.
    EXPECT_TRUE(Covered({600, 0, 660, 100}, parts)) << Show(parts);
}

}  // namespace side_view_changes_test
