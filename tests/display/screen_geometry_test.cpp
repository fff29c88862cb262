// DPI scaling of the sizes given at 96 DPI, rectangles meeting, and keeping a window
// inside a work area.
#include "display/screen_geometry.h"

#include <gtest/gtest.h>

namespace {

TEST(ScreenGeometry, ScaleForDpiRoundsToTheNearestPixelWithHalvesAwayFromZero) {
    struct Case {
        int32_t Value, Dpi, Expected;
    } cases[] = {
        {905, 96, 905},
        {594, 96, 594},
        {85, 144, 128},  // 127.5
        {55, 144, 83},
        {80, 144, 120},
        {75, 120, 94},  // 93.75
        {85, 120, 106},
        {905, 192, 1810},
        {1, 144, 2},  // 1.5
        {1, 120, 1},
        {0, 144, 0},
        {-85, 144, -128},
        {-1, 144, -2},
        {95, 72, 71},
        {905, 0, 905},  // unknown DPI: as 96
        {905, -20, 905},
        {INT32_MAX, 192, INT32_MAX},
        {INT32_MIN, 192, INT32_MIN},
        {INT32_MAX, 96, INT32_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScaleForDpi(c.Value, c.Dpi), c.Expected) << c.Value << " at " << c.Dpi;
}

TEST(ScreenGeometry, RectsMeetWhenTheyShareAPixel) {
    const ScreenRect screen = {0, 0, 1024, 768};
    struct Case {
        ScreenRect Other;
        bool Meets;
    } cases[] = {
        {{100, 100, 200, 200}, true},     {{-100, -100, 1, 1}, true},    {{1023, 767, 2000, 2000}, true},
        {{-100, -100, 2000, 2000}, true}, {{1024, 0, 2000, 768}, false},  // touches the right edge
        {{0, 768, 1024, 800}, false},     {{-100, 0, 0, 768}, false},    {{0, -31, 905, 0}, false},
        {{100, 100, 100, 200}, false},  // no width
        {{100, 200, 200, 100}, false},  // upside down
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RectsMeet(screen, c.Other), c.Meets) << c.Other.Left << "," << c.Other.Top;
        EXPECT_EQ(RectsMeet(c.Other, screen), c.Meets) << "the other way round";
    }
}

TEST(ScreenGeometry, KeepInsideAreaMovesTheLeastDistanceAndShowsTheUpperLeftOfALargerWindow) {
    const ScreenRect area = {1024, 0, 2304, 984};  // a second monitor, task bar below
    struct Case {
        int32_t X, Y, Width, Height;
        int32_t ExpectedX, ExpectedY;
    } cases[] = {
        {1100, 100, 300, 200, 1100, 100},  // inside: stays
        {2200, 900, 300, 200, 2004, 784},  // past the right and bottom
        {900, -50, 300, 200, 1024, 0},     // left of and above
        {1100, 100, 2000, 2000, 1024, 0},  // larger than the area
        {INT32_MAX, INT32_MAX, 300, 200, 2004, 784},
        {INT32_MIN, INT32_MIN, 300, 200, 1024, 0},
    };
    for (const Case& c : cases) {
        int32_t x = c.X, y = c.Y;
        KeepInsideArea(area, c.Width, c.Height, &x, &y);
        EXPECT_EQ(x, c.ExpectedX) << c.X << "," << c.Y;
        EXPECT_EQ(y, c.ExpectedY) << c.X << "," << c.Y;
    }
}

}  // namespace
