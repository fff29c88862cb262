// Following real weather in the window, over the fake fetch worker and the stand-in's model
// in process (the aircraft near KSEA): a cycle writes every station the simulator knows within
// the radius, a few a tick, counting the unknown ones, with the window's shown source and
// Undo history left as they were; a station edited by hand keeps its weather until a newer
// report; failed fetches write nothing and are tried again on the schedule; turning off drops
// the fetch in flight.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "display/undo_commands.h"
#include "display/weather_write.h"
#include "resources/dialog_ids.h"
#include "tests/realweather_window/real_weather_fixture.h"
#include "weather/metar.h"

namespace {

// KSEA is known and 5 nm from the aircraft; KLAX is known and 820 nm away; the others are
// real stations around Seattle that the stand-in does not know.
const char* const KSEA_1030 = "METAR KSEA 151030Z 18012KT 9999 FEW040 14/08 Q1016\n";
const char* const KSEA_1045 = "SPECI KSEA 151045Z 20015KT 6000 BKN020 12/09 Q1012\n";
const char* const KLAX_1030 = "KLAX 151030Z 25010KT 9999 SKC 22/12 Q1014\n";
const char* const UNKNOWN_AROUND =
    "KBFI 151030Z 17010KT 9999 SCT050 14/07 Q1016\n"
    "KPAE 151030Z 17008KT 9999 SCT045 13/07 Q1016\n"
    "KRNT 151030Z 16006KT 9999 FEW050 14/07 Q1016\n"
    "KTIW 151030Z 18010KT 9999 BKN060 13/08 Q1016\n"
    "KPWT 151030Z 18009KT 9999 BKN055 13/08 Q1016\n"
    "KOLM 151030Z 19007KT 9999 OVC070 12/08 Q1017\n"
    "KBLI 151030Z 15005KT 9999 FEW030 12/07 Q1015\n"
    "KAWO 151030Z 16006KT 9999 SCT040 13/07 Q1016\n"
    "KSHN 151030Z 19008KT 9999 BKN050 13/08 Q1017\n"
    "CYVR 151030Z 12006KT 9999 FEW025 13/08 Q1015\n";

class FollowWeatherTest : public RealWeatherFixture {
protected:
    // Turns following on and lets a tick start the cycle's fetch.
    void StartFollowing() {
        FollowSetOn(true);
        Tick();
        ASSERT_TRUE(FakeHttp.FetchPending) << Follow.Status;
    }
    // Ticks until the cycle's reports are written; returns the ticks it took.
    int WriteCycle() {
        int ticks = 0;
        while (Follow.Phase == FOLLOW_WRITING && ticks < 1000) {
            Tick();
            ++ticks;
            EXPECT_LE(Follow.LastTickStations, FOLLOW_STATIONS_PER_TICK);
        }
        return ticks;
    }
    std::string Title() const { return Refresh.Title; }
    bool RequestNames(const char* icao) const {
        return std::memcmp(Exchange.Request.Bytes + SRQ_ICAO, icao, 4) == 0;
    }
};

TEST_F(FollowWeatherTest, ACycleWritesTheKnownStationsWithinTheRadiusAFewATickAndCountsTheUnknown) {
    ShowStation("EGLL");
    ASSERT_EQ(Refresh.CurrentMode, MODE_STATION);
    const WeatherBlock klaxBefore = ModelStation("KLAX");
    const WeatherBlock kseaBefore = ModelStation("KSEA");

    StartFollowing();
    ASSERT_EQ(FakeHttp.Calls.size(), 0u);
    const std::string url = FakeHttp.PendingRequest.Url;
    // One box around the aircraft (47.54 N, 122.31 W), 100 nm: 1.67 degrees of latitude.
    EXPECT_EQ(url, "https://aviationweather.gov/api/data/metar?bbox=45.87,-124.78,49.21,-119.84&format=raw");
    EXPECT_EQ(std::string(FakeHttp.PendingRequest.UserAgent).rfind("Nimbrel/", 0), 0u);
    EXPECT_EQ(Title(),
              "Cumora: Local weather at station  ICAO=EGLL  -  Real weather: fetching the reports around "
              "the aircraft");

    Answer(Reports(std::string(KSEA_1030) + UNKNOWN_AROUND + KLAX_1030));
    ASSERT_EQ(Follow.Phase, FOLLOW_WRITING);
    EXPECT_TRUE(Bodies.empty()) << "written on the ticks, not in the message";

    const int ticks = WriteCycle();
    EXPECT_EQ(ticks, (12 + FOLLOW_STATIONS_PER_TICK - 1) / FOLLOW_STATIONS_PER_TICK);
    ASSERT_EQ(Bodies.size(), 1u) << "KSEA only: the others are unknown or beyond the radius";

    MetarReport report;
    ASSERT_EQ(MetarDecode(KSEA_1030 + 6, std::strlen(KSEA_1030) - 7, &report), 1);
    WeatherBlock expected = kseaBefore;
    MetarApply(report, &expected);
    KeepStationPlace(kseaBefore, expected);
    EXPECT_EQ(std::memcmp(Bodies[0].data(), expected.Bytes + WEATHER_BODY_OFFSET, WEATHER_BODY_SIZE), 0);
    EXPECT_EQ(ModelQnh("KSEA"), MetarQnhFromTenths(10160));
    EXPECT_EQ(std::memcmp(ModelStation("KLAX").Bytes, klaxBefore.Bytes, WEATHER_BLOCK_SIZE), 0);

    EXPECT_EQ(Follow.LastCounts.Set, 1);
    EXPECT_EQ(Follow.LastCounts.Unknown, 10);
    EXPECT_EQ(Follow.Status, std::string("Real weather 10:50Z: 1 station set, 10 unknown, next at 11:00Z"));

    // The window still shows EGLL, asks the module for it, and has no step to undo.
    Tick();
    EXPECT_EQ(Refresh.CurrentMode, MODE_STATION);
    EXPECT_TRUE(RequestNames("EGLL"));
    EXPECT_EQ(std::memcmp(Exchange.CurrentBlock.Bytes + OFS_ICAO, "EGLL", 4), 0);
    EXPECT_EQ(std::memcmp(Space.Bytes + AREA_STATION_REQUEST + SRQ_ICAO, "EGLL", 4), 0);
    EXPECT_EQ(MenuText(IDM_UNDO), "&Undo\tCtrl+Z");
    EXPECT_NE(Title().find("Real weather 10:50Z: 1 station set, 10 unknown, next at 11:00Z"),
              std::string::npos);

    // Nothing more until the next cycle.
    Advance(9 * 60);
    Tick();
    EXPECT_FALSE(FakeHttp.FetchPending);
    Advance(60);
    Tick();
    EXPECT_TRUE(FakeHttp.FetchPending);
}

// A source that lags, or a clock set wrong: nothing is written, and the status says why.
TEST_F(FollowWeatherTest, ReportsTooOldToUseAreCountedNotWritten) {
    StartFollowing();
    Answer(
        Reports("KSEA 150530Z 18012KT 9999 FEW040 14/08 Q1016\n"
                "KBFI 150600Z 17010KT 9999 SCT050 14/07 Q1016\n"));
    WriteCycle();
    EXPECT_TRUE(Bodies.empty());
    EXPECT_EQ(Follow.Status,
              std::string("Real weather 10:50Z: 0 stations set, 2 reports too old, next at 11:00Z"));
}

TEST_F(FollowWeatherTest, AnAreaWithoutReportsSaysSo) {
    StartFollowing();
    FakeHttpReply none;
    none.Status = 204;
    Answer(none);
    WriteCycle();
    EXPECT_TRUE(Bodies.empty());
    EXPECT_EQ(Follow.Status, std::string("Real weather 10:50Z: no reports within 100 nm, next at 11:00Z"));
}

TEST_F(FollowWeatherTest, AFullAnswerIsWrittenAFewStationsATickAndTheCostliestTickIsPrinted) {
    // A full answer: KSEA last, after REPORT_ANSWER_CAP - 1 stations the simulator does not
    // know. At the cap, its box is asked again in quarters: they bring nothing more.
    std::string body;
    for (int i = 0; i < REPORT_ANSWER_CAP - 1; ++i) {
        const char name[5] = {'K', static_cast<char>('A' + i / 26 % 26), static_cast<char>('A' + i % 26), 'Q',
                              0};
        body += std::string(name) + " 151030Z 18010KT 9999 SCT050 14/07 Q1016\n";
    }
    body += KSEA_1030;
    StartFollowing();
    Answer(Reports(body));
    for (int quarter = 0; quarter < 4; ++quarter) {
        Tick();
        Answer(Reports(""));
    }
    ASSERT_EQ(Follow.Table.Count, REPORT_ANSWER_CAP);

    int ticks = 0;
    double costliestMs = 0;
    while (Follow.Phase == FOLLOW_WRITING && ticks < 1000) {
        SupervisionTick(TIMER_AUTOREFRESH);
        RunPosted();
        const auto start = std::chrono::steady_clock::now();
        RealWeatherTick();
        const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
        if (spent.count() > costliestMs) costliestMs = spent.count();
        EXPECT_LE(Follow.LastTickStations, FOLLOW_STATIONS_PER_TICK);
        ++ticks;
    }
    EXPECT_EQ(ticks, REPORT_ANSWER_CAP / FOLLOW_STATIONS_PER_TICK);
    EXPECT_EQ(Follow.LastCounts.Set, 1);
    EXPECT_EQ(Follow.LastCounts.Unknown, REPORT_ANSWER_CAP - 1);
    // The module's own work is in the figure too (it runs in this process): the window's
    // share is less. The target is 20 ms a tick.
    std::printf("follow: %d stations in %d ticks, the costliest tick %.3f ms (target 20 ms)\n",
                static_cast<int>(REPORT_ANSWER_CAP), ticks, costliestMs);
}

TEST_F(FollowWeatherTest, AStationTheModuleAnswersLateIsAskedAgainOnTheNextTicks) {
    struct Case {
        int SlowRequests;
        LateChange Change;  // to the block before the answer, between the request and its read
        int32_t Set, Unknown;
    };
    // Answered on the last try; not answered within the tries: unknown, and nothing written,
    // even when the weather read before is re-stamped or changed meanwhile.
    const Case cases[] = {
        {FOLLOW_STATION_TRIES - 1, LATE_NOTHING, 1, 0}, {FOLLOW_STATION_TRIES, LATE_NOTHING, 0, 1},
        {FOLLOW_STATION_TRIES - 1, LATE_RESTAMP, 1, 0}, {FOLLOW_STATION_TRIES, LATE_RESTAMP, 0, 1},
        {FOLLOW_STATION_TRIES, LATE_NEW_QNH, 0, 1},
    };
    // Before its answer the area holds EGLL's weather under KSEA's identifier: never written to KSEA.
    ShowStation("EGLL");
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.SlowRequests) + " late, change " + std::to_string(c.Change);
        FollowReset();
        Bodies.clear();
        SlowStation = "KSEA";
        SlowRequests = c.SlowRequests;
        ChangeWhileLate = c.Change;
        const uint16_t kseaQnh = ModelQnh("KSEA");
        StartFollowing();
        Answer(Reports(KSEA_1030));
        EXPECT_EQ(WriteCycle(), FOLLOW_STATION_TRIES) << name;
        EXPECT_EQ(Follow.LastCounts.Set, c.Set) << name;
        EXPECT_EQ(Follow.LastCounts.Unknown, c.Unknown) << name;
        EXPECT_EQ(Bodies.size(), static_cast<size_t>(c.Set)) << name;
        if (c.Set == 0) {
            EXPECT_EQ(ModelQnh("KSEA"), kseaQnh) << name;
        }
        Advance(600);
    }
}

// A write phase held up (a dialog open for hours, a module that stopped answering) writes no
// report gone old meanwhile, and ends when the next cycle is due so that a new one starts.
TEST_F(FollowWeatherTest, AWritePhaseHeldUpWritesNoOldReportAndEndsWhenTheNextCycleIsDue) {
    struct Case {
        const char* Name;
        int32_t Minutes;
        bool NewCycle;  // the next cycle was due: it starts
    };
    const Case cases[] = {
        {"ten-minute cycles", FOLLOW_MINUTES_DEFAULT, true},
        {"a day's cycle", FOLLOW_MINUTES_MAX, false},
    };
    const int64_t start = Now();
    for (const Case& c : cases) {
        FakeFiles.UnixTime = start;  // the reports fresh again
        FollowReset();
        Bodies.clear();
        Follow.Minutes = c.Minutes;
        StartFollowing();
        Answer(Reports(std::string(UNKNOWN_AROUND) + KSEA_1030));
        Tick();  // the unknown stations come first
        ASSERT_EQ(Follow.Phase, FOLLOW_WRITING) << c.Name;
        const std::string setting = Follow.Status;
        ASSERT_NE(setting.find("setting stations, 4 of 11"), std::string::npos) << setting;

        // An edit dialog stays open 4 hours: the window is busy.
        Shell.Busy = true;
        Advance(4 * 3600);
        Tick();
        Shell.Busy = false;
        if (c.NewCycle) {
            EXPECT_NE(Follow.Phase, FOLLOW_WRITING) << c.Name;
            EXPECT_EQ(std::string(Follow.Status).find("setting stations"), std::string::npos) << c.Name;
            Tick();
            EXPECT_TRUE(FakeHttp.FetchPending) << c.Name << ": a new cycle asks anew";
            EXPECT_EQ(Follow.Phase, FOLLOW_FETCHING) << c.Name;
        } else {
            WriteCycle();
            EXPECT_EQ(Follow.LastCounts.Set, 0) << c.Name;
            EXPECT_EQ(Follow.LastCounts.Unknown, 4) << c.Name;
            EXPECT_EQ(Follow.LastCounts.TooOld, 7) << c.Name << ": the 7 not reached before the wait";
        }
        EXPECT_TRUE(Bodies.empty()) << c.Name << ": KSEA's report of 10:30Z is 4 hours old";
        if (FakeHttp.FetchPending) Answer(Reports(""));
    }
}

// A correction keeps the observation's time and changes its text: it is written, over a
// station edited by hand too, but the same correction is not written twice.
TEST_F(FollowWeatherTest, ACorrectionOfTheSameTimeIsWrittenOnceEvenOverAnEdit) {
    const char* const KSEA_1030_COR = "KSEA 151030Z COR 18012KT 9999 FEW040 14/08 Q1020\n";
    const char* const KSEA_1030_COR2 = "KSEA 151030Z COR 18012KT 9999 FEW040 14/08 Q1022\n";
    ShowStation("KSEA");
    StartFollowing();
    Answer(Reports(KSEA_1030));
    WriteCycle();
    ASSERT_EQ(ModelQnh("KSEA"), MetarQnhFromTenths(10160));

    struct Cycle {
        const char* Answer;
        bool EditFirst;  // the user sets KSEA's weather by hand before the cycle
        int32_t Set, UpToDate, Kept;
        int32_t QnhTenths;
    };
    const Cycle cycles[] = {
        {KSEA_1030_COR, false, 1, 0, 0, 10200},   // the correction
        {KSEA_1030_COR, false, 0, 1, 0, 10200},   // the same again
        {KSEA_1030_COR, true, 0, 0, 1, 10300},    // the same over an edit: the user's stays
        {KSEA_1030_COR2, false, 1, 0, 0, 10220},  // another correction: written over the edit
    };
    for (const Cycle& cycle : cycles) {
        if (cycle.EditFirst) {
            FakeFiles.Result = PLATFORM_DIALOG_OK;
            FakeFiles.Typing = [](FakeFilesState& files, void*) {
                files.Texts[IDC_METAR_REPORT] = "KSEA 151050Z 00000KT 0800 FG OVC002 09/09 Q1030";
                FakeCheckRadio(IDC_METAR_TO_SHOWN, {IDC_METAR_TO_NAMED, IDC_METAR_TO_SHOWN});
            };
            MainWindowCommand(IDM_SET_METAR);
            FakeFiles.Typing = nullptr;
            ASSERT_EQ(ModelQnh("KSEA"), MetarQnhFromTenths(10300));
        }
        Advance(10 * 60);
        Tick();
        Answer(Reports(cycle.Answer));
        WriteCycle();
        EXPECT_EQ(Follow.LastCounts.Set, cycle.Set) << cycle.Answer;
        EXPECT_EQ(Follow.LastCounts.UpToDate, cycle.UpToDate) << cycle.Answer;
        EXPECT_EQ(Follow.LastCounts.Kept, cycle.Kept) << cycle.Answer;
        EXPECT_EQ(ModelQnh("KSEA"), MetarQnhFromTenths(cycle.QnhTenths)) << cycle.Answer;
    }
}

// Following writes the station the window shows, AutoRefresh off: the window reads it again at
// once, so an edit, a report set over the weather shown and an Undo all build on the report's
// weather, never on the block read before it.
TEST_F(FollowWeatherTest, AWriteToTheStationShownIsReadBeforeAnythingIsBuiltOnIt) {
    ShowStation("KSEA");
    if (Connection.AutoRefresh) ToggleAutoRefresh();
    // A step of the user's first: the day temperature of the surface layer by hand.
    FakeDialog.Result = PLATFORM_DIALOG_OK;
    FakeDialog.Typing = [](FakeDialogState& dialog, void*) { dialog.Fields[IDC_TMP_DAY] = "3"; };
    EditListEntry(LIST_TEMPERATURE, ACTION_EDIT);
    ASSERT_EQ(ModelDay("KSEA"), 3);
    ASSERT_EQ(MenuText(IDM_UNDO), "&Undo Edit Temperature Layer\tCtrl+Z");

    StartFollowing();
    Answer(Reports(KSEA_1045));  // 20015KT 6000 BKN020 12/09 Q1012
    WriteCycle();
    ASSERT_EQ(Follow.LastCounts.Set, 1);
    ASSERT_EQ(ModelQnh("KSEA"), MetarQnhFromTenths(10120));
    const WeatherBlock report = ModelStation("KSEA");
    EXPECT_EQ(std::memcmp(Exchange.CurrentBlock.Bytes + OFS_PRESSURE, report.Bytes + OFS_PRESSURE,
                          WEATHER_BLOCK_SIZE - OFS_PRESSURE),
              0)
        << "the window holds what following wrote";

    // A report of the wind alone set over the weather shown keeps the report's QNH and temperature.
    FakeFiles.Result = PLATFORM_DIALOG_OK;
    FakeFiles.Typing = [](FakeFilesState& files, void*) {
        files.Texts[IDC_METAR_REPORT] = "KSEA 151055Z 27030KT";
        FakeCheckRadio(IDC_METAR_TO_SHOWN, {IDC_METAR_TO_NAMED, IDC_METAR_TO_SHOWN});
    };
    MainWindowCommand(IDM_SET_METAR);
    FakeFiles.Typing = nullptr;
    EXPECT_EQ(ModelQnh("KSEA"), MetarQnhFromTenths(10120));
    EXPECT_EQ(ModelDay("KSEA"), 12);
    const WeatherBlock windSet = ModelStation("KSEA");

    // The Pressure dialog: it opens with the report's QNH, and OK keeps every other field of it.
    FakeDialog.Typing = [](FakeDialogState& dialog, void*) {
        EXPECT_EQ(dialog.Fields[IDC_PRS_QNH], "1012.0") << "the report's, not the block read before";
        dialog.Fields[IDC_PRS_QNH] = "1007.5";
    };
    EditListEntry(LIST_PRESSURE, ACTION_EDIT);
    WeatherBlock expected = windSet;
    StorePressureRecord(expected.Bytes + OFS_PRESSURE,
                        {MetarQnhFromTenths(10075), LoadPressureRecord(report.Bytes + OFS_PRESSURE).Drift});
    EXPECT_EQ(std::memcmp(ModelStation("KSEA").Bytes + OFS_BASE_VISIBILITY,
                          expected.Bytes + OFS_BASE_VISIBILITY, WEATHER_BLOCK_SIZE - OFS_BASE_VISIBILITY),
              0)
        << "wind, clouds, visibility and temperatures stay the report's";

    // Undo the pressure and the wind, then the user's temperature, which the report has
    // changed since.
    UndoCommand(false);
    EXPECT_EQ(ModelQnh("KSEA"), MetarQnhFromTenths(10120));
    UndoCommand(false);
    EXPECT_EQ(std::memcmp(ModelStation("KSEA").Bytes + OFS_PRESSURE, report.Bytes + OFS_PRESSURE,
                          WEATHER_BLOCK_SIZE - OFS_PRESSURE),
              0)
        << "the report's weather again";
    const size_t boxes = Fake.MessageBoxes.size();
    UndoCommand(false);
    EXPECT_EQ(ModelDay("KSEA"), 12) << "the report's temperature stays";
    ASSERT_EQ(Fake.MessageBoxes.size(), boxes + 1);
    EXPECT_EQ(Fake.MessageBoxes.back().Text,
              "Error: The weather at KSEA has changed since; Undo would overwrite it");
}

// Undo judges what changed since against what the simulator holds now, not the block read
// last: a change by another program since the last refresh is never overwritten.
TEST_F(FollowWeatherTest, UndoJudgesAgainstWhatTheSimulatorHoldsNow) {
    ShowStation("KSEA");
    if (Connection.AutoRefresh) ToggleAutoRefresh();
    FakeDialog.Result = PLATFORM_DIALOG_OK;
    FakeDialog.Typing = [](FakeDialogState& dialog, void*) { dialog.Fields[IDC_TMP_DAY] = "3"; };
    EditListEntry(LIST_TEMPERATURE, ACTION_EDIT);
    ASSERT_EQ(ModelDay("KSEA"), 3);
    // Another program sets the day temperature to 5 in the simulator; the window has not read it.
    WeatherBlock& ksea = *SourceForIcao(reinterpret_cast<const uint8_t*>("KSEA"));
    StoreI16(TemperatureAt(ksea, 0) + TMP_DAY, 5);
    ModelPublish(Space);
    UndoCommand(false);
    EXPECT_EQ(ModelDay("KSEA"), 5) << "the other program's change stays";
    ASSERT_FALSE(Fake.MessageBoxes.empty());
    EXPECT_EQ(Fake.MessageBoxes.back().Text,
              "Error: The weather at KSEA has changed since; Undo would overwrite it");
}

TEST_F(FollowWeatherTest, AStationEditedByHandKeepsItsWeatherUntilANewerReportAndTheUsersStepStays) {
    ShowStation("KSEA");
    StartFollowing();
    Answer(Reports(KSEA_1030));
    WriteCycle();
    ASSERT_EQ(Follow.LastCounts.Set, 1);
    EXPECT_EQ(MenuText(IDM_UNDO), "&Undo\tCtrl+Z") << "a cycle is no Undo step";

    // The user sets KSEA's weather by hand (Set from METAR into the weather shown).
    FakeFiles.Result = PLATFORM_DIALOG_OK;
    FakeFiles.Typing = [](FakeFilesState& files, void*) {
        files.Texts[IDC_METAR_REPORT] = "KSEA 151050Z 00000KT 0800 FG OVC002 09/09 Q1030";
        FakeCheckRadio(IDC_METAR_TO_SHOWN, {IDC_METAR_TO_NAMED, IDC_METAR_TO_SHOWN});
    };
    MainWindowCommand(IDM_SET_METAR);
    ASSERT_EQ(ModelQnh("KSEA"), MetarQnhFromTenths(10300));
    ASSERT_EQ(MenuText(IDM_UNDO), "&Undo Set from METAR\tCtrl+Z");
    FakeFiles.Typing = nullptr;
    const size_t bodies = Bodies.size();

    // The same report again: the user's weather stays.
    Advance(10 * 60);
    Tick();
    Answer(Reports(KSEA_1030));
    WriteCycle();
    EXPECT_EQ(Bodies.size(), bodies);
    EXPECT_EQ(ModelQnh("KSEA"), MetarQnhFromTenths(10300));
    EXPECT_EQ(Follow.LastCounts.Set, 0);
    EXPECT_EQ(Follow.LastCounts.Kept, 1);
    EXPECT_EQ(Follow.Status,
              std::string("Real weather 11:00Z: 0 stations set, 1 kept as edited, next at 11:10Z"));
    EXPECT_EQ(MenuText(IDM_UNDO), "&Undo Set from METAR\tCtrl+Z") << "the user's step stays";

    // A newer report replaces it.
    Advance(10 * 60);
    Tick();
    Answer(Reports(std::string(KSEA_1045) + KSEA_1030));
    WriteCycle();
    EXPECT_EQ(Bodies.size(), bodies + 1);
    EXPECT_EQ(ModelQnh("KSEA"), MetarQnhFromTenths(10120));
    EXPECT_EQ(Follow.LastCounts.Set, 1);
    EXPECT_EQ(MenuText(IDM_UNDO), "&Undo Set from METAR\tCtrl+Z");
    EXPECT_EQ(UndoCount(UndoSteps.History,
                        ShownSourceKey(Refresh.ShownMode, Exchange.Request, Exchange.CurrentBlock)),
              1);

    // And the report already written is up to date the cycle after.
    Advance(10 * 60);
    Tick();
    Answer(Reports(KSEA_1045));
    WriteCycle();
    EXPECT_EQ(Follow.LastCounts.UpToDate, 1);
    EXPECT_EQ(Bodies.size(), bodies + 1);
}

// Simmers set the computer's clock back to fly another date: the schedule keeps its own
// clock, so a retry and the next cycle come at their time, and the status shows them as the
// clock now reads.
TEST_F(FollowWeatherTest, AClockSetBackADayHoldsNothingUp) {
    StartFollowing();
    Answer(Failure(HTTP_TIMED_OUT));
    FakeFiles.UnixTime -= 24 * 3600;
    Advance(FETCH_FAILURE_WAIT_SECONDS);
    Tick();
    ASSERT_TRUE(FakeHttp.FetchPending) << "the retry, two minutes on: " << Follow.Status;
    Answer(Reports(KSEA_1030));
    WriteCycle();
    // The report of the 15th is a day ahead of the clock now: not set, and said so.
    EXPECT_EQ(
        Follow.Status,
        std::string("Real weather 10:52Z: 0 stations set, 1 report ahead of the clock, next at 11:02Z"));
    Advance(10 * 60);
    Tick();
    EXPECT_TRUE(FakeHttp.FetchPending) << "the next cycle, ten minutes on: " << Follow.Status;
}

// The service answers an area with 400 reports at most and drops the rest: an answer at
// that cap is asked again in quarters; a box too small to split that still reaches the cap
// leaves stations out, and the status says so.
TEST_F(FollowWeatherTest, AnAnswerAtTheServicesCapIsAskedAgainInParts) {
    std::string full;
    for (int i = 0; i < REPORT_ANSWER_CAP - 1; ++i) {
        const char name[5] = {'K', static_cast<char>('A' + i / 26 % 26), static_cast<char>('A' + i % 26), 'Q',
                              0};
        full += std::string(name) + " 151030Z 18010KT 9999 SCT050 14/07 Q1016\n";
    }
    full += KSEA_1030;
    struct Case {
        const char* RadiusNm;
        size_t Calls;
        const char* Status;  // its counts
    };
    const Case cases[] = {
        // A degree high: the whole, then its four quarters.
        {"30", 5, "Z: 1 station set, 399 unknown, next at"},
        // A third of a degree: at the floor at once.
        {"10", 1, "Z: 1 station set, 399 unknown, some not asked, next at"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.RadiusNm);
        FollowSetOn(false);
        SetSetting(FOLLOW_RADIUS_KEY, c.RadiusNm);
        FollowLoadSettings();
        Advance(FETCH_SAME_URL_SECONDS);
        StartFollowing();
        std::vector<std::string> urls = {FakeHttp.PendingRequest.Url};
        Answer(Reports(full));
        while (FakeHttp.FetchPending && urls.size() < 20) {
            urls.push_back(FakeHttp.PendingRequest.Url);
            Answer(Reports(""));
            Tick();
        }
        EXPECT_EQ(urls.size(), c.Calls);
        EXPECT_EQ(std::set<std::string>(urls.begin(), urls.end()).size(), urls.size())
            << "no box asked twice";
        ASSERT_EQ(Follow.Phase, FOLLOW_WRITING);
        WriteCycle();
        EXPECT_NE(std::string(Follow.Status).find(c.Status), std::string::npos) << Follow.Status;
    }
}

// After a long outage the aircraft is far from where the cycle began: the try that gets
// through asks around where the aircraft is now, and the next cycle comes a period after it.
TEST_F(FollowWeatherTest, ARetryAsksAroundWhereTheAircraftIsNow) {
    StartFollowing();
    const std::string first = FakeHttp.PendingRequest.Url;
    Answer(Failure(HTTP_CANNOT_CONNECT));
    // Forty minutes of failed tries at 480 kt: 320 nm on, to the south.
    ASSERT_TRUE(ModelPlaceAircraft(Space, 42.2, -122.31));
    const int64_t outage = TickNow();
    while (TickNow() - outage < 40 * 60) {
        Advance(60);
        Tick();
        if (FakeHttp.FetchPending) Answer(Failure(HTTP_CANNOT_CONNECT));
    }
    // The service is back: the next try.
    for (int minute = 0; minute < 15 && !FakeHttp.FetchPending; ++minute) {
        Advance(60);
        Tick();
    }
    ASSERT_TRUE(FakeHttp.FetchPending);
    const int64_t retried = TickNow();
    const std::string url = FakeHttp.PendingRequest.Url;
    // 100 nm around 42.2 N: from 40.53 N, not the first try's 45.87 N.
    EXPECT_NE(url, first);
    EXPECT_NE(url.find("bbox=40.53,"), std::string::npos) << url;
    Answer(Reports(KSEA_1030));
    WriteCycle();
    EXPECT_EQ(FetchNextCycleAt(Follow.Schedule), retried + FOLLOW_MINUTES_DEFAULT * 60);
}

TEST_F(FollowWeatherTest, FailedFetchesWriteNothingAndAreTriedAgainOnTheSchedule) {
    StartFollowing();
    Answer(Failure(HTTP_TIMED_OUT));
    EXPECT_EQ(Follow.Status,
              std::string("Real weather: cannot reach aviationweather.gov (timed out), next try 10:52Z"));
    EXPECT_NE(Title().find("Real weather: cannot reach aviationweather.gov (timed out), next try 10:52Z"),
              std::string::npos);
    EXPECT_TRUE(Fake.MessageBoxes.empty()) << "never a box for a network failure";

    struct Retry {
        int64_t Wait;  // after the last failure
        FakeHttpReply Reply;
        const char* Status;
    };
    FakeHttpReply html = Reports("<!DOCTYPE html>\n<html><body>Service unavailable</body></html>\n");
    FakeHttpReply serverError = Reports("");
    serverError.Status = 503;
    FakeHttpReply tooMany = Reports("");
    tooMany.Status = 429;
    const Retry retries[] = {
        // 2 minutes, doubling up to the cycle's 10 minutes.
        {120, serverError, "Real weather: aviationweather.gov answered HTTP 503, next try 10:56Z"},
        {240, html, "Real weather: aviationweather.gov sent no reports, next try 11:04Z"},
        {480, Failure(HTTP_CANNOT_CONNECT),
         "Real weather: cannot reach aviationweather.gov (connection refused), next try 11:14Z"},
        // A 429 waits a minute, on its own row.
        {600, tooMany, "Real weather: aviationweather.gov asks to wait (too many requests), next try 11:15Z"},
    };
    for (const Retry& retry : retries) {
        Advance(retry.Wait - 1);
        Tick();
        EXPECT_FALSE(FakeHttp.FetchPending) << retry.Status;
        Advance(1);
        Tick();
        ASSERT_TRUE(FakeHttp.FetchPending) << retry.Status;
        Answer(retry.Reply);
        EXPECT_EQ(Follow.Status, std::string(retry.Status));
        EXPECT_TRUE(Bodies.empty());
    }

    // A cut answer gives the whole lines it holds: the newer report cut short is not taken.
    // The cycle took longer than its period: the next begins a period from now.
    Advance(60);
    Tick();
    ASSERT_TRUE(FakeHttp.FetchPending);
    FakeHttpReply cut = Reports(std::string(KSEA_1030) + "KSEA 151045Z 2");
    cut.BodyComplete = false;
    Answer(cut);
    WriteCycle();
    ASSERT_EQ(Bodies.size(), 1u);
    EXPECT_EQ(ModelQnh("KSEA"), MetarQnhFromTenths(10160));
    EXPECT_EQ(Follow.Status, std::string("Real weather 11:15Z: 1 station set, next at 11:25Z"));
}

TEST_F(FollowWeatherTest, TurningOffDropsTheFetchInFlightAndStopsAtOnce) {
    StartFollowing();
    EXPECT_EQ(SettingsValue(FOLLOW_WEATHER_KEY), "1");
    FollowToggleCommand();
    EXPECT_FALSE(FollowIsOn());
    EXPECT_EQ(SettingsValue(FOLLOW_WEATHER_KEY), "0");
    EXPECT_EQ(Title(), "Cumora: Local weather at aircraft");

    // The answer still comes, and is dropped unread.
    Answer(Reports(KSEA_1030));
    for (int i = 0; i < 5; ++i) Tick();
    EXPECT_TRUE(Bodies.empty());
    EXPECT_EQ(Follow.Phase, FOLLOW_OFF);

    // Turned on again within the minute: the same area is not asked again before it is out.
    FollowToggleCommand();
    Tick();
    EXPECT_FALSE(FakeHttp.FetchPending);
    Advance(FETCH_SAME_URL_SECONDS);
    Tick();
    ASSERT_TRUE(FakeHttp.FetchPending);

    // Turned off in the middle of writing: the rest is not written.
    Answer(Reports(std::string(UNKNOWN_AROUND) + KSEA_1030));
    Tick();  // the unknown stations come first
    FollowToggleCommand();
    for (int i = 0; i < 5; ++i) Tick();
    EXPECT_TRUE(Bodies.empty());
}

TEST_F(FollowWeatherTest, NoPositionNoCycle) {
    // The global weather in force at the aircraft: its block gives no position.
    StandinOptions options = StandinDefaultOptions();
    options.TickIntervalMs = 0;
    options.AircraftOnGlobal = true;
    ModelReset(Space, options);
    Tick();
    FollowSetOn(true);
    Tick();
    EXPECT_FALSE(FakeHttp.FetchPending);
    EXPECT_EQ(Follow.Status,
              std::string("Real weather: the aircraft's position is not known, next try 10:52Z"));
}

TEST_F(FollowWeatherTest, SettingsAreReadAndKeptInTheirBounds) {
    struct Case {
        const char* Minutes;
        const char* Radius;
        const char* On;
        int32_t WantMinutes;
        double WantRadius;
        bool WantOn;
    };
    const Case cases[] = {
        {"", "", "", FOLLOW_MINUTES_DEFAULT, FOLLOW_RADIUS_DEFAULT_NM, false},
        {"3", "50", "1", FOLLOW_MINUTES_MIN, 50.0, true},
        {"30", "2", "0", 30, FOLLOW_RADIUS_MIN_NM, false},
        {"ten", "1e9", "yes", FOLLOW_MINUTES_DEFAULT, FOLLOW_RADIUS_MAX_NM, false},
    };
    for (const Case& c : cases) {
        SetSetting(FOLLOW_MINUTES_KEY, c.Minutes);
        SetSetting(FOLLOW_RADIUS_KEY, c.Radius);
        SetSetting(FOLLOW_WEATHER_KEY, c.On);
        FollowLoadSettings();
        EXPECT_EQ(Follow.Minutes, c.WantMinutes) << c.Minutes;
        EXPECT_EQ(Follow.RadiusNm, c.WantRadius) << c.Radius;
        EXPECT_EQ(FollowIsOn(), c.WantOn) << c.On;
        FollowSetOn(false);
    }
    // A source with no area form leaves following on, saying so, and fetching nothing.
    SetSetting(REPORT_SOURCE_KEY, "http://127.0.0.1:9/metar/{icao}.txt");
    FollowSetOn(true);
    Tick();
    EXPECT_FALSE(FakeHttp.FetchPending);
    EXPECT_EQ(Follow.Status,
              std::string("Real weather: ReportSource in Nimbrel.ini has no area ({bbox}) form"));
}

}  // namespace
