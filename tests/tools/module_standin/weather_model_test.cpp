#include <cmath>
#include <set>

#include "tests/tools/module_standin/standin_fixture.h"
#include "weather/list_kind.h"

namespace {

// The plausibility check below keeps this between 980 * 16 = 15680 and 1040 * 16 = 16640.
uint16_t Qnh(const WeatherBlock& b) { return LoadPressureRecord(b.Bytes + OFS_PRESSURE).Qnh; }

// Pressure to the end: the weather itself, without identity and stamp.
bool SameLayers(const WeatherBlock& a, const WeatherBlock& b) {
    return std::memcmp(a.Bytes + OFS_PRESSURE, b.Bytes + OFS_PRESSURE, WEATHER_BLOCK_SIZE - OFS_PRESSURE) ==
           0;
}

// At start the aircraft area names KSEA with a nonzero stamp, and the requested-weather area still
// has a zero stamp. After Reset(true) the aircraft is on the global weather and its block names
// GLOB.
TEST_F(StandinTest, AreasAtStart) {
    const WeatherBlock aircraft = ReadAircraft();
    EXPECT_TRUE(IcaoIs(aircraft, "KSEA"));
    EXPECT_NE(BlockTimeStamp(aircraft), 0u);

    BatchBegin();
    const uint32_t data = BatchRead(AREA_REQUESTED_WEATHER, WEATHER_BLOCK_SIZE);
    ASSERT_EQ(BatchRun(), 1);
    EXPECT_EQ(BlockTimeStamp(BlockAt(data)), 0u) << "no request yet, so no requested weather";

    Reset(true);
    EXPECT_TRUE(IcaoIs(ReadAircraft(), "GLOB"));
}

TEST_F(StandinTest, StationRequestsAreAnswered) {
    struct Case {
        const char* Icao;
        double Latitude, Longitude;  // of the request
        bool Weather;
        double BlockLatitude, BlockLongitude;
        int32_t ElevationMetres;
    };
    // Known stations give their own position and elevation, and GLOB gives a zero position. Four
    // blanks take the request's coordinates. W55 padded with a NUL is a station, but EGL padded
    // the same way is not. Unknown, lowercase and all-NUL identifiers still get a block that names
    // them, with a zero stamp, no temperature layers and a zero pressure word.
    const Case cases[] = {
        {"EGLL", 0, 0, true, 51.4775, -0.4614, 25},
        {"KDEN", 0, 0, true, 39.8617, -104.6731, 1656},
        {"W55\0", 0, 0, true, 47.6290, -122.3390, 4},
        {"GLOB", 0, 0, true, 0, 0, 0},
        {"    ", 48.5, 9.2, true, 48.5, 9.2, 0},
        {"ZZZZ", 0, 0, false, 0, 0, 0},
        {"EGL\0", 0, 0, false, 0, 0, 0},
        {"egll", 0, 0, false, 0, 0, 0},
        {"\0\0\0\0", 0, 0, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Icao, 4));
        const WeatherBlock b = RequestWeather(c.Icao, c.Latitude, c.Longitude);
        EXPECT_TRUE(IcaoIs(b, c.Icao)) << "the block names what was asked for";
        EXPECT_EQ(BlockTimeStamp(b) != 0, c.Weather);
        EXPECT_DOUBLE_EQ(BlockLatitude(b), c.BlockLatitude);
        EXPECT_DOUBLE_EQ(BlockLongitude(b), c.BlockLongitude);
        // Elevation is stored as metres times 65536. For example, KDEN's 1656 m is 108527616.
        EXPECT_EQ(BlockElevation(b), c.ElevationMetres * 65536);
        if (!c.Weather) {
            EXPECT_EQ(BlockTemperatureCount(b), 0);
            EXPECT_EQ(LoadU32(b.Bytes + OFS_PRESSURE), 0u);
        }
    }
}

// A position near central London gets Heathrow's layers. A mid-Pacific position gets the global
// weather's layers. Only the layers are compared, because the identity and stamp differ.
TEST_F(StandinTest, PositionTakesTheNearestStationOrTheGlobalWeather) {
    const WeatherBlock heathrow = RequestWeather("EGLL");
    const WeatherBlock global = RequestWeather("GLOB");
    EXPECT_TRUE(SameLayers(RequestWeather("    ", 51.50, -0.12), heathrow)) << "central London";
    EXPECT_TRUE(SameLayers(RequestWeather("    ", 0.0, -150.0), global)) << "mid-Pacific";
}

TEST_F(StandinTest, ARequestIsAnsweredByAReadLaterInTheSameBatchOnly) {
    // The program's refresh reads the area first and sends the request after it.
    const StationRequest r = MakeRequest("LFPG");
    // The read is queued before the write, so in this batch it sees the area as it was before the
    // request: stamp 0. Only the next batch's read sees the LFPG answer.
    BatchBegin();
    const uint32_t before = BatchRead(AREA_REQUESTED_WEATHER, WEATHER_BLOCK_SIZE);
    BatchWrite(AREA_STATION_REQUEST, STATION_REQUEST_SIZE, r.Bytes);
    ASSERT_EQ(BatchRun(), 1);
    EXPECT_EQ(BlockTimeStamp(BlockAt(before)), 0u);

    BatchBegin();
    const uint32_t after = BatchRead(AREA_REQUESTED_WEATHER, WEATHER_BLOCK_SIZE);
    ASSERT_EQ(BatchRun(), 1);
    EXPECT_TRUE(IcaoIs(BlockAt(after), "LFPG"));
    EXPECT_NE(BlockTimeStamp(BlockAt(after)), 0u);
}

// A repeated request for the same station does not regenerate its weather, so its stamp stays the
// same.
TEST_F(StandinTest, RepeatingARequestKeepsTheStamp) {
    const uint32_t first = BlockTimeStamp(RequestWeather("RJTT"));
    EXPECT_EQ(BlockTimeStamp(RequestWeather("RJTT")), first);
}

TEST_F(StandinTest, RunwayReplies) {
    struct Case {
        const char* Icao;
        uint8_t Codes[8];
    };
    // Each reply holds eight code bytes. GLOB and the unknown ZZZZ both get all zeros.
    const Case cases[] = {
        {"EGLL", {27, 2, 27, 1, 27, 1, 27, 2}}, {"EDDF", {18, 0, 25, 3, 25, 1, 25, 2}},
        {"FAOR", {3, 1, 0, 0, 3, 2, 0, 0}},     {"W55\0", {37, 4, 41, 4, 44, 4, 40, 4}},
        {"GLOB", {0, 0, 0, 0, 0, 0, 0, 0}},     {"ZZZZ", {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Icao, 4));
        // The first four bytes are 0xFF and the rest start at zero. The identifier is copied into
        // bytes 4 to 7.
        uint8_t request[RUNWAY_REQUEST_SIZE] = {0xFF, 0xFF, 0xFF, 0xFF};
        std::memcpy(request + 4, c.Icao, 4);
        BatchBegin();
        BatchWrite(AREA_RUNWAY_REQUEST, RUNWAY_REQUEST_SIZE, request);
        // The reply read comes after the request in the same batch and already holds the answer.
        // Its first four bytes echo the identifier, and the next four are zero even though the
        // request's first word was all ones.
        const uint32_t data = BatchRead(AREA_RUNWAY_REPLY, RUNWAY_REPLY_SIZE);
        ASSERT_EQ(BatchRun(), 1);
        const uint8_t* reply = Batch.Bytes + data;
        EXPECT_EQ(std::memcmp(reply, c.Icao, 4), 0);
        EXPECT_EQ(LoadU32(reply + 4), 0u);
        EXPECT_EQ(std::memcmp(reply + 8, c.Codes, 8), 0);
    }
}

// Every source the model builds is a block the program can show as it stands.
TEST_F(StandinTest, EverySourceIsPlausible) {
    // Collects the stamp of every checked block. The final size check fails if any two sources
    // share a stamp.
    std::set<uint32_t> stamps;
    auto check = [&](const WeatherBlock& b) {
        EXPECT_NE(BlockTimeStamp(b), 0u);
        stamps.insert(BlockTimeStamp(b));
        EXPECT_GE(Qnh(b), 980 * 16);
        EXPECT_LE(Qnh(b), 1040 * 16);
        // Whole metres, because the fixed-point value is divided by 65536. The first temperature
        // layer must sit at exactly this altitude, and every cloud base must lie above it.
        const int32_t elevation = BlockElevation(b) / 65536;
        // Each list's raw count must lie between 0 and its capacity before any layer is read
        // through it.
        for (auto [offset, capacity] : {std::pair{OFS_TEMPERATURE_COUNT, TEMPERATURE_CAPACITY},
                                        {OFS_WIND_COUNT, WIND_CAPACITY},
                                        {OFS_CLOUD_COUNT, CLOUD_CAPACITY},
                                        {OFS_UPPER_VISIBILITY_COUNT, UPPER_VISIBILITY_CAPACITY}}) {
            EXPECT_GE(BlockRawCount(b, offset), 0);
            EXPECT_LE(BlockRawCount(b, offset), capacity);
        }
        EXPECT_GE(BlockTemperatureCount(b), 1);
        EXPECT_GE(BlockWindCount(b), 1);
        // Starting at -1 lets a first layer at altitude 0 still pass the strictly increasing
        // check.
        int32_t previous = -1;
        for (int32_t k = 0; k < BlockTemperatureCount(b); ++k) {
            const TemperatureLayer t = LoadTemperatureLayer(TemperatureAt(b, k));
            EXPECT_GT(t.Altitude, previous);
            EXPECT_LE(t.DewPoint, t.Day);
            previous = t.Altitude;
        }
        EXPECT_EQ(LoadTemperatureLayer(TemperatureAt(b, 0)).Altitude, elevation);
        for (int32_t k = 0; k < BlockCloudCount(b); ++k) {
            const CloudLayer c = LoadCloudLayer(CloudAt(b, k));
            EXPECT_GT(c.LowerAltitude, elevation);
            EXPECT_GT(c.UpperAltitude, c.LowerAltitude);
            EXPECT_LE(c.Cover, 8);
            EXPECT_LE(c.Type, 10);
            EXPECT_LE(c.PrecipType, 2);
            EXPECT_LE(c.PrecipRate, 5);
        }
        for (int32_t k = 0; k < BlockWindCount(b); ++k) {
            const WindLayer w = LoadWindLayer(WindAt(b, k));
            EXPECT_LE(w.Turbulence, 4);
            EXPECT_LE(w.Shear, 3);
            // A gust of 0 means no gust. Any other gust must be faster than the mean speed.
            EXPECT_TRUE(w.Gust == 0 || w.Gust > w.Speed);
        }
    };
    for (const StandinStation& s : STANDIN_STATIONS) {
        SCOPED_TRACE(std::string(s.Icao, 4));
        const WeatherBlock b = RequestWeather(s.Icao);
        check(b);
        EXPECT_LE(std::fabs(BlockLatitude(b)), 90.0);
        EXPECT_LE(std::fabs(BlockLongitude(b)), 180.0);
    }
    check(RequestWeather("GLOB"));
    check(ReadAircraft());
    // The expected count is the stations plus two more blocks, GLOB and the aircraft. A repeated
    // stamp shrinks the set below it.
    EXPECT_EQ(stamps.size(), static_cast<size_t>(STANDIN_STATION_COUNT + 2)) << "stamps are unique";
}

// The body of a block read from a source, changed, then written back with command 1.
struct WriteBackCase {
    // The source the block is taken from and written back to.
    const char* Icao;
    // Passed to Reset: whether the aircraft is on the global weather.
    bool AircraftOnGlobal;
    // Whether the module should take the write-back or count it as ignored.
    bool Replaces;
};

class StandinWriteBackTest : public StandinTest, public ::testing::WithParamInterface<WriteBackCase> {};

TEST_P(StandinWriteBackTest, ReplacesTheWeatherOfItsSource) {
    const WriteBackCase& c = GetParam();
    Reset(c.AircraftOnGlobal);
    // When the aircraft block already names the identifier, it is used as the source. For example,
    // GLOB with the aircraft on the global weather reads the aircraft area rather than sending a
    // request.
    WeatherBlock block = IcaoIs(ReadAircraft(), c.Icao) ? ReadAircraft() : RequestWeather(c.Icao);
    const WeatherBlock original = block;

    // An edited cloud layer, an inserted temperature layer, reserved bytes the module owns,
    // and a latitude the program never changes.
    StoreCloudLayer(CloudAt(block, 0), {2500, 1800, 30, 6, 9, 2, 1, 1700, 1, 2, 3, 0});
    // Cloud layer 0 has just been overwritten. A block with no clouds is given a count of 1, and
    // any other count stays as it was.
    StoreI32(block.Bytes + OFS_CLOUD_COUNT, BlockCloudCount(block) == 0 ? 1 : BlockCloudCount(block));
    // The new temperature layer is stored at index count, one past the last layer, and the count
    // is then raised by one.
    StoreTemperatureLayer(TemperatureAt(block, BlockTemperatureCount(block)), {14000, -57, 0, -70});
    StoreI32(block.Bytes + OFS_TEMPERATURE_COUNT, BlockTemperatureCount(block) + 1);
    // XOR with 0x5A always changes the byte, so the later layer comparison shows whether reserved
    // bytes are kept exactly as written.
    block.Bytes[OFS_RESERVED1008 + 3] ^= 0x5A;
    // The program never changes a block's latitude. The module must keep the source's own
    // latitude, which is checked against the original below.
    StoreF64(block.Bytes + OFS_LATITUDE, 12.0);

    BatchBegin();
    BatchWrite(AREA_WEATHER_BODY, WEATHER_BODY_SIZE, block.Bytes + WEATHER_BODY_OFFSET);
    BatchWriteWord(AREA_WEATHER_COMMAND, COMMAND_WRITE_BACK);
    ASSERT_EQ(BatchRun(), 1);

    // The result is read from the aircraft area only when the written block names GLOB and the
    // aircraft is on the global weather. Every other case requests the station again.
    const WeatherBlock after =
        IcaoIsGlob(BlockIcao(block)) && c.AircraftOnGlobal ? ReadAircraft() : RequestWeather(c.Icao);
    // ZZZZ and the blank identifier are not sources that take a write-back. The module counts the
    // write-back as ignored, and the weather stays unlike what was written.
    if (!c.Replaces) {
        EXPECT_EQ(Model.IgnoredWriteBacks, 1u);
        EXPECT_FALSE(SameLayers(after, block));
        return;
    }
    EXPECT_EQ(Model.WriteBacks, 1u);
    EXPECT_TRUE(SameLayers(after, block)) << "layers and reserved bytes as written";
    EXPECT_EQ(std::memcmp(after.Bytes + OFS_RESERVED12, block.Bytes + OFS_RESERVED12, 4), 0);
    EXPECT_DOUBLE_EQ(BlockLatitude(after), BlockLatitude(original)) << "the source keeps its position";
    EXPECT_NE(BlockTimeStamp(after), 0u);
    EXPECT_NE(BlockTimeStamp(after), BlockTimeStamp(original)) << "new weather, new stamp";
}

INSTANTIATE_TEST_SUITE_P(
    Sources, StandinWriteBackTest,
    ::testing::Values(WriteBackCase{"EGLL", false, true}, WriteBackCase{"W55\0", false, true},
                      WriteBackCase{"GLOB", false, true}, WriteBackCase{"GLOB", true, true},
                      WriteBackCase{"ZZZZ", false, false}, WriteBackCase{"    ", false, false}),
    // Named by their texts: the default name would print the pointers, which differ from
    // run to run, and the test runner would then find no test by the name it recorded.
    [](const ::testing::TestParamInfo<WriteBackCase>& info) {
        std::string name;
        // At most four characters are used, a NUL ends the name early, and blanks become
        // underscores. So the blank identifier gives ____, W55 gives W55, and GLOB on the aircraft
        // gives GLOB_AtTheAircraft.
        for (int i = 0; i < 4 && info.param.Icao[i] != 0; i++)
            name += info.param.Icao[i] == ' ' ? '_' : info.param.Icao[i];
        return name + (info.param.AircraftOnGlobal ? "_AtTheAircraft" : "");
    });

// With the aircraft on the global weather, the aircraft area read after the write-back in the same
// batch already shows the new QNH of 16000. So does a later GLOB request.
TEST_F(StandinTest, WriteBackOfTheGlobalWeatherShowsAtTheAircraftWhileItIsInForce) {
    Reset(true);
    WeatherBlock block = ReadAircraft();
    StorePressureRecord(block.Bytes + OFS_PRESSURE, {16000, 0});
    BatchBegin();
    BatchWrite(AREA_WEATHER_BODY, WEATHER_BODY_SIZE, block.Bytes + WEATHER_BODY_OFFSET);
    BatchWriteWord(AREA_WEATHER_COMMAND, COMMAND_WRITE_BACK);
    const uint32_t data = BatchRead(AREA_AIRCRAFT_WEATHER, WEATHER_BLOCK_SIZE);
    ASSERT_EQ(BatchRun(), 1);
    EXPECT_EQ(Qnh(BlockAt(data)), 16000);
    EXPECT_EQ(Qnh(RequestWeather("GLOB")), 16000);
}

// One batch: the command, a zero command word, then Finish. The tests show that a lone command
// outside this sequence changes nothing.
void RunCommandSequence(uint16_t first) {
    BatchBegin();
    BatchWriteWord(AREA_WEATHER_COMMAND, first);
    BatchWriteWord(AREA_COMMAND_WORD, 0);
    BatchWriteWord(AREA_WEATHER_COMMAND, COMMAND_FINISH);
    ASSERT_EQ(BatchRun(), 1);
}

// After Clear All the aircraft is on GLOB. Every source named here has no clouds, a calm first
// wind layer and a new nonzero stamp, and Heathrow keeps its position.
TEST_F(StandinTest, ClearAllLeavesFairWeatherEverywhere) {
    const uint32_t heathrowStamp = BlockTimeStamp(RequestWeather("EGLL"));
    RunCommandSequence(COMMAND_CLEAR_ALL);

    const WeatherBlock aircraft = ReadAircraft();
    EXPECT_TRUE(IcaoIs(aircraft, "GLOB"));
    for (const char* icao : {"GLOB", "EGLL", "LSZH"}) {
        SCOPED_TRACE(icao);
        const WeatherBlock b = RequestWeather(icao);
        EXPECT_TRUE(IcaoIs(b, icao));
        EXPECT_EQ(BlockCloudCount(b), 0);
        EXPECT_EQ(LoadWindLayer(WindAt(b, 0)).Speed, 0);
        EXPECT_NE(BlockTimeStamp(b), 0u);
    }
    EXPECT_NE(BlockTimeStamp(RequestWeather("EGLL")), heathrowStamp);
    EXPECT_DOUBLE_EQ(BlockLatitude(RequestWeather("EGLL")), 51.4775);
}

// Before the command Sydney's layers differ from the global ones. After it they match, while
// Sydney keeps its identifier and latitude.
TEST_F(StandinTest, GlobalPutsTheGlobalWeatherInForceEverywhere) {
    const WeatherBlock global = RequestWeather("GLOB");
    EXPECT_FALSE(SameLayers(RequestWeather("YSSY"), global));
    RunCommandSequence(COMMAND_GLOBAL);

    EXPECT_TRUE(IcaoIs(ReadAircraft(), "GLOB"));
    const WeatherBlock sydney = RequestWeather("YSSY");
    EXPECT_TRUE(SameLayers(sydney, global));
    EXPECT_TRUE(IcaoIs(sydney, "YSSY"));
    EXPECT_DOUBLE_EQ(BlockLatitude(sydney), -33.9461);
}

TEST_F(StandinTest, CommandsOutsideTheirSequencesChangeNothing) {
    const WeatherBlock aircraft = ReadAircraft();
    const WeatherBlock heathrow = RequestWeather("EGLL");
    // Finish on its own, and the values 2 and 9, each written in a batch of its own. Both blocks
    // must stay byte for byte the same, stamps included.
    for (uint16_t command : {COMMAND_FINISH, uint16_t{2}, uint16_t{9}}) {
        BatchBegin();
        BatchWriteWord(AREA_WEATHER_COMMAND, command);
        ASSERT_EQ(BatchRun(), 1);
    }
    EXPECT_EQ(std::memcmp(ReadAircraft().Bytes, aircraft.Bytes, WEATHER_BLOCK_SIZE), 0);
    EXPECT_EQ(std::memcmp(RequestWeather("EGLL").Bytes, heathrow.Bytes, WEATHER_BLOCK_SIZE), 0);
}

TEST_F(StandinTest, TheAircraftsWeatherChangesOncePerInterval) {
    Reset(false, 1000);
    // start + 999 wraps to 487 and start + 1000 to 488, so the tick at 488 passes only if the
    // elapsed time survives the wrap.
    const uint32_t start = 0xFFFFFE00u;  // the clock wraps during the test
    // The first tick returns false.
    EXPECT_FALSE(ModelTick(TestSpace, start));
    const WeatherBlock before = ReadAircraft();
    EXPECT_FALSE(ModelTick(TestSpace, start + 999));
    EXPECT_EQ(BlockTimeStamp(ReadAircraft()), BlockTimeStamp(before));

    EXPECT_TRUE(ModelTick(TestSpace, start + 1000));
    const WeatherBlock after = ReadAircraft();
    EXPECT_NE(BlockTimeStamp(after), BlockTimeStamp(before));
    EXPECT_NE(BlockTimeStamp(after), 0u);
    EXPECT_TRUE(IcaoIs(after, "KSEA"));
    // Only 500 ms have passed since the change at start + 1000, which is less than one interval.
    EXPECT_FALSE(ModelTick(TestSpace, start + 1500));

    // Once the aircraft is on the global weather, ticks stop changing it even after a full
    // interval.
    ModelSetAircraftOnGlobal(TestSpace, true);
    EXPECT_FALSE(ModelTick(TestSpace, start + 2000)) << "the global weather changes only by commands";
}

TEST_F(StandinTest, NoTicksWhenTheIntervalIsZero) {
    Reset(false, 0);
    // With an interval of 0, even a tick a million milliseconds later changes nothing.
    ModelTick(TestSpace, 0);
    EXPECT_FALSE(ModelTick(TestSpace, 1000000));
}

TEST_F(StandinTest, NudgesChangeOneByteOfEachNamedListEverySecond) {
    // An interval of 0 keeps the timed changes off, so only nudges alter the aircraft's weather.
    Reset(false, 0);
    struct Case {
        uint32_t Mask;
        uint32_t Offsets[LIST_COUNT];  // the bytes that change, 0 ends
    } cases[] = {
        {1u << LIST_TEMPERATURE, {OFS_TEMPERATURES + TMP_DAY}},
        {0x3F,
         {OFS_BASE_VISIBILITY + VIS_RANGE, OFS_PRESSURE + PRS_QNH, OFS_TEMPERATURES + TMP_DAY,
          OFS_ELEVATION + 2, OFS_CLOUDS + CLD_COVER, OFS_WINDS + WND_SPEED}},
    };
    // Adding 5000 wraps the clock to 4744, so every nudge in the loop is timed across the wrap.
    uint32_t now = 0xFFFFFF00u;  // the clock wraps on the way
    ModelNudgeTick(TestSpace, now);
    // The nudge mask is still empty, so five seconds bring no change.
    EXPECT_FALSE(ModelNudgeTick(TestSpace, now += 5000)) << "no list named yet";
    for (const Case& c : cases) {
        Model.NudgeListMask = c.Mask;
        const WeatherBlock before = ReadAircraft();
        // 999 ms is just short of a second. The next millisecond completes it and the nudge
        // happens.
        EXPECT_FALSE(ModelNudgeTick(TestSpace, now += 999));
        EXPECT_TRUE(ModelNudgeTick(TestSpace, now += 1));
        const WeatherBlock after = ReadAircraft();
        EXPECT_NE(BlockTimeStamp(after), BlockTimeStamp(before));
        int changed = 0;
        // Counts changed bytes from pressure to the end and from the identifier up to the stamp.
        // The stamp is left out because every nudge changes it.
        for (uint32_t at = OFS_PRESSURE; at < WEATHER_BLOCK_SIZE; ++at)
            changed += before.Bytes[at] != after.Bytes[at];
        for (uint32_t at = OFS_ICAO; at < OFS_TIMESTAMP; ++at) changed += before.Bytes[at] != after.Bytes[at];
        int expected = 0;
        for (uint32_t offset : c.Offsets) {
            if (offset == 0) break;
            EXPECT_NE(before.Bytes[offset], after.Bytes[offset]) << c.Mask << " at " << offset;
            expected++;
        }
        // An exact count means no byte changed beyond one per named list. For example, mask 0x3F
        // names six lists and expects six changed bytes.
        EXPECT_EQ(changed, expected) << c.Mask;
        // One more second gives a second nudge, which must restore the layers to their state
        // before the first.
        EXPECT_TRUE(ModelNudgeTick(TestSpace, now += 1000));
        EXPECT_TRUE(SameLayers(ReadAircraft(), before)) << "the next nudge flips the bytes back";
    }
}

// A write into the aircraft area followed by a read of that area in the same batch gives the
// unchanged block. The model's data is what comes back, not the written bytes.
TEST_F(StandinTest, WritesIntoTheWeatherAreasDoNotStick) {
    uint8_t junk[16];
    std::memset(junk, 0x77, sizeof junk);
    const WeatherBlock aircraft = ReadAircraft();
    BatchBegin();
    BatchWrite(AREA_AIRCRAFT_WEATHER + OFS_PRESSURE, sizeof junk, junk);
    const uint32_t data = BatchRead(AREA_AIRCRAFT_WEATHER, WEATHER_BLOCK_SIZE);
    ASSERT_EQ(BatchRun(), 1);
    EXPECT_EQ(std::memcmp(BlockAt(data).Bytes, aircraft.Bytes, WEATHER_BLOCK_SIZE), 0);
}

}  // namespace
