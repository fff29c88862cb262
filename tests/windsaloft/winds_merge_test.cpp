// A profile merged into a block: which levels become layers above which stations, the layers'
// values worked out by hand, the surface layers kept (or made), a full block, and that the
// result is a block an edit could leave (ascending, within capacity, written and read back as
// a weather file).
#include "windsaloft/winds_merge.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "weather/metar.h"
#include "weather/weather_file.h"

namespace {

// Heights (metres), winds and temperatures of a standard day over the sea.
struct LevelValues {
    int32_t Hpa;
    double Metres, Direction, Knots, Temperature, DewPoint;
};
constexpr LevelValues STANDARD[MODEL_LEVEL_COUNT] = {
    {925, 762, 250, 20.4, 10.04, 5.6},      {850, 1457, 260, 25.5, 5.5, -2.49},
    {700, 3011, 270, 30.2, -4.6, -12.5},    {600, 4206, 275, 35.0, -12.3, -25.0},
    {500, 5572, 280, 40.0, -21.2, -35.7},   {400, 7184, 285, 50.0, -31.7, -45.0},
    {300, 9159, 359.8, 60.0, -44.5, -55.0}, {250, 10357, 0.4, 70.49, -52.3, -60.0},
    {200, 11784, 300, 65.0, -56.5, -70.0},  {150, 13609, 305, 45.0, -56.5, -75.0},
    {100, 16179, 310, 30.0, -56.5, -80.0},
};

ModelProfile Profile(const std::vector<int32_t>& invalid = {}) {
    ModelProfile p{};
    for (int32_t k = 0; k < MODEL_LEVEL_COUNT; ++k) {
        const LevelValues& v = STANDARD[k];
        ModelLevel& level = p.Levels[k];
        level.Hpa = v.Hpa;
        level.Valid = true;
        for (int32_t hpa : invalid) level.Valid = level.Valid && hpa != v.Hpa;
        if (!level.Valid) continue;
        level.HeightFeet = v.Metres / METRES_PER_FOOT;
        level.DirectionDeg = v.Direction;
        level.SpeedKnots = v.Knots;
        level.TemperatureC = v.Temperature;
        level.DewPointC = v.DewPoint;
        p.ValidCount++;
    }
    return p;
}

// A report's weather at a station (the report's surface layers: wind 0 to 600 m above it).
WeatherBlock ReportBlock(int32_t elevationFeet) {
    WeatherBlock block;
    MetarDefaultBlock("KDEN", elevationFeet, &block);
    MetarReport report{};
    const char* text = "KDEN 131650Z 20012KT 10SM FEW080 08/M03 A3001";
    EXPECT_EQ(MetarDecode(text, std::strlen(text), &report), 1);
    EXPECT_EQ(MetarApply(report, &block), 1);
    return block;
}

struct ExpectedWind {
    uint16_t Top, Speed, Direction;
};
struct ExpectedTemperature {
    uint16_t Altitude;
    int16_t Day, Dew;
};

// What an edit leaves: counts within capacity, each list ascending, no dew point above its
// day, the slots past the counts empty, and a block the weather file writes and reads back.
void ExpectConsistent(const WeatherBlock& block) {
    const int32_t winds = BlockRawCount(block, OFS_WIND_COUNT);
    const int32_t temperatures = BlockRawCount(block, OFS_TEMPERATURE_COUNT);
    ASSERT_GE(winds, 1);
    ASSERT_LE(winds, WIND_CAPACITY);
    ASSERT_GE(temperatures, 1);
    ASSERT_LE(temperatures, TEMPERATURE_CAPACITY);
    for (int32_t k = 1; k < winds; ++k)
        EXPECT_GT(LoadWindLayer(WindAt(block, k)).UpperAltitude,
                  LoadWindLayer(WindAt(block, k - 1)).UpperAltitude)
            << "wind layer " << k;
    for (int32_t k = 1; k < temperatures; ++k)
        EXPECT_GT(LoadTemperatureLayer(TemperatureAt(block, k)).Altitude,
                  LoadTemperatureLayer(TemperatureAt(block, k - 1)).Altitude)
            << "temperature layer " << k;
    for (int32_t k = 0; k < temperatures; ++k) {
        const TemperatureLayer t = LoadTemperatureLayer(TemperatureAt(block, k));
        EXPECT_LE(t.DewPoint, t.Day) << "temperature layer " << k;
    }
    const uint8_t zero[WIND_LAYER_SIZE] = {};
    for (int32_t k = winds; k < WIND_CAPACITY; ++k)
        EXPECT_EQ(std::memcmp(WindAt(block, k), zero, WIND_LAYER_SIZE), 0) << "spare wind slot " << k;
    for (int32_t k = temperatures; k < TEMPERATURE_CAPACITY; ++k)
        EXPECT_EQ(std::memcmp(TemperatureAt(block, k), zero, TEMPERATURE_LAYER_SIZE), 0)
            << "spare temperature slot " << k;

    static char text[WEATHER_FILE_TEXT_CAPACITY];
    size_t length = 0;
    char message[WEATHER_FILE_MESSAGE_SIZE] = "";
    WeatherFileSource source{WEATHER_SOURCE_STATION, {'K', 'D', 'E', 'N'}, 0, 0};
    ASSERT_TRUE(WriteWeatherFile(block, source, nullptr, text, sizeof text, length, message, sizeof message))
        << message;
    WeatherBlock read;
    static WeatherFileReport report;
    ASSERT_TRUE(ReadWeatherFile(text, length, read, source, report)) << report.Problems[0].Message;
    EXPECT_EQ(
        std::memcmp(read.Bytes + WEATHER_BODY_OFFSET, block.Bytes + WEATHER_BODY_OFFSET, WEATHER_BODY_SIZE),
        0);
}

void ExpectLayers(const WeatherBlock& block, const std::vector<ExpectedWind>& winds,
                  const std::vector<ExpectedTemperature>& temperatures, const char* name) {
    ASSERT_EQ(BlockRawCount(block, OFS_WIND_COUNT), static_cast<int32_t>(winds.size()) + 1) << name;
    ASSERT_EQ(BlockRawCount(block, OFS_TEMPERATURE_COUNT), static_cast<int32_t>(temperatures.size()) + 1)
        << name;
    for (size_t i = 0; i < winds.size(); ++i) {
        const WindLayer w = LoadWindLayer(WindAt(block, static_cast<int32_t>(i) + 1));
        EXPECT_EQ(w.UpperAltitude, winds[i].Top) << name << ": wind layer " << i + 1;
        EXPECT_EQ(w.Speed, winds[i].Speed) << name << ": wind layer " << i + 1;
        EXPECT_EQ(w.Direction, winds[i].Direction) << name << ": wind layer " << i + 1;
        EXPECT_EQ(w.Gust + w.Turbulence + w.Shear + w.Variance + w.Reserved + w.GapAbove, 0)
            << name << ": wind layer " << i + 1;
    }
    for (size_t i = 0; i < temperatures.size(); ++i) {
        const TemperatureLayer t = LoadTemperatureLayer(TemperatureAt(block, static_cast<int32_t>(i) + 1));
        EXPECT_EQ(t.Altitude, temperatures[i].Altitude) << name << ": temperature layer " << i + 1;
        EXPECT_EQ(t.Day, temperatures[i].Day) << name << ": temperature layer " << i + 1;
        EXPECT_EQ(t.DayNightVariation, 0) << name << ": temperature layer " << i + 1;
        EXPECT_EQ(t.DewPoint, temperatures[i].Dew) << name << ": temperature layer " << i + 1;
    }
    ExpectConsistent(block);
}

// Directions in 65536ths: 250 degrees is 45511.1, 359.8 is 65499.6, 0.4 is 72.8.
const std::vector<ExpectedWind> ALL_WINDS = {
    {1110, 20, 45511},  {2234, 26, 47332},  {3609, 30, 49152},  {4889, 35, 50062},
    {6378, 40, 50972},  {8172, 50, 51883},  {9758, 60, 65500},  {11071, 70, 73},
    {12697, 65, 54613}, {14894, 45, 55524}, {17464, 30, 56434},
};
const std::vector<ExpectedTemperature> ALL_TEMPERATURES = {
    {762, 10, 6},      {1457, 6, -2},     {3011, -5, -13},   {4206, -12, -25},
    {5572, -21, -36},  {7184, -32, -45},  {9159, -45, -55},  {10357, -52, -60},
    {11784, -57, -70}, {13609, -57, -75}, {16179, -57, -80},
};

template <typename T>
std::vector<T> From(const std::vector<T>& all, size_t first) {
    return std::vector<T>(all.begin() + static_cast<std::ptrdiff_t>(first), all.end());
}

TEST(WindsMerge, AStationAtSeaLevelTakesEveryLevel) {
    WeatherBlock block = ReportBlock(0);
    const WeatherBlock before = block;
    ASSERT_TRUE(MergeProfileIntoBlock(Profile(), &block));
    // The report's surface layers stay as they were.
    EXPECT_EQ(std::memcmp(WindAt(block, 0), WindAt(before, 0), WIND_LAYER_SIZE), 0);
    EXPECT_EQ(std::memcmp(TemperatureAt(block, 0), TemperatureAt(before, 0), TEMPERATURE_LAYER_SIZE), 0);
    ExpectLayers(block, ALL_WINDS, ALL_TEMPERATURES, "sea level");
}

// 5,400 ft is 1645.92 m: 925 hPa (762 m) and 850 hPa (1457 m) lie underground. The surface
// wind reaches 2246 m: the first wind layer, of 700 hPa, from there to 3609 m.
TEST(WindsMerge, AStationAt5400FeetLeavesOutTheLevelsUnderground) {
    WeatherBlock block = ReportBlock(5400);
    ASSERT_EQ(LoadWindLayer(WindAt(block, 0)).UpperAltitude, 2246);
    ASSERT_TRUE(MergeProfileIntoBlock(Profile(), &block));
    ExpectLayers(block, From(ALL_WINDS, 2), From(ALL_TEMPERATURES, 2), "5400 ft");
}

// A 925 hPa level at 500 m: above a sea level station's temperature but inside its surface
// wind (to 600 m): a temperature layer, no wind layer.
TEST(WindsMerge, ALevelInsideTheSurfaceWindIsATemperatureOnly) {
    WeatherBlock block = ReportBlock(0);
    ModelProfile profile = Profile();
    profile.Levels[0].HeightFeet = 500 / METRES_PER_FOOT;
    ASSERT_TRUE(MergeProfileIntoBlock(profile, &block));
    std::vector<ExpectedTemperature> temperatures = ALL_TEMPERATURES;
    temperatures[0].Altitude = 500;
    ExpectLayers(block, From(ALL_WINDS, 1), temperatures, "925 hPa at 500 m");
}

// No wind group: the block has no wind layer; it gets a calm one as a report would make it.
TEST(WindsMerge, ABlockWithoutWindGetsTheReportsDefaultSurfaceLayer) {
    WeatherBlock block = ReportBlock(0);
    std::memset(WindAt(block, 0), 0, WIND_LAYER_SIZE);
    StoreI32(block.Bytes + OFS_WIND_COUNT, 0);
    ASSERT_TRUE(MergeProfileIntoBlock(Profile(), &block));
    const WindLayer surface = LoadWindLayer(WindAt(block, 0));
    EXPECT_EQ(surface.UpperAltitude, 600);
    EXPECT_EQ(surface.Speed, 0);
    ExpectLayers(block, ALL_WINDS, ALL_TEMPERATURES, "no wind");
}

// 24 layers in each list already: the 23 upper ones give way to the profile's, the rest of
// the slots are emptied, never more than the capacity.
TEST(WindsMerge, AFullBlockHasItsUpperLayersReplaced) {
    WeatherBlock block = ReportBlock(0);
    for (int32_t k = 1; k < WIND_CAPACITY; ++k)
        StoreWindLayer(WindAt(block, k),
                       {static_cast<uint16_t>(600 + 700 * k), 99, 5, 16384, 2, 1, 100, 7, 50});
    for (int32_t k = 1; k < TEMPERATURE_CAPACITY; ++k)
        StoreTemperatureLayer(TemperatureAt(block, k), {static_cast<uint16_t>(700 * k), 30, 4, 20});
    StoreI32(block.Bytes + OFS_WIND_COUNT, WIND_CAPACITY);
    StoreI32(block.Bytes + OFS_TEMPERATURE_COUNT, TEMPERATURE_CAPACITY);
    ASSERT_TRUE(MergeProfileIntoBlock(Profile(), &block));
    ExpectLayers(block, ALL_WINDS, ALL_TEMPERATURES, "full");
}

// 600 and 250 hPa not valid: the layers around them reach halfway to the next valid level.
TEST(WindsMerge, LevelsNotValidAreLeftOut) {
    WeatherBlock block = ReportBlock(0);
    ASSERT_TRUE(MergeProfileIntoBlock(Profile({600, 250}), &block));
    // 700 hPa reaches (3011 + 5572 + 1) / 2 = 4292 m, 300 hPa (9159 + 11784 + 1) / 2 = 10472 m.
    const std::vector<ExpectedWind> expected = {
        {1110, 20, 45511},  {2234, 26, 47332},  {4292, 30, 49152},  {6378, 40, 50972},  {8172, 50, 51883},
        {10472, 60, 65500}, {12697, 65, 54613}, {14894, 45, 55524}, {17464, 30, 56434},
    };
    std::vector<ExpectedTemperature> temperatures;
    for (const ExpectedTemperature& t : ALL_TEMPERATURES)
        if (t.Altitude != 4206 && t.Altitude != 10357) temperatures.push_back(t);
    ExpectLayers(block, expected, temperatures, "600 and 250 hPa not valid");
}

TEST(WindsMerge, NothingChangesWithoutAValidLevelAboveTheSurface) {
    const struct {
        const char* Name;
        int32_t ElevationFeet;
        std::vector<int32_t> Invalid;
    } cases[] = {
        {"no valid level", 0, {925, 850, 700, 600, 500, 400, 300, 250, 200, 150, 100}},
        {"the valid ones underground", 5400, {700, 600, 500, 400, 300, 250, 200, 150, 100}},
    };
    for (const auto& c : cases) {
        WeatherBlock block = ReportBlock(c.ElevationFeet);
        const WeatherBlock before = block;
        EXPECT_FALSE(MergeProfileIntoBlock(Profile(c.Invalid), &block)) << c.Name;
        EXPECT_EQ(std::memcmp(block.Bytes, before.Bytes, WEATHER_BLOCK_SIZE), 0) << c.Name;
    }
    EXPECT_FALSE(MergeProfileIntoBlock(Profile(), nullptr));
}

}  // namespace
