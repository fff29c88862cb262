// The fixtures of tests/grib/fixtures, packed by g2c and ecCodes (make-fixtures.sh): what each
// holds, a few values as ecCodes reads them, and the shapes of the service's answer. Every
// value of every fixture is checked against ecCodes and g2c by scripts/test.d/06-grib-agreement.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/grib/grib_builder.h"

namespace {

// The checkout, from this file's own path.
std::string FixturePath(const char* name) {
    const std::string file = __FILE__;
    const std::string tail = "grib_fixtures_test.cpp";
    EXPECT_EQ(file.substr(file.size() - tail.size()), tail);
    return file.substr(0, file.size() - tail.size()) + "fixtures/" + name;
}

std::vector<uint8_t> Fixture(const char* name) {
    std::vector<uint8_t> bytes;
    std::FILE* file = std::fopen(FixturePath(name).c_str(), "rb");
    EXPECT_NE(file, nullptr) << FixturePath(name);
    if (file == nullptr) return bytes;
    uint8_t buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    std::fclose(file);
    return bytes;
}

std::string Listing(const GribField& field) {
    char line[256];
    EXPECT_TRUE(GribFieldText(field, line, sizeof line));
    return line;
}

TEST(GribFixtures, EachReadsWhole) {
    struct Case {
        const char* Name;
        size_t Fields;
        uint32_t Missing;  // over all fields
        const char* FirstListing;
    } cases[] = {
        {"gfs-like.grib2", 55, 0,
         "UGRD 925 hPa  2026-12-13 12Z +3 h  0.25 deg 25 x 25, 44.00N 4.00W to 50.00N 2.00E  complex, "
         "spatial differencing order 2"},
        {"simple-0360-across-0.grib2", 3, 0,
         "TMP 850 hPa  2026-12-13 12Z +6 h  0.5 deg 29 x 13, 45.00N 10.00W to 51.00N 4.00E  simple"},
        {"complex-180-across-0.grib2", 3, 0,
         "TMP 850 hPa  2026-12-13 12Z +6 h  0.5 deg 29 x 13, 45.00N 10.00W to 51.00N 4.00E  complex"},
        {"spatial1-0360-across-180.grib2", 3, 0,
         "TMP 850 hPa  2026-12-13 12Z +6 h  1 deg 21 x 11, 50.00N 170.00E to 60.00N 170.00W  complex, "
         "spatial differencing order 1"},
        {"spatial2-180-across-180.grib2", 3, 0,
         "TMP 850 hPa  2026-12-13 12Z +6 h  1 deg 21 x 11, 50.00N 170.00E to 60.00N 170.00W  complex, "
         "spatial differencing order 2"},
        {"bitmap.grib2", 3, 39,
         "TMP 700 hPa  2026-12-13 12Z +0 h  0.5 deg 9 x 7, 45.00N 0.00E to 48.00N 4.00E  simple"},
        {"missing.grib2", 4, 52,
         "TMP 500 hPa  2026-12-13 12Z +0 h  0.5 deg 9 x 7, 45.00N 0.00E to 48.00N 4.00E  complex"},
        {"scan-modes.grib2", 12, 0,
         "TMP 850 hPa  2026-12-13 12Z +0 h  0.5 deg 7 x 5, 40.00N 10.00E to 42.00N 13.00E  simple"},
        {"constant.grib2", 3, 0,
         "TMP 850 hPa  2026-12-13 12Z +0 h  0.5 deg 9 x 7, 45.00N 0.00E to 48.00N 4.00E  constant"},
        {"several-fields.grib2", 6, 0,
         "TMP 300 hPa  2026-12-13 12Z +12 h  0.5 deg 9 x 7, 45.00N 0.00E to 48.00N 4.00E  complex, spatial "
         "differencing order 2"},
        {"eccodes-packing.grib2", 3, 0,
         "UGRD 925 hPa  2026-12-13 12Z +3 h  0.25 deg 25 x 25, 44.00N 4.00W to 50.00N 2.00E  simple"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(ReadFile(Fixture(c.Name))) << c.Name << ": " << TestStore().Error;
        const GribStore& store = TestStore();
        EXPECT_EQ(store.FieldCount, c.Fields) << c.Name;
        uint32_t missing = 0;
        for (size_t i = 0; i < store.FieldCount; ++i) missing += store.Fields[i].MissingCount;
        EXPECT_EQ(missing, c.Missing) << c.Name;
        EXPECT_EQ(Listing(store.Fields[0]), c.FirstListing) << c.Name;
    }
}

TEST(GribFixtures, TheServicesAnswerHasItsLevelsVariablesAndShapes) {
    ASSERT_TRUE(ReadFile(Fixture("gfs-like.grib2"))) << TestStore().Error;
    const GribStore& store = TestStore();
    ASSERT_EQ(store.FieldCount, 55u);
    const double levels[] = {925, 850, 700, 600, 500, 400, 300, 250, 200, 150, 100};
    const char* const names[] = {"UGRD", "VGRD", "TMP", "RH", "HGT"};
    for (size_t i = 0; i < 55; ++i) {
        const GribField& f = store.Fields[i];
        char name[16];
        GribParameterText(f, name, sizeof name);
        EXPECT_STREQ(name, names[i % 5]) << i;
        EXPECT_EQ(f.LevelValue, levels[i / 5] * 100) << i;
        EXPECT_EQ(f.Grid.Columns, 25u);
        EXPECT_EQ(f.Grid.Rows, 25u);
        EXPECT_GT(f.GroupCount, 10u) << i;  // many groups, as the service packs them
    }
    // As ecCodes reads the eastward wind at 250 hPa: 63.7 at 48N 0E, 63.9 at 0.25E, 64.3 and
    // 64.5 a row north. Between the four, their mean.
    const GribField* wind = GribFind(store, 0, 2, 2, 100, 25000);
    ASSERT_NE(wind, nullptr);
    uint32_t column = 0;
    ASSERT_TRUE(GribNearestColumn(wind->Grid, 0, column));
    EXPECT_EQ(column, 16u);  // 356E + 16 x 0.25
    float value = 0;
    ASSERT_TRUE(GribValueAt(store, *wind, column, 16, value));
    EXPECT_NEAR(value, 63.7, 0.05 + 1e-5);
    double between = 0;
    ASSERT_TRUE(GribInterpolate(store, *wind, 48.125, 0.125, between));
    EXPECT_NEAR(between, (63.7 + 63.9 + 64.3 + 64.5) / 4, 0.05);
    ASSERT_TRUE(GribInterpolate(store, *wind, 48.125, 360.125, between));
    EXPECT_NEAR(between, (63.7 + 63.9 + 64.3 + 64.5) / 4, 0.05);

    // Heights rise and temperatures fall with height, the wind is strongest near 250 hPa.
    for (size_t level = 1; level < 11; ++level) {
        float lower = 0, upper = 0;
        GribValueAt(store, store.Fields[(level - 1) * 5 + 4], 12, 12, lower);
        GribValueAt(store, store.Fields[level * 5 + 4], 12, 12, upper);
        EXPECT_GT(upper, lower) << levels[level];
        GribValueAt(store, store.Fields[(level - 1) * 5 + 2], 12, 12, lower);
        GribValueAt(store, store.Fields[level * 5 + 2], 12, 12, upper);
        EXPECT_LE(upper, lower + 1) << levels[level];
    }
}

TEST(GribFixtures, EveryCutOfARealFileIsRefused) {
    const std::vector<uint8_t> file = Fixture("several-fields.grib2");
    ASSERT_TRUE(ReadFile(file)) << TestStore().Error;
    // Five fields on two grids, then a message of its own: a cut just after the first is a file.
    size_t firstMessage = 0;
    for (size_t i = 8; i < 16; ++i) firstMessage = (firstMessage << 8) | file[i];
    for (size_t size = 0; size < file.size(); ++size) {
        const std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<ptrdiff_t>(size));
        EXPECT_EQ(ReadFile(cut), size == firstMessage) << size << ": " << TestStore().Error;
    }
}

TEST(GribFixtures, AServiceMessageWithAnyByteChangedIsReadOrRefusedSafely) {
    // One message of many groups and second-order differencing: a flip in the group
    // descriptions moves everything after it. Under the sanitizers a read past the bytes fails.
    const std::vector<uint8_t> file = Fixture("gfs-like.grib2");
    size_t length = 0;
    for (size_t i = 8; i < 16; ++i) length = (length << 8) | file[i];
    const std::vector<uint8_t> message(file.begin(), file.begin() + static_cast<ptrdiff_t>(length));
    int refused = 0;
    for (size_t at = 0; at < message.size(); ++at) {
        for (uint8_t flip : {0x01, 0x08, 0x80, 0xFF}) {
            std::vector<uint8_t> bad = message;
            bad[at] ^= flip;
            if (!ReadFile(bad)) {
                ++refused;
                continue;
            }
            const GribField& f = TestStore().Fields[0];
            EXPECT_EQ(TestStore().FieldCount, 1u);
            EXPECT_EQ(f.ValueCount, f.Grid.Columns * f.Grid.Rows);
        }
    }
    EXPECT_GT(refused, 0);
}

}  // namespace
