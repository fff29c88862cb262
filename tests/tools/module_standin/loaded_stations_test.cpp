// Stations loaded from a report list in the feed's CSV form: what the model knows of them,
// what it answers for them, the aircraft placed among them, and bodies written to them.
#include <cmath>
#include <cstdio>
#include <string>

#include "tests/tools/module_standin/standin_fixture.h"

namespace {

// The feed's five status lines and its header, cut to the columns that matter here plus one
// on either side; the loader finds the columns by name.
const std::string FEED_HEAD =
    "No errors\n"
    "No warnings\n"
    "171 ms\n"
    "data source=metars\n"
    "9 results\n"
    "raw_text,station_id,observation_time,latitude,longitude,temp_c,metar_type,elevation_m\n";

std::string Row(const std::string& station, const std::string& latitude, const std::string& longitude,
                const std::string& elevation) {
    return station + " 262150Z 00000KT 9999 FEW030 12/08 Q1015," + station + ",2014-09-26T21:50:00Z," +
           latitude + "," + longitude + ",12.0,METAR," + elevation + "\n";
}

// Good rows, and rows a feed (or a hand) can spoil, each to be skipped and counted.
const std::string FIXTURE = FEED_HEAD + Row("LFSB", "47.6", "7.52", "271.0") +  // a new station
                            Row("EGLL", "51.48", "-0.45", "24.0") +             // a built-in one, moved
                            "CYVR 262100Z,CYVR,2014-09-26T21:00:00Z,49.18,-123.17\r\n" +  // columns missing
                            Row("LOWI", "91.5", "11.35", "581.0") +   // latitude off the globe
                            Row("LIRF", "41.8", "east", "3.0") +      // not a number
                            Row("eddm", "48.35", "11.78", "448.0") +  // lower case
                            Row("ABCDE", "1.0", "1.0", "1.0") +       // five letters
                            Row("LFSB", "47.0", "7.0", "300.0") +     // a second report
                            Row("K2S7", "46.96", "-122.9", "") +      // no elevation given
                            Row("EGSS", "51.89", "0.23", "106.0").substr(0, 50) + "\n" +  // cut short
                            Row("LEMD", "40.47", "-3.56", "609.0");

StandinStationTable Table;  // too large for the stack

// A distinct identifier for each number: Z and three base-36 digits.
std::string Numbered(int n) {
    const char* digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    return std::string("Z") + digits[n / 1296 % 36] + digits[n / 36 % 36] + digits[n % 36];
}

const StandinStation* Loaded(const char* icao) {
    for (int i = 0; i < Table.Count; ++i)
        if (std::memcmp(Table.Stations[i].Icao, icao, 4) == 0) return &Table.Stations[i];
    return nullptr;
}

class LoadedStationsTest : public StandinTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(StationTableLoadText(Table, FIXTURE.data(), FIXTURE.size()));
        ResetWith(false, 0, 0);
    }
    static void ResetWith(bool placed, double latitude, double longitude) {
        StandinOptions options = StandinDefaultOptions();
        options.TickIntervalMs = 0;
        options.LoadedStations = &Table;
        options.AircraftPlaced = placed;
        options.AircraftLatitude = latitude;
        options.AircraftLongitude = longitude;
        ModelReset(TestSpace, options);
    }
};

TEST(StationTable, TakesGoodRowsAndCountsTheRest) {
    ASSERT_TRUE(StationTableLoadText(Table, FIXTURE.data(), FIXTURE.size()));
    EXPECT_EQ(Table.Count, 4);  // LFSB EGLL K2S7 LEMD
    EXPECT_EQ(Table.Malformed, 6u);
    EXPECT_EQ(Table.Repeated, 1u);
    EXPECT_EQ(Table.WithoutElevation, 1u);
    EXPECT_EQ(Table.OverCapacity, 0u);

    struct Case {
        const char* Icao;
        double Latitude, Longitude;
        int32_t Elevation;
    };
    const Case cases[] = {
        {"LFSB", 47.6, 7.52, 271},  // the first report of a station wins
        {"EGLL", 51.48, -0.45, 24},
        {"K2S7", 46.96, -122.9, 0},
        {"LEMD", 40.47, -3.56, 609},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Icao);
        const StandinStation* s = Loaded(c.Icao);
        ASSERT_NE(s, nullptr);
        EXPECT_DOUBLE_EQ(s->Latitude, c.Latitude);
        EXPECT_DOUBLE_EQ(s->Longitude, c.Longitude);
        EXPECT_EQ(s->ElevationMetres, c.Elevation);
    }
    for (const char* absent : {"CYVR", "LOWI", "LIRF", "eddm", "EDDM", "ABCD", "EGSS"})
        EXPECT_EQ(Loaded(absent), nullptr) << absent;
}

TEST(StationTable, ListsWithoutAHeaderOrWithOddLinesLoadSafely) {
    const std::string noHeader = "No errors\n" + Row("LFSB", "47.6", "7.52", "271.0");
    EXPECT_FALSE(StationTableLoadText(Table, noHeader.data(), noHeader.size()));
    EXPECT_EQ(Table.Count, 0);

    // A header without the identifier column names no station.
    const std::string noColumn = "raw_text,latitude,longitude\nX,1,2\n";
    EXPECT_FALSE(StationTableLoadText(Table, noColumn.data(), noColumn.size()));

    // A line past the line capacity, a NUL and high bytes in an identifier, a line of commas
    // only, and a last line cut short with no line end.
    const std::string odd = FEED_HEAD + Row("LFSB", "47.6", "7.52", std::string(5000, '1')) +
                            Row(std::string("LF\0B", 4), "47.6", "7.52", "1") +
                            Row("L\xC3\x89Z", "1", "1", "1") + std::string(100, ',') + "\n" +
                            Row("LEMD", "40.47", "-3.56", "609.0").substr(0, 70);
    EXPECT_TRUE(StationTableLoadText(Table, odd.data(), odd.size()));
    EXPECT_EQ(Table.Count, 0);
    EXPECT_EQ(Table.Malformed, 5u);
}

TEST(StationTable, AFileIsReadALineAtATimeWithLongLinesSkipped) {
    const std::string path = testing::TempDir() + "standin_stations.csv";
    const std::string text = FEED_HEAD + Row("LFSB", "47.6", "7.52", "271.0") + "x" +
                             std::string(3 * STANDIN_STATION_LINE_CAPACITY, 'y') + "\n" +
                             Row("LEMD", "40.47", "-3.56", "609.0").substr(0, 90);  // no line end
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    ASSERT_TRUE(StationTableLoadFile(Table, path.c_str()));
    EXPECT_EQ(Table.Count, 1);
    EXPECT_EQ(Table.Malformed, 2u);  // the long line, and the cut last one
    std::remove(path.c_str());
    EXPECT_FALSE(StationTableLoadFile(Table, path.c_str()));
}

TEST(StationTable, TheRealHourLoadsWhole) {
    ASSERT_TRUE(StationTableLoadFile(Table, STANDIN_REAL_HOUR_CSV)) << STANDIN_REAL_HOUR_CSV;
    // 47 reports of the hour come without a position: no station to place.
    EXPECT_EQ(Table.Count, 4289);
    EXPECT_EQ(Table.Malformed, 47u);
    EXPECT_EQ(Table.Repeated, 0u);
    EXPECT_EQ(Loaded("KUYF"), nullptr);
    const StandinStation* first = Loaded("KBDN");  // the first report of the hour
    ASSERT_NE(first, nullptr);
    EXPECT_DOUBLE_EQ(first->Latitude, 44.1);
    EXPECT_DOUBLE_EQ(first->Longitude, -121.2);
    EXPECT_EQ(first->ElevationMetres, 1055);

    StandinOptions options = StandinDefaultOptions();
    options.LoadedStations = &Table;
    ModelReset(TestSpace, options);
    EXPECT_EQ(Model.StationCount, 4289 + 1) << "of the built-in stations, only W55 is not in the hour";
    EXPECT_NE(BlockTimeStamp(RequestWeather("KBDN")), 0u);
}

TEST(StationTable, KeepsWithinItsCapacity) {
    std::string text = FEED_HEAD;
    const int rows = STANDIN_LOADED_CAPACITY + 5;
    for (int i = 0; i < rows; ++i)
        text += Row(Numbered(i), std::to_string(-60 + i % 120), std::to_string(-170 + i % 340), "10");
    ASSERT_TRUE(StationTableLoadText(Table, text.data(), text.size()));
    EXPECT_EQ(Table.Count, STANDIN_LOADED_CAPACITY);
    EXPECT_EQ(Table.OverCapacity, 5u);

    StandinOptions options = StandinDefaultOptions();
    options.LoadedStations = &Table;
    ModelReset(TestSpace, options);
    EXPECT_EQ(Model.StationCount, STANDIN_STATION_CAPACITY);
    EXPECT_NE(BlockTimeStamp(RequestWeather(Numbered(STANDIN_LOADED_CAPACITY - 1).c_str())), 0u)
        << "the last one taken is known";
    EXPECT_EQ(BlockTimeStamp(RequestWeather(Numbered(STANDIN_LOADED_CAPACITY).c_str())), 0u)
        << "the first one over is not";
}

TEST_F(LoadedStationsTest, ALoadedStationIsAnsweredWithItsPlaceAndCalmWeather) {
    struct Case {
        const char* Icao;
        double Latitude, Longitude;
        int32_t Elevation;
        int32_t Clouds;
    };
    const Case cases[] = {
        {"LFSB", 47.6, 7.52, 271, 0},         {"LEMD", 40.47, -3.56, 609, 0}, {"K2S7", 46.96, -122.9, 0, 0},
        {"EGLL", 51.48, -0.45, 24, 3},         // moved to the list's place, its own weather kept
        {"KSEA", 47.4490, -122.3093, 132, 2},  // not in the list: as ever
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Icao);
        const WeatherBlock b = RequestWeather(c.Icao);
        EXPECT_TRUE(IcaoIs(b, c.Icao));
        EXPECT_NE(BlockTimeStamp(b), 0u);
        EXPECT_DOUBLE_EQ(BlockLatitude(b), c.Latitude);
        EXPECT_DOUBLE_EQ(BlockLongitude(b), c.Longitude);
        EXPECT_EQ(BlockElevation(b), c.Elevation * 65536);
        EXPECT_EQ(BlockCloudCount(b), c.Clouds);
        ASSERT_GT(BlockWindCount(b), 0);
        if (c.Clouds == 0) {
            EXPECT_EQ(LoadWindLayer(WindAt(b, 0)).Speed, 0) << "calm";
        }
        // The layers stand over the station's own elevation.
        EXPECT_EQ(LoadTemperatureLayer(TemperatureAt(b, 0)).Altitude, c.Elevation);
    }
    EXPECT_EQ(BlockTimeStamp(RequestWeather("CYVR")), 0u) << "a skipped row names no station";

    // A position takes the nearest station, a loaded one too; a loaded station has no runways.
    EXPECT_EQ(BlockCloudCount(RequestWeather("    ", 47.55, 7.6)), 0);
    uint8_t request[RUNWAY_REQUEST_SIZE] = {0xFF, 0xFF, 0xFF, 0xFF, 'L', 'F', 'S', 'B'};
    BatchBegin();
    BatchWrite(AREA_RUNWAY_REQUEST, RUNWAY_REQUEST_SIZE, request);
    const uint32_t reply = BatchRead(AREA_RUNWAY_REPLY, RUNWAY_REPLY_SIZE);
    ASSERT_EQ(BatchRun(), 1);
    EXPECT_EQ(std::memcmp(Batch.Bytes + reply, "LFSB", 4), 0);
    for (uint32_t i = 4; i < RUNWAY_REPLY_SIZE; ++i) EXPECT_EQ(Batch.Bytes[reply + i], 0) << i;
}

TEST_F(LoadedStationsTest, AWriteBackToALoadedStationReplacesItsWeatherOnly) {
    // The body as the program builds it: another station's weather under this one's name.
    WeatherBlock written = RequestWeather("LSZH");
    std::memcpy(written.Bytes + OFS_ICAO, "LFSB", 4);
    StoreF64(written.Bytes + OFS_LATITUDE, 1.0);  // the program's idea of the place is not taken
    BatchBegin();
    BatchWrite(AREA_WEATHER_BODY, WEATHER_BODY_SIZE, written.Bytes + WEATHER_BODY_OFFSET);
    BatchWriteWord(AREA_WEATHER_COMMAND, COMMAND_WRITE_BACK);
    ASSERT_EQ(BatchRun(), 1);
    EXPECT_EQ(Model.WriteBacks, 1u);
    EXPECT_EQ(Model.IgnoredWriteBacks, 0u);
    ASSERT_GE(Model.LastWriteBack, STANDIN_STATION_COUNT);
    EXPECT_EQ(std::memcmp(Model.StationInfo[Model.LastWriteBack].Icao, "LFSB", 4), 0);

    const WeatherBlock now = RequestWeather("LFSB");
    EXPECT_EQ(std::memcmp(now.Bytes + OFS_PRESSURE, written.Bytes + OFS_PRESSURE,
                          WEATHER_BLOCK_SIZE - OFS_PRESSURE),
              0);
    EXPECT_DOUBLE_EQ(BlockLatitude(now), 47.6);
    EXPECT_EQ(BlockElevation(now), 271 * 65536);
    EXPECT_EQ(BlockCloudCount(RequestWeather("LEMD")), 0) << "the other stations keep theirs";

    // Clear All reaches the loaded stations too.
    BatchBegin();
    BatchWriteWord(AREA_WEATHER_COMMAND, COMMAND_CLEAR_ALL);
    BatchWriteWord(AREA_WEATHER_COMMAND, COMMAND_FINISH);
    ASSERT_EQ(BatchRun(), 1);
    EXPECT_EQ(BlockCloudCount(RequestWeather("LFSB")), 0);
}

TEST_F(LoadedStationsTest, TheAircraftIsWhereItWasPlaced) {
    ResetWith(true, 47.58, 7.55);
    const WeatherBlock start = ReadAircraft();
    EXPECT_TRUE(IcaoIs(start, "LFSB")) << "the nearest station's weather";
    EXPECT_DOUBLE_EQ(BlockLatitude(start), 47.58);
    EXPECT_DOUBLE_EQ(BlockLongitude(start), 7.55);
    EXPECT_EQ(BlockElevation(start), 271 * 65536);
    EXPECT_NE(BlockTimeStamp(start), 0u);

    // Moved while running: a new stamp, the new place, the nearest station there.
    ASSERT_TRUE(ModelPlaceAircraft(TestSpace, 51.5, -0.5));
    const WeatherBlock moved = ReadAircraft();
    EXPECT_TRUE(IcaoIs(moved, "EGLL"));
    EXPECT_DOUBLE_EQ(BlockLatitude(moved), 51.5);
    EXPECT_DOUBLE_EQ(BlockLongitude(moved), -0.5);
    EXPECT_NE(BlockTimeStamp(moved), BlockTimeStamp(start));
    EXPECT_EQ(BlockCloudCount(moved), 3) << "EGLL's weather";

    struct Position {
        double Latitude, Longitude;
    };
    const Position offTheGlobe[] = {{91.0, 0.0}, {0.0, -180.5}, {NAN, 0.0}, {0.0, INFINITY}};
    for (const Position& p : offTheGlobe)
        EXPECT_FALSE(ModelPlaceAircraft(TestSpace, p.Latitude, p.Longitude));
    EXPECT_EQ(std::memcmp(ReadAircraft().Bytes, moved.Bytes, WEATHER_BLOCK_SIZE), 0) << "left as it was";

    // Without the option, where it always was: north of KSEA under KSEA's name.
    ResetWith(false, 0, 0);
    const WeatherBlock unplaced = ReadAircraft();
    EXPECT_TRUE(IcaoIs(unplaced, "KSEA"));
    EXPECT_DOUBLE_EQ(BlockLatitude(unplaced), 47.5391);
}

TEST_F(StandinTest, WithoutAListTheStationsAreTheBuiltInOnes) {
    EXPECT_EQ(Model.StationCount, STANDIN_STATION_COUNT);
    for (int i = 0; i < STANDIN_STATION_COUNT; ++i) {
        const StandinStation& s = Model.StationInfo[i];
        const StandinStation& built = STANDIN_STATIONS[i];
        EXPECT_EQ(std::memcmp(s.Icao, built.Icao, 4), 0) << i;
        EXPECT_EQ(s.Latitude, built.Latitude) << i;
        EXPECT_EQ(s.Longitude, built.Longitude) << i;
        EXPECT_EQ(s.ElevationMetres, built.ElevationMetres) << i;
        EXPECT_EQ(std::memcmp(&s.Runways, &built.Runways, sizeof s.Runways), 0) << i;
    }
    EXPECT_EQ(BlockTimeStamp(RequestWeather("LFSB")), 0u);
}

}  // namespace
