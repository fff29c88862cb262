// What the weather service calls a station, one rule for every place that reads one, and the
// one key by which a station's report and its follow-book entry are found.
#include "realweather/station_id.h"

#include <gtest/gtest.h>

#include <cstring>

#include "realweather/follow_book.h"
#include "realweather/report_answer.h"

namespace {

TEST(StationId, FourLettersAndDigitsALetterFirstUpperCased) {
    struct Case {
        const char* Text;
        const char* Read;  // nullptr: refused
    };
    const Case cases[] = {
        {"EGLL", "EGLL"},  {"ksea", "KSEA"}, {"K12N", "K12N"},         {"W55A", "W55A"},
        {"12AB", nullptr}, {"EGL", nullptr}, {"EGLLX", nullptr},       {"EG L", nullptr},
        {"EG-L", nullptr}, {"", nullptr},    {"\xc3\x89GLL", nullptr},
    };
    for (const Case& c : cases) {
        char out[STATION_ID_SIZE] = {'x', 'x', 'x', 'x', 'x'};
        EXPECT_EQ(ReadStationId(c.Text, out), c.Read != nullptr) << c.Text;
        EXPECT_STREQ(out, c.Read != nullptr ? c.Read : "") << c.Text;
    }
    char self[STATION_ID_SIZE] = "egll";
    EXPECT_TRUE(ReadStationId(self, self)) << "read in place";
    EXPECT_STREQ(self, "EGLL");
    EXPECT_FALSE(ReadStationId(nullptr, self));
}

// A report found in the answer's table under one spelling and the book's entry for the same
// station under another are the same station.
TEST(StationId, TheReportTableAndTheFollowBookFindAStationByOneKey) {
    EXPECT_EQ(StationKey("ksea"), StationKey("KSEA"));
    EXPECT_NE(StationKey("KSEA"), StationKey("KSEB"));
    EXPECT_EQ(StationKey("W55"), StationKey("w55"));

    static ReportTable table;
    ReportTableClear(&table);
    AnswerReading reading{};
    const char answer[] = "KSEA 151030Z 18012KT 9999 FEW040 14/08 Q1016\n";
    const int64_t reference = 1718448600;  // 2024-06-15 10:50Z
    ReadReportAnswer(answer, sizeof answer - 1, true, reference, &table, &reading);
    ASSERT_NE(ReportTableFind(table, "KSEA"), nullptr);
    EXPECT_EQ(ReportTableFind(table, "ksea"), ReportTableFind(table, "KSEA"));

    static FollowBook book;
    FollowBookClear(&book);
    uint8_t body[WEATHER_BODY_SIZE] = {};
    FollowRecordWrite(&book, "ksea", 1000, 7, body);
    EXPECT_EQ(FollowDecide(book, "KSEA", 1000, 7, body), FOLLOW_UP_TO_DATE) << "one entry, whatever the case";
}

}  // namespace
