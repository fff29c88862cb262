#include "tools/module_standin/hostile.h"

#include <cmath>
#include <string>

#include "tests/tools/module_standin/standin_fixture.h"

namespace {

// Shared by every test here that draws or applies plans; each of them calls HostileStart first, so
// nothing carries over.
HostileState Hostile;

// Plans match only when all seven fields agree, the batch number included.
bool SamePlan(const HostilePlan& a, const HostilePlan& b) {
    return a.Batch == b.Batch && a.Fault == b.Fault && a.Variant == b.Variant && a.Index == b.Index &&
           a.Value == b.Value && a.Content == b.Content && a.Stamp == b.Stamp;
}

// What a run of plans exercised, by behaviour.
struct Coverage {
    // Indexed by HostileFault. The arrays below are indexed by the plan's Variant, Content or
    // Stamp: three no-copy variants and four of the others.
    uint32_t Faults[FAULT_KIND_COUNT] = {};
    uint32_t AnswerZero = 0, AnswerOther = 0, AnswerCarried = 0;
    uint32_t LateBeyondTimeout = 0, LateWithin = 0;
    uint32_t NoCopy[3] = {};
    uint32_t Fields[4] = {};
    uint32_t Contents[4] = {};
    uint32_t Stamps[4] = {};
};

// Starts Hostile with seed and mask and tallies the next batches plans. An answer fault that draws
// 1, the plain answer, is reported as a failure.
Coverage Draw(uint32_t seed, uint32_t mask, uint32_t batches) {
    HostileStart(Hostile, seed, mask);
    Coverage c;
    for (uint32_t k = 0; k < batches; ++k) {
        const HostilePlan p = HostileNextPlan(Hostile);
        ++c.Faults[p.Fault];
        if (p.Fault == FAULT_ANSWER) {
            // Variant is summed. In the answer cases below, variant 1 is an answer fault whose
            // batch is still carried out.
            ++(p.Value == 0 ? c.AnswerZero : c.AnswerOther);
            c.AnswerCarried += p.Variant;
            EXPECT_NE(p.Value, 1u) << "an answer fault never answers 1";
        }
        // Late times above 2000 ms and up to it are counted apart, so both sides must turn up.
        if (p.Fault == FAULT_LATE) ++(p.Value > 2000 ? c.LateBeyondTimeout : c.LateWithin);
        if (p.Fault == FAULT_NO_COPY) ++c.NoCopy[p.Variant];
        if (p.Fault == FAULT_RECORD_FIELD) ++c.Fields[p.Variant];
        // Content and stamp are tallied only for plans that change the areas; the stamp of a keep
        // plan is not counted.
        if (p.Content != CONTENT_KEEP) {
            ++c.Contents[p.Content];
            ++c.Stamps[p.Stamp];
        }
    }
    return c;
}

// The same seed gives the same 500 plans. Another seed may match some by chance, but fewer than
// 400. Batch numbers run from 1, one per plan.
TEST(HostilePlans, AreReproducibleFromTheSeed) {
    HostilePlan first[500];
    HostileStart(Hostile, 7, HOSTILE_ALL);
    for (HostilePlan& p : first) p = HostileNextPlan(Hostile);
    HostileStart(Hostile, 7, HOSTILE_ALL);
    for (const HostilePlan& p : first) ASSERT_TRUE(SamePlan(p, HostileNextPlan(Hostile))) << p.Batch;
    HostileStart(Hostile, 8, HOSTILE_ALL);
    int same = 0;
    for (const HostilePlan& p : first) same += SamePlan(p, HostileNextPlan(Hostile));
    EXPECT_LT(same, 400) << "another seed, another run";
    EXPECT_EQ(first[0].Batch, 1u);
    EXPECT_EQ(first[499].Batch, 500u);
}

// For five seeds and 300 plans each: every fault kind, both answer sides, both late sides, every
// variant, content and stamp rule must appear. Hangs come exactly three times.
TEST(HostilePlans, EveryBehaviourComesWithinThreeHundredBatches) {
    for (uint32_t seed : {1u, 2u, 99u, 12345u, 0xDEADBEEFu}) {
        SCOPED_TRACE(seed);
        const Coverage c = Draw(seed, HOSTILE_ALL, 300);
        for (int f = 0; f < FAULT_KIND_COUNT; ++f)
            EXPECT_GT(c.Faults[f], 0u) << HostileFaultName(static_cast<HostileFault>(f));
        EXPECT_EQ(c.Faults[FAULT_HANG], 3u) << "one hang per hundred batches keeps a run short";
        EXPECT_GT(c.Faults[FAULT_NONE], 100u) << "good answers between the faults";
        EXPECT_GT(c.AnswerZero, 0u);
        EXPECT_GT(c.AnswerOther, 0u);
        EXPECT_GT(c.AnswerCarried, 0u);
        EXPECT_GT(c.LateBeyondTimeout, 0u);
        EXPECT_GT(c.LateWithin, 0u);
        for (uint32_t v = 0; v < 3; ++v) EXPECT_GT(c.NoCopy[v], 0u) << "no-copy variant " << v;
        for (uint32_t v = 0; v < 4; ++v) EXPECT_GT(c.Fields[v], 0u) << "record field " << v;
        EXPECT_GT(c.Contents[CONTENT_RANDOM], 0u);
        EXPECT_GT(c.Contents[CONTENT_STRUCTURED], 0u);
        EXPECT_GT(c.Contents[CONTENT_MODEL], 0u);
        for (uint32_t s = 0; s < 4; ++s) EXPECT_GT(c.Stamps[s], 0u) << "stamp rule " << s;
    }
}

TEST(HostilePlans, TheMaskLeavesOutWhatIsOff) {
    // Clearing the hang, restart and late bits means none of those kinds is drawn, while
    // record-field faults still are.
    const Coverage quiet = Draw(5, HOSTILE_ALL & ~(HOSTILE_HANG | HOSTILE_RESTART | HOSTILE_LATE), 1000);
    EXPECT_EQ(quiet.Faults[FAULT_HANG], 0u);
    EXPECT_EQ(quiet.Faults[FAULT_RESTART], 0u);
    EXPECT_EQ(quiet.Faults[FAULT_LATE], 0u);
    EXPECT_GT(quiet.Faults[FAULT_RECORD_FIELD], 0u);

    // With mask 0, every plan is fault-free, no content is random or structured, and no stamp is
    // frozen, always or zero.
    const Coverage none = Draw(5, 0, 1000);
    EXPECT_EQ(none.Faults[FAULT_NONE], 1000u);
    EXPECT_EQ(none.Contents[CONTENT_RANDOM] + none.Contents[CONTENT_STRUCTURED], 0u);
    EXPECT_EQ(none.Stamps[STAMP_FROZEN] + none.Stamps[STAMP_ALWAYS] + none.Stamps[STAMP_ZERO], 0u);
}

// Over 3000 plans, late and hang times stay within their bounds, and a spoilt type is never one of
// the two record types.
TEST(HostilePlans, TimesStayWithinTheirBounds) {
    HostileStart(Hostile, 3, HOSTILE_ALL);
    for (int k = 0; k < 3000; ++k) {
        const HostilePlan p = HostileNextPlan(Hostile);
        if (p.Fault == FAULT_LATE) {
            EXPECT_GE(p.Value, 100u);
            EXPECT_LE(p.Value, HOSTILE_LATE_MAX_MS);
        }
        if (p.Fault == FAULT_HANG) {
            EXPECT_GE(p.Value, HOSTILE_HANG_MIN_MS);
            EXPECT_LE(p.Value, HOSTILE_HANG_MAX_MS);
        }
        if (p.Fault == FAULT_RECORD_FIELD && p.Variant == FIELD_TYPE) {
            EXPECT_NE(p.Value, RECORD_READ) << "a spoilt type never passes for a record";
            EXPECT_NE(p.Value, RECORD_WRITE) << "a spoilt type never passes for a record";
        }
    }
}

// Over 300 structured blocks, each count must go negative and above its capacity at least once.
// Latitude or longitude must be NaN, infinite, and at least 2^31 in magnitude at least once each.
// The station code must be empty at least once, carry a control character, and carry a byte of
// 0x80 or above.
TEST(HostileBlocks, StructuredBlocksReachEveryExtreme) {
    struct Count {
        uint32_t Offset;
        int32_t Capacity;
        bool Negative = false, BeyondCapacity = false;
    };
    Count counts[] = {{OFS_TEMPERATURE_COUNT, TEMPERATURE_CAPACITY},
                      {OFS_WIND_COUNT, WIND_CAPACITY},
                      {OFS_CLOUD_COUNT, CLOUD_CAPACITY},
                      {OFS_UPPER_VISIBILITY_COUNT, UPPER_VISIBILITY_CAPACITY}};
    bool nan = false, infinite = false, huge = false, control = false, high = false, noStation = false;
    uint32_t random = 11;
    WeatherBlock b;
    for (int k = 0; k < 300; ++k) {
        HostileStructuredBlock(b, random);
        for (Count& c : counts) {
            const int32_t n = LoadI32(b.Bytes + c.Offset);
            c.Negative |= n < 0;
            c.BeyondCapacity |= n > c.Capacity;
        }
        for (uint32_t at : {OFS_LATITUDE, OFS_LONGITUDE}) {
            const double angle = LoadF64(b.Bytes + at);
            nan |= std::isnan(angle);
            infinite |= std::isinf(angle);
            huge |= std::isfinite(angle) && std::fabs(angle) >= 2147483648.0;
        }
        const uint8_t* icao = b.Bytes + OFS_ICAO;
        noStation |= icao[0] == 0;
        // An empty code counts as no station, and its bytes are not scanned.
        for (int i = 0; i < 4 && icao[0] != 0; ++i) {
            control |= icao[i] < 0x20 || icao[i] == 0x7F;
            high |= icao[i] >= 0x80;
        }
    }
    for (const Count& c : counts) {
        EXPECT_TRUE(c.Negative) << "count at " << c.Offset;
        EXPECT_TRUE(c.BeyondCapacity) << "count at " << c.Offset;
    }
    EXPECT_TRUE(nan);
    EXPECT_TRUE(infinite);
    EXPECT_TRUE(huge);
    EXPECT_TRUE(control);
    EXPECT_TRUE(high);
    EXPECT_TRUE(noStation);
}

// ---- the areas -------------------------------------------------------------------------

class HostileContentTest : public StandinTest {
protected:
    void SetUp() override {
        StandinTest::SetUp();
        // Seed 21 makes the random content repeat from run to run.
        HostileStart(Hostile, 21, HOSTILE_ALL);
    }
    // Sets only content and stamp; value-initialisation leaves every other field zero.
    static HostilePlan Plan(HostileContent content, HostileStamp stamp = STAMP_ONCE) {
        HostilePlan p{};
        p.Content = content;
        p.Stamp = stamp;
        return p;
    }
    // Applies the plan and reads the aircraft's area through a batch, as the program does.
    static WeatherBlock Apply(const HostilePlan& p) {
        HostileApplyContent(Hostile, p, TestSpace);
        return ReadAircraft();
    }
    static uint32_t Stamp(const WeatherBlock& b) { return BlockTimeStamp(b); }
    // Compares from the pressure record to the block's end, leaving out the bytes before it.
    static bool SameBody(const WeatherBlock& a, const WeatherBlock& b) {
        return std::memcmp(a.Bytes + OFS_PRESSURE, b.Bytes + OFS_PRESSURE,
                           WEATHER_BLOCK_SIZE - OFS_PRESSURE) == 0;
    }
};

TEST_F(HostileContentTest, StampRules) {
    const WeatherBlock model = ReadAircraft();

    // Once: one new stamp, then the same block while it stays.
    const WeatherBlock once = Apply(Plan(CONTENT_STRUCTURED));
    EXPECT_NE(Stamp(once), Stamp(model));
    EXPECT_NE(Stamp(once), 0u);
    // Keep writes nothing, so the next read returns the same block byte for byte.
    const WeatherBlock kept = Apply(Plan(CONTENT_KEEP));
    EXPECT_EQ(std::memcmp(kept.Bytes, once.Bytes, WEATHER_BLOCK_SIZE), 0);

    // Frozen: the stamp last seen stays while the block changes with every batch.
    const WeatherBlock frozen1 = Apply(Plan(CONTENT_RANDOM, STAMP_FROZEN));
    const WeatherBlock frozen2 = Apply(Plan(CONTENT_KEEP));
    EXPECT_EQ(Stamp(frozen1), Stamp(once));
    EXPECT_EQ(Stamp(frozen2), Stamp(once));
    EXPECT_FALSE(SameBody(frozen1, frozen2));

    // Always: a new stamp with every batch.
    const WeatherBlock always1 = Apply(Plan(CONTENT_STRUCTURED, STAMP_ALWAYS));
    const WeatherBlock always2 = Apply(Plan(CONTENT_KEEP));
    EXPECT_NE(Stamp(always1), Stamp(always2));
    EXPECT_NE(Stamp(always2), 0u);

    // Zero: no weather.
    EXPECT_EQ(Stamp(Apply(Plan(CONTENT_RANDOM, STAMP_ZERO))), 0u);
    EXPECT_EQ(Stamp(Apply(Plan(CONTENT_KEEP))), 0u);
}

// Model content restores the model's block exactly, stamp included, after any random or structured
// content. The stamp rules still apply on top of it.
TEST_F(HostileContentTest, TheModelsWeatherComesBackUnharmed) {
    const WeatherBlock model = ReadAircraft();
    Apply(Plan(CONTENT_RANDOM, STAMP_ALWAYS));
    Apply(Plan(CONTENT_STRUCTURED));
    const WeatherBlock back = Apply(Plan(CONTENT_MODEL));
    EXPECT_EQ(std::memcmp(back.Bytes, model.Bytes, WEATHER_BLOCK_SIZE), 0) << "stamp included";

    const WeatherBlock always1 = Apply(Plan(CONTENT_MODEL, STAMP_ALWAYS));
    const WeatherBlock always2 = Apply(Plan(CONTENT_KEEP));
    EXPECT_TRUE(SameBody(always1, model));
    EXPECT_NE(Stamp(always1), Stamp(always2));

    const WeatherBlock frozen = Apply(Plan(CONTENT_MODEL, STAMP_FROZEN));
    // Moving the model's aircraft weather shows the body following the model under a frozen stamp.
    ModelChangeAircraftWeather(TestSpace);
    const WeatherBlock changed = Apply(Plan(CONTENT_KEEP));
    EXPECT_FALSE(SameBody(changed, frozen)) << "the model's weather moves on";
    EXPECT_EQ(Stamp(changed), Stamp(frozen)) << "under a stamp that does not";
}

// Both weather areas receive the plan's block; only the bytes before OFS_TIMESTAMP are compared.
TEST_F(HostileContentTest, TheRequestedAreaTakesTheBlockToo) {
    Apply(Plan(CONTENT_STRUCTURED));
    EXPECT_EQ(std::memcmp(TestSpace.Bytes + AREA_REQUESTED_WEATHER, Hostile.Block.Bytes, OFS_TIMESTAMP), 0);
    EXPECT_EQ(std::memcmp(TestSpace.Bytes + AREA_AIRCRAFT_WEATHER, Hostile.Block.Bytes, OFS_TIMESTAMP), 0);
}

// ---- answers -----------------------------------------------------------------------------

bool AllZero(uint32_t from, uint32_t length) {
    for (uint32_t i = 0; i < length; ++i)
        if (Batch.Bytes[from + i] != 0) return false;
    return true;
}

// Sets only the fault fields; content stays as value-initialised, which the log test shows as
// keep.
HostilePlan FaultPlan(HostileFault fault, uint8_t variant, uint32_t value, uint32_t index = 0) {
    HostilePlan p{};
    p.Fault = fault;
    p.Variant = variant;
    p.Value = value;
    p.Index = index;
    return p;
}

// A request, then the two weather areas: every read answered with weather.
constexpr uint32_t REQUESTED_DATA = 40 + READ_HEAD_SIZE;
// The request's write record fills the first 40 bytes. The requested weather's read therefore
// starts at 40, with its data READ_HEAD_SIZE later, and the aircraft's read starts right after
// that data.
constexpr uint32_t AIRCRAFT_RECORD = 40 + READ_HEAD_SIZE + WEATHER_BLOCK_SIZE;

void QueueRequestAndReads() {
    BatchBegin();
    const StationRequest r = MakeRequest("EGLL");
    BatchWrite(AREA_STATION_REQUEST, STATION_REQUEST_SIZE, r.Bytes);
    BatchRead(AREA_REQUESTED_WEATHER, WEATHER_BLOCK_SIZE);
    BatchRead(AREA_AIRCRAFT_WEATHER, WEATHER_BLOCK_SIZE);
    EncodeTerminator(Batch.Bytes + Batch.Cursor);
    // Guards the offsets above: the cursor must stand at the end of the aircraft read, where the
    // terminator went.
    ASSERT_EQ(Batch.Cursor, AIRCRAFT_RECORD + READ_HEAD_SIZE + WEATHER_BLOCK_SIZE);
}

// Each case carries out the request-and-two-reads batch under one plan and then spoils it. It
// checks the answer, whether the model got the request, and which reads came back filled.
// 0xFFFFFFFF answers -1. Copying back only 1090 bytes keeps the first read's weather, while 10
// bytes lose even the request.
TEST_F(StandinTest, HostileAnswersAndWhatIsCarriedOut) {
    struct Case {
        const char* Name;
        HostilePlan Plan;
        int Answer;
        bool Carried;      // the station request reached the model
        bool FirstFilled;  // the requested weather came back
        bool LastFilled;   // the aircraft's weather came back
    };
    const Case cases[] = {
        {"plain", FaultPlan(FAULT_NONE, 0, 0), 1, true, true, true},
        {"answer 0, nothing done", FaultPlan(FAULT_ANSWER, 0, 0), 0, false, false, false},
        {"answer 2, done", FaultPlan(FAULT_ANSWER, 1, 2), 2, true, true, true},
        {"answer -1", FaultPlan(FAULT_ANSWER, 0, 0xFFFFFFFFu), -1, false, false, false},
        {"no copy, untouched", FaultPlan(FAULT_NO_COPY, NO_COPY_UNTOUCHED, 0), 1, false, false, false},
        {"no copy, cleared", FaultPlan(FAULT_NO_COPY, NO_COPY_CLEARED, 0), 1, true, false, false},
        {"no copy, cut after the first read", FaultPlan(FAULT_NO_COPY, NO_COPY_SHORTENED, 1090), 1, true,
         true, false},
        {"no copy, cut inside the first record", FaultPlan(FAULT_NO_COPY, NO_COPY_SHORTENED, 10), 1, false,
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Reset(false);
        HostileStart(Hostile, 1, HOSTILE_ALL);
        QueueRequestAndReads();
        const int answer =
            HostileCarryOut(c.Plan, Batch.Bytes, STANDIN_SECTION_SIZE, TestSpace, ModelOnWrite, nullptr);
        HostileSpoilAnswer(Hostile, c.Plan, Batch.Bytes, STANDIN_SECTION_SIZE);
        EXPECT_EQ(answer, c.Answer);
        EXPECT_EQ(Model.StationRequests, c.Carried ? 1u : 0u);
        EXPECT_EQ(AllZero(REQUESTED_DATA, WEATHER_BLOCK_SIZE), !c.FirstFilled);
        EXPECT_EQ(AllZero(AIRCRAFT_RECORD + READ_HEAD_SIZE, WEATHER_BLOCK_SIZE), !c.LastFilled);
        // No answer fault alters a record head: the type word at each record start stays at most
        // RECORD_WRITE.
        for (uint32_t at : {0u, 40u, AIRCRAFT_RECORD})
            EXPECT_LE(LoadU32(Batch.Bytes + at), RECORD_WRITE) << "heads kept";
    }
}

// A spoilt field is one 4-byte word in the named record: type at 0, size at 8, destination at 12,
// which only reads have. Every other byte stays as it was.
TEST_F(StandinTest, HostileSpoiltFieldsChangeTheNamedRecordOnly) {
    struct Case {
        HostilePlan Plan;
        bool Spoilt;
        uint32_t At;  // byte changed, when spoilt
    };
    const Case cases[] = {
        {FaultPlan(FAULT_RECORD_FIELD, FIELD_TYPE, 0x7F, 0), true, 0},
        {FaultPlan(FAULT_RECORD_FIELD, FIELD_TYPE, 0, 3), true, SAMPLE_RECORDS[3]},
        {FaultPlan(FAULT_RECORD_FIELD, FIELD_SIZE, 2048, 0), true, 8},
        {FaultPlan(FAULT_RECORD_FIELD, FIELD_SIZE, 0xFFFFFFFFu, 2), true, SAMPLE_RECORDS[2] + 8},
        {FaultPlan(FAULT_RECORD_FIELD, FIELD_SIZE_FLIPPED, HOSTILE_FLIPPED_SIZE, 0), true, 8},
        {FaultPlan(FAULT_RECORD_FIELD, FIELD_DESTINATION, 0xFFFFFFFFu, 3), true, SAMPLE_RECORDS[3] + 12},
        {FaultPlan(FAULT_RECORD_FIELD, FIELD_DESTINATION, 5, 1), false, 0},  // a write has no destination
        {FaultPlan(FAULT_RECORD_FIELD, FIELD_TYPE, 0x7F, 4), false, 0},      // no such record
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "field " << int(c.Plan.Variant) << " of record " << c.Plan.Index);
        HostileStart(Hostile, 1, HOSTILE_ALL);
        QueueSample();
        ASSERT_EQ(
            HostileCarryOut(c.Plan, Batch.Bytes, STANDIN_SECTION_SIZE, TestSpace, ModelOnWrite, nullptr), 1);
        uint8_t before[STANDIN_SECTION_SIZE];
        std::memcpy(before, Batch.Bytes, sizeof before);
        // Returns whether anything was spoilt. A write's destination, or an index past the last
        // record, leaves the section alone.
        EXPECT_EQ(HostileSpoilAnswer(Hostile, c.Plan, Batch.Bytes, STANDIN_SECTION_SIZE), c.Spoilt);
        for (uint32_t i = 0; i < STANDIN_SECTION_SIZE; ++i) {
            if (!c.Spoilt || i < c.At || i >= c.At + 4) {
                ASSERT_EQ(before[i], Batch.Bytes[i]) << "byte " << i;
            }
        }
        if (c.Spoilt) {
            EXPECT_EQ(LoadU32(Batch.Bytes + c.At), c.Plan.Value);
        }
    }
}

// Bytes behind the terminator are set to 0x55 so that writes stand out. Records and terminator
// must stay intact, at least one byte behind them must change, and nothing may change past the
// length.
TEST_F(StandinTest, HostileBytesPastTheTerminatorLeaveTheBatchAlone) {
    for (uint8_t variant = 0; variant < 3; ++variant) {
        for (uint32_t length : {4u, 16u, 4096u, 0xFFFFFFFFu}) {
            SCOPED_TRACE(testing::Message() << "variant " << int(variant) << ", " << length << " bytes");
            HostileStart(Hostile, 1, HOSTILE_ALL);
            QueueSample();
            std::memset(Batch.Bytes + SAMPLE_TERMINATOR + 4, 0x55,
                        STANDIN_SECTION_SIZE - SAMPLE_TERMINATOR - 4);
            const HostilePlan p = FaultPlan(FAULT_PAST_TERMINATOR, variant, length);
            ASSERT_EQ(HostileCarryOut(p, Batch.Bytes, STANDIN_SECTION_SIZE, TestSpace, ModelOnWrite, nullptr),
                      1);
            uint8_t before[STANDIN_SECTION_SIZE];
            std::memcpy(before, Batch.Bytes, sizeof before);
            EXPECT_TRUE(HostileSpoilAnswer(Hostile, p, Batch.Bytes, STANDIN_SECTION_SIZE));
            EXPECT_EQ(std::memcmp(before, Batch.Bytes, SAMPLE_TERMINATOR + 4), 0) << "records and terminator";
            // For example, length 16 allows changes only in the 16 bytes after the 4-byte
            // terminator. 4096 still fits inside the section, while 0xFFFFFFFF runs to its end.
            const uint32_t end =
                length > STANDIN_SECTION_SIZE ? STANDIN_SECTION_SIZE : SAMPLE_TERMINATOR + 4 + length;
            int changed = 0;
            for (uint32_t i = SAMPLE_TERMINATOR + 4; i < STANDIN_SECTION_SIZE; ++i) {
                if (i >= end) {
                    ASSERT_EQ(Batch.Bytes[i], 0x55) << "past the length, byte " << i;
                }
                changed += Batch.Bytes[i] != 0x55;
            }
            EXPECT_GT(changed, 0);
        }
    }
    // A batch without a terminator inside the section gets nothing behind it.
    HostileStart(Hostile, 1, HOSTILE_ALL);
    QueueSample();
    StoreU32(Batch.Bytes + SAMPLE_TERMINATOR, 0x7F);
    EXPECT_FALSE(HostileSpoilAnswer(Hostile, FaultPlan(FAULT_PAST_TERMINATOR, 0, 64), Batch.Bytes,
                                    STANDIN_SECTION_SIZE));
}

// HostileTrackSection notes whether the section was spoilt; HostileIsResent then tells a retry of
// that same section from a new batch.
TEST_F(StandinTest, HostileResendOfASpoiltSectionIsRecognised) {
    HostileStart(Hostile, 1, HOSTILE_ALL);
    QueueSample();
    EXPECT_FALSE(HostileIsResent(Hostile, Batch.Bytes, STANDIN_SECTION_SIZE)) << "nothing spoilt yet";
    const HostilePlan p = FaultPlan(FAULT_RECORD_FIELD, FIELD_SIZE, 2048, 0);
    HostileCarryOut(p, Batch.Bytes, STANDIN_SECTION_SIZE, TestSpace, ModelOnWrite, nullptr);
    HostileTrackSection(Hostile, Batch.Bytes, STANDIN_SECTION_SIZE,
                        HostileSpoilAnswer(Hostile, p, Batch.Bytes, STANDIN_SECTION_SIZE));
    EXPECT_TRUE(HostileIsResent(Hostile, Batch.Bytes, STANDIN_SECTION_SIZE)) << "a retry of the same section";

    // The program writes its next batch over it, the way it always does.
    EncodeReadRecord(Batch.Bytes, AREA_REQUESTED_WEATHER, WEATHER_BLOCK_SIZE, 0);
    EXPECT_FALSE(HostileIsResent(Hostile, Batch.Bytes, STANDIN_SECTION_SIZE));
    HostileTrackSection(Hostile, Batch.Bytes, STANDIN_SECTION_SIZE, false);
    EXPECT_FALSE(HostileIsResent(Hostile, Batch.Bytes, STANDIN_SECTION_SIZE));
}

// Each line gives the batch number (0 when unset), then the fault: its variant and value in that
// fault's form, such as -1 for an all-ones answer, a record index and hex value for a field, ms
// for times, and bytes for copies and terminators. The content follows, with a stamp rule only
// when the content is not keep.
TEST(HostileLog, OneLineNamesWhatWasDone) {
    struct Case {
        HostilePlan Plan;
        const char* Line;
    };
    HostilePlan keep = FaultPlan(FAULT_NONE, 0, 0);
    keep.Batch = 4;
    HostilePlan structured = FaultPlan(FAULT_ANSWER, 0, 0xFFFFFFFFu);
    structured.Batch = 5;
    structured.Content = CONTENT_STRUCTURED;
    structured.Stamp = STAMP_FROZEN;
    HostilePlan field = FaultPlan(FAULT_RECORD_FIELD, FIELD_SIZE_FLIPPED, 2048, 1);
    field.Batch = 6;
    HostilePlan late = FaultPlan(FAULT_LATE, 0, 2999);
    late.Content = CONTENT_MODEL;
    late.Stamp = STAMP_ALWAYS;
    const Case cases[] = {
        {keep, "hostile 4 fault=none content=keep"},
        {structured, "hostile 5 fault=answer value=-1 carried=0 content=structured stamp=frozen"},
        {field, "hostile 6 fault=record-field size-flipped record=1 value=0x800 content=keep"},
        {late, "hostile 0 fault=late ms=2999 content=model stamp=always"},
        {FaultPlan(FAULT_NO_COPY, NO_COPY_SHORTENED, 77),
         "hostile 0 fault=no-copy shortened bytes=77 content=keep"},
        {FaultPlan(FAULT_PAST_TERMINATOR, 1, 64),
         "hostile 0 fault=past-terminator records bytes=64 content=keep"},
        {FaultPlan(FAULT_HANG, 0, 12000), "hostile 0 fault=hang ms=12000 content=keep"},
        {FaultPlan(FAULT_RESTART, 0, 0), "hostile 0 fault=restart content=keep"},
    };
    for (const Case& c : cases) {
        char line[160];
        HostileDescribe(c.Plan, line, sizeof line);
        EXPECT_STREQ(line, c.Line);
    }
}

}  // namespace
