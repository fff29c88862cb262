// One hour of real reports from stations worldwide, with the decoding of the service that
// published them: our decoding must agree, and what our encoder writes must read back.
// The corpus is part of the repository (data/metar/): a missing corpus fails here, it is
// never skipped.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tools/metar_corpus/corpus.h"

namespace {

class MetarCorpus : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Rows = new std::vector<CorpusRow>();
        Decoded = new std::vector<CorpusDecoding>();
        if (!LoadCorpus(CorpusDefaultPath(), Rows)) return;
        for (const CorpusRow& row : *Rows) Decoded->push_back(DecodeRow(row));
    }
    static void TearDownTestSuite() {
        delete Rows;
        delete Decoded;
    }
    void SetUp() override {
        ASSERT_FALSE(Rows->empty()) << "the METAR corpus cannot be read at " << CorpusDefaultPath()
                                    << "; it belongs to the repository (data/metar/awc-2014-09-26.csv, see "
                                       "data/metar/README.md)";
    }
    static std::vector<CorpusRow>* Rows;
    static std::vector<CorpusDecoding>* Decoded;
};
std::vector<CorpusRow>* MetarCorpus::Rows = nullptr;
std::vector<CorpusDecoding>* MetarCorpus::Decoded = nullptr;

TEST_F(MetarCorpus, EveryReportDecodesExceptWhatTheServiceCouldNotRead) {
    EXPECT_EQ(Rows->size(), 4336u);
    int refused = 0;
    for (size_t i = 0; i < Rows->size(); ++i) {
        if ((*Decoded)[i].Decoded) continue;
        ++refused;
        EXPECT_TRUE(ServiceFailed((*Rows)[i])) << (*Rows)[i].Raw;
    }
    std::printf("reports refused: %d, each one the service could not decode either\n", refused);
}

// Reports whose present weather the service took from text that is not a weather group
// of the report: remarks, free text after the last group, words such as "SSE" or
// "VABBYFYX", the garbled "SCTS". docs/metar.md explains each.
const std::set<std::string> SERVICE_WEATHER_FROM_OTHER_TEXT = {"PASD", "MNPC", "MHCH", "MHNO", "MHSR", "MHPL",
                                                               "MHYR", "MHTE", "MHTR", "MGMT", "MGZA", "MGRT",
                                                               "MGPB", "META", "SVBS", "GOGS"};

TEST_F(MetarCorpus, AgreesWithTheServiceFieldByField) {
    std::printf("%-20s %6s %6s %8s\n", "field", "given", "agree", "percent");
    for (int field = 0; field < CORPUS_FIELD_COUNT; ++field) {
        int given = 0, agree = 0;
        for (size_t i = 0; i < Rows->size(); ++i) {
            const FieldComparison c = CompareField((*Rows)[i], (*Decoded)[i], field);
            if (!c.Given) continue;
            ++given;
            agree += c.Agrees;
            const bool weather = field == FIELD_WEATHER || field == FIELD_PRECIPITATION;
            if (weather && !c.Agrees) {
                EXPECT_EQ(SERVICE_WEATHER_FROM_OTHER_TEXT.count((*Rows)[i].Station), 1u)
                    << CorpusFieldName(field) << ": ours " << c.Ours << ", service's " << c.Theirs << ": "
                    << (*Rows)[i].Raw;
            }
        }
        const double percent = given ? 100.0 * agree / given : 100.0;
        std::printf("%-20s %6d %6d %7.2f%%\n", CorpusFieldName(field), given, agree, percent);
        // Present weather: the service also reads remarks and free text; every difference
        // is one of the reports listed above, checked one by one.
        if (field != FIELD_WEATHER && field != FIELD_PRECIPITATION) {
            EXPECT_GE(percent, 99.5) << CorpusFieldName(field);
        }
    }
}

// The block values a report can carry, compared after our encoder wrote the block and the
// decoder read it back into the same block.
TEST_F(MetarCorpus, WhatTheEncoderWritesReadsBackToTheSameBlock) {
    int reports = 0, exact = 0;
    std::vector<std::string> withinResolution;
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
            withinResolution.push_back((*Rows)[i].Raw);
        }

        // Written again, the block gives the same text and the same block.
        const std::string second = EncodeAtReportTime(block, again);
        MetarReport third;
        ASSERT_EQ(MetarDecode(second.data(), second.size(), &third), 1) << second;
        WeatherBlock block3 = block;
        MetarApply(third, &block3);
        EXPECT_EQ(std::memcmp(&block3, &block, sizeof block), 0) << text << " then " << second;
    }
    std::printf(
        "idempotence: %d reports, %d read back to the same block, %zu within the groups' resolution:\n",
        reports, exact, withinResolution.size());
    for (const std::string& raw : withinResolution) std::printf("  %s\n", raw.c_str());
    EXPECT_LE(withinResolution.size(), 5u);
}

}  // namespace
