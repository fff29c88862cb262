// One hour of real reports from stations worldwide, with the decoding of the service that
// published them: our decoding must agree field by field, every report where it knowingly
// differs is listed with the reason in metar_corpus_known_differences.txt, and what our
// encoder writes must read back. The corpus is part of the repository (data/metar/): a
// missing or changed corpus fails here, it is never skipped.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/metar_corpus/corpus.h"

namespace {

// The hour every figure below was checked against.
constexpr size_t CORPUS_ROWS = 4336;
constexpr int CORPUS_REFUSED = 3;
constexpr uint64_t CORPUS_BYTES = 843662;
constexpr uint64_t CORPUS_FNV1A = 0x0ed67005093fb24full;

const char* const RESTORE_HINT =
    "; it belongs to the repository (data/metar/awc-2014-09-26.csv, see data/metar/README.md) and is kept "
    "byte for byte as the service published it";

bool Digest(const std::string& path, uint64_t* bytes, uint64_t* fnv1a) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    *bytes = 0;
    *fnv1a = 0xcbf29ce484222325ull;
    char buffer[4096];
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        for (std::streamsize i = 0; i < file.gcount(); ++i) {
            *fnv1a = (*fnv1a ^ static_cast<unsigned char>(buffer[i])) * 0x100000001b3ull;
        }
        *bytes += static_cast<uint64_t>(file.gcount());
    }
    return true;
}

class MetarCorpus : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Rows = new std::vector<CorpusRow>();
        Decoded = new std::vector<CorpusDecoding>();
        Known = new std::vector<KnownDifference>();
        KnownError = new std::string();
        Loaded = LoadCorpus(CorpusDefaultPath(), Rows) && !Rows->empty();
        for (const CorpusRow& row : *Rows) Decoded->push_back(DecodeRow(row));
        KnownLoaded = LoadKnownDifferences(KnownDifferencesDefaultPath(), Known, KnownError);
    }
    static void TearDownTestSuite() {
        delete Rows;
        delete Decoded;
        delete Known;
        delete KnownError;
    }
    void SetUp() override {
        ASSERT_TRUE(Loaded) << "the METAR corpus cannot be read at " << CorpusDefaultPath() << RESTORE_HINT;
    }
    static bool Loaded, KnownLoaded;
    static std::vector<CorpusRow>* Rows;
    static std::vector<CorpusDecoding>* Decoded;
    static std::vector<KnownDifference>* Known;
    static std::string* KnownError;
};
bool MetarCorpus::Loaded = false;
bool MetarCorpus::KnownLoaded = false;
std::vector<CorpusRow>* MetarCorpus::Rows = nullptr;
std::vector<CorpusDecoding>* MetarCorpus::Decoded = nullptr;
std::vector<KnownDifference>* MetarCorpus::Known = nullptr;
std::string* MetarCorpus::KnownError = nullptr;

TEST_F(MetarCorpus, IsTheHourItsFiguresWereCheckedAgainst) {
    uint64_t bytes = 0, fnv1a = 0;
    ASSERT_TRUE(Digest(CorpusDefaultPath(), &bytes, &fnv1a)) << CorpusDefaultPath();
    EXPECT_EQ(bytes, CORPUS_BYTES) << "the corpus changed size" << RESTORE_HINT;
    EXPECT_EQ(fnv1a, CORPUS_FNV1A) << "the corpus changed" << RESTORE_HINT;
    EXPECT_EQ(Rows->size(), CORPUS_ROWS) << "the corpus has another number of reports" << RESTORE_HINT;
}

TEST_F(MetarCorpus, EveryReportDecodesExceptWhatTheServiceCouldNotRead) {
    int refused = 0;
    for (size_t i = 0; i < Rows->size(); ++i) {
        if ((*Decoded)[i].Decoded) continue;
        ++refused;
        EXPECT_TRUE(ServiceFailed((*Rows)[i]))
            << "refused a report the service could read: " << (*Rows)[i].Raw;
    }
    EXPECT_EQ(refused, CORPUS_REFUSED) << "reports refused";
    std::printf("reports refused: %d, each one the service could not decode either\n", refused);
}

// What the service gives for each field in this hour, and the least share of those we must
// agree on. Every disagreement must also be an entry of the known differences; the floor
// bounds how many a field may have.
struct FieldExpectation {
    int Field;
    int Given;
    double FloorPercent;
};
const FieldExpectation FIELD_EXPECTATIONS[] = {
    {FIELD_WIND_DIRECTION, 4273, 99.9},    {FIELD_WIND_SPEED, 4273, 99.9},
    {FIELD_WIND_GUST, 4273, 99.9},         {FIELD_VISIBILITY, 3874, 99.9},
    {FIELD_TEMPERATURE, 4284, 99.9},       {FIELD_DEW_POINT, 4246, 99.9},
    {FIELD_ALTIMETER, 4010, 99.9},         {FIELD_CLOUDS, 3588, 99.9},
    {FIELD_VERTICAL_VISIBILITY, 5, 100.0}, {FIELD_WEATHER, 417, 95.0},
    {FIELD_PRECIPITATION, 198, 98.5},
};
static_assert(sizeof FIELD_EXPECTATIONS / sizeof FIELD_EXPECTATIONS[0] == CORPUS_FIELD_COUNT, "every field");

TEST_F(MetarCorpus, AgreesWithTheServiceFieldByFieldSaveTheKnownDifferences) {
    ASSERT_TRUE(KnownLoaded) << *KnownError;
    std::map<std::pair<std::string, std::string>, size_t> entryAt;  // (field, report) -> entry
    for (size_t e = 0; e < Known->size(); ++e) {
        const KnownDifference& k = (*Known)[e];
        EXPECT_TRUE(entryAt.emplace(std::make_pair(k.Field, k.Report), e).second)
            << KnownDifferencesDefaultPath() << ":" << k.Line << ": listed twice: " << k.Field << ": "
            << k.Report;
    }
    std::vector<bool> used(Known->size(), false);

    std::printf("%-20s %6s %6s %8s %6s\n", "field", "given", "agree", "percent", "floor");
    for (const FieldExpectation& expected : FIELD_EXPECTATIONS) {
        const char* name = CorpusFieldName(expected.Field);
        int given = 0, agree = 0;
        for (size_t i = 0; i < Rows->size(); ++i) {
            const FieldComparison c = CompareField((*Rows)[i], (*Decoded)[i], expected.Field);
            if (!c.Given) continue;
            ++given;
            agree += c.Agrees;
            if (c.Agrees) continue;
            const std::string report = TrimmedReport((*Rows)[i].Raw);
            const auto found = entryAt.find(std::make_pair(std::string(name), report));
            if (found == entryAt.end()) {
                ADD_FAILURE()
                    << name << ": ours " << c.Ours << ", service's " << c.Theirs << ": " << report
                    << "\n  a disagreement no entry of " << KnownDifferencesDefaultPath()
                    << " explains: fix the decoder, or add an entry saying why the service is wrong";
                continue;
            }
            const KnownDifference& k = (*Known)[found->second];
            used[found->second] = true;
            EXPECT_EQ(c.Ours, k.Ours) << KnownDifferencesDefaultPath() << ":" << k.Line << ": " << name
                                      << ": our decoding changed: " << report;
            EXPECT_EQ(c.Theirs, k.Service) << KnownDifferencesDefaultPath() << ":" << k.Line << ": " << name
                                           << ": the service's value changed: " << report;
        }
        const double percent = given ? 100.0 * agree / given : 100.0;
        std::printf("%-20s %6d %6d %7.2f%% %5.1f%%\n", name, given, agree, percent, expected.FloorPercent);
        EXPECT_EQ(given, expected.Given)
            << name
            << ": the service gives this field another number of times (a changed corpus, or a changed "
               "comparison: then pin the new figure)";
        EXPECT_GE(percent, expected.FloorPercent) << name;
    }
    for (size_t e = 0; e < Known->size(); ++e) {
        const KnownDifference& k = (*Known)[e];
        EXPECT_TRUE(used[e]) << KnownDifferencesDefaultPath() << ":" << k.Line << ": " << k.Field
                             << ": no longer a disagreement (or no such report): remove the entry: "
                             << k.Report;
    }
}

// The reports whose block comes back only at the groups' resolution: a direction not in
// tens (KMWS 235), a QNH in tenths (OPPS), 30 km (LOXZ), and 10SM at two US stations in
// Japan, whose region is written in metres (RJTY, RODN).
const std::set<std::string> ROUND_TRIPS_WITHIN_RESOLUTION = {"KMWS", "LOXZ", "OPPS", "RJTY", "RODN"};
constexpr int ROUND_TRIPS_EXACT = 4328;

// The block values a report can carry, compared after our encoder wrote the block and the
// decoder read it back into the same block.
TEST_F(MetarCorpus, WhatTheEncoderWritesReadsBackToTheSameBlock) {
    int reports = 0, exact = 0;
    std::set<std::string> withinResolution;
    for (size_t i = 0; i < Rows->size(); ++i) {
        const CorpusDecoding& d = (*Decoded)[i];
        if (!d.Decoded) continue;
        ++reports;
        const std::string text = EncodeAtReportTime(d.Block, d.Report);
        ASSERT_FALSE(text.empty()) << (*Rows)[i].Raw;

        MetarReport again;
        ASSERT_EQ(MetarDecode(text.data(), text.size(), &again), 1) << text;
        EXPECT_EQ(again.WarningCount, 0) << text << ": " << again.Warnings[0].Group;
        WeatherBlock block = d.Block;
        MetarApply(again, &block);
        if (std::memcmp(&block, &d.Block, sizeof block) == 0) {
            ++exact;
        } else {
            // A figure finer than the groups hold comes back at their resolution: a direction
            // not in tens, a visibility beyond 10 km in kilometres, a QNH in tenths.
            const WindLayer before = LoadWindLayer(WindAt(d.Block, 0)),
                            after = LoadWindLayer(WindAt(block, 0));
            const int turn = static_cast<int16_t>(after.Direction - before.Direction);
            EXPECT_LE(std::abs(turn), 911) << text;  // 5 degrees
            const uint16_t rangeBefore = LoadU16(d.Block.Bytes + OFS_BASE_VISIBILITY + VIS_RANGE);
            const uint16_t rangeAfter = LoadU16(block.Bytes + OFS_BASE_VISIBILITY + VIS_RANGE);
            if (rangeBefore != rangeAfter) {
                EXPECT_GT(rangeBefore, 622) << text;
                EXPECT_EQ(rangeAfter, 622) << text;
            }
            const int qnh = LoadU16(block.Bytes + OFS_PRESSURE + PRS_QNH) -
                            LoadU16(d.Block.Bytes + OFS_PRESSURE + PRS_QNH);
            EXPECT_LE(std::abs(qnh), 8) << text;  // half a hectopascal
            WeatherBlock masked = block;
            StoreU16(WindAt(masked, 0) + WND_DIRECTION, before.Direction);
            StoreU16(masked.Bytes + OFS_BASE_VISIBILITY + VIS_RANGE, rangeBefore);
            std::memcpy(masked.Bytes + OFS_PRESSURE, d.Block.Bytes + OFS_PRESSURE, 2);
            EXPECT_EQ(std::memcmp(&masked, &d.Block, sizeof block), 0) << text;
            withinResolution.insert((*Rows)[i].Station);
            std::printf("within the groups' resolution: %s\n", (*Rows)[i].Raw.c_str());
        }

        // Written again, the block gives the same text and the same block.
        const std::string second = EncodeAtReportTime(block, again);
        MetarReport third;
        ASSERT_EQ(MetarDecode(second.data(), second.size(), &third), 1) << second;
        WeatherBlock block3 = block;
        MetarApply(third, &block3);
        EXPECT_EQ(std::memcmp(&block3, &block, sizeof block), 0) << text << " then " << second;
    }
    std::printf("round trips: %d reports, %d to the same block, %zu within the groups' resolution\n", reports,
                exact, withinResolution.size());
    EXPECT_EQ(reports, static_cast<int>(CORPUS_ROWS) - CORPUS_REFUSED);
    EXPECT_EQ(exact, ROUND_TRIPS_EXACT) << "reports read back to exactly the same block";
    EXPECT_EQ(withinResolution, ROUND_TRIPS_WITHIN_RESOLUTION)
        << "stations whose block came back only at the "
           "groups' resolution";
}

// The service's present weather is read on its own terms, never through our decoder, and
// ours is written in the same form from the decoded record.
TEST(MetarCorpusWeatherReading, ServiceTextAndOurRecordMeetInOneForm) {
    const struct {
        const char* Service;
        const char* Canonical;
    } SERVICE_CASES[] = {
        {"", "none"},
        {"-RA BR", "-RA BR"},
        {"-TSRA -TSDZ", "-TSDZ -TSRA"},
        {"-TSRADZ", "-TSDZ -TSRA"},
        {"VCSH", "VCSH"},
        {"VC SH", "SH VC"},
        {"+FC TS", "+FC TS"},
        {"FZFG", "FZFG"},
        {"TS TS", "TS TS"},
        {"SCTS", "SCTS"},  // not weather: kept as written, so it can only disagree
        {"-TSRAX", "-TSRAX"},
    };
    for (const auto& c : SERVICE_CASES)
        EXPECT_EQ(ServiceWeatherCanonical(c.Service), c.Canonical) << c.Service;

    MetarReport report{};
    report.WeatherCount = 3;
    report.Weather[0] = MetarWeather{-1, 0, METAR_DESC_TS, 2, {METAR_WX_RA, METAR_WX_DZ, 0, 0}};
    report.Weather[1] = MetarWeather{0, 1, METAR_DESC_SH, 0, {0, 0, 0, 0}};
    report.Weather[2] = MetarWeather{1, 0, METAR_DESC_BL, 1, {METAR_WX_SN, 0, 0, 0}};
    EXPECT_EQ(OurWeatherCanonical(report), "+BLSN -TSDZ -TSRA VCSH");
    report.WeatherCount = 0;
    EXPECT_EQ(OurWeatherCanonical(report), "none");

    const struct {
        const char* Service;
        int Type, Rate;
    } PRECIPITATION_CASES[] = {
        {"-RA BR", 1, 1},  {"BR +SN", 2, 5}, {"VCSH -DZ", 1, 1},
        {"TSGR RA", 2, 3}, {"VCRA", 0, 0},   {"HZ", 0, 0},
    };
    for (const auto& c : PRECIPITATION_CASES) {
        int type = -1, rate = -1;
        EXPECT_EQ(ServicePrecipitation(c.Service, &type, &rate), c.Type != 0) << c.Service;
        EXPECT_EQ(type, c.Type) << c.Service;
        EXPECT_EQ(rate, c.Rate) << c.Service;
    }
}

// A malformed entry of the known differences is refused with its line, never half read.
TEST(MetarCorpusKnownDifferences, MalformedEntriesAreRefusedWithTheirLine) {
    const struct {
        const char* Text;
        const char* Error;  // the end of the message; "" when the file reads
    } CASES[] = {
        {"# two entries\nreport: A 1\nfield: clouds\nours: x\nservice: y\nwhy: z\n\n"
         "report: B 2\nfield: weather\nours: none\nservice: HZ\nwhy: remarks\n",
         ""},
        {"report: A 1\nfield: clouds\nours: x\nservice: y\n\n", ":5: entry incomplete: 'why: ' missing"},
        {"report: A 1\nfield: cloud\nours: x\nservice: y\nwhy: z\n", ":2: no field is named 'cloud'"},
        {"report: A 1\nfield: clouds\nours: x\nwhy: z\n", ":4: expected 'service: ' and a value"},
        {"report: A 1\nfield: clouds\nours: x\nservice: y\nwhy: z\nreport: B\n",
         ":6: a sixth line; entries are separated by a blank line"},
    };
    const std::string path = "metar_corpus_known_differences_case.txt";
    for (const auto& c : CASES) {
        {
            std::ofstream file(path, std::ios::binary);
            file << c.Text;
        }
        std::vector<KnownDifference> entries;
        std::string error;
        const bool read = LoadKnownDifferences(path, &entries, &error);
        if (c.Error[0] == 0) {
            EXPECT_TRUE(read) << error;
            ASSERT_EQ(entries.size(), 2u);
            EXPECT_EQ(entries[1].Report, "B 2");
            EXPECT_EQ(entries[1].Line, 8);
            EXPECT_EQ(entries[1].Why, "remarks");
        } else {
            EXPECT_FALSE(read) << c.Text;
            EXPECT_EQ(error, path + c.Error) << c.Text;
        }
    }
    std::remove(path.c_str());
}

}  // namespace
