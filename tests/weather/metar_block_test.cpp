// A report merged into a block (checked through the cells the window shows), the
// default block, and the encoder.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "display/row_format.h"
#include "weather/metar.h"

namespace {

// Each test gets one WeatherBlock, reset by SetUp. Apply merges reports into it, Cell reads it
// back the way the window shows it, and Encode writes it out as report text, so a test can chain
// several reports and read the same block after each one.
struct MetarBlockFixture : ::testing::Test {
    WeatherBlock block{};

    // The default is EGLL at elevation 0. Tests that need another station or height either
    // overwrite the bytes with SetIcao or SetElevationMetres, or call MetarDefaultBlock again.
    void SetUp() override { MetarDefaultBlock("EGLL", 0, &block); }

    // Both decode and merge must return 1, and a failure message carries the report text. An
    // ASSERT that fails inside this helper ends only the helper, so the test goes on with a block
    // this report did not change.
    void Apply(const std::string& text) {
        MetarReport r;
        ASSERT_EQ(MetarDecode(text.data(), text.size(), &r), 1) << text;
        ASSERT_EQ(MetarApply(r, &block), 1) << text;
    }
    // An empty runway buffer and a default request leave the cell to depend on the block alone.
    // When FormatCell gives no text, a marker string is returned, so the comparison fails with a
    // readable value instead of reading the unfilled buffer.
    std::string Cell(ListKind kind, int32_t row, int32_t column) {
        const RunwayBuffer runways{};
        const StationRequest request{};
        char text[CELL_TEXT_SIZE];
        if (!FormatCell(block, runways, request, kind, row, column, text, sizeof text)) return "<no text>";
        return text;
    }
    // The default time is day 26 at 12:50, which is why every expected text carries 261250Z
    // whatever time the applied report gave.
    std::string Encode(MetarTime time = {26, 12, 50}) {
        char text[METAR_TEXT_SIZE];
        EXPECT_EQ(MetarEncode(block, time, text, sizeof text), 1);
        return text;
    }
    // Exactly four bytes are copied with no terminator, so a four-character code fills the whole
    // station field.
    void SetIcao(const char* icao) { std::memcpy(block.Bytes + OFS_ICAO, icao, 4); }
    // The elevation is stored as metres scaled by 65536, so 100 m is stored as 6553600. Only
    // heights whose product fits an int32 can be set this way.
    void SetElevationMetres(int32_t metres) { StoreI32(block.Bytes + OFS_ELEVATION, metres * 65536); }
};

// ---- The default block --------------------------------------------------------------

TEST_F(MetarBlockFixture, DefaultBlockIsACalmStationAtItsElevation) {
    // The station is created at 5434 with calm wind, standard pressure and visibility, one wind
    // layer, one temperature layer and no cloud.
    MetarDefaultBlock("KDEN", 5434, &block);
    EXPECT_EQ(Cell(LIST_STATION, 0, 1), "KDEN");
    EXPECT_EQ(Cell(LIST_STATION, 0, 4), "5434");
    EXPECT_NE(BlockTimeStamp(block), 0u);
    EXPECT_EQ(Cell(LIST_PRESSURE, 0, 1), "1013.0mb (29.91\")");
    // The visibility range counts hundredths of a statute mile, so the default 622 shows as 6.2sm.
    EXPECT_EQ(Cell(LIST_VISIBILITY, 0, 3), "6.2sm");
    EXPECT_EQ(BlockWindCount(block), 1);
    EXPECT_EQ(Cell(LIST_WINDS, 0, 2), "0kn");
    EXPECT_EQ(Cell(LIST_WINDS, 0, 4), "0kn");
    EXPECT_EQ(BlockTemperatureCount(block), 1);
    // 5434 ft is 1656.3 m and is kept as 1656 m, which converts back to 5433.07 ft, one foot below
    // the station figure.
    EXPECT_EQ(Cell(LIST_TEMPERATURE, 0, 1), "5433ft");  // whole metres
    EXPECT_EQ(Cell(LIST_TEMPERATURE, 0, 2), "15C (59F)");
    EXPECT_EQ(BlockCloudCount(block), 0);
    EXPECT_EQ(BlockUpperVisibilityCount(block), 0);

    // A two-character identifier checks that the station field ends early with a zero and still
    // shows as the short code.
    MetarDefaultBlock("K1", 0, &block);  // a short identifier ends with a 0
    EXPECT_EQ(Cell(LIST_STATION, 0, 1), "K1");
}

// ---- Merge --------------------------------------------------------------------------

TEST_F(MetarBlockFixture, SurfaceValuesShowAsReported) {
    // One report fills every surface value at once: wind with gust and variation, visibility,
    // light rain, two cloud layers, a temperature and dew point below zero, and a QNH.
    Apply("EGLL 261250Z 27015G25KT 240V300 0800 -RA BKN004 OVC010 M03/M05 Q0998");
    EXPECT_EQ(Cell(LIST_WINDS, 0, 2), "15kn");
    EXPECT_EQ(Cell(LIST_WINDS, 0, 3), "270T");
    EXPECT_EQ(Cell(LIST_WINDS, 0, 4), "25kn");
    // 240V300 around a mean of 270 is 30 degrees each way.
    EXPECT_EQ(Cell(LIST_WINDS, 0, 7), "30");  // the swing to either side
    // 800 m is 0.497 sm and is held as 50 hundredths, which converts back to 805 m for the metric
    // part of the cell.
    EXPECT_EQ(Cell(LIST_VISIBILITY, 0, 3), "0.5sm (805m)");
    EXPECT_EQ(Cell(LIST_TEMPERATURE, 0, 2), "-3C (28F)");
    EXPECT_EQ(Cell(LIST_TEMPERATURE, 0, 4), "-5C (24F)");
    // 998 hPa divided by 33.864 gives 29.47 inches.
    EXPECT_EQ(Cell(LIST_PRESSURE, 0, 1), "998.0mb (29.47\")");
}

// The stored figures show two forms. An excess of up to 10 kn over the mean is stored as the
// excess (10G15 stores 5, 10G20 stores 10), while a larger gap stores the gust itself (10G21
// stores 21, 0G15 stores 15). A 0 means no gust and shows as 0kn. In every case the cell shows the
// gust as reported.
TEST_F(MetarBlockFixture, TheGustShowsAsReportedWhateverItsExcess) {
    struct Case {
        const char* Wind;
        uint16_t Stored;
        const char* Shown;
    } cases[] = {{"27010G15KT", 5, "15kn"},  {"27010G20KT", 10, "20kn"}, {"27010G21KT", 21, "21kn"},
                 {"27010G45KT", 45, "45kn"}, {"27000G15KT", 15, "15kn"}, {"27010KT", 0, "0kn"}};
    // The same block takes each report in turn, so every case also checks that the next report
    // fully rewrites the surface wind layer.
    for (const Case& c : cases) {
        Apply(std::string("EGLL 261250Z ") + c.Wind + " 9999 15/10 Q1013");
        EXPECT_EQ(LoadWindLayer(WindAt(block, 0)).Gust, c.Stored) << c.Wind;
        EXPECT_EQ(Cell(LIST_WINDS, 0, 4), c.Shown) << c.Wind;
    }
}

// VRB stores direction 0 with a swing of 180 degrees each way, while 360 degrees wraps to a stored
// direction of 0 with no swing.
TEST_F(MetarBlockFixture, VariableAndNorthWinds) {
    Apply("EGLL 261250Z VRB03KT 9999 15/10 Q1013");
    EXPECT_EQ(Cell(LIST_WINDS, 0, 3), "0T");
    EXPECT_EQ(Cell(LIST_WINDS, 0, 7), "180");
    Apply("EGLL 261250Z 36010KT 9999 15/10 Q1013");
    EXPECT_EQ(LoadWindLayer(WindAt(block, 0)).Direction, 0);
    EXPECT_EQ(Cell(LIST_WINDS, 0, 7), "0");
}

// Every altimeter setting from 25.00 to 32.50 inches must survive the block's pressure unit to the
// hundredth. Every whole hectopascal from 850 to 1100 must show exactly, ending in .0.
TEST_F(MetarBlockFixture, EveryAltimeterAndWholeHectopascalShowsAsReported) {
    for (int a = 2500; a <= 3250; ++a) {
        char text[64];
        std::snprintf(text, sizeof text, "KXYZ 261250Z 27010KT 10SM 15/10 A%04d", a);
        Apply(text);
        char inches[16];
        std::snprintf(inches, sizeof inches, "(%d.%02d\")", a / 100, a % 100);
        // ASSERT stops the loop at the first failing setting rather than printing hundreds of
        // failures.
        ASSERT_NE(Cell(LIST_PRESSURE, 0, 1).find(inches), std::string::npos) << text;
    }
    for (int q = 850; q <= 1100; ++q) {
        char text[64];
        std::snprintf(text, sizeof text, "EGLL 261250Z 27010KT 9999 15/10 Q%04d", q);
        Apply(text);
        // rfind from position 0 can only match at the start, so this is a prefix test on the
        // millibar figure.
        ASSERT_EQ(Cell(LIST_PRESSURE, 0, 1).rfind(std::to_string(q) + ".0mb", 0), 0u) << text;
    }
    Apply("OIMM 262130Z 15008KT CAVOK 19/10 Q1015 A2999");  // Q is taken over A
    EXPECT_EQ(Cell(LIST_PRESSURE, 0, 1).rfind("1015.0mb", 0), 0u);
}

// The stored range is in hundredths of a statute mile. 10SM is 1000 and 1 1/2SM is 150. 5000 m is
// 3.107 sm, so it stores 311, and 30 km stores 1864. 9999, CAVOK and 10KM all stand for 10 km or
// more and store 622. M1/4SM stores the quarter mile itself, and P6SM stores the 6 miles.
TEST_F(MetarBlockFixture, VisibilityInTheBlocksUnit) {
    struct Case {
        const char* Group;
        uint16_t Range;
    } cases[] = {{"9999", 622}, {"CAVOK", 622}, {"10KM", 622},    {"30KM", 1864}, {"5000", 311},
                 {"0050", 3},   {"10SM", 1000}, {"1 1/2SM", 150}, {"M1/4SM", 25}, {"P6SM", 600}};
    for (const Case& c : cases) {
        Apply(std::string("KXYZ 261250Z 27010KT ") + c.Group + " 15/10 A2992");
        EXPECT_EQ(LoadU16(block.Bytes + OFS_BASE_VISIBILITY + VIS_RANGE), c.Range) << c.Group;
    }
    // The plain figure 9999 m is 6.213 sm and stays at 621, so only 622 and above mean 10 km or
    // more.
    EXPECT_EQ(MetarMetresToRange(9999), 621);  // a figure just below 10 km stays below
    EXPECT_EQ(MetarMetresToRange(10000), 622);
}

// Five layers of 0x5A bytes stand in the block before the report. The merge must leave exactly
// four fully written layers and zero the fifth slot, so no earlier byte survives.
TEST_F(MetarBlockFixture, CloudLayersAreReplacedAndPlacedAboveTheStation) {
    SetElevationMetres(100);
    StoreI32(block.Bytes + OFS_CLOUD_COUNT, 5);
    for (int32_t k = 0; k < 5; ++k) std::memset(CloudAt(block, k), 0x5A, CLOUD_LAYER_SIZE);
    Apply("EGLL 261250Z 27010KT 5000 -SHRA FEW010 SCT025TCU BKN040CB OVC250 15/10 Q1013");

    // With the station at 100 m, FEW010 is 304.8 m above it, so its base is 405. SCT025 gives 762
    // + 100 = 862, BKN040 gives 1219 + 100 = 1319, and OVC250 gives 7620 + 100 = 7720. Cover is in
    // eighths: FEW 2, SCT 4, BKN 6, OVC 8.
    ASSERT_EQ(BlockCloudCount(block), 4);
    struct Expected {
        uint16_t Lower, Upper;
        uint8_t Cover, Type, TopShape, PrecipType, PrecipRate;
        int16_t PrecipBase;
    } expected[] = {{405, 1005, 2, METAR_TYPE_STRATUS, 0, 0, 0, 0},
                    {862, 3862, 4, METAR_TYPE_CUMULUS, 3, 1, 1, 100},  // the lowest convective layer
                    {1319, 9319, 6, METAR_TYPE_CUMULONIMBUS, 6, 0, 0, 0},
                    {7720, 8020, 8, METAR_TYPE_CIRRUS, 0, 0, 0, 0}};
    // The fields no cloud group describes (deviation, turbulence, icing, reserved) must come out
    // zero, not 0x5A.
    for (int32_t k = 0; k < 4; ++k) {
        const CloudLayer c = LoadCloudLayer(CloudAt(block, k));
        EXPECT_EQ(c.LowerAltitude, expected[k].Lower) << k;
        EXPECT_EQ(c.UpperAltitude, expected[k].Upper) << k;
        EXPECT_EQ(c.Cover, expected[k].Cover) << k;
        EXPECT_EQ(c.Type, expected[k].Type) << k;
        EXPECT_EQ(c.TopShape, expected[k].TopShape) << k;
        EXPECT_EQ(c.PrecipType, expected[k].PrecipType) << k;
        EXPECT_EQ(c.PrecipRate, expected[k].PrecipRate) << k;
        EXPECT_EQ(c.PrecipBase, expected[k].PrecipBase) << k;
        EXPECT_EQ(c.Deviation, 0) << k;
        EXPECT_EQ(c.Turbulence, 0) << k;
        EXPECT_EQ(c.Icing, 0) << k;
        EXPECT_EQ(c.Reserved, 0) << k;
    }
    const uint8_t zero[CLOUD_LAYER_SIZE] = {};
    EXPECT_EQ(std::memcmp(CloudAt(block, 4), zero, CLOUD_LAYER_SIZE), 0);  // the freed slot
    // 405 m is 1328.7 ft, shown rounded as 1329ft.
    EXPECT_EQ(Cell(LIST_CLOUD, 0, 1), "1329ft");                           // 100 m + 1000 ft

    // VV002 is 200 ft, or 61 m, so the fog layer spans from the station's 100 m to 161 m and is
    // fully covered.
    Apply("EGLL 261250Z 27010KT 0200 FG VV002 15/15 Q1013");
    ASSERT_EQ(BlockCloudCount(block), 1);
    const CloudLayer fog = LoadCloudLayer(CloudAt(block, 0));
    EXPECT_EQ(fog.LowerAltitude, 100);  // on the ground, up to the vertical visibility
    EXPECT_EQ(fog.UpperAltitude, 161);
    EXPECT_EQ(fog.Cover, 8);

    // CAVOK counts as a statement about the sky and empties every cloud layer.
    Apply("EGLL 261250Z 27010KT CAVOK 15/10 Q1013");
    EXPECT_EQ(BlockCloudCount(block), 0);
}

TEST_F(MetarBlockFixture, WhatTheReportDoesNotDescribeIsKept) {
    // Upper layers, turbulence, shear, drift, upper visibility and the bytes not interpreted.
    StoreI32(block.Bytes + OFS_WIND_COUNT, 2);
    StoreWindLayer(WindAt(block, 0), {600, 5, 0, 0, 3, 2, 0, 0, 150});
    StoreWindLayer(WindAt(block, 1), {3000, 40, 0, 16384, 1, 0, 910, 0, 0});
    StoreI32(block.Bytes + OFS_TEMPERATURE_COUNT, 2);
    StoreTemperatureLayer(TemperatureAt(block, 0), {0, 10, 8, 2});
    StoreTemperatureLayer(TemperatureAt(block, 1), {1500, 0, 2, -8});
    StoreI32(block.Bytes + OFS_UPPER_VISIBILITY_COUNT, 1);
    StoreVisibilityLayer(UpperVisibilityAt(block, 0), {6000, 1500, 1500, 0});
    StoreI16(block.Bytes + OFS_PRESSURE + PRS_DRIFT, -24);
    StoreI32(block.Bytes + OFS_CLOUD_COUNT, 1);
    StoreCloudLayer(CloudAt(block, 0), {1300, 1000, 60, 3, 9, 1, 0, 0, 0, 0, 3, 0});
    // Distinct byte patterns in the header and in the reserved run make any write there show up in
    // the comparisons below.
    for (uint32_t i = 0; i < 8; ++i) block.Bytes[OFS_HEADER + i] = static_cast<uint8_t>(0xE0 + i);
    for (uint32_t i = 0; i < 12; ++i) block.Bytes[OFS_RESERVED896 + i] = static_cast<uint8_t>(0xB0 + i);
    // The copy is taken after all the setup, so each comparison isolates what the merge alone
    // changed.
    WeatherBlock before = block;

    Apply("EGLL 261250Z 18020KT 4000 22/11 Q1020");  // no sky group: the clouds stay
    const WindLayer surface = LoadWindLayer(WindAt(block, 0));
    EXPECT_EQ(surface.Turbulence, 3);
    EXPECT_EQ(surface.Shear, 2);
    EXPECT_EQ(surface.UpperAltitude, 600);
    EXPECT_EQ(surface.GapAbove, 150);
    EXPECT_EQ(LoadTemperatureLayer(TemperatureAt(block, 0)).DayNightVariation, 8);
    // The second wind layer and the second temperature layer lie above the surface and must match
    // byte for byte.
    EXPECT_EQ(std::memcmp(WindAt(block, 1), WindAt(before, 1), WIND_LAYER_SIZE), 0);
    EXPECT_EQ(std::memcmp(TemperatureAt(block, 1), TemperatureAt(before, 1), TEMPERATURE_LAYER_SIZE), 0);
    // The four bytes of count and the one cloud layer after them are compared as a single run.
    EXPECT_EQ(
        std::memcmp(block.Bytes + OFS_CLOUD_COUNT, before.Bytes + OFS_CLOUD_COUNT, 4 + CLOUD_LAYER_SIZE), 0);
    // Everything from the upper visibility count to the end of the block is compared in one run.
    EXPECT_EQ(std::memcmp(block.Bytes + OFS_UPPER_VISIBILITY_COUNT, before.Bytes + OFS_UPPER_VISIBILITY_COUNT,
                          WEATHER_BLOCK_SIZE - OFS_UPPER_VISIBILITY_COUNT),
              0);
    // The merge does not restamp the block, so the earlier time stamp is still there.
    EXPECT_EQ(std::memcmp(block.Bytes, before.Bytes, OFS_PRESSURE), 0);  // header, station, stamp
    // The QNH changes to 1020, but the drift stored beside it is kept.
    EXPECT_EQ(LoadI16(block.Bytes + OFS_PRESSURE + PRS_DRIFT), -24);
    EXPECT_EQ(std::memcmp(block.Bytes + OFS_RESERVED896, before.Bytes + OFS_RESERVED896, 12), 0);
}

// The precipitation a report gives is what the clouds carry afterwards, none where it gives
// none, whether the report replaces the layers or (without a cloud group) leaves them.
TEST_F(MetarBlockFixture, TheCloudsCarryTheReportsPrecipitationOnly) {
    struct Precipitation {
        uint8_t Type, Rate;
    };
    struct Case {
        const char* Report;
        int32_t Layers;
        Precipitation Carried[3];  // by each layer afterwards
    };
    constexpr uint8_t RAIN = METAR_PRECIP_RAIN, SNOW = METAR_PRECIP_SNOW;
    // Rates read as 1 for light, 3 for moderate and 5 for heavy. The snow and the heavy rain go to
    // the overcast second layer, while the shower goes to the third layer, the CB. BR alone, or no
    // weather at all, clears the precipitation from every kept layer.
    const Case cases[] = {
        // No cloud group: the layers stay, the one the report's precipitation falls from carries it.
        {"KHTL 261255Z AUTO 25019G31KT 3/4SM -SN BR M02/M03 A2939", 3, {{0, 0}, {SNOW, 1}, {0, 0}}},
        {"EGLL 261250Z 27010KT 3000 +RA 15/10 Q1013", 3, {{0, 0}, {RAIN, 5}, {0, 0}}},
        {"EGLL 261250Z 27010KT 3000 -SHRA 15/10 Q1013", 3, {{0, 0}, {0, 0}, {RAIN, 1}}},  // the CB
        {"EGLL 261250Z 27010KT 3000 BR 15/10 Q1013", 3, {{0, 0}, {0, 0}, {0, 0}}},
        {"EGLL 261250Z 27010KT 9999 15/10 Q1013", 3, {{0, 0}, {0, 0}, {0, 0}}},
        // Cloud groups replace the layers.
        {"EGLL 261250Z 27010KT 3000 -SN OVC010 M01/M02 Q1013", 1, {{SNOW, 1}}},
        {"EGLL 261250Z 27010KT 3000 RA FEW010 BKN020 15/10 Q1013", 2, {{0, 0}, {RAIN, 3}}},
        {"EGLL 261250Z 27010KT 9999 BKN020 15/10 Q1013", 1, {{0, 0}}},
        {"EGLL 261250Z 27010KT 3000 -RA NSC 15/10 Q1013", 0, {}},
    };
    // Each case restarts from the default block at 100 m with all three layers raining at rate 4.
    // What the layers carry afterwards therefore shows both what the report set and what it
    // cleared.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Report);
        MetarDefaultBlock("EGLL", 0, &block);
        SetElevationMetres(100);
        // FEW010, OVC020 and SCT030CB, all raining.
        StoreI32(block.Bytes + OFS_CLOUD_COUNT, 3);
        StoreCloudLayer(CloudAt(block, 0), {1000, 400, 0, 2, 8, 0, 0, 100, RAIN, 4, 0, 0});
        StoreCloudLayer(CloudAt(block, 1), {1300, 700, 0, 8, 8, 0, 0, 100, RAIN, 4, 0, 0});
        StoreCloudLayer(CloudAt(block, 2), {9000, 1000, 0, 4, 10, 0, 0, 100, RAIN, 4, 6, 0});
        Apply(c.Report);
        ASSERT_EQ(BlockCloudCount(block), c.Layers);
        for (int32_t k = 0; k < c.Layers; ++k) {
            const CloudLayer layer = LoadCloudLayer(CloudAt(block, k));
            EXPECT_EQ(layer.PrecipType, c.Carried[k].Type) << "layer " << k;
            EXPECT_EQ(layer.PrecipRate, c.Carried[k].Rate) << "layer " << k;
            if (layer.PrecipType != 0) {
                // 100 is the station's elevation set a few lines above.
                EXPECT_EQ(layer.PrecipBase, 100) << "layer " << k;  // seen at the station
            }
        }
    }
}

// A count that cannot be a layer count makes the merge create the one surface layer it writes.
TEST_F(MetarBlockFixture, SurfaceLayersAreCreatedWhenTheBlockHasNone) {
    SetElevationMetres(200);
    StoreI32(block.Bytes + OFS_WIND_COUNT, -7);  // an untrusted count reads as none
    StoreI32(block.Bytes + OFS_TEMPERATURE_COUNT, 0);
    Apply("EGLL 261250Z 09012KT 9999 M10/ Q1013");
    // The raw count is now 1, so the invalid -7 was replaced and not merely skipped.
    EXPECT_EQ(BlockRawCount(block, OFS_WIND_COUNT), 1);
    const WindLayer w = LoadWindLayer(WindAt(block, 0));
    EXPECT_EQ(w.Speed, 12);
    // 800 lies 600 m above the station's 200 m.
    EXPECT_EQ(w.UpperAltitude, 800);
    EXPECT_EQ(BlockRawCount(block, OFS_TEMPERATURE_COUNT), 1);
    const TemperatureLayer t = LoadTemperatureLayer(TemperatureAt(block, 0));
    // The new temperature layer is placed at the station's elevation.
    EXPECT_EQ(t.Altitude, 200);
    EXPECT_EQ(t.Day, -10);
    EXPECT_EQ(t.DewPoint, -10);  // not reported: the default 5 C cannot stand above -10 C
}

// A report holding only station and time carries no value. MetarApply then returns 0 and leaves
// the block byte-identical, and it also returns 0 for a null block. The decode result is not
// checked here.
TEST(MetarApply, AReportWithoutValuesChangesNothing) {
    WeatherBlock block;
    MetarDefaultBlock("EGLL", 0, &block);
    const WeatherBlock before = block;
    MetarReport r;
    MetarDecode("EGLL 261250Z", 12, &r);
    EXPECT_EQ(MetarApply(r, &block), 0);
    EXPECT_EQ(std::memcmp(&block, &before, sizeof block), 0);
    EXPECT_EQ(MetarApply(r, nullptr), 0);
}

// ---- Encoder ------------------------------------------------------------------------

TEST_F(MetarBlockFixture, EncodesAFullReport) {
    // Each block written back gives the groups in the same order and form the report used, so
    // these texts return identical.
    Apply("EGLL 261250Z 27015G25KT 240V300 0800 -RA BKN004 OVC010 M03/M05 Q0998");
    EXPECT_EQ(Encode(), "EGLL 261250Z 27015G25KT 240V300 0800 -RA BKN004 OVC010 M03/M05 Q0998");
    Apply("EGLL 261250Z 00000KT CAVOK 15/10 Q1013");
    // The time argument replaces the report's own time: day 1 at 00:05 gives 010005Z.
    EXPECT_EQ(Encode({1, 0, 5}), "EGLL 010005Z 00000KT CAVOK 15/10 Q1013");
    Apply("EGLL 261250Z VRB03KT 9999 +SHSN FEW010 SCT020CB 01/M01 Q1013");
    EXPECT_EQ(Encode(), "EGLL 261250Z VRB03KT 9999 +SHSN FEW010 SCT020CB 01/M01 Q1013");
    Apply("EGLL 261250Z 18005KT 0200 FG VV002 10/10 Q1013");
    // The block keeps no record of fog, so FG is dropped, while the layer on the ground still
    // writes VV002.
    EXPECT_EQ(Encode(), "EGLL 261250Z 18005KT 0200 VV002 10/10 Q1013");
}

// The station code decides the units: KJFK writes miles and A, EGLL writes metres and Q. The time
// is always the fixture's 261250Z, so the reports' 261251Z and 262130Z change.
TEST_F(MetarBlockFixture, RegionsOfMilesAndInches) {
    SetIcao("KJFK");
    Apply("KJFK 261251Z 31012G20KT 1 1/2SM -SN BKN008 OVC015 M02/M04 A2992");
    EXPECT_EQ(Encode(), "KJFK 261250Z 31012G20KT 1 1/2SM -SN BKN008 OVC015 M02/M04 A2992");
    // CLR is written as SKC. 1013 hPa is 29.914 inches, which is written A2991.
    Apply("KJFK 261251Z 31012KT 10SM CLR 20/10 Q1013");  // a whole hectopascal: Q, and A beside it
    EXPECT_EQ(Encode(), "KJFK 261250Z 31012KT 10SM SKC 20/10 Q1013 A2991");
    SetIcao("OIMM");
    Apply("OIMM 262130Z 15008KT CAVOK 19/10 Q1015 A2999");
    // Q was taken over A, so the A written is recomputed from it: 1015 hPa is 29.973 inches,
    // giving A2997 rather than the reported A2999.
    EXPECT_EQ(Encode(), "OIMM 261250Z 15008KT CAVOK 19/10 Q1015 A2997");
    SetIcao("EGLL");
    Apply("EGLL 261250Z 27010KT 4SM OVC020 15/10 A3008");  // values other regions give stay exact
    EXPECT_EQ(Encode(), "EGLL 261250Z 27010KT 4SM OVC020 15/10 A3008");
}

// A station field holding GLOB, blanks, zeros, a two-letter code or lower-case letters writes
// ZZZZ, while K40B, which includes digits, is written as given.
TEST_F(MetarBlockFixture, StationIsZzzzWithoutANamedStation) {
    for (const char* icao : {"GLOB", "    ", "\0\0\0\0", "EG\0\0", "egll"}) {
        std::memcpy(block.Bytes + OFS_ICAO, icao, 4);
        EXPECT_EQ(Encode().substr(0, 5), "ZZZZ ") << icao;
    }
    SetIcao("K40B");
    EXPECT_EQ(Encode().substr(0, 5), "K40B ");
}

// Direction is held in 65536ths of a circle, with 16384 being 090. 65535 rounds to 360, and 2185
// is 12.0 degrees. A calm speed writes 00000KT whatever the direction, and a swing of 32768 (180
// degrees) writes VRB. A stored gust of 5 over 10 kn writes G15, while 30 writes G30 as it stands.
TEST_F(MetarBlockFixture, WindForms) {
    struct Case {
        uint16_t Speed, Gust, Direction, Variance;
        const char* Text;
    } cases[] = {
        {10, 0, 16384, 0, "09010KT"},
        {10, 0, 0, 0, "36010KT"},
        {10, 0, 65535, 0, "36010KT"},
        {10, 0, 2185, 0, "01010KT"},  // 12 degrees: to the nearest ten
        {0, 0, 16384, 0, "00000KT"},
        {3, 0, 0, 32768, "VRB03KT"},
        {10, 5, 16384, 0, "09010G15KT"},
        {10, 30, 16384, 0, "09010G30KT"},
        {10, 0, 16384, 5461, "09010KT 060V120"},  // 30 degrees either side
        {10, 0, 0, 6372, "36010KT 325V035"},      // 35 degrees either side of north
        {120, 0, 16384, 0, "090120KT"},
    };
    for (const Case& c : cases) {
        // Only the first wind layer is rewritten. The rest of the default block stays, so the text
        // continues with CAVOK.
        StoreWindLayer(WindAt(block, 0), {600, c.Speed, c.Gust, c.Direction, 0, 0, c.Variance, 0, 0});
        const std::string text = Encode();
        // The text begins with "EGLL 261250Z ", which is 13 characters, and the wind groups run up
        // to " CAVOK".
        EXPECT_EQ(text.substr(13, text.find(" CAVOK") - 13), c.Text);
    }
    // With no wind layer, no wind group is written at all. The default temperature of 15 and dew
    // point of 5 show as 15/05.
    StoreI32(block.Bytes + OFS_WIND_COUNT, 0);
    EXPECT_EQ(Encode(), "EGLL 261250Z CAVOK 15/05 Q1013");
}

// Each stored range is written once for a metric station and once for a miles station. 150 is an
// exact mile fraction and is written 1 1/2SM even at EGLL, while 6 hundredths becomes 1/16SM or
// 0100 m.
TEST_F(MetarBlockFixture, VisibilityForms) {
    struct Case {
        uint16_t Range;
        const char* Metric;
        const char* Miles;
    } cases[] = {
        {622, "CAVOK", "9999"},
        {0, "0000", "0SM"},
        {50, "0800", "1/2SM"},
        {311, "5000", "5000"},
        {559, "9000", "9000"},
        {1000, "CAVOK", "10SM"},
        {150, "1 1/2SM", "1 1/2SM"},
        {6, "0100", "1/16SM"},
        // Where metres are reported, 10 km or more is 9999 (here, with no cloud, CAVOK).
        {437, "7030", "7030"},
        {621, "9990", "9990"},
        {1864, "CAVOK", "18SM"},
    };
    for (const Case& c : cases) {
        StoreU16(block.Bytes + OFS_BASE_VISIBILITY + VIS_RANGE, c.Range);
        SetIcao("EGLL");
        std::string text = Encode();
        const size_t clear = text.find(" NSC");
        // The visibility starts at character 21, after the station, the time and the calm wind.
        // With no cloud, a metric station follows it with " NSC", unless CAVOK stands there, in
        // which case the next space ends it.
        EXPECT_EQ(text.substr(21, (clear != std::string::npos ? clear : text.find(' ', 21)) - 21), c.Metric)
            << c.Range;
        SetIcao("KJFK");
        text = Encode();
        // A miles station writes SKC right after the visibility.
        const size_t end = text.find(" SKC");
        EXPECT_EQ(text.substr(21, end - 21), c.Miles) << c.Range;
    }
}

// 600 m is 1968.5 ft, written 020; 1200 m is 3937 ft, written 039; 1500 m is 4921 ft, written 049.
// The weather groups come before the clouds: rain at rate 4 is written +SHRA, and snow at rate 0
// is written -SHSN.
TEST_F(MetarBlockFixture, CloudAndWeatherForms) {
    StoreI32(block.Bytes + OFS_CLOUD_COUNT, 4);
    StoreCloudLayer(CloudAt(block, 0), {1000, 300, 60, 0, 8, 0, 0, 0, 0, 0, 0, 0});   // no cover: not written
    StoreCloudLayer(CloudAt(block, 1), {900, 600, 60, 3, 9, 0, 0, 0, 0, 0, 0, 0});    // thin cumulus: plain
    StoreCloudLayer(CloudAt(block, 2), {4200, 1200, 0, 5, 9, 0, 0, 0, 1, 4, 0, 0});   // deep cumulus: TCU
    StoreCloudLayer(CloudAt(block, 3), {9000, 1500, 0, 8, 10, 0, 0, 0, 2, 0, 0, 0});  // CB
    EXPECT_EQ(Encode(), "EGLL 261250Z 00000KT 9999 +SHRA -SHSN SCT020 BKN039TCU OVC049CB 15/05 Q1013");
}

// The layer from 0 to 61 m becomes VV002 and is written after SCT020 (610 m is 2001 ft). The
// decoder reads the text back without warnings as two cloud entries.
TEST_F(MetarBlockFixture, AnObscuredSkyIsWrittenAfterTheLayersAndReadThere) {
    StoreI32(block.Bytes + OFS_CLOUD_COUNT, 2);
    StoreCloudLayer(CloudAt(block, 0), {61, 0, 0, 8, 8, 0, 0, 0, 0, 0, 0, 0});  // overcast on the ground
    StoreCloudLayer(CloudAt(block, 1), {1219, 610, 0, 4, 8, 0, 0, 0, 0, 0, 0, 0});
    const std::string text = Encode();
    EXPECT_EQ(text, "EGLL 261250Z 00000KT 9999 SCT020 VV002 15/05 Q1013");
    MetarReport r;
    ASSERT_EQ(MetarDecode(text.data(), text.size(), &r), 1);
    EXPECT_EQ(r.WarningCount, 0);
    EXPECT_EQ(r.CloudCount, 2);
}

// Layers are written in stored order, so BKN020CB comes before FEW010TCU. Read back, the plain RA
// is attached to cloud entry 0, the broken layer.
TEST_F(MetarBlockFixture, AShowerIsWrittenOnlyWhereAReaderPlacesIt) {
    // Rain on a convective broken layer under which lies a lower towering cumulus: as a
    // shower it would be read onto the lower layer, so it is written as plain rain.
    StoreI32(block.Bytes + OFS_CLOUD_COUNT, 2);
    StoreCloudLayer(CloudAt(block, 0), {3609, 609, 0, 6, 10, 0, 0, 0, 1, 3, 0, 0});
    StoreCloudLayer(CloudAt(block, 1), {3305, 305, 0, 2, 9, 0, 0, 0, 0, 0, 0, 0});
    const std::string text = Encode();
    EXPECT_EQ(text, "EGLL 261250Z 00000KT 9999 RA BKN020CB FEW010TCU 15/05 Q1013");
    MetarReport r;
    ASSERT_EQ(MetarDecode(text.data(), text.size(), &r), 1);
    EXPECT_EQ(r.PrecipitationCloud, 0);
}

// A report applied, written and applied again gives the same clouds: the depth a TCU is
// given is the depth from which a cumulus is written TCU.
TEST_F(MetarBlockFixture, AReportWrittenAndReadBackKeepsItsClouds) {
    const char* reports[] = {
        "EGLL 261250Z 27010KT 9999 FEW010 SCT025TCU BKN040CB 15/10 Q1013",
        "EGLL 261250Z 27010KT 9999 SCT030TCU 15/10 Q1013",
        "EGLL 261250Z 27010KT 9999 BKN008 OVC250 15/10 Q1013",
        "EGLL 261250Z 27010KT 0200 FG VV002 15/10 Q1013",
    };
    // Each report is applied to a fresh block at 25, encoded, and applied again to another fresh
    // block. Every first-pass layer must then match byte for byte.
    for (const char* report : reports) {
        SCOPED_TRACE(report);
        MetarDefaultBlock("EGLL", 25, &block);
        Apply(report);
        const WeatherBlock first = block;
        const std::string written = Encode();
        MetarDefaultBlock("EGLL", 25, &block);
        Apply(written);
        EXPECT_EQ(BlockCloudCount(block), BlockCloudCount(first)) << written;
        for (int32_t k = 0; k < BlockCloudCount(first); k++)
            EXPECT_EQ(std::memcmp(CloudAt(block, k), CloudAt(first, k), CLOUD_LAYER_SIZE), 0)
                << "layer " << k << " of " << written;
    }
}

TEST_F(MetarBlockFixture, RefusesABufferTooSmall) {
    char text[20] = "x";
    // A 20-byte buffer is refused with 0 and left holding an empty string, and a null buffer is
    // refused too.
    EXPECT_EQ(MetarEncode(block, {26, 12, 50}, text, sizeof text), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(MetarEncode(block, {26, 12, 50}, nullptr, 100), 0);
    // The largest report: every cloud slot, three weather groups, everything at its widest.
    MetarDefaultBlock("KJFK", 0, &block);
    // Every cloud slot is filled, with the precipitation type alternating between 1 and 2 and the
    // rate running from 0 to 5. Speed and gust are 999, the swing is 20000, temperature and dew
    // point are -99, and the range is 187. The text must still fit with at least one byte to
    // spare.
    StoreI32(block.Bytes + OFS_CLOUD_COUNT, CLOUD_CAPACITY);
    for (int32_t k = 0; k < CLOUD_CAPACITY; ++k)
        StoreCloudLayer(CloudAt(block, k),
                        {65535, static_cast<uint16_t>(100 + 500 * k), 0, 5, 9, 0, 0, 0,
                         static_cast<uint8_t>(1 + k % 2), static_cast<uint8_t>(k % 6), 0, 0});
    StoreWindLayer(WindAt(block, 0), {600, 999, 999, 1000, 0, 0, 20000, 0, 0});
    StoreTemperatureLayer(TemperatureAt(block, 0), {0, -99, 0, -99});
    StoreU16(block.Bytes + OFS_BASE_VISIBILITY + VIS_RANGE, 187);
    char large[METAR_TEXT_SIZE];
    ASSERT_EQ(MetarEncode(block, {26, 12, 50}, large, sizeof large), 1);
    EXPECT_LT(std::strlen(large), METAR_TEXT_SIZE - 1);
}

// 0 seconds is day 1 at 00:00, and -60 steps back across the month boundary to day 31 at 23:59.
// Only the day, hour and minute are kept.
TEST(MetarTime, FromUnixSeconds) {
    struct Case {
        int64_t Seconds;
        MetarTime Time;
    } cases[] = {{0, {1, 0, 0}},
                 {1411766100, {26, 21, 15}},
                 {1709208000, {29, 12, 0}},  // a leap day
                 {-60, {31, 23, 59}}};
    for (const Case& c : cases) {
        const MetarTime t = MetarTimeFromUnix(c.Seconds);
        EXPECT_EQ(t.Day, c.Time.Day) << c.Seconds;
        EXPECT_EQ(t.Hour, c.Time.Hour) << c.Seconds;
        EXPECT_EQ(t.Minute, c.Time.Minute) << c.Seconds;
    }
}

}  // namespace
