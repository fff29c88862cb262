// The count of link openings, by which a caller that waited across timer ticks tells a
// link opened anew from the one it started on.
#include "link/request_batch.h"
#include "tests/support/link_fixture.h"

namespace {

TEST_F(LinkTest, EverySuccessfulOpenCountsAndNothingElseDoes) {
    EXPECT_EQ(Link.Openings, 0u);
    ASSERT_TRUE(Open());
    EXPECT_EQ(Link.Openings, 1u);
    EXPECT_EQ(LinkOpen(SIM_WINDOW + 1, SECTION_SIZE, TIMEOUT_MS), 0);  // already open
    EXPECT_EQ(LinkProcess(), 1);
    EXPECT_EQ(Link.Openings, 1u);

    LinkDetach();
    EXPECT_EQ(Link.Openings, 1u);
    ASSERT_TRUE(Open());  // the held section only mapped again: still a new opening
    EXPECT_EQ(Link.Openings, 2u);

    LinkClose();
    EXPECT_EQ(Link.Openings, 2u);
    FakeKernel.MapFailureError = 8;
    EXPECT_EQ(LinkOpen(SIM_WINDOW, SECTION_SIZE, TIMEOUT_MS), 0);
    EXPECT_EQ(Link.Openings, 2u);
    FakeKernel.MapFailureError = 0;
    ASSERT_TRUE(Open());
    EXPECT_EQ(Link.Openings, 3u);
}

}  // namespace
