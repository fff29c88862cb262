/*
 * Tests three pieces: the parser that reads a placement text, the check that a stored rectangle
 * still reaches an attached monitor, and the formatter that writes the text back. Parsing starts
 * at the first '[' and reads four comma-separated numbers from the first 79 characters, clamping
 * each one to 32 bits. A rectangle is reachable only if its size is positive and its caption band
 * overlaps some work area. Text from the formatter parses back to the same numbers.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "display/placement.h"

namespace {

struct ParseCase {
    const char* Text;
    int Expected;
    int32_t Values[4];  // checked when Expected is 1
};

TEST(PlacementValue, Parse) {
    // Text before '[' and after the fourth number is ignored, spaces and tabs around numbers are
    // allowed, an empty or non-numeric number reads as 0, and out-of-range numbers clamp to
    // INT32_MAX or INT32_MIN. Something must follow the third comma: "[1,2,3," fails while
    // "[,,,]x" passes.
    const ParseCase cases[] = {
        {"[100,50,905,594]", 1, {100, 50, 905, 594}},
        {"[-4,0,905,594]", 1, {-4, 0, 905, 594}},
        {"junk before [1,2,3,4]", 1, {1, 2, 3, 4}},
        {"[1,2,3,4,5]", 1, {1, 2, 3, 4}},
        {"[ 10 , 20 , 30 , 40 ]", 1, {10, 20, 30, 40}},
        {"[1,2,3,4,", 1, {1, 2, 3, 4}},
        {"[1,2,3,4", 1, {1, 2, 3, 4}},  // no closing bracket needed
        {"[+1,-2,\t3,x]", 1, {1, -2, 3, 0}},
        {"[,,,]x", 1, {0, 0, 0, 0}},  // empty numbers read as 0
        {"[1,2,3,", 0, {}},           // the trailing ',' has nothing after it
        {"[1,2,3]", 0, {}},
        {"", 0, {}},
        {"100,50,905,594", 0, {}},
        {"[", 0, {}},
        {"x[", 0, {}},
        {"[1;2;3;4]", 0, {}},
        {"[99999999999,-99999999999,2147483648,-2147483649]",
         1,
         {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.Text);
        int32_t values[4] = {};
        EXPECT_EQ(ParsePlacementValue(c.Text, values), c.Expected);
        if (c.Expected == 1) {
            for (int i = 0; i < 4; i++) EXPECT_EQ(values[i], c.Values[i]) << "element " << i;
        }
    }
    int32_t values[4] = {};
    // A null text returns 0.
    EXPECT_EQ(ParsePlacementValue(nullptr, values), 0);
}

TEST(PlacementValue, OnlyTheFirst79CharactersAreRead) {
    // The fourth number's comma is the 79th character: one more would be needed.
    std::string cut = "[1,2,3" + std::string(72, ' ') + ",4]";
    // "[1,2,3" is 6 characters and 72 spaces bring the comma to index 78, the last character read,
    // so nothing after it is seen.
    ASSERT_EQ(cut[78], ',');
    int32_t values[4] = {};
    EXPECT_EQ(ParsePlacementValue(cut.c_str(), values), 0);

    // One space fewer puts the comma at index 77 and the '4' at index 78, which is still read,
    // giving values[3] = 4.
    std::string fits = "[1,2,3" + std::string(71, ' ') + ",4]";
    EXPECT_EQ(ParsePlacementValue(fits.c_str(), values), 1);
    EXPECT_EQ(values[3], 4);
}

// Work areas the cases below are checked against.
constexpr ScreenRect SCREEN_1024 = {0, 0, 1024, 768};
constexpr ScreenRect SCREEN_800 = {0, 0, 800, 600};
constexpr ScreenRect ABOVE_TASK_BAR = {0, 0, 1024, 728};
// Work areas give left, top, right and bottom; right and bottom are exclusive, so x = 1024 belongs
// to this monitor and not to SCREEN_1024.
constexpr ScreenRect RIGHT_OF_1024 = {1024, 0, 2304, 1024};
constexpr ScreenRect LEFT_OF_0 = {-1280, 0, 0, 1024};
// Caption height for every reach case: a window whose top is y has caption rows from y to y + 30.
constexpr int32_t CAPTION = 31;

struct ReachCase {
    int32_t Values[4];
    std::vector<ScreenRect> Monitors;
    int Expected;
    const char* Why;
};

TEST(PlacementValue, ReachableWhereTheCaptionMeetsAMonitorAndTheSizeIsPositive) {
    // A top of -30 puts the caption's last row at 0, on the screen; a top of -31 ends it at -1. A
    // window only 3 high has just 3 caption rows, so {0,-5,100,3} stays above the screen. Far
    // edges are computed without 32-bit overflow, so INT32_MAX sizes still count and INT32_MAX -
    // 10 does not wrap onto the screen.
    const ReachCase cases[] = {
        {{100, 50, 905, 594}, {SCREEN_1024}, 1, "fits"},
        {{100, 50, 905, 594}, {SCREEN_800}, 1, "larger than the screen, caption on it"},
        {{-4, 0, 905, 594}, {SCREEN_1024}, 1, "a little left of the screen"},
        {{0, 0, 1024, 768}, {SCREEN_1024}, 1, "edges on the screen's"},
        {{0, 0, 1025, 769}, {SCREEN_1024}, 1, "a pixel past the right and bottom"},
        {{1000, 0, INT32_MAX, 10}, {SCREEN_1024}, 1, "far edge beyond 32 bits, caption on the screen"},
        {{0, 700, 10, INT32_MAX}, {SCREEN_1024}, 1, "bottom beyond 32 bits, caption on the screen"},
        {{0, -30, 905, 594}, {SCREEN_1024}, 1, "the caption's last row on the screen"},
        // Sizes of zero or below.
        {{100, 50, 0, 0}, {SCREEN_1024}, 0, "no size"},
        {{100, 50, -5000, -5000}, {SCREEN_1024}, 0, "negative size"},
        {{0, 0, -5, -5}, {SCREEN_1024}, 0, "negative size at the origin"},
        {{1024, 768, 0, 0}, {SCREEN_1024}, 0, "no size at the corner"},
        {{0, 800, 10, -100}, {SCREEN_1024}, 0, "negative height"},
        {{100, 50, 905, 0}, {SCREEN_1024}, 0, "no height"},
        {{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN}, {SCREEN_1024}, 0, "all at the 32-bit minimum"},
        // Off every monitor.
        {{-1905, 0, 905, 594}, {SCREEN_1024}, 0, "left of the screen"},
        {{-32000, -32000, 905, 594}, {SCREEN_1024}, 0, "where a minimized window is parked"},
        {{1100, 0, 905, 594}, {SCREEN_1024}, 0, "on a monitor to the right that is gone"},
        {{1024, 0, 905, 594}, {SCREEN_1024}, 0, "just right of the screen"},
        {{0, -31, 905, 594}, {SCREEN_1024}, 0, "caption just above the screen"},
        {{100, -100, 905, 594}, {SCREEN_1024}, 0, "body on the screen, caption above it"},
        {{0, -5, 100, 3}, {SCREEN_1024}, 0, "a window lower than its caption, above the screen"},
        {{100, 730, 905, 594}, {ABOVE_TASK_BAR}, 0, "caption on the task bar"},
        {{INT32_MAX - 10, 0, 100, 100}, {SCREEN_1024}, 0, "right end of the 32-bit range"},
        {{100, 50, 905, 594}, {}, 0, "no monitor"},
        // Several monitors.
        {{1100, 0, 905, 594}, {SCREEN_1024, RIGHT_OF_1024}, 1, "on the monitor to the right"},
        {{-1905, 0, 905, 594}, {SCREEN_1024, LEFT_OF_0}, 1, "on the monitor to the left"},
        {{2400, 0, 905, 594}, {SCREEN_1024, RIGHT_OF_1024}, 0, "right of both"},
        {{900, 1000, 905, 594}, {SCREEN_1024, RIGHT_OF_1024}, 1, "below the first, on the second"},
    };
    for (const ReachCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Values[0] << "," << c.Values[1] << "," << c.Values[2] << ","
                                        << c.Values[3] << ": " << c.Why);
        EXPECT_EQ(
            PlacementReachable(c.Values, CAPTION, c.Monitors.data(), static_cast<int32_t>(c.Monitors.size())),
            c.Expected);
    }
}

TEST(PlacementValue, ACaptionHeightOfZeroOrBelowStillNeedsOneRowOnAMonitor) {
    // With a caption of 0 or -5, one row is still checked: a top of 767 is the last row of the
    // 768-high screen, and 768 is past it.
    const int32_t onTheEdge[4] = {0, 767, 905, 594};
    const int32_t below[4] = {0, 768, 905, 594};
    for (int32_t caption : {0, -5}) {
        EXPECT_EQ(PlacementReachable(onTheEdge, caption, &SCREEN_1024, 1), 1) << caption;
        EXPECT_EQ(PlacementReachable(below, caption, &SCREEN_1024, 1), 0) << caption;
    }
    // A null monitor array fails even with a count of 1.
    EXPECT_EQ(PlacementReachable(onTheEdge, CAPTION, nullptr, 1), 0);
}

TEST(PlacementValue, FormatReadsBack) {
    char text[PLACEMENT_VALUE_CAPACITY];
    EXPECT_TRUE(FormatPlacementValue(text, sizeof text, 100, 50, 905, 594));
    EXPECT_STREQ(text, "[100,50,905,594]");

    // The widest values fit in PLACEMENT_VALUE_CAPACITY and parse back unchanged.
    EXPECT_TRUE(FormatPlacementValue(text, sizeof text, INT32_MIN, -1, 0, INT32_MAX));
    EXPECT_STREQ(text, "[-2147483648,-1,0,2147483647]");
    int32_t values[4] = {};
    ASSERT_EQ(ParsePlacementValue(text, values), 1);
    EXPECT_EQ(values[0], INT32_MIN);
    EXPECT_EQ(values[3], INT32_MAX);

    char small[8];
    // An 8-byte buffer fails but still holds the first 7 characters, followed by the terminating
    // null.
    EXPECT_FALSE(FormatPlacementValue(small, sizeof small, 100, 50, 905, 594));
    EXPECT_STREQ(small, "[100,50");
}

}  // namespace
