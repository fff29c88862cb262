// The calls that fetch every report within a radius: an answer at the service's cap splits its
// box into quarters asked nearest first, down to a floor; what is left out is said, from the
// nearest place it may lie.
#include "realweather/area_plan.h"

#include <gtest/gtest.h>

#include <vector>

#include "realweather/report_answer.h"

namespace {

std::vector<GeoBox> TakeAll(AreaPlan* plan) {
    std::vector<GeoBox> boxes;
    GeoBox box;
    while (AreaPlanTake(plan, &box)) boxes.push_back(box);
    return boxes;
}

TEST(AreaPlan, AnAnswerAtTheCapIsAskedAgainInQuartersNearestFirst) {
    AreaPlan plan;
    // 42 N 87.9 W, 300 nm: one box of 10 degrees of latitude.
    ASSERT_TRUE(AreaPlanStart(&plan, 42.0, -87.9, 300));
    GeoBox whole;
    ASSERT_TRUE(AreaPlanTake(&plan, &whole));
    EXPECT_DOUBLE_EQ(whole.MinLat, 37.0);
    EXPECT_DOUBLE_EQ(whole.MaxLat, 47.0);
    GeoBox none;
    EXPECT_FALSE(AreaPlanTake(&plan, &none));

    // Below the cap: done.
    AreaPlan below = plan;
    AreaPlanAnswered(&below, whole, REPORT_ANSWER_CAP - 1, false);
    EXPECT_FALSE(AreaPlanTake(&below, &none));
    EXPECT_FALSE(below.LeftOut);

    AreaPlanAnswered(&plan, whole, REPORT_ANSWER_CAP, false);
    EXPECT_EQ(plan.WaitingCount, 4);
    GeoBox quarter;
    ASSERT_TRUE(AreaPlanTake(&plan, &quarter));
    // The centre lies on every quarter's corner: any may come first. Its own quarters then go
    // nearest first: the one that holds the centre, its two neighbours, the far one last.
    AreaPlanAnswered(&plan, quarter, REPORT_ANSWER_CAP, false);
    const std::vector<GeoBox> order = TakeAll(&plan);
    ASSERT_EQ(order.size(), 3u + 4u);
    double last = -1;
    for (const GeoBox& box : order) {
        const double distance = DistanceToBoxNm(42.0, -87.9, box);
        EXPECT_GE(distance, last);
        last = distance;
    }
    EXPECT_DOUBLE_EQ(DistanceToBoxNm(42.0, -87.9, order.front()), 0.0);
    EXPECT_GT(DistanceToBoxNm(42.0, -87.9, order.back()), 100.0);
    EXPECT_FALSE(plan.LeftOut);
    EXPECT_EQ(plan.Splits, 2);
}

TEST(AreaPlan, WhatCannotBeSplitOrHasNoRoomIsLeftOutFromItsNearestPoint) {
    struct Case {
        const char* Name;
        GeoBox Box;
        bool TableFull;
        bool LeftOut;
        double BeyondNm;  // from 42 N 87.9 W
    };
    const Case cases[] = {
        // At the floor: not split again; it lies 30' of latitude north of the centre.
        {"floor", {42.5, -88.0, 43.0, -87.5}, false, true, 30.0},
        {"floor, below the cap", {42.5, -88.0, 43.0, -87.5}, false, false, 0},
        // Its reports found no room: it and every box still waiting are left out.
        {"full table", {43.0, -88.0, 44.0, -87.0}, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        AreaPlan plan;
        ASSERT_TRUE(AreaPlanStart(&plan, 42.0, -87.9, 300));
        const int32_t lines = c.LeftOut || c.TableFull ? REPORT_ANSWER_CAP : 10;
        AreaPlanAnswered(&plan, c.Box, lines, c.TableFull);
        EXPECT_EQ(plan.LeftOut, c.LeftOut);
        if (c.LeftOut) {
            EXPECT_NEAR(plan.LeftOutBeyondNm, c.BeyondNm, 0.5);
        }
        if (c.TableFull) {
            EXPECT_EQ(plan.WaitingCount, 0);
        }
    }
}

TEST(AreaPlan, ASplitWithNoRoomLeftLeavesItsBoxOut) {
    AreaPlan plan;
    ASSERT_TRUE(AreaPlanStart(&plan, 42.0, -87.9, 300));
    GeoBox box;
    ASSERT_TRUE(AreaPlanTake(&plan, &box));
    plan.WaitingCount = AREA_PLAN_BOXES - 3;
    for (int32_t i = 0; i < plan.WaitingCount; ++i) plan.Waiting[i] = GeoBox{50, 10, 51, 11};
    AreaPlanAnswered(&plan, box, REPORT_ANSWER_CAP, false);
    EXPECT_EQ(plan.WaitingCount, AREA_PLAN_BOXES - 3);
    EXPECT_TRUE(plan.LeftOut);
    EXPECT_DOUBLE_EQ(plan.LeftOutBeyondNm, 0.0) << "the box held the centre";
}

// Across the 180th meridian: two boxes, each asked and each split on its own side.
TEST(AreaPlan, TheTwoHalvesOfAnAreaAcrossTheAntimeridianAreAskedAndSplitApart) {
    AreaPlan plan;
    ASSERT_TRUE(AreaPlanStart(&plan, -17.75, 179.9, 120));  // near Fiji
    const std::vector<GeoBox> halves = TakeAll(&plan);
    ASSERT_EQ(halves.size(), 2u);
    EXPECT_DOUBLE_EQ(halves[0].MaxLon, 180.0) << "the centre's own half first";
    EXPECT_DOUBLE_EQ(halves[1].MinLon, -180.0);
    AreaPlanAnswered(&plan, halves[1], REPORT_ANSWER_CAP, false);
    for (const GeoBox& quarter : TakeAll(&plan)) {
        EXPECT_GE(quarter.MinLon, -180.0);
        EXPECT_LE(quarter.MaxLon, halves[1].MaxLon);
    }
    // The distance to a box across the meridian goes the short way round.
    EXPECT_LT(DistanceToBoxNm(-17.75, 179.9, halves[1]), 10.0);
}

TEST(AreaPlan, ACentreOrRadiusThatIsNoNumberPlansNothing) {
    AreaPlan plan;
    EXPECT_FALSE(AreaPlanStart(&plan, 91.0, 0, 100));
    EXPECT_FALSE(AreaPlanStart(&plan, 42.0, 0, -1));
    GeoBox box;
    EXPECT_FALSE(AreaPlanTake(&plan, &box));
}

}  // namespace
