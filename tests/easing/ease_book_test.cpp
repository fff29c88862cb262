// The book of stations in transition: when each is due a step, what the step is (at a sped-up
// clock too), a retarget from where a station stands, a full book, the end of one transition
// by the user and of all at once.
#include "easing/ease_book.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tests/easing/ease_fixtures.h"

namespace {

using namespace ease_test;

// A station's block: its identifier, and the QNH that tells the weather apart.
WeatherBlock StationBlock(const char* icao, double qnhHpa) {
    // Starts from the fixture station block and overwrites only the four identifier bytes (no
    // terminator) and the QNH, so two blocks for one station differ only in QNH.
    WeatherBlock block = Station();
    std::memcpy(block.Bytes + OFS_ICAO, icao, 4);
    SetQnh(block, Qnh(qnhHpa));
    return block;
}
// The book matches stations on these four bytes alone, so a plain four-letter literal serves as
// the key.
const uint8_t* Id(const char* icao) { return reinterpret_cast<const uint8_t*>(icao); }

class EaseBookTest : public ::testing::Test {
protected:
    std::unique_ptr<EaseBook> Book = std::make_unique<EaseBook>();
    const EaseRates Rates{};
    // Clearing before each test gives every case an empty book, whatever the allocation leaves in
    // it.
    void SetUp() override { EaseBookClear(Book.get()); }

    // The 10000 ms default is the interval EaseStepIntervalMs gives for default rates at a
    // speed-up of 1, so tests at normal speed can leave it out.
    std::vector<std::string> Due(int64_t nowMs, int64_t intervalMs = 10000) const {
        uint8_t due[EASE_BOOK_CAPACITY][4];
        const int32_t n = EaseBookDue(*Book, nowMs, intervalMs, due);
        std::vector<std::string> names;
        // Each identifier is four bytes with no terminator, hence the explicit length.
        for (int32_t k = 0; k < n; ++k) names.emplace_back(reinterpret_cast<const char*>(due[k]), 4);
        return names;
    }
};

// The interval is StepSeconds in milliseconds divided by the speed-up and rounded to nearest, e.g.
// 10000/60 = 166.7 gives 167, raised to the floor when below it (250 at 60x). Zero, negative, NaN
// and infinite speed-ups all give the speed-up-1 interval.
TEST(EaseStepInterval, TenSecondsOverTheSpeedUpNeverBelowTheFloor) {
    const EaseRates rates{};
    const struct {
        double SpeedUp;
        int64_t FloorMs, Expected;
    } cases[] = {
        {1, 250, 10000},
        {10, 250, 1000},
        {60, 100, 167},
        {60, 250, 250},
        {0, 250, 10000},
        {-3, 250, 10000},
        {0.5, 250, 20000},
        {std::numeric_limits<double>::quiet_NaN(), 250, 10000},
        {std::numeric_limits<double>::infinity(), 250, 10000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EaseStepIntervalMs(rates, c.SpeedUp, c.FloorMs), c.Expected)
            << c.SpeedUp << " " << c.FloorMs;
    // Default rates give 10 s steps; with 5 s steps at 2x the interval is 5000/2 = 2500.
    EaseRates fiveSecondSteps;
    fiveSecondSteps.StepSeconds = 5;
    EXPECT_EQ(EaseStepIntervalMs(fiveSecondSteps, 2, 250), 2500);
}

// From these cases QNH moves 1 hPa a minute, and each step places it by the easing time since
// Begin. At 15000 that is 10 s, 1/6 hPa, expected as 1013.1875. At 45500 it is 40.5 s, so the
// skipped step at 35000 costs nothing.
TEST_F(EaseBookTest, AStationIsDueAStepEachIntervalUntilItHoldsWanted) {
    const WeatherBlock current = StationBlock("EGLL", 1013), wanted = StationBlock("EGLL", 1014);
    ASSERT_TRUE(EaseBookBegin(Book.get(), current, wanted, 5000, 1, Rates));
    EXPECT_EQ(EaseBookCount(*Book), 1);
    const struct {
        int64_t NowMs;
        bool Due;
        EaseStepOutcome Outcome;
        double QnhHpa;
    } steps[] = {
        {5000, false, EASE_STEP_NONE, 0},           {14999, false, EASE_STEP_NONE, 0},
        {15000, true, EASE_STEP_MOVING, 1013.1875}, {24000, false, EASE_STEP_NONE, 0},
        {25000, true, EASE_STEP_MOVING, 1013.3125}, {45500, true, EASE_STEP_MOVING, 1013.6875},
        {65000, true, EASE_STEP_LAST, 1014},
    };
    // A station is due once the interval has passed since its last step, or since Begin; 14999 is
    // 1 ms short of 5000 + 10000.
    for (const auto& s : steps) {
        EXPECT_EQ(Due(s.NowMs), s.Due ? std::vector<std::string>{"EGLL"} : std::vector<std::string>{})
            << s.NowMs;
        if (!s.Due) continue;
        WeatherBlock out;
        EXPECT_EQ(EaseBookStep(Book.get(), Id("EGLL"), s.NowMs, 1, Rates, &out), s.Outcome) << s.NowMs;
        EXPECT_EQ(QnhOf(out), Qnh(s.QnhHpa)) << s.NowMs;
    }
    // The last step removes the entry from the book.
    EXPECT_EQ(EaseBookCount(*Book), 0);
    WeatherBlock out = current;
    // Stepping a station that is not in the book answers NONE and leaves out as it was.
    EXPECT_EQ(EaseBookStep(Book.get(), Id("EGLL"), 75000, 1, Rates, &out), EASE_STEP_NONE);
    EXPECT_EQ(std::memcmp(out.Bytes, current.Bytes, WEATHER_BLOCK_SIZE), 0);
}

// The wanted block has another timestamp and clouds, so a byte-for-byte match shows the last step
// writes the wanted block whole, not a blend of the two.
TEST_F(EaseBookTest, TheLastStepIsTheWantedBlockItself) {
    WeatherBlock current = StationBlock("EGLL", 1013), wanted = StationBlock("EGLL", 1013.5);
    StoreU32(wanted.Bytes + OFS_TIMESTAMP, 424242);
    SetClouds(wanted, {Cloud(500, 800, 2)});
    ASSERT_TRUE(EaseBookBegin(Book.get(), current, wanted, 0, 1, Rates));
    WeatherBlock out;
    int64_t now = 0;
    EaseStepOutcome outcome = EASE_STEP_MOVING;
    // The 100000 bound ends the loop if LAST never comes; 0.5 hPa at 1 hPa a minute should end at
    // 30000.
    while (outcome == EASE_STEP_MOVING && now < 100000) {
        now += 10000;
        outcome = EaseBookStep(Book.get(), Id("EGLL"), now, 1, Rates, &out);
    }
    EXPECT_EQ(outcome, EASE_STEP_LAST);
    EXPECT_EQ(now, 30000);
    EXPECT_EQ(std::memcmp(out.Bytes, wanted.Bytes, WEATHER_BLOCK_SIZE), 0);
}

TEST_F(EaseBookTest, AtASpedUpClockEachStepIsAFullStepOfEasingTime) {
    const WeatherBlock current = StationBlock("KSEA", 1000), wanted = StationBlock("KSEA", 1010);
    ASSERT_TRUE(EaseBookBegin(Book.get(), current, wanted, 1000, 10, Rates));
    // At 10x the interval is 1000 ms. Each such wall step is 10 s of easing, so step n matches
    // EaseBlockAt at n * 10 s.
    const int64_t interval = EaseStepIntervalMs(Rates, 10, 250);
    EXPECT_EQ(Due(1999, interval), std::vector<std::string>{});
    EXPECT_EQ(Due(2000, interval), std::vector<std::string>{"KSEA"});
    for (int32_t n = 1; n <= 3; ++n) {
        WeatherBlock out, expected;
        EXPECT_EQ(EaseBookStep(Book.get(), Id("KSEA"), 1000 + n * interval, 10, Rates, &out),
                  EASE_STEP_MOVING);
        EaseBlockAt(current, wanted, n * 10.0, Rates, expected);
        EXPECT_EQ(std::memcmp(out.Bytes, expected.Bytes, WEATHER_BLOCK_SIZE), 0) << n;
    }
}

// A second Begin for a station already in the book keeps its one entry. It restarts from where the
// transition stands at the new time, not from a fresh start.
TEST_F(EaseBookTest, ANewerWantedRetargetsFromWhereTheStationStands) {
    const WeatherBlock current = StationBlock("EDDF", 1000), first = StationBlock("EDDF", 1020);
    ASSERT_TRUE(EaseBookBegin(Book.get(), current, first, 0, 1, Rates));
    WeatherBlock out;
    for (int64_t now = 10000; now <= 600000; now += 10000)
        ASSERT_EQ(EaseBookStep(Book.get(), Id("EDDF"), now, 1, Rates, &out), EASE_STEP_MOVING);
    EXPECT_EQ(QnhOf(out), Qnh(1010));  // halfway after 10 minutes
    // A new report asks for 1000 again at 605 s: the way back starts from 1010.08.
    const WeatherBlock second = StationBlock("EDDF", 1000);
    // out still holds 1010 from the step at 600 s, yet the entry's Start is one QNH unit above it.
    // The book eased its own transition on to 605 s.
    ASSERT_TRUE(EaseBookBegin(Book.get(), out, second, 605000, 1, Rates));
    EXPECT_EQ(EaseBookCount(*Book), 1);
    EXPECT_EQ(QnhOf(Book->Entries[0].Start), Qnh(1010) + 1);
    EXPECT_EQ(Due(609999), std::vector<std::string>{});  // the steps keep their rhythm
    WeatherBlock previous = out;
    int64_t now = 610000;
    EaseStepOutcome outcome = EASE_STEP_MOVING;
    // now is advanced after the final step too, hence the now - 10000 below.
    for (; outcome == EASE_STEP_MOVING; now += 10000) {
        ASSERT_LT(now, 2000000);
        outcome = EaseBookStep(Book.get(), Id("EDDF"), now, 1, Rates, &out);
        EXPECT_LE(std::abs(QnhOf(out) - QnhOf(previous)), 3) << now;  // 16/6 a step, and rounding
        previous = out;
    }
    EXPECT_EQ(std::memcmp(out.Bytes, second.Bytes, WEATHER_BLOCK_SIZE), 0);
    EXPECT_EQ(now - 10000, 1210000);  // 10.08 hPa from 605 s
}

// Begin returning false tells the caller to write the wanted block at once.
TEST_F(EaseBookTest, NothingToEaseOrAFullBookMeansWriteAtOnce) {
    const WeatherBlock same = StationBlock("EGLL", 1013);
    EXPECT_FALSE(EaseBookBegin(Book.get(), same, same, 0, 1, Rates));
    EXPECT_EQ(EaseBookCount(*Book), 0);

    char icao[5];
    for (int32_t k = 0; k < EASE_BOOK_CAPACITY; ++k) {
        // "K%03d" makes four characters plus the terminator, filling icao exactly.
        std::snprintf(icao, sizeof icao, "K%03d", k);
        EXPECT_TRUE(
            EaseBookBegin(Book.get(), StationBlock(icao, 1000), StationBlock(icao, 1001), k, 1, Rates))
            << k;
    }
    EXPECT_EQ(EaseBookCount(*Book), EASE_BOOK_CAPACITY);
    EXPECT_FALSE(
        EaseBookBegin(Book.get(), StationBlock("EGLL", 1000), StationBlock("EGLL", 1001), 100, 1, Rates));
    // A full book refuses a new station and keeps no entry for it.
    EXPECT_EQ(EaseBookFind(*Book, Id("EGLL")), -1);
    // A station already in the book is still retargeted.
    EXPECT_TRUE(
        EaseBookBegin(Book.get(), StationBlock("K007", 1000), StationBlock("K007", 990), 100, 1, Rates));
    // Entries sit in the order they were begun, so K007 is at index 7.
    EXPECT_EQ(QnhOf(Book->Entries[7].Wanted), Qnh(990));
    // Retargeted to where it stands: nothing left to ease, it leaves the book.
    EXPECT_FALSE(
        EaseBookBegin(Book.get(), StationBlock("K008", 1000), StationBlock("K008", 1000), 100, 1, Rates));
    // K008 has barely moved from 1000 after 100 ms, so a retarget to 1000 leaves nothing to ease.
    // Begin answers false and drops the entry.
    EXPECT_EQ(EaseBookFind(*Book, Id("K008")), -1);
    EXPECT_EQ(EaseBookCount(*Book), EASE_BOOK_CAPACITY - 1);
}

// Stations are begun 1000 ms apart, so at 11000 only the first two have waited a full 10000 ms.
TEST_F(EaseBookTest, TheUserEndsOneTransitionAndTheOthersKeepTheirOrderAndRhythm) {
    const char* const stations[] = {"EGLL", "LFPG", "EHAM", "EDDF"};
    for (int32_t k = 0; k < 4; ++k)
        ASSERT_TRUE(EaseBookBegin(Book.get(), StationBlock(stations[k], 1000),
                                  StationBlock(stations[k], 1005), 1000 * k, 1, Rates));
    EXPECT_EQ(Due(11000), (std::vector<std::string>{"EGLL", "LFPG"}));
    EXPECT_TRUE(EaseBookEnd(Book.get(), Id("LFPG")));
    EXPECT_FALSE(EaseBookEnd(Book.get(), Id("LFPG")));
    EXPECT_FALSE(EaseBookEnd(Book.get(), Id("KJFK")));
    EXPECT_EQ(EaseBookCount(*Book), 3);
    // EHAM (due at 12000) and EDDF (due at 13000) now join EGLL, which has not been stepped.
    EXPECT_EQ(Due(13000), (std::vector<std::string>{"EGLL", "EHAM", "EDDF"}));
    // Ending LFPG shifted the later entries down one place, keeping their order.
    EXPECT_EQ(EaseBookFind(*Book, Id("EDDF")), 2);
}

// LFPG was stepped at 10000 and would next be due at 20000. After FinishAll it is due at 10001
// with the others, and its step is the last one.
TEST_F(EaseBookTest, FinishingAllMakesEveryStationDueWithItsWantedBlock) {
    const char* const stations[] = {"EGLL", "LFPG", "EHAM"};
    for (const char* icao : stations)
        ASSERT_TRUE(
            EaseBookBegin(Book.get(), StationBlock(icao, 990), StationBlock(icao, 1030), 0, 1, Rates));
    WeatherBlock out;
    ASSERT_EQ(EaseBookStep(Book.get(), Id("LFPG"), 10000, 1, Rates, &out), EASE_STEP_MOVING);
    EaseBookFinishAll(Book.get());
    const std::vector<std::string> due = Due(10001);
    EXPECT_EQ(due, (std::vector<std::string>{"EGLL", "LFPG", "EHAM"}));
    for (const std::string& icao : due) {
        EXPECT_EQ(EaseBookStep(Book.get(), Id(icao.c_str()), 10001, 1, Rates, &out), EASE_STEP_LAST) << icao;
        const WeatherBlock wanted = StationBlock(icao.c_str(), 1030);
        EXPECT_EQ(std::memcmp(out.Bytes, wanted.Bytes, WEATHER_BLOCK_SIZE), 0) << icao;
    }
    EXPECT_EQ(EaseBookCount(*Book), 0);
    EXPECT_EQ(Due(99999), std::vector<std::string>{});
}

// Begun at 50000 and stepped at 1000, the elapsed time would be negative. It counts as zero, and
// the step still answers MOVING with QNH at its start.
TEST_F(EaseBookTest, AClockThatWentBackCountsAsNoTime) {
    const WeatherBlock current = StationBlock("EGLL", 1000), wanted = StationBlock("EGLL", 1010);
    ASSERT_TRUE(EaseBookBegin(Book.get(), current, wanted, 50000, 1, Rates));
    WeatherBlock out;
    EXPECT_EQ(EaseBookStep(Book.get(), Id("EGLL"), 1000, 1, Rates, &out), EASE_STEP_MOVING);
    EXPECT_EQ(QnhOf(out), Qnh(1000));
}

}  // namespace
