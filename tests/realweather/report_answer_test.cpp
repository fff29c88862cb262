// Reading a service's answer: which lines become reports, the newest per station, the age
// limits, and bodies that are garbage, markup or cut short.
#include "realweather/report_answer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "realweather/utc_time.h"

namespace {

// Real reports of 2014-09-26, about 21Z.
const char* const EGLL = "EGLL 262120Z VRB03KT 9999 FEW041 17/12 Q1026 NOSIG";
const char* const LFPG = "LFPG 262130Z 01005KT CAVOK 15/11 Q1027 NOSIG";
const char* const KJFK = "KJFK 262051Z 01008KT 10SM FEW060 26/11 A3016 RMK AO2 SLP212 T02560106 56015";
const char* const CYYZ =
    "CYYZ 262100Z 17007KT 15SM FEW025 FEW250 23/12 A3026 RMK CF1CI2 CF TR SLP248 DENSITY ALT 1200FT";
const char* const RJTT = "RJTT 262100Z 35014KT 9999 FEW035 18/13 Q1021 NOSIG RMK 1CU035 A3015";

int64_t At(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute) {
    return UnixFromUtcDate(UtcDate{year, month, day, hour, minute, 0});
}
const int64_t NOW = At(2014, 9, 26, 21, 30);

struct Reader {
    std::unique_ptr<ReportTable> Table = std::make_unique<ReportTable>();
    AnswerReading Last{};
    Reader() { ReportTableClear(Table.get()); }

    // The body in a buffer of exactly its size, so that a read past it is caught under ASan.
    AnswerReading Read(const std::string& body, bool complete = true, int64_t reference = NOW) {
        std::vector<char> bytes(body.begin(), body.end());
        ReadReportAnswer(bytes.data(), bytes.size(), complete, reference, Table.get(), &Last);
        return Last;
    }
    const FetchedReport* Find(const char* station) const { return ReportTableFind(*Table, station); }
};

TEST(ReportAnswer, EveryLineFormOfARealAnswerIsRead) {
    Reader r;
    const std::string body = std::string(EGLL) + "\n" + "METAR " + LFPG + "\r\n" + "\r\n" + "  SPECI " +
                             KJFK + "=\n" + "metar " + CYYZ + "\n" + RJTT + "\n\n";
    const AnswerReading reading = r.Read(body);
    EXPECT_EQ(reading.Lines, 5);
    EXPECT_EQ(reading.Used, 5);
    EXPECT_EQ(reading.Skipped, 0);
    EXPECT_EQ(reading.CutLineDropped, 0);
    ASSERT_EQ(r.Table->Count, 5);

    const FetchedReport* lfpg = r.Find("LFPG");
    ASSERT_NE(lfpg, nullptr);
    EXPECT_STREQ(lfpg->Text, LFPG);  // no METAR word, no CR
    EXPECT_EQ(lfpg->Time, At(2014, 9, 26, 21, 30));
    EXPECT_EQ(lfpg->Report.Visibility.Cavok, 1);

    const FetchedReport* kjfk = r.Find("KJFK");
    ASSERT_NE(kjfk, nullptr);
    EXPECT_EQ(kjfk->Report.Kind, METAR_KIND_SPECI);
    EXPECT_EQ(std::string(kjfk->Text), std::string(KJFK) + "=");
    EXPECT_EQ(kjfk->Time, At(2014, 9, 26, 20, 51));
    EXPECT_EQ(r.Find("CYYZ")->Report.Temperature, 23);
    EXPECT_EQ(r.Find("RJTT")->Report.Wind.Speed, 14);
    EXPECT_EQ(r.Find("EDDF"), nullptr);
}

struct SkippedLine {
    const char* Why;
    std::string Line;
};

void PrintTo(const SkippedLine& c, std::ostream* os) { *os << c.Why; }

class ReportAnswerSkips : public ::testing::TestWithParam<SkippedLine> {};

// Each line is counted and skipped, and the report after it is still read.
TEST_P(ReportAnswerSkips, LineIsCountedAndTheNextReportRead) {
    Reader r;
    const AnswerReading reading = r.Read(GetParam().Line + "\n" + EGLL + "\n");
    EXPECT_EQ(reading.Skipped, 1);
    EXPECT_EQ(reading.Used, 1);
    EXPECT_EQ(reading.Lines, 2);
    ASSERT_EQ(r.Table->Count, 1);
    EXPECT_STREQ(r.Table->Reports[0].Report.Station, "EGLL");
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ReportAnswerSkips,
    ::testing::Values(
        SkippedLine{"Markup", "<!DOCTYPE html><html><head><title>502 Bad Gateway</title></head>"},
        SkippedLine{"MarkupAroundAReport", std::string("<pre>") + LFPG + "</pre>"},
        SkippedLine{"PlainText", "No METAR data found for the given stations"},
        SkippedLine{"Nil", "LFPG 262130Z NIL"}, SkippedLine{"NoStation", "262130Z 01005KT CAVOK 15/11 Q1027"},
        SkippedLine{"NoDayTime", "LFPG 01005KT CAVOK 15/11 Q1027"},
        SkippedLine{"BadDayTime", "LFPG 322130Z 01005KT CAVOK 15/11 Q1027"},
        // A NUL would end the decoder's reading early: the groups after it would be lost.
        SkippedLine{"Nul", std::string("LFPG 262130Z 01005KT CAVOK\0 15/11 Q1027", 39)},
        SkippedLine{"BinaryBytes", std::string("LFPG 262130Z \xff\xfe 01005KT CAVOK 15/11 Q1027")},
        SkippedLine{"Utf8Text", std::string("LFPG 262130Z 01005KT CAVOK 15/11 Q1027 RMK \xc3\xa9t\xc3\xa9")},
        SkippedLine{"LongerThanAnyReport", std::string(LFPG) + " RMK " + std::string(600, 'X')}),
    [](const ::testing::TestParamInfo<SkippedLine>& info) { return info.param.Why; });

TEST(ReportAnswer, ALineJustUnderTheLimitIsStillAReport) {
    Reader r;
    std::string line = std::string(LFPG) + " RMK ";
    line += std::string(REPORT_LINE_LIMIT - line.size(), 'X');
    ASSERT_EQ(line.size(), REPORT_LINE_LIMIT);
    EXPECT_EQ(r.Read(line + "\n").Used, 1);
    EXPECT_EQ(std::strlen(r.Table->Reports[0].Text), REPORT_LINE_LIMIT);
}

TEST(ReportAnswer, GarbageAndMarkupYieldNothing) {
    const std::string html =
        "<!DOCTYPE html>\n<html>\n<head><title>Service Unavailable</title></head>\n<body>\n"
        "<h1>503</h1><p>Try again later.</p>\n</body>\n</html>\n";
    std::string binary(4096, '\0');
    std::mt19937 random(7);
    for (char& c : binary) c = static_cast<char>(random());
    for (const std::string& body : {html, binary, std::string(3000, '\n'), std::string(3000, '=')}) {
        Reader r;
        const AnswerReading reading = r.Read(body);
        EXPECT_EQ(reading.Used, 0);
        EXPECT_EQ(r.Table->Count, 0);
    }
    Reader r;
    EXPECT_EQ(r.Read("").Lines, 0);
    ReadReportAnswer(nullptr, 10, true, NOW, r.Table.get(), &r.Last);
    EXPECT_EQ(r.Last.Lines, 0);
}

// A body cut in the middle of a report: the wind "01008KT" cut to "0100" reads as a visibility
// of 100 metres, fog instead of 10 miles.
TEST(ReportAnswer, ALastLineWithoutItsLineFeedIsTakenOnlyFromAWholeBody) {
    const std::string cut = std::string(EGLL) + "\nKJFK 262051Z 0100";
    struct Case {
        std::string Body;
        bool Complete;
        bool KjfkTaken;
        uint8_t CutLineDropped;
    };
    const Case cases[] = {
        {cut, false, false, 1},
        {cut, true, true, 0},                                     // the service's own last line
        {std::string(EGLL) + "\n" + KJFK + "=", false, true, 0},  // its end mark says it is whole
        {std::string(EGLL) + "\n" + KJFK + " =  ", false, true, 0},
        {std::string(EGLL) + "\n" + KJFK + "\n", false, true, 0},   // cut just after a line
        {std::string(EGLL) + "\n" + KJFK + "\r", false, false, 1},  // CR of a CR LF, the LF lost
        {std::string(EGLL) + "\n   ", false, false, 0},             // blanks are no line
    };
    for (const Case& c : cases) {
        Reader r;
        const AnswerReading reading = r.Read(c.Body, c.Complete);
        SCOPED_TRACE(c.Body);
        EXPECT_NE(r.Find("EGLL"), nullptr);
        EXPECT_EQ(r.Find("KJFK") != nullptr, c.KjfkTaken);
        EXPECT_EQ(reading.CutLineDropped, c.CutLineDropped);
    }
    Reader r;
    r.Read(cut, true);
    ASSERT_NE(r.Find("KJFK"), nullptr);
    EXPECT_EQ(r.Find("KJFK")->Report.Visibility.Value, 100u);  // why a cut line must not be taken
}

TEST(ReportAnswer, TheNewestReportOfAStationWins) {
    const std::string older = "EGLL 262050Z 24008KT 9999 FEW040 18/12 Q1025";
    for (const std::string& body : {older + "\n" + EGLL + "\n", std::string(EGLL) + "\n" + older + "\n"}) {
        Reader r;
        const AnswerReading reading = r.Read(body);
        ASSERT_EQ(r.Table->Count, 1);
        EXPECT_EQ(r.Table->Reports[0].Time, At(2014, 9, 26, 21, 20));
        EXPECT_STREQ(r.Table->Reports[0].Text, EGLL);
        EXPECT_EQ(reading.Used + reading.NotNewer, 2);
    }
}

TEST(ReportAnswer, AtTheSameTimeACorrectionReplacesTheReport) {
    const std::string corrected = "EGLL 262120Z COR VRB03KT 9999 FEW041 17/11 Q1026";
    const std::string again = "EGLL 262120Z 27010KT 9999 FEW041 17/12 Q1026";
    Reader r;
    r.Read(std::string(EGLL) + "\n" + corrected + "\n" + again + "\n");
    ASSERT_EQ(r.Table->Count, 1);
    EXPECT_EQ(r.Table->Reports[0].Report.DewPoint, 11);
    EXPECT_EQ(r.Last.NotNewer, 1);

    Reader first;
    first.Read(std::string(EGLL) + "\n" + again + "\n");
    EXPECT_EQ(first.Table->Reports[0].Report.Wind.Variable, 1);  // the first one read stays
}

TEST(ReportAnswer, AgeIsJudgedAgainstTheReference) {
    struct Case {
        const char* Line;
        int64_t Reference;
        bool Used;
        int32_t TooOld, Ahead;
    };
    const Case cases[] = {
        {"EGLL 261830Z 24008KT 9999 18/12 Q1025", NOW, true, 0, 0},   // exactly three hours
        {"EGLL 261829Z 24008KT 9999 18/12 Q1025", NOW, false, 1, 0},  // a minute more
        {"EGLL 262230Z 24008KT 9999 18/12 Q1025", NOW, true, 0, 0},   // a clock an hour slow
        {"EGLL 262231Z 24008KT 9999 18/12 Q1025", NOW, false, 0, 1},
        {"EGLL 252120Z 24008KT 9999 18/12 Q1025", NOW, false, 1, 0},  // yesterday
        {"EGLL 272120Z 24008KT 9999 18/12 Q1025", NOW, false, 0, 1},  // tomorrow: no report yet
        {"EGLL 261300Z 24008KT 9999 18/12 Q1025", NOW, false, 1, 0},
        // A past time asked for: judged against it, not against now.
        {"EGLL 141200Z 24008KT 9999 18/12 Q1025", At(2014, 9, 14, 13, 0), true, 0, 0},
        {"EGLL 141200Z 24008KT 9999 18/12 Q1025", NOW, false, 1, 0},
        // Across the end of a month and of a year.
        {"EGLL 302350Z 24008KT 9999 18/12 Q1025", At(2014, 10, 1, 0, 30), true, 0, 0},
        {"EGLL 282350Z 24008KT 9999 18/12 Q1025", At(2015, 3, 1, 0, 30), true, 0, 0},
        {"EGLL 292350Z 24008KT 9999 18/12 Q1025", At(2016, 3, 1, 0, 30), true, 0, 0},  // leap year
        {"EGLL 312355Z 24008KT 9999 18/12 Q1025", At(2015, 1, 1, 0, 10), true, 0, 0},
        {"EGLL 010005Z 24008KT 9999 18/12 Q1025", At(2014, 12, 31, 23, 50), true, 0, 0},  // slow clock
        // No 31 February: the nearest 31st is in March, a month ahead.
        {"EGLL 312350Z 24008KT 9999 18/12 Q1025", At(2015, 3, 1, 0, 30), false, 0, 1},
    };
    for (const Case& c : cases) {
        Reader r;
        const AnswerReading reading = r.Read(std::string(c.Line) + "\n", true, c.Reference);
        SCOPED_TRACE(c.Line);
        EXPECT_EQ(reading.Used, c.Used ? 1 : 0);
        EXPECT_EQ(reading.TooOld, c.TooOld);
        EXPECT_EQ(reading.Ahead, c.Ahead);
    }
}

TEST(ReportAnswer, ReportTimeIsResolvedInTheNearestMonth) {
    struct Case {
        int32_t Day, Hour, Minute;
        int64_t Reference;
        int64_t Expected;  // 0: refused
    };
    const Case cases[] = {
        {26, 21, 20, NOW, At(2014, 9, 26, 21, 20)},
        {30, 23, 50, At(2014, 10, 1, 0, 30), At(2014, 9, 30, 23, 50)},
        {31, 23, 50, At(2014, 10, 1, 0, 30), At(2014, 10, 31, 23, 50)},  // September has no 31st
        {1, 0, 5, At(2014, 12, 31, 23, 50), At(2015, 1, 1, 0, 5)},
        {31, 12, 0, At(2015, 1, 1, 0, 0), At(2014, 12, 31, 12, 0)},
        {29, 6, 0, At(2015, 3, 1, 0, 0), At(2015, 3, 29, 6, 0)},  // 2015 has no 29 February
        {29, 6, 0, At(2016, 3, 1, 0, 0), At(2016, 2, 29, 6, 0)},
        {0, 12, 0, NOW, 0},
        {32, 12, 0, NOW, 0},
        {26, 24, 0, NOW, 0},
        {26, 12, 60, NOW, 0},
    };
    for (const Case& c : cases) {
        int64_t time = 0;
        const bool resolved = ResolveReportTime(c.Day, c.Hour, c.Minute, c.Reference, &time);
        SCOPED_TRACE(testing::Message() << c.Day << " " << c.Hour << ":" << c.Minute);
        EXPECT_EQ(resolved, c.Expected != 0);
        if (resolved) {
            EXPECT_EQ(time, c.Expected);
        }
    }
}

// Answers of one cycle merge into one table, which keeps at most REPORT_TABLE_CAPACITY stations.
std::string StationName(int32_t i) {
    char name[5] = {static_cast<char>('A' + i / 676 % 26), static_cast<char>('A' + i / 26 % 26),
                    static_cast<char>('A' + i % 26), 'X', 0};
    return name;
}
std::string ManyReports(int32_t first, int32_t count, const char* dayTime) {
    std::string body;
    for (int32_t i = first; i < first + count; ++i)
        body += StationName(i) + " " + dayTime + " 24008KT 9999 FEW040 18/12 Q1025\n";
    return body;
}

TEST(ReportAnswer, AnswersMergeAndTheTableHoldsAtMostItsCapacity) {
    constexpr int32_t FULL = REPORT_TABLE_CAPACITY;
    Reader r;
    r.Read(ManyReports(0, FULL - 100, "262050Z"));
    EXPECT_EQ(r.Table->Count, FULL - 100);
    const AnswerReading second = r.Read(ManyReports(FULL - 150, 200, "262120Z"));
    EXPECT_EQ(r.Table->Count, FULL);
    EXPECT_EQ(second.Used, 150);  // 50 newer reports of stations held, 100 new stations
    EXPECT_EQ(second.NoRoom, 50);
    EXPECT_EQ(r.Find(StationName(FULL - 140).c_str())->Time, At(2014, 9, 26, 21, 20));
    EXPECT_EQ(r.Find(StationName(10).c_str())->Time, At(2014, 9, 26, 20, 50));
    EXPECT_EQ(r.Find(StationName(FULL + 20).c_str()), nullptr);

    // Full, yet a newer report of a station held still replaces it.
    const AnswerReading third = r.Read(ManyReports(5, 1, "262125Z") + ManyReports(FULL + 500, 1, "262125Z"));
    EXPECT_EQ(third.Used, 1);
    EXPECT_EQ(third.NoRoom, 1);
    EXPECT_EQ(r.Find(StationName(5).c_str())->Time, At(2014, 9, 26, 21, 25));

    ReportTableClear(r.Table.get());
    EXPECT_EQ(r.Find(StationName(5).c_str()), nullptr);
}

// A table whose index holds leftovers (set to no entries without a clear) still finds every
// station once.
TEST(ReportAnswer, AnIndexWithLeftoversStillFindsEachStationOnce) {
    Reader r;
    std::memset(static_cast<void*>(r.Table.get()), 0xAB, sizeof(ReportTable));
    r.Table->Count = 0;
    r.Read(ManyReports(0, 300, "262050Z"));
    r.Read(ManyReports(0, 300, "262120Z"));
    ASSERT_EQ(r.Table->Count, 300);
    for (int32_t i = 0; i < 300; ++i) {
        const FetchedReport* f = r.Find(StationName(i).c_str());
        ASSERT_NE(f, nullptr) << i;
        EXPECT_EQ(f->Time, At(2014, 9, 26, 21, 20)) << i;
    }
    r.Table->Count = 10;  // entries past the count are gone
    EXPECT_EQ(r.Find(StationName(200).c_str()), nullptr);
    EXPECT_NE(r.Find(StationName(9).c_str()), nullptr);
}

// Random bodies, and real answers cut at every length: whatever the bytes, the walk stays in
// the body (ASan) and the table holds only whole reports of named stations.
TEST(ReportAnswer, AnyBytesLeaveAConsistentTable) {
    const std::string real =
        std::string(EGLL) + "\r\n" + LFPG + "\r\n" + KJFK + "\r\n" + CYYZ + "\r\n" + RJTT;
    std::mt19937 random(2014);
    Reader r;
    auto check = [&](const std::string& body, bool complete) {
        r.Read(body, complete);
        ASSERT_LE(r.Table->Count, REPORT_TABLE_CAPACITY);
        for (int32_t i = 0; i < r.Table->Count; ++i) {
            const FetchedReport& f = r.Table->Reports[i];
            ASSERT_EQ(std::strlen(f.Report.Station), 4u);
            ASSERT_LE(std::strlen(f.Text), REPORT_LINE_LIMIT);
            ASSERT_EQ(std::strncmp(f.Text, f.Report.Station, 4), 0);
        }
    };
    for (size_t cut = 0; cut <= real.size(); ++cut) {
        ReportTableClear(r.Table.get());
        check(real.substr(0, cut), false);
        // Whole lines only: every report taken is one of the five, in full.
        for (int32_t i = 0; i < r.Table->Count; ++i)
            EXPECT_NE(real.find(std::string(r.Table->Reports[i].Text) + "\r\n"), std::string::npos);
    }
    const char alphabet[] = "EGLKJF0123456789 /\r\n=MQAZKTSMCAVOKNILRMK\0\xff<>";
    for (int round = 0; round < 300; ++round) {
        std::string body(random() % 2000, ' ');
        for (char& c : body) c = alphabet[random() % (sizeof alphabet - 1)];
        check(body, round % 2 == 0);
    }
}

TEST(ReportAnswer, AnAnswerWithNoReportLineIsAFailure) {
    struct Case {
        std::string Body;
        bool Complete;
        bool HeldNoReport;
    };
    const Case cases[] = {
        {"<html><body>Bad gateway</body></html>\n", true, true},
        {std::string("\x89PNG\r\n\x1a\n", 8), true, true},
        {"", true, false},  // the service had nothing: no failure
        {"\r\n\r\n", true, false},
        {std::string(EGLL) + "\n<p>footer</p>\n", true, false},
        {"EGLL 251200Z 24008KT 9999 18/12 Q1025\n", true, false},  // a report, if an old one
        // Nothing but a line that may be cut ("17/1" of "17/12"): no list of reports either,
        // never "no report of EGLL".
        {"EGLL 262120Z VRB03KT 9999 FEW041 17/1", false, true},
        {"  \r\nEGLL 262120Z VRB03KT 9999 FEW041 17/1", false, true},
        {std::string(EGLL) + "\nKJFK 262051Z 01008KT 10SM FEW060 26/1", false, false},
        {"EGLL 262120Z VRB03KT 9999 FEW041 17/1", true, false},
    };
    for (const Case& c : cases) {
        Reader r;
        EXPECT_EQ(AnswerHeldNoReport(r.Read(c.Body, c.Complete)), c.HeldNoReport) << c.Body;
    }
}

TEST(ReportAnswer, StationsNotAskedForAreDropped) {
    Reader r;
    r.Read(std::string(EGLL) + "\n" + LFPG + "\n" + KJFK + "\n" + CYYZ + "\n");
    const char asked[][5] = {"cyyz", "EGLL", "EDDF", "EGL"};
    ReportTableKeepOnly(r.Table.get(), asked, 4);
    ASSERT_EQ(r.Table->Count, 2);
    EXPECT_STREQ(r.Table->Reports[0].Report.Station, "EGLL");
    EXPECT_STREQ(r.Table->Reports[1].Report.Station, "CYYZ");
    EXPECT_NE(r.Find("CYYZ"), nullptr);
    EXPECT_EQ(r.Find("LFPG"), nullptr);
    ReportTableKeepOnly(r.Table.get(), asked, 0);
    EXPECT_EQ(r.Table->Count, 0);
}

}  // namespace
