// The batches each situation queues, and the exchange state they change.
#include "weather/exchange.h"

#include <string>

#include "tests/support/link_fixture.h"

namespace {

// The type, module offset and size a captured record must have. Its data is checked separately.
struct Expected {
    uint32_t Type;
    uint32_t Offset;
    uint32_t Size;
};
// Compares only those three fields, ignoring the record's data and its start in the batch.
bool operator==(const Expected& a, const BatchRecord& b) {
    return a.Type == b.Type && a.Offset == b.Offset && a.Size == b.Size;
}

// The batch must be terminated and hold exactly the expected records in order. Any mismatch prints
// the offset in hex.
void ExpectRecords(const ParsedBatch& batch, const std::vector<Expected>& expected) {
    ASSERT_TRUE(batch.Terminated);
    ASSERT_EQ(batch.Records.size(), expected.size());
    for (size_t i = 0; i < expected.size(); i++) {
        EXPECT_TRUE(expected[i] == batch.Records[i])
            << "record " << i << ": type " << batch.Records[i].Type << " offset 0x" << std::hex
            << batch.Records[i].Offset << " size " << std::dec << batch.Records[i].Size;
    }
}

// The aircraft and requested-weather areas are both 1024 bytes long. The station request lies four
// bytes into the requested area. The runway reply starts four bytes into the runway request, where
// the request's identifier sits.
const Expected READ_AIRCRAFT{RECORD_READ, 0xC000, 1024};
const Expected READ_REQUESTED{RECORD_READ, 0xCC00, 1024};
const Expected WRITE_STATION{RECORD_WRITE, 0xCC04, 28};
const Expected WRITE_RUNWAY{RECORD_WRITE, 0xD000, 8};
const Expected READ_RUNWAY{RECORD_READ, 0xD004, 16};

void SetIcao(const char* icao) {
    // All four bytes are zeroed first, so a shorter identifier stays NUL padded and an empty one
    // leaves all four zero.
    std::memset(Exchange.Request.Bytes + SRQ_ICAO, 0, 4);
    std::memcpy(Exchange.Request.Bytes + SRQ_ICAO, icao, std::strlen(icao) < 4 ? std::strlen(icao) : 4);
}

struct RefreshCase {
    const char* Name;
    WeatherMode SourceBefore;
    WeatherMode Mode;
    std::vector<Expected> Records;
    WeatherMode SourceAfter;
    uint32_t Length;
};

// Each length is 4 plus, for every record, its size plus 12 for a write or 16 for a read. For
// example, station is 4 + 1040 + 40 + 20 + 32 = 1136. The No Weather and Not Connected cases keep
// the source mode and read only the area that source shows.
const RefreshCase REFRESH_CASES[] = {
    {"aircraft", MODE_AIRCRAFT, MODE_AIRCRAFT, {READ_AIRCRAFT}, MODE_AIRCRAFT, 1044},
    {"aircraft_after_station", MODE_STATION, MODE_AIRCRAFT, {READ_AIRCRAFT}, MODE_AIRCRAFT, 1044},
    {"no_weather_at_aircraft", MODE_AIRCRAFT, MODE_NO_WEATHER, {READ_AIRCRAFT}, MODE_AIRCRAFT, 1044},
    {"not_connected_at_aircraft", MODE_AIRCRAFT, MODE_NOT_CONNECTED, {READ_AIRCRAFT}, MODE_AIRCRAFT, 1044},
    {"no_weather_at_global", MODE_GLOBAL, MODE_NO_WEATHER, {READ_REQUESTED}, MODE_GLOBAL, 1044},
    {"no_weather_at_station", MODE_STATION, MODE_NO_WEATHER, {READ_REQUESTED}, MODE_STATION, 1044},
    {"not_connected_at_location", MODE_LOCATION, MODE_NOT_CONNECTED, {READ_REQUESTED}, MODE_LOCATION, 1044},
    {"global", MODE_AIRCRAFT, MODE_GLOBAL, {READ_REQUESTED, WRITE_STATION}, MODE_GLOBAL, 1084},
    {"location", MODE_GLOBAL, MODE_LOCATION, {READ_REQUESTED, WRITE_STATION}, MODE_LOCATION, 1084},
    {"station",
     MODE_AIRCRAFT,
     MODE_STATION,
     {READ_REQUESTED, WRITE_STATION, WRITE_RUNWAY, READ_RUNWAY},
     MODE_STATION,
     1136},
};

class RefreshBatchTest : public LinkTest, public ::testing::WithParamInterface<RefreshCase> {};

TEST_P(RefreshBatchTest, QueuesTheRecordsOfItsSituation) {
    const RefreshCase& c = GetParam();
    ASSERT_TRUE(Open());
    Exchange.SourceMode = c.SourceBefore;
    SetIcao("EGLL");
    // The request word is set to all ones and the runway codes to 0x21. This lets the test see
    // that the queued request carries a 0 word, and which refreshes clear the codes.
    StoreU32(Exchange.Request.Bytes + SRQ_REQUEST_WORD, 0xFFFFFFFFu);
    std::memset(Exchange.Runways.Bytes + RWY_DEPARTURE, 0x21, RUNWAY_CODES_SIZE);
    QueueRefreshRequests(c.Mode);
    EXPECT_EQ(Exchange.SourceMode, c.SourceAfter);
    // Runway codes survive only a refresh in the Station mode (whose reply then replaces them).
    const uint8_t expectedCode = c.Mode == MODE_STATION ? 0x21 : 0;
    for (uint32_t i = RWY_DEPARTURE; i < RUNWAY_BUFFER_SIZE; i++)
        EXPECT_EQ(Exchange.Runways.Bytes[i], expectedCode) << i;
    // The refresh goes out as one batch, captured without a module answering. The read records are
    // checked to carry zero-filled data.
    ASSERT_EQ(ProcessUnanswered(), 1);
    ExpectRecords(Captured, c.Records);
    EXPECT_EQ(Captured.Length, c.Length);
    for (const BatchRecord& r : Captured.Records) {
        if (r.Type == RECORD_READ) {
            EXPECT_EQ(r.Data, std::vector<uint8_t>(r.Size, 0));
        }
        // The station request record has its request word forced to 0 and otherwise matches the
        // exchange's request byte for byte.
        if (r.Offset == AREA_STATION_REQUEST) {
            EXPECT_EQ(LoadU32(r.Data.data()), 0u);  // request word forced to 0
            EXPECT_EQ(0,
                      std::memcmp(r.Data.data() + 4, Exchange.Request.Bytes + 4, STATION_REQUEST_SIZE - 4));
        }
        // The runway request is a zero word followed by the four bytes of the station identifier.
        if (r.Offset == AREA_RUNWAY_REQUEST) {
            EXPECT_EQ(r.Data, (std::vector<uint8_t>{0, 0, 0, 0, 'E', 'G', 'L', 'L'}));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Refresh, RefreshBatchTest, ::testing::ValuesIn(REFRESH_CASES),
                         [](const auto& info) { return std::string(info.param.Name); });

struct CommandCase {
    const char* Name;
    const char* Icao;  // for the station dialog cases
    void (*Queue)();
    std::vector<Expected> Records;
    // The values of the 2-byte writes, in the order they are queued.
    std::vector<uint16_t> Words;  // values of the 2-byte writes, in order
    uint32_t Length;
};

// Write-back sends the 1016-byte body at 0xC808, which ends exactly at 0xCC00, and then the
// command word 1 at 0xC800. Clear All and Global each send three 14-byte command writes: 3, 0, 4
// and 5, 0, 4.
const CommandCase COMMAND_CASES[] = {
    {"write_back",
     "",
     [] { QueueWriteBack(Exchange.CurrentBlock); },
     {{RECORD_WRITE, 0xC808, 1016}, {RECORD_WRITE, 0xC800, 2}},
     {1},
     1046},
    {"station_dialog_station",
     "KSEA",
     [] {
         QueueStationRequest(Exchange.Request);
         QueueRunwayRequest(Exchange.Request);
     },
     {WRITE_STATION, WRITE_RUNWAY},
     {},
     4 + 40 + 20},
    {"station_dialog_global",
     "GLOB",
     [] { QueueStationRequest(Exchange.Request); },
     {WRITE_STATION},
     {},
     4 + 40},
    {"station_dialog_location",
     "    ",
     [] { QueueStationRequest(Exchange.Request); },
     {WRITE_STATION},
     {},
     4 + 40},
    {"nothing_to_send", "", [] {}, {}, {}, 4},
    {"clear_all",
     "",
     QueueClearAll,
     {{RECORD_WRITE, 0xC800, 2}, {RECORD_WRITE, 0xC80C, 2}, {RECORD_WRITE, 0xC800, 2}},
     {3, 0, 4},
     4 + 3 * 14},
    {"global",
     "",
     QueueGlobal,
     {{RECORD_WRITE, 0xC800, 2}, {RECORD_WRITE, 0xC80C, 2}, {RECORD_WRITE, 0xC800, 2}},
     {5, 0, 4},
     4 + 3 * 14},
};

class CommandBatchTest : public LinkTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandBatchTest, QueuesTheRecordsOfItsSituation) {
    const CommandCase& c = GetParam();
    ASSERT_TRUE(Open());
    // Every byte gets a distinct pattern of i * 3 truncated to a byte. A body sent from the wrong
    // offset of the block then fails the comparison.
    for (uint32_t i = 0; i < WEATHER_BLOCK_SIZE; i++)
        Exchange.CurrentBlock.Bytes[i] = static_cast<uint8_t>(i * 3);
    SetIcao(c.Icao);
    c.Queue();
    ASSERT_EQ(ProcessUnanswered(), 1);
    ExpectRecords(Captured, c.Records);
    EXPECT_EQ(Captured.Length, c.Length);
    std::vector<uint16_t> words;
    for (const BatchRecord& r : Captured.Records) {
        if (r.Size == 2) words.push_back(LoadU16(r.Data.data()));
        if (r.Offset == AREA_WEATHER_BODY) {
            // The body sent is the current block from byte 8 onward, WEATHER_BODY_SIZE bytes long.
            EXPECT_EQ(0, std::memcmp(r.Data.data(), Exchange.CurrentBlock.Bytes + 8, WEATHER_BODY_SIZE));
        }
    }
    EXPECT_EQ(words, c.Words);
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandBatchTest, ::testing::ValuesIn(COMMAND_CASES),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(LinkTest, RecordsAfterTwoByteWritesStartUnaligned) {
    ASSERT_TRUE(Open());
    QueueClearAll();
    uint8_t block[4];
    LinkRead(0xC000, 4, block);
    ASSERT_EQ(ProcessUnanswered(), 1);
    ASSERT_EQ(Captured.Records.size(), 4u);
    // The three 14-byte command writes move each following record start on by 14, so the starts
    // are 14, 28 and 42, and a record need not start on a 4-byte boundary.
    EXPECT_EQ(Captured.Records[1].Start, 14u);
    EXPECT_EQ(Captured.Records[2].Start, 28u);
    EXPECT_EQ(Captured.Records[3].Start, 42u);
    EXPECT_EQ(Captured.Records[3].Type, RECORD_READ);
    EXPECT_EQ(Captured.Records[3].Offset, 0xC000u);
}

TEST_F(LinkTest, ShortIdentifierIsSentWithItsNul) {
    ASSERT_TRUE(Open());
    // SetIcao copies three characters over zeroed bytes, so the fourth identifier byte, data[7],
    // is the NUL that is sent.
    SetIcao("EHA");
    StoreF64(Exchange.Request.Bytes + SRQ_LATITUDE, 52.5);
    QueueStationRequest(Exchange.Request);
    ASSERT_EQ(ProcessUnanswered(), 1);
    ASSERT_EQ(Captured.Records.size(), 1u);
    const std::vector<uint8_t>& data = Captured.Records[0].Data;
    EXPECT_EQ(data[4], 'E');
    EXPECT_EQ(data[5], 'H');
    EXPECT_EQ(data[6], 'A');
    EXPECT_EQ(data[7], 0);
    EXPECT_EQ(LoadF64(data.data() + SRQ_LATITUDE), 52.5);
}

TEST_F(LinkTest, StateChangesTakePlaceWhileClosed) {
    // Nothing is opened here. QueueRefreshRequests still changes the state: it zeroes both request
    // words, copies the identifier into the runway buffer and, in Station mode, keeps the codes.
    SetIcao("LFPG");
    StoreU32(Exchange.Request.Bytes + SRQ_REQUEST_WORD, 77);
    StoreU32(Exchange.Runways.Bytes + RWY_REQUEST_WORD, 88);
    std::memset(Exchange.Runways.Bytes + RWY_DEPARTURE, 0x12, RUNWAY_CODES_SIZE);
    QueueRefreshRequests(MODE_STATION);
    EXPECT_EQ(Exchange.SourceMode, MODE_STATION);
    EXPECT_EQ(LoadU32(Exchange.Request.Bytes + SRQ_REQUEST_WORD), 0u);
    EXPECT_EQ(LoadU32(Exchange.Runways.Bytes + RWY_REQUEST_WORD), 0u);
    EXPECT_EQ(0, std::memcmp(Exchange.Runways.Bytes + RWY_ICAO, "LFPG", 4));
    EXPECT_EQ(Exchange.Runways.Bytes[RWY_DEPARTURE], 0x12);

    // Not Connected keeps the Station source mode and the runway identifier but clears every code
    // byte.
    QueueRefreshRequests(MODE_NOT_CONNECTED);
    EXPECT_EQ(Exchange.SourceMode, MODE_STATION);
    EXPECT_EQ(0, std::memcmp(Exchange.Runways.Bytes + RWY_ICAO, "LFPG", 4));  // the Icao stays
    for (uint32_t i = RWY_DEPARTURE; i < RUNWAY_BUFFER_SIZE; i++)
        EXPECT_EQ(Exchange.Runways.Bytes[i], 0) << i;

    QueueRefreshRequests(MODE_LOCATION);
    EXPECT_EQ(Exchange.SourceMode, MODE_LOCATION);
    // Nothing was ever sent, because the link was never opened.
    EXPECT_EQ(LinkProcess(), 0);
    EXPECT_EQ(FakeKernel.Sends, 0);
}

TEST_F(LinkTest, ResetRestoresTheStateAtStart) {
    Exchange.SourceMode = MODE_GLOBAL;
    Exchange.Request.Bytes[5] = 1;
    Exchange.Runways.Bytes[9] = 2;
    Exchange.CurrentBlock.Bytes[100] = 3;
    // Assigning a value-initialised ExchangeState resets everything: the source mode to Aircraft
    // and every buffer to zero.
    Exchange = ExchangeState{};
    EXPECT_EQ(Exchange.SourceMode, MODE_AIRCRAFT);
    EXPECT_EQ(Exchange.Request.Bytes[5], 0);
    EXPECT_EQ(Exchange.Runways.Bytes[9], 0);
    EXPECT_EQ(Exchange.CurrentBlock.Bytes[100], 0);
}

// A module that answers station and runway requests: the runway reply is read in the
// same batch as its request; the block read comes before the station request.
void AnswerRequests(ModuleSpace& space, uint32_t offset, uint32_t, void*) {
    // Each station request adds 1 to the requested weather's stamp. The test reads the stamp to
    // tell whether a block read came before or after a request.
    if (offset == AREA_STATION_REQUEST) {
        StoreU32(space.Bytes + AREA_REQUESTED_WEATHER + OFS_TIMESTAMP,
                 LoadU32(space.Bytes + AREA_REQUESTED_WEATHER + OFS_TIMESTAMP) + 1);
    }
    if (offset == AREA_RUNWAY_REQUEST) {
        uint8_t* reply = space.Bytes + AREA_RUNWAY_REPLY;  // the Icao is already the request's
        const uint8_t codes[8] = {27, 1, 9, 2, 27, 1, 0, 0};
        std::memcpy(reply + 8, codes, sizeof codes);
    }
}

TEST_F(LinkTest, StationRefreshShowsEarlierAnswerAndSameBatchRunways) {
    AttachInProcessModule(SIM_WINDOW, Space, AnswerRequests);
    ASSERT_TRUE(Open());
    SetIcao("EGLL");
    Exchange.SourceMode = MODE_STATION;
    QueueRefreshRequests(MODE_STATION);
    ASSERT_EQ(LinkProcess(), 1);
    // The first batch reads the block before it sends the station request, so the stamp is still
    // 0. The runway reply is read after its request in the same batch, so it already holds the
    // codes.
    EXPECT_EQ(BlockTimeStamp(Exchange.CurrentBlock), 0u);  // read before this batch's request
    EXPECT_EQ(0, std::memcmp(Exchange.Runways.Bytes + RWY_ICAO, "EGLL", 4));
    EXPECT_EQ(Exchange.Runways.Bytes[RWY_DEPARTURE], 27);
    EXPECT_EQ(Exchange.Runways.Bytes[RWY_DEPARTURE + 1], 1);
    EXPECT_EQ(Exchange.Runways.Bytes[RWY_ARRIVAL], 27);

    QueueRefreshRequests(MODE_STATION);
    ASSERT_EQ(LinkProcess(), 1);
    // The second refresh's read sees the stamp that the first batch's station request raised to 1.
    EXPECT_EQ(BlockTimeStamp(Exchange.CurrentBlock), 1u);
    EXPECT_EQ(0, std::memcmp(Exchange.CurrentBlock.Bytes + OFS_ICAO, "EGLL", 4));
}

}  // namespace
