// Every scanning mode puts the same points in the same place: rows south to north, columns
// west to east. The file packs the integers 0..5 in its own order on a 3 x 2 grid from 45N to
// 46N and 10E to 12E, so each expected array below is the file's order of the points, worked
// out by hand from the mode, read back in the store's order.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/grib/grib_builder.h"

namespace {

// The box, its first and last points as the mode says the file scans them.
TestGrid BoxScannedAs(uint8_t mode) {
    TestGrid grid;
    grid.ScanMode = mode;
    const bool eastFirst = (mode & 0x80) != 0, southFirst = (mode & 0x40) != 0;
    grid.FirstLat = southFirst ? 45000000 : 46000000;
    grid.LastLat = southFirst ? 46000000 : 45000000;
    grid.FirstLon = eastFirst ? 12000000 : 10000000;
    grid.LastLon = eastFirst ? 10000000 : 12000000;
    return grid;
}

struct ScanCase {
    uint8_t Mode;
    float Expected[6];  // the southern row west to east, then the northern one
};

class GribScanMode : public ::testing::TestWithParam<ScanCase> {};

TEST_P(GribScanMode, PutsEveryPointInItsPlace) {
    const ScanCase& c = GetParam();
    ASSERT_TRUE(ReadFile(
        GribBuilder().Grid(BoxScannedAs(c.Mode)).Field({}, SimplePacking({0, 1, 2, 3, 4, 5})).Finish()))
        << TestStore().Error;
    const GribField& f = TestStore().Fields[0];
    EXPECT_EQ(f.Grid.ScanMode, c.Mode);
    EXPECT_DOUBLE_EQ(f.Grid.FirstLat, 45);
    EXPECT_DOUBLE_EQ(f.Grid.LastLat, 46);
    EXPECT_DOUBLE_EQ(f.Grid.FirstLon, 10);
    EXPECT_DOUBLE_EQ(f.Grid.LastLon, 12);
    EXPECT_EQ(FieldValues(f), std::vector<float>(c.Expected, c.Expected + 6));
}

INSTANTIATE_TEST_SUITE_P(Modes, GribScanMode,
                         ::testing::Values(
                             // Rows of consecutive points: +i or -i, northward (+j) or southward.
                             ScanCase{0x00, {3, 4, 5, 0, 1, 2}}, ScanCase{0x40, {0, 1, 2, 3, 4, 5}},
                             ScanCase{0x80, {5, 4, 3, 2, 1, 0}}, ScanCase{0xC0, {2, 1, 0, 5, 4, 3}},
                             // Columns of consecutive points (j consecutive).
                             ScanCase{0x20, {1, 3, 5, 0, 2, 4}}, ScanCase{0x60, {0, 2, 4, 1, 3, 5}},
                             ScanCase{0xA0, {5, 3, 1, 4, 2, 0}}, ScanCase{0xE0, {4, 2, 0, 5, 3, 1}},
                             // Alternating rows: the second row runs back.
                             ScanCase{0x10, {5, 4, 3, 0, 1, 2}}, ScanCase{0x50, {0, 1, 2, 5, 4, 3}},
                             ScanCase{0x90, {3, 4, 5, 2, 1, 0}}, ScanCase{0xD0, {2, 1, 0, 3, 4, 5}}),
                         [](const ::testing::TestParamInfo<ScanCase>& info) {
                             char name[8];
                             std::snprintf(name, sizeof name, "0x%02X", info.param.Mode);
                             return std::string(name).substr(2);
                         });

TEST(GribScan, ABitmapFollowsTheFilesOrder) {
    // Eastward first point, southward rows: the file's second point is the middle of the
    // northern row, its fifth the middle of the southern one.
    const TestBitmap holes{0, {true, false, true, true, false, true}};
    ASSERT_TRUE(ReadFile(
        GribBuilder().Grid(BoxScannedAs(0x80)).Field({}, SimplePacking({0, 1, 2, 3}), holes).Finish()))
        << TestStore().Error;
    const std::vector<float> got = FieldValues(TestStore().Fields[0]);
    EXPECT_EQ(got[0], 3);
    EXPECT_TRUE(std::isnan(got[1]));
    EXPECT_EQ(got[2], 2);
    EXPECT_EQ(got[3], 1);
    EXPECT_TRUE(std::isnan(got[4]));
    EXPECT_EQ(got[5], 0);
}

TEST(GribScan, AGridOfOneRowOrOneColumn) {
    TestGrid row = BoxScannedAs(0x00);
    row.Rows = 1;
    row.LastLat = row.FirstLat;
    ASSERT_TRUE(ReadFile(GribBuilder().Grid(row).Field({}, SimplePacking({7, 8, 9})).Finish()))
        << TestStore().Error;
    EXPECT_DOUBLE_EQ(TestStore().Fields[0].Grid.DeltaLat, 1);  // as given
    EXPECT_EQ(FieldValues(TestStore().Fields[0]), (std::vector<float>{7, 8, 9}));

    TestGrid column = BoxScannedAs(0x20);
    column.Columns = 1;
    column.LastLon = column.FirstLon;
    ASSERT_TRUE(ReadFile(GribBuilder().Grid(column).Field({}, SimplePacking({7, 8})).Finish()))
        << TestStore().Error;
    EXPECT_EQ(FieldValues(TestStore().Fields[0]), (std::vector<float>{8, 7}));
}

}  // namespace
