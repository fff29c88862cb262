// The texts of a field for a listing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "grib/grib.h"

namespace {

// The field every case starts from and then edits: discipline 0, category 2, number 2 prints as
// UGRD, and the level value 85000 under type 100 prints as 850 hPa.
GribField ServiceField() {
    GribField f{};
    f.Discipline = 0;
    f.Category = 2;
    f.Number = 2;
    f.LevelType = 100;
    f.LevelValue = 85000;
    f.Reference = {2026, 12, 13, 12, 0, 0};
    f.ForecastHours = 3;
    // Columns, rows, first and last latitude, first and last longitude, both steps, then scan
    // mode; 25 columns at 0.25 deg span 356 to 362, so the last longitude 2 is that wrap, shown as
    // 2.00E.
    f.Grid = {25, 25, 44, 50, 356, 2, 0.25, 0.25, 0x00, false};
    f.PackingTemplate = 3;
    f.SpatialOrder = 2;
    f.BitsPerValue = 12;
    return f;
}

// Any field writer, given a 200-char buffer; the check expects true, meaning the whole text fit.
template <typename Text>
std::string TextOf(Text text, const GribField& field) {
    char out[200];
    EXPECT_TRUE(text(field, out, sizeof out));
    return out;
}

// Same as TextOf, but for a writer that takes a grid rather than a field.
std::string GridText(const GribGrid& grid) {
    char out[200];
    EXPECT_TRUE(GribGridText(grid, out, sizeof out));
    return out;
}

TEST(GribText, ParametersByTheServicesNames) {
    struct Case {
        uint8_t Discipline, Category, Number;
        const char* Text;
    } cases[] = {{0, 2, 2, "UGRD"}, {0, 2, 3, "VGRD"},  {0, 0, 0, "TMP"},     {0, 1, 1, "RH"},
                 {0, 3, 5, "HGT"},  {0, 2, 8, "0/2/8"}, {10, 0, 3, "10/0/3"}, {2, 0, 0, "2/0/0"}};
    // Numbers without a known name fall back to discipline/category/number, as 0/2/8 and 10/0/3
    // show.
    for (const Case& c : cases) {
        GribField f = ServiceField();
        f.Discipline = c.Discipline;
        f.Category = c.Category;
        f.Number = c.Number;
        EXPECT_EQ(TextOf(GribParameterText, f), c.Text);
    }
}

TEST(GribText, Levels) {
    struct Case {
        uint8_t Type;
        double Value;
        const char* Text;
    } cases[] = {{100, 85000, "850 hPa"},       {100, 92500, "925 hPa"},  {100, 150, "1.5 hPa"},
                 {103, 2, "level type 103: 2"}, {1, NAN, "level type 1"}, {100, NAN, "level type 100"}};
    // Type 100 values are in Pa and divided by 100, so 150 gives 1.5 hPa; other types print type
    // and value, and a NaN value leaves only the type, even for 100.
    for (const Case& c : cases) {
        GribField f = ServiceField();
        f.LevelType = c.Type;
        f.LevelValue = c.Value;
        EXPECT_EQ(TextOf(GribLevelText, f), c.Text);
    }
}

// Longitudes may come negative or above 180: 190 reads 170.00W, 181 reads 179.00W; unequal steps
// print both, as 0.5 x 1.
TEST(GribText, GridsSouthWestToNorthEastInBothConventions) {
    EXPECT_EQ(GridText(ServiceField().Grid), "0.25 deg 25 x 25, 44.00N 4.00W to 50.00N 2.00E");
    EXPECT_EQ(GridText({29, 13, 45, 51, -10, 4, 0.5, 0.5, 0x40, false}),
              "0.5 deg 29 x 13, 45.00N 10.00W to 51.00N 4.00E");
    EXPECT_EQ(GridText({21, 11, -60, -50, 170, -170, 1, 1, 0, false}),
              "1 deg 21 x 11, 60.00S 170.00E to 50.00S 170.00W");
    EXPECT_EQ(GridText({21, 11, 50, 60, 170, 190, 1, 1, 0, false}),
              "1 deg 21 x 11, 50.00N 170.00E to 60.00N 170.00W");
    EXPECT_EQ(GridText({3, 2, 0, 1, 180, 181, 0.5, 1, 0, false}),
              "0.5 x 1 deg 3 x 2, 0.00N 180.00E to 1.00N 179.00W");
}

TEST(GribText, Packings) {
    struct Case {
        uint16_t Template;
        uint8_t Order;
        bool Constant;
        const char* Text;
    } cases[] = {{0, 0, false, "simple"},
                 {2, 0, false, "complex"},
                 {3, 1, false, "complex, spatial differencing order 1"},
                 {3, 2, false, "complex, spatial differencing order 2"},
                 {3, 0, false, "complex, spatial differencing order 0 (none)"},
                 {0, 0, true, "constant"},
                 {3, 2, true, "constant"}};
    // Constant wins over any template; order 0 under template 3 is spelled out as none.
    for (const Case& c : cases) {
        GribField f = ServiceField();
        f.PackingTemplate = c.Template;
        f.SpatialOrder = c.Order;
        f.Constant = c.Constant;
        EXPECT_EQ(TextOf(GribPackingText, f), c.Text);
    }
}

TEST(GribText, ReferenceTimesAndForecastHours) {
    struct Case {
        uint8_t Hour, Minute;
        double Hours;
        const char* Text;
    } cases[] = {{12, 0, 3, "2026-12-13 12Z +3 h"},
                 {0, 0, 0, "2026-12-13 00Z +0 h"},
                 {6, 30, 1.5, "2026-12-13 06:30Z +1.5 h"},
                 {18, 0, -6, "2026-12-13 18Z -6 h"},
                 {18, 0, 384, "2026-12-13 18Z +384 h"}};
    // Minutes appear only when nonzero, and hours keep their fraction and sign.
    for (const Case& c : cases) {
        GribField f = ServiceField();
        f.Reference.Hour = c.Hour;
        f.Reference.Minute = c.Minute;
        f.ForecastHours = c.Hours;
        EXPECT_EQ(TextOf(GribTimeText, f), c.Text);
    }
}

// Parameter, level, time, grid and packing are joined by two spaces.
TEST(GribText, AFieldOnOneLineAndCutToTheBuffer) {
    EXPECT_EQ(
        TextOf(GribFieldText, ServiceField()),
        "UGRD 850 hPa  2026-12-13 12Z +3 h  0.25 deg 25 x 25, 44.00N 4.00W to 50.00N 2.00E  complex, spatial "
        "differencing order 2");
    char small[10];
    // Fill with 'x' so an unterminated write would show.
    std::memset(small, 'x', sizeof small);
    // Ten chars hold nine of text plus the terminator; a cut text returns false but stays
    // terminated.
    EXPECT_FALSE(GribFieldText(ServiceField(), small, sizeof small));
    EXPECT_STREQ(small, "UGRD 850 ");
    // Size zero returns false and writes nothing, so the 'U' from the call above remains.
    EXPECT_FALSE(GribParameterText(ServiceField(), small, 0));
    EXPECT_EQ(small[0], 'U');  // nothing written to an empty buffer
}

}  // namespace
