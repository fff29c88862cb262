// Cells whose double result lies within a rounding step of the printed digit. Computed in
// double precision, in the written order, they show the texts below on every build
// (glibc, and MinGW on x86-64 and on i686 with SSE2). An i686 build that keeps its
// intermediates in the x87 unit's 80 bits shows the other neighbour for each of these
// Qnh values (25.58" for 13857, say), which is why the 32-bit build computes with SSE2.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "display/row_format.h"

namespace {

struct QnhCase {
    uint16_t Qnh;
    const char* Text;
};

// Every Qnh value for which the x87 unit rounds the inches differently.
constexpr QnhCase QNH_CASES[] = {
    {2533, "158.3mb (4.67\")"},     {5215, "325.9mb (9.63\")"},     {10579, "661.2mb (19.52\")"},
    {13857, "866.1mb (25.57\")"},   {17135, "1070.9mb (31.62\")"},  {19519, "1219.9mb (36.02\")"},
    {23989, "1499.3mb (44.27\")"},  {24883, "1555.2mb (45.92\")"},  {26075, "1629.7mb (48.12\")"},
    {31439, "1964.9mb (58.02\")"},  {35313, "2207.1mb (65.17\")"},  {36803, "2300.2mb (67.92\")"},
    {37995, "2374.7mb (70.13\")"},  {38591, "2411.9mb (71.22\")"},  {42763, "2672.7mb (78.92\")"},
    {43955, "2747.2mb (81.13\")"},  {44253, "2765.8mb (81.67\")"},  {46041, "2877.6mb (84.97\")"},
    {46935, "2933.4mb (86.63\")"},  {51703, "3231.4mb (95.42\")"},  {55875, "3492.2mb (103.12\")"},
    {59153, "3697.1mb (109.17\")"}, {64815, "4050.9mb (119.62\")"},
};

TEST(DoubleRounding, QnhInchesAtTheRoundingStepShowTheDoubleResult) {
    WeatherBlock block{};
    RunwayBuffer runways{};
    StationRequest request{};
    for (const QnhCase& c : QNH_CASES) {
        SCOPED_TRACE("Qnh " + std::to_string(c.Qnh));
        StoreU16(block.Bytes + OFS_PRESSURE + PRS_QNH, c.Qnh);
        char text[CELL_TEXT_SIZE];
        std::memset(text, 'x', sizeof text);
        ASSERT_TRUE(FormatCell(block, runways, request, LIST_PRESSURE, 0, 1, text, sizeof text));
        EXPECT_EQ(std::string(text), c.Text);
    }
}

}  // namespace
