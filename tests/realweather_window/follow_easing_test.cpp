// Following eases a report in at a station near the aircraft (KSEA, 5 nm away): nothing is
// written at once, a step comes every 10 s of easing's clock (1 s with EaseSpeedUp 10), each
// within the rates, and the last is what an immediate write would have set. A station beyond
// EaseRadiusNm is written at once; a station the user changes in transition keeps the user's
// weather; following turned off finishes every transition at once.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "display/connection.h"
#include "tests/realweather_window/real_weather_fixture.h"
#include "weather/metar.h"

namespace {

class FollowEasingTest : public RealWeatherFixture {
protected:
    std::string Report;  // KSEA's report: 8 hPa above and 60 degrees right of what it holds
    WeatherBlock Before{};

    void SetUp() override {
        RealWeatherFixture::SetUp();
        Easing.RadiusNm = EASE_RADIUS_DEFAULT_NM;
        Easing.SpeedUp = 1;
        Before = ModelStation("KSEA");
        const double qnh = LoadPressureRecord(Before.Bytes + OFS_PRESSURE).Qnh / 16.0;
        char text[128];
        std::snprintf(text, sizeof text, "METAR KSEA 151030Z 24018KT 9999 FEW040 14/08 Q%04d\n",
                      static_cast<int>(std::lround(qnh + 8)));
        Report = text;
    }
    // KSEA as an immediate write sets it: the report over the block before.
    WeatherBlock Immediate() const {
        MetarReport decoded;
        const char* body = Report.c_str() + 6;
        EXPECT_EQ(MetarDecode(body, std::strcspn(body, "\n"), &decoded), 1);
        WeatherBlock after = Before;
        MetarApply(decoded, &after);
        KeepStationPlace(Before, after);
        return after;
    }
    void FollowOneCycle() {
        FollowSetOn(true);
        Tick();
        ASSERT_TRUE(FakeHttp.FetchPending) << Follow.Status;
        Answer(Reports(Report));
        for (int ticks = 0; Follow.Phase == FOLLOW_WRITING && ticks < 100; ++ticks) Tick();
    }
    static uint16_t Qnh(const std::vector<uint8_t>& body) {
        return LoadPressureRecord(body.data() + OFS_PRESSURE - WEATHER_BODY_OFFSET).Qnh;
    }
    bool LastWrittenIs(const WeatherBlock& block) const {
        return !Bodies.empty() &&
               std::memcmp(Bodies.back().data(), block.Bytes + WEATHER_BODY_OFFSET, WEATHER_BODY_SIZE) == 0;
    }
};

TEST_F(FollowEasingTest, AStationNearTheAircraftTakesItsReportInStepsWithinTheRates) {
    struct Case {
        double SpeedUp;
        int64_t StepSeconds;  // real seconds between steps
    };
    for (const Case c : {Case{1, 10}, Case{10, 1}}) {
        SCOPED_TRACE(c.SpeedUp);
        FollowSetOn(false);
        FollowBookClear(&Follow.Book);
        EaseBookClear(&Easing.Book);
        *SourceForIcao(reinterpret_cast<const uint8_t*>("KSEA")) = Before;
        Bodies.clear();
        Easing.SpeedUp = c.SpeedUp;
        FollowOneCycle();
        EXPECT_TRUE(Bodies.empty()) << "nothing at once";
        EXPECT_EQ(EasingCount(), 1);
        EXPECT_NE(std::string(Follow.Status).find(", easing 1 station"), std::string::npos) << Follow.Status;

        std::vector<int64_t> times;
        for (int64_t second = 0; second < 3600 && EasingCount() > 0; ++second) {
            const size_t bodies = Bodies.size();
            Advance(1);
            Tick();
            if (Bodies.size() > bodies) times.push_back(TickNow());
        }
        ASSERT_EQ(EasingCount(), 0);
        ASSERT_GE(times.size(), 3u);
        // 8 hPa at 1 hPa a minute: about 8 minutes of easing's time.
        const double easedSeconds = static_cast<double>(times.back() - times.front()) * c.SpeedUp;
        EXPECT_GE(easedSeconds, 7 * 60.0);
        EXPECT_LE(easedSeconds, 9 * 60.0);
        for (size_t i = 1; i < times.size(); ++i) {
            EXPECT_GE(times[i] - times[i - 1], c.StepSeconds) << "step " << i;
            // 10 s of 1 hPa a minute is a sixth of a hectopascal: under 3 sixteenths.
            EXPECT_LE(std::abs(Qnh(Bodies[i]) - Qnh(Bodies[i - 1])), 3) << "step " << i;
        }
        EXPECT_TRUE(LastWrittenIs(Immediate())) << "ends where an immediate write would";
        EXPECT_EQ(std::string(Follow.Status).find("easing"), std::string::npos) << Follow.Status;
    }
}

TEST_F(FollowEasingTest, AStationBeyondTheRadiusIsWrittenAtOnce) {
    Easing.RadiusNm = 3;  // KSEA is 5 nm from the aircraft
    FollowOneCycle();
    ASSERT_EQ(Bodies.size(), 1u);
    EXPECT_TRUE(LastWrittenIs(Immediate()));
    EXPECT_EQ(EasingCount(), 0);
}

TEST_F(FollowEasingTest, AnEditInTransitionEndsItWhereTheUserPutIt) {
    ShowStation("KSEA");
    if (Connection.AutoRefresh) ToggleAutoRefresh();  // the window reads a step only because it was told
    FollowOneCycle();
    for (int second = 0; second < 35; ++second) {
        Advance(1);
        Tick();
    }
    ASSERT_GE(Bodies.size(), 2u) << "a few steps";
    // The window read each step of the station it shows: an edit starts from what it holds.
    EXPECT_EQ(LoadPressureRecord(Exchange.CurrentBlock.Bytes + OFS_PRESSURE).Qnh, ModelQnh("KSEA"));
    EXPECT_NE(ModelQnh("KSEA"), LoadPressureRecord(Before.Bytes + OFS_PRESSURE).Qnh);
    SetMetarToShown("KSEA 151050Z 00000KT 0800 FG OVC002 09/09 Q1030");
    ASSERT_EQ(ModelQnh("KSEA"), MetarQnhFromTenths(10300));
    const size_t bodies = Bodies.size();
    for (int second = 0; second < 60; ++second) {
        Advance(1);
        Tick();
    }
    EXPECT_EQ(Bodies.size(), bodies) << "no step after the user's write";
    EXPECT_EQ(ModelQnh("KSEA"), MetarQnhFromTenths(10300));
    EXPECT_EQ(EasingCount(), 0);
}

TEST_F(FollowEasingTest, FollowingTurnedOffFinishesEveryTransitionAtOnce) {
    FollowOneCycle();
    Advance(10);
    Tick();
    ASSERT_EQ(Bodies.size(), 1u) << "one step";
    FollowSetOn(false);
    EXPECT_EQ(Bodies.size(), 2u);
    EXPECT_TRUE(LastWrittenIs(Immediate()));
    EXPECT_EQ(EasingCount(), 0);
}

TEST_F(FollowEasingTest, SettingsAreReadWithinTheirBounds) {
    struct Case {
        const char* Radius;
        const char* SpeedUp;
        const char* Pressure;
        double RadiusNm, SpeedUpRead, PressureRead;
    };
    const Case cases[] = {
        {"", "", "", EASE_RADIUS_DEFAULT_NM, 1, 1},
        {"0", "10", "2.5", 0, 10, 2.5},
        {"-5", "0", "0", EASE_RADIUS_DEFAULT_NM, 1, 1},
        {"nan", "1000", "x", EASE_RADIUS_DEFAULT_NM, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Radius);
        SetSetting(EASE_RADIUS_KEY, c.Radius);
        SetSetting(EASE_SPEED_UP_KEY, c.SpeedUp);
        SetSetting(EASE_PRESSURE_KEY, c.Pressure);
        EasingLoadSettings();
        EXPECT_EQ(Easing.RadiusNm, c.RadiusNm);
        EXPECT_EQ(Easing.SpeedUp, c.SpeedUpRead);
        EXPECT_EQ(Easing.Rates.PressureHpaPerMinute, c.PressureRead);
    }
}

}  // namespace
