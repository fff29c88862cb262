// Weather files over the stand-in's real-looking weather: every source it answers saves
// and opens to the same bytes, and a file opened and written back hands the module
// exactly the body that was saved.
#include <cstring>
#include <string>

#include "display/row_format.h"
#include "tests/tools/module_standin/standin_fixture.h"
#include "weather/weather_file.h"

namespace {

// Writes the block and its source into a static text buffer, so every call reuses the same
// storage, and returns a copy of the first length bytes. A failed write only records a test
// failure with the writer's message; the function still returns whatever length came back.
std::string Save(const WeatherBlock& block, const WeatherFileSource& source) {
    static char text[WEATHER_FILE_TEXT_CAPACITY];
    size_t length = 0;
    char message[WEATHER_FILE_MESSAGE_SIZE];
    EXPECT_TRUE(WriteWeatherFile(block, source, FileSectionCellText, text, sizeof text, length, message,
                                 sizeof message))
        << message;
    return std::string(text, length);
}

// Reads the text into a zeroed block and source. On failure, the first problem's line and message
// from the static report are printed. The source read back is discarded; only the block is
// returned.
WeatherBlock Open(const std::string& text) {
    static WeatherFileReport report;
    WeatherBlock block{};
    WeatherFileSource source{};
    EXPECT_TRUE(ReadWeatherFile(text.data(), text.size(), block, source, report))
        << report.Problems[0].Line << ": " << report.Problems[0].Message;
    return block;
}

// Compares only the WEATHER_BODY_SIZE bytes that start at WEATHER_BODY_OFFSET, the part a
// write-back sends to the module. Bytes before the offset play no part.
bool SameBody(const WeatherBlock& a, const WeatherBlock& b) {
    return std::memcmp(a.Bytes + WEATHER_BODY_OFFSET, b.Bytes + WEATHER_BODY_OFFSET, WEATHER_BODY_SIZE) == 0;
}

// The source has zero coordinates, and exactly four bytes of the identifier are copied, so the
// argument must point at four readable bytes, as the four-character literals here do.
WeatherFileSource StationSource(const char* icao) {
    WeatherFileSource source{WEATHER_SOURCE_STATION, {}, 0.0, 0.0};
    std::memcpy(source.Icao, icao, 4);
    return source;
}

class WeatherFileStations : public StandinTest {};

TEST_F(WeatherFileStations, EverySourceSavesAndOpensToTheSameBytes) {
    for (const StandinStation& station : STANDIN_STATIONS) {
        SCOPED_TRACE(std::string(station.Icao, 4));
        const WeatherBlock block = RequestWeather(station.Icao);
        const std::string text = Save(block, StationSource(station.Icao));
        EXPECT_TRUE(SameBody(Open(text), block)) << text;
        EXPECT_EQ(Save(Open(text), StationSource(station.Icao)), text);
    }
    // The global, location and aircraft sources are checked for the body round trip only, not for
    // identical text.
    const WeatherFileSource global{WEATHER_SOURCE_GLOBAL, {}, 0.0, 0.0};
    const WeatherFileSource location{WEATHER_SOURCE_LOCATION, {}, 48.5, 9.2};
    const WeatherFileSource aircraft{WEATHER_SOURCE_AIRCRAFT, {}, 0.0, 0.0};
    struct Other {
        WeatherBlock Block;
        WeatherFileSource Source;
    };
    // The location block is requested with a blank identifier and the same coordinates the
    // location source carries.
    const Other others[] = {
        {RequestWeather("GLOB"), global},
        {RequestWeather("    ", 48.5, 9.2), location},
        {ReadAircraft(), aircraft},
    };
    for (const Other& other : others) {
        const std::string text = Save(other.Block, other.Source);
        EXPECT_TRUE(SameBody(Open(text), other.Block)) << text;
    }
}

TEST_F(WeatherFileStations, AnOpenedFileWrittenBackGivesTheModuleTheSavedBytes) {
    const WeatherBlock saved = RequestWeather("LSZH");
    const std::string text = Save(saved, StationSource("LSZH"));

    // The weather changes everywhere (Clear All), then the file is opened and written
    // back the way the window writes a block back.
    BatchBegin();
    // Clear All, then a zero command word, then Finish, all in one batch: the same three-write
    // sequence the weather model tests run.
    BatchWriteWord(AREA_WEATHER_COMMAND, COMMAND_CLEAR_ALL);
    BatchWriteWord(AREA_COMMAND_WORD, 0);
    BatchWriteWord(AREA_WEATHER_COMMAND, COMMAND_FINISH);
    ASSERT_EQ(BatchRun(), 1);
    // Without this check, a Clear All that left the station unchanged would let the final
    // comparison pass without the file doing anything.
    ASSERT_FALSE(SameBody(RequestWeather("LSZH"), saved));

    const WeatherBlock opened = Open(text);
    BatchBegin();
    // Only the body of the opened block is sent, followed by the write-back command, the same two
    // writes the window queues.
    BatchWrite(AREA_WEATHER_BODY, WEATHER_BODY_SIZE, opened.Bytes + WEATHER_BODY_OFFSET);
    BatchWriteWord(AREA_WEATHER_COMMAND, COMMAND_WRITE_BACK);
    ASSERT_EQ(BatchRun(), 1);
    EXPECT_EQ(std::memcmp(TestSpace.Bytes + AREA_WEATHER_BODY, saved.Bytes + WEATHER_BODY_OFFSET,
                          WEATHER_BODY_SIZE),
              0);

    // The station takes it: the same weather, under a new stamp.
    const WeatherBlock now = RequestWeather("LSZH");
    // The stamp must be new, while everything from OFS_PRESSURE to the end of the block matches
    // the saved weather. The comparison starts there so the identity and stamp are left out.
    EXPECT_NE(BlockTimeStamp(now), BlockTimeStamp(saved));
    EXPECT_EQ(
        std::memcmp(now.Bytes + OFS_PRESSURE, saved.Bytes + OFS_PRESSURE, WEATHER_BLOCK_SIZE - OFS_PRESSURE),
        0);
}

}  // namespace
