// The follow cycle's bookkeeping: what is written again, what is left as the user made it,
// and the status line's counts.
#include "realweather/follow_book.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "common/byte_order.h"
#include "weather/metar.h"

namespace {

// A default weather block for one station code. Every Station built with the same code starts from
// the same bytes, so two of them differ only where a test writes into one. Body() is the part the
// book records and compares.
struct Station {
    WeatherBlock Block;
    explicit Station(const char* icao) { MetarDefaultBlock(icao, 80, &Block); }
    const uint8_t* Body() const { return Block.Bytes + WEATHER_BODY_OFFSET; }
};

// The texts of two reports of one observation: the second a correction of the first.
const char* const EGLL_1250 = "EGLL 131250Z 24008KT 9999 FEW030 15/10 Q1019";
const char* const EGLL_1250_COR = "EGLL 131250Z COR 24008KT 9999 FEW030 15/08 Q1019";
// The length passed counts the terminating zero, so the whole text is hashed; hashing stops at the
// first zero, so a larger capacity would give the same hash.
uint64_t Hash(const char* text) { return FollowReportHash(text, std::strlen(text) + 1); }

class FollowBookTest : public ::testing::Test {
protected:
    std::unique_ptr<FollowBook> Book = std::make_unique<FollowBook>();
    // Cleared before each test, so every test starts from an empty book.
    void SetUp() override { FollowBookClear(Book.get()); }
};

// Read off the cases, for a station in the book: a newer report time is written, even over an
// edit. Another text at the same time is written, even over an edit. Otherwise an edited body is
// kept as the user made it, and an unchanged or unknown body is up to date. A station never
// written is written.
TEST_F(FollowBookTest, EachCaseOfAStationAlreadyWritten) {
    const Station written("EGLL");
    FollowRecordWrite(Book.get(), "EGLL", 1000, Hash(EGLL_1250), written.Body());

    Station stamped("EGLL");  // the module sets a new time stamp: still as written
    // Only the time stamp bytes change, and the case below expects up to date, so those bytes are
    // left out of the comparison with the recorded body.
    StoreU32(stamped.Block.Bytes + OFS_TIMESTAMP, 0xABCDEF01u);
    Station edited("EGLL");  // the user set another QNH
    StoreU16(edited.Block.Bytes + OFS_PRESSURE + PRS_QNH, 16200);
    // Flips one bit of the block's final byte; the case expects kept as edited, so the comparison
    // runs to the block's very end.
    Station lastByte("EGLL");
    lastByte.Block.Bytes[WEATHER_BLOCK_SIZE - 1] ^= 1;

    struct Case {
        const char* Name;
        const char* Icao;
        int64_t ReportTime;
        const char* Text;
        const uint8_t* Current;
        FollowDecision Expected;
    };
    const Case cases[] = {
        {"same report, unchanged", "EGLL", 1000, EGLL_1250, written.Body(), FOLLOW_UP_TO_DATE},
        {"same report, new stamp only", "EGLL", 1000, EGLL_1250, stamped.Body(), FOLLOW_UP_TO_DATE},
        {"older report", "EGLL", 900, EGLL_1250, written.Body(), FOLLOW_UP_TO_DATE},
        {"same report, edited", "EGLL", 1000, EGLL_1250, edited.Body(), FOLLOW_KEEP_USER},
        {"same report, last byte edited", "EGLL", 1000, EGLL_1250, lastByte.Body(), FOLLOW_KEEP_USER},
        {"older report, edited", "EGLL", 900, EGLL_1250, edited.Body(), FOLLOW_KEEP_USER},
        {"newer report, edited", "EGLL", 1001, EGLL_1250, edited.Body(), FOLLOW_WRITE},
        {"newer report, unchanged", "EGLL", 1800, EGLL_1250, written.Body(), FOLLOW_WRITE},
        {"same report, body unknown", "EGLL", 1000, EGLL_1250, nullptr, FOLLOW_UP_TO_DATE},
        {"never written", "LFPG", 1000, EGLL_1250, written.Body(), FOLLOW_WRITE},
        // A correction keeps the observation's time: its other text makes it new.
        {"correction, unchanged", "EGLL", 1000, EGLL_1250_COR, written.Body(), FOLLOW_WRITE},
        {"correction, edited", "EGLL", 1000, EGLL_1250_COR, edited.Body(), FOLLOW_WRITE},
        {"correction, body unknown", "EGLL", 1000, EGLL_1250_COR, nullptr, FOLLOW_WRITE},
        {"older report of another text", "EGLL", 900, EGLL_1250_COR, written.Body(), FOLLOW_UP_TO_DATE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FollowDecide(*Book, c.Icao, c.ReportTime, Hash(c.Text), c.Current), c.Expected) << c.Name;
}

TEST_F(FollowBookTest, AWriteReplacesWhatWasRecorded) {
    const Station first("EGLL");
    Station second("EGLL");
    StoreU16(second.Block.Bytes + OFS_PRESSURE + PRS_QNH, 16200);
    FollowRecordWrite(Book.get(), "EGLL", 1000, Hash(EGLL_1250), first.Body());
    FollowRecordWrite(Book.get(), "EGLL", 1000, Hash(EGLL_1250_COR), second.Body());
    // Still one entry: a second write for the same station replaces its record instead of adding
    // one.
    EXPECT_EQ(Book->Count, 1);
    EXPECT_EQ(FollowDecide(*Book, "EGLL", 1000, Hash(EGLL_1250_COR), second.Body()), FOLLOW_UP_TO_DATE);
    // The recorded body is now second's, with its QNH changed, so first's body counts as a user
    // edit.
    EXPECT_EQ(FollowDecide(*Book, "EGLL", 1000, Hash(EGLL_1250_COR), first.Body()), FOLLOW_KEEP_USER);
    // The book keeps the last text written only: any other text of that time is new again.
    EXPECT_EQ(FollowDecide(*Book, "EGLL", 1000, Hash(EGLL_1250), second.Body()), FOLLOW_WRITE);
}

// The last argument is a winds-aloft stamp. For the same report, a larger stamp than recorded is
// written, and an equal or zero stamp is up to date. An edited body is kept even when the stamp is
// newer.
TEST_F(FollowBookTest, TheSameReportIsWrittenAgainWithNewerWindsAloftButNotOverTheUsers) {
    const Station written("EGLL");
    Station edited("EGLL");
    StoreU16(edited.Block.Bytes + OFS_PRESSURE + PRS_QNH, 16200);
    FollowRecordWrite(Book.get(), "EGLL", 1000, Hash(EGLL_1250), written.Body(), 7);
    struct Case {
        const char* Name;
        const uint8_t* Current;
        uint64_t Stamp;
        FollowDecision Expected;
    };
    const Case cases[] = {
        {"the same winds", written.Body(), 7, FOLLOW_UP_TO_DATE},
        {"newer winds", written.Body(), 8, FOLLOW_WRITE},
        {"no winds now: the upper layers written stay", written.Body(), 0, FOLLOW_UP_TO_DATE},
        {"newer winds, edited by hand", edited.Body(), 8, FOLLOW_KEEP_USER},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FollowDecide(*Book, "EGLL", 1000, Hash(EGLL_1250), c.Current, c.Stamp), c.Expected)
            << c.Name;
    // Written without winds, the next cycle with them writes them.
    FollowRecordWrite(Book.get(), "EGLL", 1000, Hash(EGLL_1250), written.Body(), 0);
    // The reverse of the zero-stamp case above: 0 asked against 7 recorded is up to date, but 7
    // asked against 0 recorded is a write.
    EXPECT_EQ(FollowDecide(*Book, "EGLL", 1000, Hash(EGLL_1250), written.Body(), 7), FOLLOW_WRITE);
}

// Hashing stops at the first zero byte or after the given capacity, whichever comes first, and a
// null text hashes like the empty string.
TEST(FollowReportHash, StopsAtTheTextsEndOrItsCapacity) {
    const char bounded[4] = {'E', 'G', 'L', 'L'};  // no terminating 0 within its bytes
    EXPECT_EQ(FollowReportHash(bounded, sizeof bounded), FollowReportHash("EGLL", 5));
    EXPECT_EQ(FollowReportHash("EGLL\0garbage", 14), FollowReportHash("EGLL", 5));
    EXPECT_NE(FollowReportHash(EGLL_1250, 64), FollowReportHash(EGLL_1250_COR, 64));
    EXPECT_EQ(FollowReportHash(nullptr, 10), FollowReportHash("", 1));
}

// Entry 7 gets report time 10 while every other gets 5000 + i, so it holds the smallest time
// though entry 0 was written first. Writing ZZZZ into the full book evicts entry 7 and keeps Count
// at the capacity.
TEST_F(FollowBookTest, AFullBookForgetsTheOldestReport) {
    const Station body("AAAA");
    // Three base-26 letters of i, then Q: 7 gives "AAHQ" and 8 gives "AAIQ", and names stay
    // distinct for i below 17576.
    auto name = [](int i) {
        return std::string{static_cast<char>('A' + i / 676 % 26), static_cast<char>('A' + i / 26 % 26),
                           static_cast<char>('A' + i % 26), 'Q'};
    };
    for (int i = 0; i < FOLLOW_BOOK_CAPACITY; ++i)
        FollowRecordWrite(Book.get(), name(i).c_str(), i == 7 ? 10 : 5000 + i, Hash(EGLL_1250), body.Body());
    FollowRecordWrite(Book.get(), "ZZZZ", 9000, Hash(EGLL_1250), body.Body());
    EXPECT_EQ(Book->Count, FOLLOW_BOOK_CAPACITY);
    EXPECT_EQ(FollowDecide(*Book, "ZZZZ", 9000, Hash(EGLL_1250), body.Body()), FOLLOW_UP_TO_DATE);
    EXPECT_EQ(FollowDecide(*Book, name(7).c_str(), 10, Hash(EGLL_1250), body.Body()),
              FOLLOW_WRITE);  // forgotten
    EXPECT_EQ(FollowDecide(*Book, name(8).c_str(), 5008, Hash(EGLL_1250), body.Body()), FOLLOW_UP_TO_DATE);
}

// FollowCounts in order: stations set, up to date, kept as edited, without a report, unknown, too
// old, ahead of the clock, whether some were not asked, and a radius in nm. The text starts with
// the stations set and adds each other nonzero count in that order, singular for 1. It ends with
// "some not asked", plus "beyond N nm" only for a nonzero radius.
TEST(FollowStatus, CountsBecomeAStatusLine) {
    struct Case {
        FollowCounts Counts;
        const char* Expected;
    };
    const Case cases[] = {
        {{37, 0, 0, 0, 4, 0, 0, false, 0}, "37 stations set, 4 unknown"},
        {{1, 0, 0, 0, 0, 0, 0, false, 0}, "1 station set"},
        {{0, 0, 0, 0, 0, 0, 0, false, 0}, "0 stations set"},
        {{0, 12, 2, 3, 0, 0, 0, false, 0},
         "0 stations set, 12 up to date, 2 kept as edited, 3 without a report"},
        {{400, 1, 1, 1, 1, 0, 0, false, 0},
         "400 stations set, 1 up to date, 1 kept as edited, 1 without a report, 1 unknown"},
        {{2147483647, 0, 0, 0, 0, 0, 0, false, 0}, "2147483647 stations set"},
        {{0, 0, 0, 0, 0, 8, 0, false, 0}, "0 stations set, 8 reports too old"},
        {{3, 0, 0, 0, 1, 1, 0, false, 0}, "3 stations set, 1 unknown, 1 report too old"},
        {{0, 0, 0, 0, 0, 0, 12, false, 0}, "0 stations set, 12 reports ahead of the clock"},
        {{5, 0, 0, 0, 0, 1, 1, false, 0}, "5 stations set, 1 report too old, 1 report ahead of the clock"},
        {{312, 0, 0, 0, 0, 0, 0, true, 180}, "312 stations set, some beyond 180 nm not asked"},
        {{40, 0, 0, 0, 2, 0, 0, true, 0}, "40 stations set, 2 unknown, some not asked"},
    };
    for (const Case& c : cases) {
        char text[128];
        EXPECT_TRUE(FollowStatusText(c.Counts, text, sizeof text));
        EXPECT_STREQ(text, c.Expected);
    }
    char small[12];
    std::memset(small, 'x', sizeof small);
    // Twelve bytes can't hold "37 stations set, 4 unknown": the call returns false and, as the 'x'
    // fill shows, leaves an empty string rather than a cut one.
    EXPECT_FALSE(FollowStatusText({37, 0, 0, 0, 4, 0, 0, false, 0}, small, sizeof small));
    EXPECT_EQ(small[0], 0);
    // sizeof the literal counts its zero, 16 bytes for 15 characters, so the text fits exactly;
    // one byte fewer leaves no room for the zero and fails.
    char exact[sizeof "37 stations set"];
    EXPECT_TRUE(FollowStatusText({37, 0, 0, 0, 0, 0, 0, false, 0}, exact, sizeof exact));
    EXPECT_FALSE(FollowStatusText({37, 0, 0, 0, 0, 0, 0, false, 0}, exact, sizeof exact - 1));
}

}  // namespace
