// The model's winds aloft in the window, over the fake fetch worker and the stand-in's weather
// model in process: following fetches the two forecast hours around its time after the reports
// (the newest run's, a run back on a 404), keeps them while they serve, and writes each station
// with the levels above its report's surface; an answer that fails writes the surface only and
// leaves the upper layers the station had; Real Weather at Station adds them above its station.
// The answers are the model stand-in's (fixtures/make-fixtures.sh); the numbers in them are
// checked against the stand-in's world in the Wine scenario, here only where they go.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "resources/dialog_ids.h"
#include "tests/realweather_window/real_weather_fixture.h"
#include "weather/metar.h"
#include "windsaloft/winds_merge.h"

namespace {

const char* const KSEA_AT_1030 = "METAR KSEA 151030Z 18012KT 9999 FEW040 14/08 Q1016\n";

std::string FixtureBytes(const char* name) {
    const std::string file = __FILE__;
    const std::string tail = "winds_aloft_test.cpp";
    const std::string path = file.substr(0, file.size() - tail.size()) + "fixtures/" + name;
    std::string bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
        std::fclose(f);
    }
    return bytes;
}

class WindsAloftTest : public RealWeatherFixture {
protected:
    std::string Hour4 = FixtureBytes("ksea_06z_f004.grib2");
    std::string Hour5 = FixtureBytes("ksea_06z_f005.grib2");

    void SetUp() override {
        RealWeatherFixture::SetUp();
        ASSERT_GT(Hour4.size(), 1000u);
        ASSERT_GT(Hour5.size(), 1000u);
        WindsSetOn(true);
    }
    static FakeHttpReply Grib(const std::string& bytes) {
        FakeHttpReply reply;
        reply.Body = bytes;
        return reply;
    }
    static FakeHttpReply Status(int32_t status) {
        FakeHttpReply reply;
        reply.Status = status;
        reply.Body = "<html>busy</html>";
        return reply;
    }
    // Following on, the reports answered: the winds' first call waits on the worker.
    void ReportsIn(const char* reports) {
        FollowSetOn(true);
        Tick();
        ASSERT_TRUE(FakeHttp.FetchPending);
        Answer(Reports(reports));
    }
    void WriteCycle() {
        for (int ticks = 0; Follow.Phase == FOLLOW_WRITING && ticks < 100; ++ticks) Tick();
    }
    std::string PendingUrl() const { return FakeHttp.FetchPending ? FakeHttp.PendingRequest.Url : ""; }

    // KSEA as following writes it: the report over the block before, the profile above it.
    WeatherBlock Expected(const WeatherBlock& before, const char* report, bool aloft) {
        MetarReport decoded;
        const char* text = std::strncmp(report, "METAR ", 6) == 0 ? report + 6 : report;
        EXPECT_EQ(MetarDecode(text, std::strcspn(text, "\n"), &decoded), 1);
        WeatherBlock expected = before;
        MetarApply(decoded, &expected);
        KeepStationPlace(before, expected);
        if (aloft) {
            static GribStore early, late;
            EXPECT_TRUE(GribRead(reinterpret_cast<const uint8_t*>(Hour4.data()), Hour4.size(), early));
            EXPECT_TRUE(GribRead(reinterpret_cast<const uint8_t*>(Hour5.data()), Hour5.size(), late));
            ModelProfile profile{};
            // 10:30Z, half way from 10Z (the 06Z run's hour 4) to 11Z.
            EXPECT_TRUE(
                ModelProfileAt(early, late, 0.5, BlockLatitude(before), BlockLongitude(before), &profile));
            MergeProfileIntoBlock(profile, &expected);
        }
        return expected;
    }
    bool Written(const WeatherBlock& expected) const {
        return !Bodies.empty() && std::memcmp(Bodies.back().data(), expected.Bytes + WEATHER_BODY_OFFSET,
                                              WEATHER_BODY_SIZE) == 0;
    }
};

const char* const HOUR4_URL =
    "https://nomads.ncep.noaa.gov/cgi-bin/filter_gfs_0p25_1hr.pl?dir=%2Fgfs.20240615%2F06%2Fatmos"
    "&file=gfs.t06z.pgrb2.0p25.f004";
const char* const HOUR5_FILE = "file=gfs.t06z.pgrb2.0p25.f005";

TEST_F(WindsAloftTest, FollowingFetchesTheTwoHoursAroundItsTimeAndWritesTheLevelsAboveTheReport) {
    const WeatherBlock before = ModelStation("KSEA");
    ReportsIn(KSEA_AT_1030);
    // 10:50Z: the 06Z run is out (at 10:30Z); its hours 4 and 5 hold the time.
    ASSERT_EQ(Follow.Phase, FOLLOW_WINDS);
    EXPECT_EQ(PendingUrl().rfind(HOUR4_URL, 0), 0u) << PendingUrl();
    EXPECT_NE(PendingUrl().find("&lev_925_mb=on"), std::string::npos);
    EXPECT_EQ(std::string(FakeHttp.PendingRequest.UserAgent).rfind("Nimbrel/", 0), 0u);
    EXPECT_NE(std::string(Follow.Status).find("fetching the winds aloft"), std::string::npos)
        << Follow.Status;
    Answer(Grib(Hour4));
    EXPECT_NE(PendingUrl().find(HOUR5_FILE), std::string::npos) << PendingUrl();
    Answer(Grib(Hour5));
    ASSERT_EQ(Follow.Phase, FOLLOW_WRITING);
    WriteCycle();
    ASSERT_EQ(Bodies.size(), 1u);
    const WeatherBlock expected = Expected(before, KSEA_AT_1030, true);
    EXPECT_TRUE(Written(expected));
    EXPECT_GT(BlockWindCount(expected), 5) << "levels above the surface layer";
    EXPECT_NE(std::string(Follow.Status).find("1 station set"), std::string::npos) << Follow.Status;
    EXPECT_NE(std::string(Follow.Status).find(", winds aloft 06Z+4h"), std::string::npos) << Follow.Status;

    // The next cycle: the hours held still hold its time and the aircraft: no call for them.
    Advance(10 * 60);
    Tick();
    ASSERT_TRUE(FakeHttp.FetchPending);
    Answer(Reports(KSEA_AT_1030));
    EXPECT_EQ(Follow.Phase, FOLLOW_WRITING);
    WriteCycle();
    EXPECT_EQ(Bodies.size(), 1u) << "up to date";
    EXPECT_EQ(Follow.LastCounts.UpToDate, 1);
}

TEST_F(WindsAloftTest, AnAnswerThatFailsWritesTheSurfaceOnlyAndKeepsTheUpperLayers) {
    FakeHttpReply cut = Grib(Hour4.substr(0, Hour4.size() / 2));
    cut.Failure = HTTP_CUT_SHORT;
    FakeHttpReply truncated = Grib(Hour4.substr(0, Hour4.size() / 2));  // ended by the close
    struct Case {
        const char* Name;
        FakeHttpReply Reply;
        const char* Clause;
    };
    const Case cases[] = {
        {"503", Status(503), "winds aloft unavailable: nomads.ncep.noaa.gov answered 503; surface only"},
        {"cut short", cut,
         "winds aloft unavailable: nomads.ncep.noaa.gov cut its answer short; surface only"},
        {"not GRIB", Grib("<html>maintenance</html>\n"),
         "winds aloft unavailable: nomads.ncep.noaa.gov's answer is no forecast Nimbrel can read; surface "
         "only"},
        {"half the messages", truncated,
         "winds aloft unavailable: nomads.ncep.noaa.gov's answer is no forecast Nimbrel can read; surface "
         "only"},
        {"timed out", Failure(HTTP_TIMED_OUT),
         "winds aloft unavailable: cannot reach nomads.ncep.noaa.gov (timed out); surface only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ResetProgramState();
        Bodies.clear();
        FakeHttpReset();
        StartProgram(false);
        WindsSetOn(true);
        Easing.RadiusNm = 0;
        // Upper layers the station had, which a failed model call must leave.
        WeatherBlock& ksea = *SourceForIcao(reinterpret_cast<const uint8_t*>("KSEA"));
        WindLayer upper{};
        upper.UpperAltitude = 9000;
        upper.Speed = 77;
        upper.Direction = 0x4000;
        StoreWindLayer(WindAt(ksea, 1), upper);
        StoreI32(ksea.Bytes + OFS_WIND_COUNT, 2);
        const WeatherBlock before = ksea;

        ReportsIn(KSEA_AT_1030);
        ASSERT_EQ(Follow.Phase, FOLLOW_WINDS);
        Answer(c.Reply);
        ASSERT_EQ(Follow.Phase, FOLLOW_WRITING) << PendingUrl();
        WriteCycle();
        ASSERT_EQ(Bodies.size(), 1u);
        EXPECT_TRUE(Written(Expected(before, KSEA_AT_1030, false)));
        EXPECT_EQ(LoadWindLayer(WindAt(ModelStation("KSEA"), 1)).Speed, 77);
        EXPECT_NE(std::string(Follow.Status).find(c.Clause), std::string::npos) << Follow.Status;
    }
}

TEST_F(WindsAloftTest, A404StepsBackOneRunAndThatRunIsUsedUntilTheNewestIsOut) {
    ReportsIn(KSEA_AT_1030);
    ASSERT_EQ(Follow.Phase, FOLLOW_WINDS);
    Answer(Status(404));
    // 00Z: hours 10 and 11 hold 10:50Z.
    EXPECT_NE(PendingUrl().find("gfs.20240615%2F00%2Fatmos&file=gfs.t00z.pgrb2.0p25.f010"), std::string::npos)
        << PendingUrl();
    Answer(Grib(Hour4));  // any whole answer: the place is in its grid
    EXPECT_NE(PendingUrl().find("f011"), std::string::npos) << PendingUrl();
    Answer(Grib(Hour5));
    WriteCycle();
    EXPECT_NE(std::string(Follow.Status).find(", winds aloft 00Z+10h"), std::string::npos) << Follow.Status;

    // The next cycle does not ask the missing run again so soon.
    Advance(10 * 60);
    Tick();
    Answer(Reports(KSEA_AT_1030));
    EXPECT_EQ(Follow.Phase, FOLLOW_WRITING);
}

TEST_F(WindsAloftTest, OffNothingIsAskedAndTheChoiceIsKept) {
    WindsSetOn(false);
    EXPECT_EQ(SettingsValue(INCLUDE_WINDS_KEY), "0");
    ReportsIn(KSEA_AT_1030);
    EXPECT_EQ(Follow.Phase, FOLLOW_WRITING);
    WriteCycle();
    EXPECT_EQ(std::string(Follow.Status).find("winds aloft"), std::string::npos) << Follow.Status;
    WindsSetOn(true);
    EXPECT_EQ(SettingsValue(INCLUDE_WINDS_KEY), "1");
}

TEST_F(WindsAloftTest, RealWeatherAtStationAddsTheLevelsAboveItsStation) {
    const WeatherBlock before = ModelStation("KSEA");
    ShowStation("KSEA");
    FakeFiles.Result = PLATFORM_DIALOG_OK;
    RealWeatherCommand();
    ASSERT_TRUE(FakeHttp.FetchPending);
    Answer(Reports(KSEA_AT_1030));
    ASSERT_EQ(StationFetch.Phase, STATION_FETCH_WINDS);
    EXPECT_EQ(PendingUrl().rfind(HOUR4_URL, 0), 0u) << PendingUrl();
    Answer(Grib(Hour4));
    Answer(Grib(Hour5));
    ASSERT_EQ(FakeFiles.TextDialogs.size(), 2u);
    const FakeTextDialogRun& dialog = FakeFiles.TextDialogs.back();
    EXPECT_EQ(dialog.TemplateName, "SETMETAR");
    EXPECT_NE(dialog.OpenedTexts.at(IDC_METAR_WARNINGS).find("aviationweather.gov. Winds aloft 06Z+4h."),
              std::string::npos)
        << dialog.OpenedTexts.at(IDC_METAR_WARNINGS);
    ASSERT_FALSE(Bodies.empty());
    EXPECT_TRUE(Written(Expected(before, KSEA_AT_1030, true)));
}

TEST_F(WindsAloftTest, APastTimeTheModelNoLongerKeepsIsSaidAndWritesTheSurfaceOnly) {
    ShowStation("KSEA");
    FakeFiles.Result = PLATFORM_DIALOG_OK;
    // The prompt's time: twelve days back.
    FakeFiles.Typing = [](FakeFilesState& files, void*) {
        if (files.Texts.count(IDC_REALWX_TIME) != 0) files.Texts[IDC_REALWX_TIME] = "2024-06-03 10:00";
    };
    RealWeatherCommand();
    ASSERT_TRUE(FakeHttp.FetchPending);
    Answer(Reports("KSEA 031000Z 18012KT 9999 FEW040 14/08 Q1016\n"));
    ASSERT_EQ(FakeFiles.TextDialogs.size(), 2u);
    EXPECT_NE(
        FakeFiles.TextDialogs.back()
            .OpenedTexts.at(IDC_METAR_WARNINGS)
            .find("Winds aloft unavailable: the model's runs of that time are no longer kept; surface only."),
        std::string::npos)
        << FakeFiles.TextDialogs.back().OpenedTexts.at(IDC_METAR_WARNINGS);
    EXPECT_FALSE(FakeHttp.FetchPending);
}

}  // namespace
