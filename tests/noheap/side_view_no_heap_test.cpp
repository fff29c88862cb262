// The side view's layout needs no heap: a refresh whose picture changed builds it into the
// pane's own array. Global operator new is replaced in this test program to count allocations.
#include <gtest/gtest.h>

#include "bench/full_block.h"
#include "sideview/side_view_geometry.h"
#include "tests/noheap/allocation_counter.h"

namespace {

TEST(SideViewNoHeap, BuildingAFullBlocksLayoutAndComparingPicturesAllocateNothing) {
    static const WeatherBlock block = FullWeatherBlock();
    static WeatherBlock changed = block;
    changed.Bytes[OFS_CLOUDS + 6] ^= 1;  // the first cloud's cover
    static SideViewLayout layout;
    bool same = true;
    {
        AllocationWindow window;
        for (const int32_t dpi : {96, 144}) BuildSideView(block, {300, 544, dpi}, &layout);
        same = SideViewSamePicture(block, changed);
    }
    EXPECT_EQ(Allocations, 0);
    EXPECT_GT(layout.Count, 100);
    EXPECT_FALSE(same);
}

}  // namespace
