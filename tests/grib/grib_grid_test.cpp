// Positions and interpolation on a field's grid, for boxes given in both longitude
// conventions and across 0 and 180 degrees. Each grid holds f(x, y) = 10 x + y + 5 x y at
// the point x columns east of its western one and y rows north of its southern one: bilinear
// interpolation gives f itself anywhere between the points, so the expected values are f's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/grib/grib_builder.h"

namespace {

double F(double x, double y) { return 10 * x + y + 5 * x * y; }

// Five columns one degree apart from firstLon to lastLon (as the file gives them), three
// rows from 10N to 12N, scanned west to east and south to north: the file's order is the
// store's. holes: points (normalised indexes) the bitmap leaves out.
const GribField& ReadBox(int32_t firstLon, int32_t lastLon, std::vector<size_t> holes = {}) {
    TestGrid grid;
    grid.Columns = 5;
    grid.Rows = 3;
    grid.FirstLat = 10000000;
    grid.LastLat = 12000000;
    grid.FirstLon = firstLon * 1000000;
    grid.LastLon = lastLon * 1000000;
    grid.ScanMode = 0x40;
    TestBitmap bitmap;
    std::vector<uint32_t> packed;
    for (size_t i = 0; i < 15; ++i) {
        const bool hole = std::find(holes.begin(), holes.end(), i) != holes.end();
        if (!holes.empty()) bitmap.Present.push_back(!hole);
        if (!hole) packed.push_back(static_cast<uint32_t>(F(i % 5, i / 5)));
    }
    if (!holes.empty()) bitmap.Indicator = 0;
    const bool read = ReadFile(GribBuilder().Grid(grid).Field({}, SimplePacking(packed), bitmap).Finish());
    EXPECT_TRUE(read) << TestStore().Error;
    return TestStore().Fields[0];
}

struct Query {
    double Lat, Lon;
    bool Inside;
    double X, Y;  // columns east of the western one, rows north of the southern one
};

void ExpectInterpolation(const GribField& field, const std::vector<Query>& queries, const char* box) {
    for (const Query& q : queries) {
        double value = -1;
        const bool inside = GribInterpolate(TestStore(), field, q.Lat, q.Lon, value);
        EXPECT_EQ(inside, q.Inside) << box << " at " << q.Lat << ", " << q.Lon;
        if (inside && q.Inside) {
            EXPECT_NEAR(value, F(q.X, q.Y), 1e-9) << box << " at " << q.Lat << ", " << q.Lon;
        }
    }
}

// The same queries in either convention: -1.5 and 358.5 are one longitude.
const std::vector<Query> ACROSS_0 = {
    {10, -2, true, 0, 0},          {11.5, -1.5, true, 0.5, 1.5},
    {11.5, 358.5, true, 0.5, 1.5}, {10.25, 0.25, true, 2.25, 0.25},
    {12, 2, true, 4, 2},           {12, 362, true, 4, 2},
    {10, -362, true, 0, 0},        {10, 2.01, false, 0, 0},
    {10, -2.01, false, 0, 0},      {9.99, 0, false, 0, 0},
    {12.01, 0, false, 0, 0},       {NAN, 0, false, 0, 0},
    {10, NAN, false, 0, 0},        {10, 180, false, 0, 0},
};
const std::vector<Query> ACROSS_180 = {
    {11, 179.5, true, 1.5, 1}, {11, -179.5, true, 2.5, 1}, {11, 180.5, true, 2.5, 1},
    {11, 180, true, 2, 1},     {11, -180, true, 2, 1},     {10, 182, true, 4, 0},
    {10, -178, true, 4, 0},    {10, 177.9, false, 0, 0},   {10, -177.9, false, 0, 0},
    {10, 0, false, 0, 0},
};

TEST(GribInterpolate, ABoxAcrossZeroInEitherConvention) {
    ExpectInterpolation(ReadBox(358, 2), ACROSS_0, "358..2");
    ExpectInterpolation(ReadBox(-2, 2), ACROSS_0, "-2..2");
    EXPECT_DOUBLE_EQ(ReadBox(358, 2).Grid.DeltaLon, 1);
}

TEST(GribInterpolate, ABoxAcross180InEitherConvention) {
    ExpectInterpolation(ReadBox(178, 182), ACROSS_180, "178..182");
    ExpectInterpolation(ReadBox(178, -178), ACROSS_180, "178..-178");
}

TEST(GribInterpolate, APointWithoutAValueIsNeededOnlyWhereItWeighs) {
    // The hole is the point 1 column east and 1 row north of the south-west corner (-1, 11).
    const GribField& field = ReadBox(-2, 2, {6});
    EXPECT_EQ(field.MissingCount, 1u);
    ExpectInterpolation(field,
                        {{11, -1, false, 0, 0},
                         {11.5, -1.5, false, 0, 0},
                         {10.5, -1.5, false, 0, 0},
                         {11, -2, true, 0, 1},
                         {10.5, -2, true, 0, 0.5},
                         {10, -1.5, true, 0.5, 0},
                         {11, -0.5, false, 0, 0},
                         {11, 0, true, 2, 1}},
                        "a hole");
}

TEST(GribInterpolate, AGridRoundTheEarthJoinsItsLastColumnToItsFirst) {
    TestGrid grid;
    grid.Columns = 4;  // 0, 90, 180, 270
    grid.Rows = 2;
    grid.FirstLat = 0;
    grid.LastLat = 10000000;
    grid.FirstLon = 0;
    grid.LastLon = 270000000;
    grid.DeltaLon = 90000000;
    grid.DeltaLat = 10000000;
    grid.ScanMode = 0x40;
    ASSERT_TRUE(
        ReadFile(GribBuilder().Grid(grid).Field({}, SimplePacking({0, 10, 20, 30, 1, 11, 21, 31})).Finish()))
        << TestStore().Error;
    const GribField& field = TestStore().Fields[0];
    EXPECT_TRUE(field.Grid.WrapsAround);
    double value = 0;
    ASSERT_TRUE(GribInterpolate(TestStore(), field, 0, 315, value));
    EXPECT_DOUBLE_EQ(value, 15);  // halfway from 270 (30) round to 0 (0)
    ASSERT_TRUE(GribInterpolate(TestStore(), field, 5, -45, value));
    EXPECT_DOUBLE_EQ(value, 15.5);
    uint32_t column = 9;
    ASSERT_TRUE(GribNearestColumn(field.Grid, -40, column));
    EXPECT_EQ(column, 0u);

    // The same grid closing on itself (0 to 360, five columns) needs no joining.
    grid.Columns = 5;
    grid.LastLon = 360000000;
    ASSERT_TRUE(ReadFile(
        GribBuilder().Grid(grid).Field({}, SimplePacking({0, 10, 20, 30, 0, 1, 11, 21, 31, 1})).Finish()))
        << TestStore().Error;
    EXPECT_FALSE(TestStore().Fields[0].Grid.WrapsAround);
    ASSERT_TRUE(GribInterpolate(TestStore(), TestStore().Fields[0], 0, 315, value));
    EXPECT_DOUBLE_EQ(value, 15);
}

TEST(GribGridPositions, ColumnsKeepTheFilesConvention) {
    struct Case {
        int32_t First, Last;
        double Longitudes[5];
    } cases[] = {
        {358, 2, {358, 359, 0, 1, 2}},
        {-2, 2, {-2, -1, 0, 1, 2}},
        {178, -178, {178, 179, 180, -179, -178}},
        {178, 182, {178, 179, 180, 181, 182}},
    };
    for (const Case& c : cases) {
        const GribField& field = ReadBox(c.First, c.Last);
        for (uint32_t column = 0; column < 5; ++column)
            EXPECT_DOUBLE_EQ(GribColumnLongitude(field.Grid, column), c.Longitudes[column])
                << c.First << ".." << c.Last << " column " << column;
        EXPECT_DOUBLE_EQ(GribRowLatitude(field.Grid, 0), 10);
        EXPECT_DOUBLE_EQ(GribRowLatitude(field.Grid, 2), 12);
    }
}

TEST(GribGridPositions, NearestColumnAndFractionalPositions) {
    const GribGrid grid = ReadBox(358, 2).Grid;
    struct Case {
        double Lon;
        bool Found;
        uint32_t Column;
    } cases[] = {{-2.4, true, 0}, {357.6, true, 0}, {-2.6, false, 0}, {0.4, true, 2},
                 {2.4, true, 4},  {2.6, false, 0},  {180, false, 0},  {NAN, false, 0}};
    for (const Case& c : cases) {
        uint32_t column = 99;
        EXPECT_EQ(GribNearestColumn(grid, c.Lon, column), c.Found) << c.Lon;
        if (c.Found) {
            EXPECT_EQ(column, c.Column) << c.Lon;
        }
    }
    double x = 0, y = 0;
    ASSERT_TRUE(GribColumnOf(grid, 359.25, x));
    EXPECT_DOUBLE_EQ(x, 1.25);
    ASSERT_TRUE(GribRowOf(grid, 11.75, y));
    EXPECT_DOUBLE_EQ(y, 1.75);
    EXPECT_FALSE(GribRowOf(grid, 12.5, y));

    float value = 0;
    const GribField& holed = ReadBox(358, 2, {6});
    EXPECT_TRUE(GribValueAt(TestStore(), holed, 4, 2, value));
    EXPECT_EQ(value, F(4, 2));
    EXPECT_FALSE(GribValueAt(TestStore(), holed, 1, 1, value));
    EXPECT_FALSE(GribValueAt(TestStore(), holed, 5, 0, value));
    EXPECT_FALSE(GribValueAt(TestStore(), holed, 0, 3, value));
}

}  // namespace
