// The connection supervision: its states and transitions, the timer phases and the
// connection commands, against a simulator window served by the in-process module.
#include "display/error_box.h"
#include "tests/display/app_fixture.h"

namespace {

class SupervisionTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        CreateMainWindow();
        SetStamp(5);
        MainWindowShown();
    }
    // Refreshes that reached the module.
    int Exchanges() const { return FakeKernel.Sends; }
    // Refreshes that rebuilt the display: each sets the title twice.
    int FullRefreshes() const { return Fake.TitleSets / 2; }
};

TEST_F(SupervisionTest, FirstRefreshDueTickWithoutSimulatorHandsOverToTheWatch) {
    SupervisionTick(TIMER_REFRESH_DUE);
    EXPECT_EQ(Connection.SimulatorWindow, 0u);
    EXPECT_EQ(Refresh.CurrentMode, MODE_NOT_CONNECTED);
    EXPECT_FALSE(FakeTimerRunning(MAIN_WINDOW, TIMER_REFRESH_DUE));
    ASSERT_TRUE(FakeTimerRunning(MAIN_WINDOW, TIMER_WATCH));
    EXPECT_EQ(FakeTimer(MAIN_WINDOW, TIMER_WATCH)->PeriodMs, 2000u);
}

TEST_F(SupervisionTest, ALinkThatCannotBeOpenedShowsTheErrorBoxAndStaysDisconnected) {
    StartSimulator();
    FakeKernel.SectionAlreadyExistsCount = LINK_MAX_CREATE_ATTEMPTS;
    SupervisionTick(TIMER_AUTOREFRESH);
    ASSERT_EQ(Fake.MessageBoxes.size(), 1u);
    EXPECT_EQ(Fake.MessageBoxes[0].Text, "Error 183 reported: can't create file mapping");
    EXPECT_EQ(Fake.MessageBoxes[0].Title, "Nimbrel Error");
    EXPECT_EQ(Fake.MessageBoxes[0].Owner, MAIN_WINDOW);
    EXPECT_EQ(Connection.SimulatorWindow, 0u);
    EXPECT_EQ(Link.View, nullptr);
    EXPECT_EQ(Refresh.CurrentMode, MODE_NOT_CONNECTED);
}

// While the box of a failed connection is up, the ticks of its loop go on: they must not
// bring the main window over the box by focusing a list, nor open the same box again.
TEST_F(SupervisionTest, TicksDuringAnErrorBoxNeitherMoveTheFocusNorRepeatTheBox) {
    StartSimulator();
    FakeKernel.SectionAlreadyExistsCount = 100 * LINK_MAX_CREATE_ATTEMPTS;
    struct Seen {
        size_t FocusChanges = 0;
    } seen;
    Fake.DuringMessageBox = [](void* context) {
        const size_t before = Fake.FocusLog.size();
        SupervisionTick(TIMER_AUTOREFRESH);
        SupervisionTick(TIMER_POSTED_TICK);
        static_cast<Seen*>(context)->FocusChanges += Fake.FocusLog.size() - before;
    };
    Fake.DuringMessageBoxContext = &seen;
    SupervisionTick(TIMER_AUTOREFRESH);
    EXPECT_EQ(Fake.MessageBoxes.size(), 1u);
    EXPECT_EQ(seen.FocusChanges, 0u);
    EXPECT_EQ(ErrorBoxes.Open, 0);
    // Once the box is closed the focus returns to the current list.
    EXPECT_EQ(Fake.Focus, List(LIST_PRESSURE));
}

// A link that keeps failing the same way says so once: the title shows that it is not
// connected, and a box on every tick would only be in the way. Once it has connected, a
// new failure has its box again.
TEST_F(SupervisionTest, TheSameLinkFailureIsReportedOnceUntilTheLinkOpens) {
    StartSimulator();
    FakeKernel.SectionAlreadyExistsCount = 1000 * LINK_MAX_CREATE_ATTEMPTS;
    for (int tick = 0; tick < 5; tick++) SupervisionTick(TIMER_AUTOREFRESH);
    EXPECT_EQ(Fake.MessageBoxes.size(), 1u);
    EXPECT_EQ(Refresh.CurrentMode, MODE_NOT_CONNECTED);

    // The name is free again: connected at the next tick.
    FakeKernel.SectionAlreadyExistsCount = 0;
    SupervisionTick(TIMER_AUTOREFRESH);
    EXPECT_EQ(Connection.SimulatorWindow, SIMULATOR);
    EXPECT_NE(Link.View, nullptr);

    // A restarted simulator whose names are taken again: its failure is reported.
    FakeKernel.SectionAlreadyExistsCount = 1000 * LINK_MAX_CREATE_ATTEMPTS;
    LinkClose();
    StopSimulator();
    StartSimulator(RESTARTED_SIMULATOR);
    SupervisionTick(TIMER_AUTOREFRESH);
    SupervisionTick(TIMER_AUTOREFRESH);
    EXPECT_EQ(Fake.MessageBoxes.size(), 2u);
}

TEST_F(SupervisionTest, ConnectingOpensTheLinkWithItsSizeAndTimeoutAndSetsTheMenu) {
    StartSimulator();
    SupervisionTick(TIMER_AUTOREFRESH);
    EXPECT_EQ(Connection.SimulatorWindow, SIMULATOR);
    EXPECT_EQ(Link.TargetWindow, SIMULATOR);
    EXPECT_EQ(Link.ViewSize, 32700u);
    EXPECT_EQ(Link.TimeoutMs, 2000u);
    EXPECT_FALSE(MenuEnabled(IDM_CONNECT));
    EXPECT_TRUE(MenuEnabled(IDM_DISCONNECT));
    EXPECT_EQ(Fake.Title, "Cumora: Local weather at aircraft");
    EXPECT_EQ(Exchanges(), 1) << "the connecting refresh rebuilt the display: no second one";
}

// Which ticks refresh, by AutoRefresh and the timer, in a steady connection.
TEST_F(SupervisionTest, SteadyConnectionRefreshesByAutoRefreshAndTimer) {
    struct Case {
        bool AutoRefresh;
        uint32_t Timer;
        int Exchanges;
    } cases[] = {
        {true, TIMER_AUTOREFRESH, 1}, {true, TIMER_WATCH, 1},        {true, TIMER_POSTED_TICK, 1},
        {false, TIMER_WATCH, 0},      {false, TIMER_POSTED_TICK, 0}, {false, TIMER_REFRESH_DUE, 1},
    };
    StartSimulator();
    SupervisionTick(TIMER_AUTOREFRESH);
    ASSERT_EQ(Connection.SimulatorWindow, SIMULATOR);
    for (const Case& c : cases) {
        Connection.AutoRefresh = c.AutoRefresh;
        int before = Exchanges();
        SupervisionTick(c.Timer);
        EXPECT_EQ(Exchanges() - before, c.Exchanges) << c.AutoRefresh << " " << c.Timer;
        EXPECT_EQ(Connection.SimulatorWindow, SIMULATOR);
    }
}

TEST_F(SupervisionTest, RefreshDueKeepsRunningWhileTheStampIsUnchanged) {
    Connection.AutoRefresh = false;
    StartSimulator();
    SupervisionTick(TIMER_WATCH);  // connects and shows stamp 5
    ASSERT_EQ(Refresh.LastStamp, 5u);
    PlatformStartTimer(MAIN_WINDOW, TIMER_REFRESH_DUE, REFRESH_DUE_PERIOD_MS);  // as after an edit
    SupervisionTick(TIMER_REFRESH_DUE);
    EXPECT_TRUE(FakeTimerRunning(MAIN_WINDOW, TIMER_REFRESH_DUE));
    SetStamp(6);
    SupervisionTick(TIMER_REFRESH_DUE);
    EXPECT_FALSE(FakeTimerRunning(MAIN_WINDOW, TIMER_REFRESH_DUE));
    EXPECT_TRUE(FakeTimerRunning(MAIN_WINDOW, TIMER_WATCH));
}

TEST_F(SupervisionTest, WithoutAutoRefreshTheSimulatorLeavingOrComingCausesOneRefresh) {
    Connection.AutoRefresh = false;
    int before = FullRefreshes();
    SupervisionTick(TIMER_WATCH);
    EXPECT_EQ(FullRefreshes(), before) << "seeking without a simulator refreshes nothing";

    StartSimulator();
    SupervisionTick(TIMER_WATCH);
    EXPECT_EQ(Connection.SimulatorWindow, SIMULATOR);
    EXPECT_EQ(Exchanges(), 1);

    EXPECT_EQ(FullRefreshes(), before + 1);

    StopSimulator();
    SupervisionTick(TIMER_WATCH);
    EXPECT_EQ(Connection.SimulatorWindow, 0u);
    EXPECT_EQ(Link.View, nullptr);
    EXPECT_EQ(FullRefreshes(), before + 2);
    EXPECT_EQ(Refresh.CurrentMode, MODE_NOT_CONNECTED);
    EXPECT_TRUE(MenuEnabled(IDM_CONNECT));
    EXPECT_FALSE(MenuEnabled(IDM_DISCONNECT));
}

TEST_F(SupervisionTest, ARestartedSimulatorIsDroppedAndReconnectedInOneTick) {
    StartSimulator();
    SupervisionTick(TIMER_AUTOREFRESH);
    ASSERT_EQ(Connection.SimulatorWindow, SIMULATOR);
    StopSimulator();
    StartSimulator(RESTARTED_SIMULATOR);
    Connection.AutoRefresh = false;
    int notConnected = FullRefreshes(), exchanges = Exchanges();
    SupervisionTick(TIMER_WATCH);
    EXPECT_EQ(Connection.SimulatorWindow, RESTARTED_SIMULATOR);
    EXPECT_EQ(Link.TargetWindow, RESTARTED_SIMULATOR);
    EXPECT_EQ(FullRefreshes(), notConnected + 2) << "the drop refreshes, and so does the new connection";
    EXPECT_EQ(Exchanges(), exchanges + 1);
    EXPECT_EQ(FakeOpenSections(), 1) << "the section is kept across the drop";
}

TEST_F(SupervisionTest, DisconnectDropsWithThePostedTickAndConnectComesBackAtOnce) {
    StartSimulator();
    SupervisionTick(TIMER_AUTOREFRESH);
    MainWindowCommand(IDM_DISCONNECT);
    EXPECT_FALSE(Connection.AutoConnect);
    EXPECT_FALSE(MenuChecked(IDM_AUTOCONNECT));
    EXPECT_EQ(Connection.SimulatorWindow, SIMULATOR) << "leaving until the tick";
    EXPECT_EQ(Fake.PostedTicks, 1);
    SupervisionTick(TIMER_POSTED_TICK);
    EXPECT_EQ(Connection.SimulatorWindow, 0u);

    // Off: every tick drops again and refreshes, whatever AutoRefresh says.
    Connection.AutoRefresh = false;
    int before = FullRefreshes();
    SupervisionTick(TIMER_WATCH);
    SupervisionTick(TIMER_WATCH);
    EXPECT_EQ(FullRefreshes(), before + 2);
    EXPECT_EQ(Connection.SimulatorWindow, 0u);

    MainWindowCommand(IDM_CONNECT);
    EXPECT_EQ(Fake.PostedTicks, 2);
    SupervisionTick(TIMER_POSTED_TICK);
    EXPECT_EQ(Connection.SimulatorWindow, SIMULATOR);
    EXPECT_FALSE(Connection.AutoConnect);

    // After Connect a restart is still followed by a reconnection.
    StopSimulator();
    StartSimulator(RESTARTED_SIMULATOR);
    SupervisionTick(TIMER_WATCH);
    EXPECT_EQ(Connection.SimulatorWindow, RESTARTED_SIMULATOR);
}

TEST_F(SupervisionTest, UncheckingAutoConnectDropsOnlyWithTheNextTimerTick) {
    StartSimulator();
    SupervisionTick(TIMER_AUTOREFRESH);
    MainWindowCommand(IDM_AUTOCONNECT);
    EXPECT_FALSE(Connection.AutoConnect);
    EXPECT_FALSE(Connection.ConnectionWanted);
    EXPECT_EQ(Fake.PostedTicks, 0);
    EXPECT_EQ(Connection.SimulatorWindow, SIMULATOR);
    SupervisionTick(TIMER_AUTOREFRESH);
    EXPECT_EQ(Connection.SimulatorWindow, 0u);

    MainWindowCommand(IDM_AUTOCONNECT);
    EXPECT_TRUE(Connection.AutoConnect);
    EXPECT_TRUE(Connection.ConnectionWanted);
    EXPECT_TRUE(MenuChecked(IDM_AUTOCONNECT));
    EXPECT_EQ(Fake.PostedTicks, 1);
    SupervisionTick(TIMER_POSTED_TICK);
    EXPECT_EQ(Connection.SimulatorWindow, SIMULATOR);
}

TEST_F(SupervisionTest, ADropDuringAnEditLeavesTheCommandsGrayedUntilTheNextRefresh) {
    StartSimulator();
    SupervisionTick(TIMER_AUTOREFRESH);
    ASSERT_TRUE(Shell.CommandsEnabled);
    Shell.Busy = true;  // an edit dialog is open
    StopSimulator();
    SupervisionTick(TIMER_AUTOREFRESH);
    EXPECT_EQ(Connection.SimulatorWindow, 0u);
    EXPECT_FALSE(MenuEnabled(IDM_REFRESH));
    EXPECT_FALSE(MenuEnabled(IDM_CLEAR_ALL));
    Shell.Busy = false;
    SupervisionTick(TIMER_AUTOREFRESH);
    EXPECT_TRUE(MenuEnabled(IDM_REFRESH));
    EXPECT_TRUE(MenuEnabled(IDM_CLEAR_ALL));
}

TEST_F(SupervisionTest, AFailingLinkOpenShowsItsBoxOnceAndStaysSeeking) {
    StartSimulator();
    FakeKernel.SectionFailureError = 5;
    SupervisionTick(TIMER_AUTOREFRESH);
    EXPECT_EQ(Connection.SimulatorWindow, 0u);
    ASSERT_EQ(Fake.MessageBoxes.size(), 1u);
    EXPECT_EQ(Fake.MessageBoxes[0].Title, "Nimbrel Error");
    EXPECT_EQ(Refresh.CurrentMode, MODE_NOT_CONNECTED);
    FakeKernel.SectionFailureError = 5;
    SupervisionTick(TIMER_AUTOREFRESH);  // tried again; the same failure has had its box
    EXPECT_EQ(Connection.SimulatorWindow, 0u);
    EXPECT_EQ(Fake.MessageBoxes.size(), 1u);
    SupervisionTick(TIMER_AUTOREFRESH);  // the section can be made again
    EXPECT_EQ(Connection.SimulatorWindow, SIMULATOR);
}

// A module that stops answering while its window stays: the ticks leave it alone for a
// growing time after each failed exchange, so the window keeps taking keys and commands.
class BackoffTest : public SupervisionTest {
protected:
    // Ticks of the 1000 ms timer for the given seconds; returns the seconds at which a tick
    // reached the module, and the sends it made.
    struct Attempt {
        uint32_t Second;
        int Sends;
    };
    std::vector<Attempt> TickFor(uint32_t seconds) {
        std::vector<Attempt> exchanges;
        for (uint32_t second = 0; second < seconds; second++) {
            const int sends = FakeKernel.Sends;
            SupervisionTick(TIMER_AUTOREFRESH);
            if (FakeKernel.Sends != sends) exchanges.push_back({second, FakeKernel.Sends - sends});
            FakeKernel.NowMs += 1000;
        }
        return exchanges;
    }
};

TEST_F(BackoffTest, AModuleThatStopsAnsweringIsTriedAfterGrowingPauses) {
    StartSimulator();
    SupervisionTick(TIMER_AUTOREFRESH);
    ASSERT_EQ(Fake.Title, "Cumora: Local weather at aircraft");
    FakeDetachModule(SIMULATOR);  // the window stays, nothing answers
    const std::vector<Attempt> exchanges = TickFor(60);
    EXPECT_EQ(Connection.SimulatorWindow, SIMULATOR) << "the connection stays";
    EXPECT_EQ(Fake.Title, "Cumora: Simulator not answering");
    ASSERT_GE(exchanges.size(), 5u);
    EXPECT_LE(exchanges.size(), 10u) << "not every tick";
    EXPECT_EQ(exchanges[0].Second, 0u);
    EXPECT_EQ(exchanges[0].Sends, LINK_TRIES) << "the first failure has its ten tries";
    uint32_t previousGap = 0;
    for (size_t i = 1; i < exchanges.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(exchanges[i].Sends, 1);
        const uint32_t gap = exchanges[i].Second - exchanges[i - 1].Second;
        EXPECT_GE(gap, previousGap) << "the pause grows";
        EXPECT_LE(gap, 11u) << "up to about 10 s";
        previousGap = gap;
    }
    EXPECT_GE(previousGap, 8u);

    // The module answers again: the next try after the pause brings the weather back, and
    // from then on every tick refreshes.
    AttachInProcessModule(SIMULATOR, &Space);
    const std::vector<Attempt> after = TickFor(12);
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(Fake.Title, "Cumora: Local weather at aircraft");
    EXPECT_EQ(after.back().Second, 11u);
    EXPECT_GE(after.size(), 2u);
}

TEST_F(BackoffTest, TheUserCanRefreshAndARestartedSimulatorConnectsAtOnceDuringThePause) {
    StartSimulator();
    SupervisionTick(TIMER_AUTOREFRESH);
    FakeDetachModule(SIMULATOR);
    TickFor(3);
    ASSERT_EQ(Fake.Title, "Cumora: Simulator not answering");
    // The Refresh command is not held back: one try.
    AttachInProcessModule(SIMULATOR, &Space);
    FakeScriptSends(1, FAKE_SEND_FAIL);
    const int sends = FakeKernel.Sends;
    MainWindowCommand(IDM_REFRESH);
    EXPECT_EQ(FakeKernel.Sends - sends, 1);
    // The simulator restarts during the pause: the next tick connects to it and shows its weather.
    StopSimulator();
    StartSimulator(RESTARTED_SIMULATOR);
    SupervisionTick(TIMER_AUTOREFRESH);
    EXPECT_EQ(Connection.SimulatorWindow, RESTARTED_SIMULATOR);
    EXPECT_EQ(Fake.Title, "Cumora: Local weather at aircraft");
}

TEST_F(BackoffTest, NoLinkStillReadsNotConnected) {
    SupervisionTick(TIMER_AUTOREFRESH);
    EXPECT_EQ(Fake.Title, "Cumora: Not connected to Vorlink");
    StartSimulator();
    SupervisionTick(TIMER_AUTOREFRESH);
    StopSimulator();
    SupervisionTick(TIMER_AUTOREFRESH);
    EXPECT_EQ(Fake.Title, "Cumora: Not connected to Vorlink");
}

// The chosen source survives a restart of the simulator: the new module is asked for it
// again on the first refresh, whatever the mode was then.
class SourceAfterRestartTest : public SupervisionTest {
protected:
    ModuleSpace Restarted = {};
    // Station requests answered by the module, per space.
    static void AnswerStationRequest(ModuleSpace& space, uint32_t offset, uint32_t, void* context) {
        auto* self = static_cast<SourceAfterRestartTest*>(context);
        if (offset == AREA_RUNWAY_REQUEST) self->RunwayRequests++;
        if (offset != AREA_STATION_REQUEST) return;
        self->StationRequests++;
        // The request lies over the block's Icao and position; the module adds weather.
        uint8_t* block = space.Bytes + AREA_REQUESTED_WEATHER;
        StoreU32(block + OFS_TIMESTAMP, LoadU32(block + OFS_TIMESTAMP) + 1);
    }
    void StartAnsweringSimulator(WindowHandle window, ModuleSpace* space) {
        FakeSetTopLevelWindow(SIMULATOR_WINDOW_CLASS, window);
        AttachInProcessModule(window, space, AnswerStationRequest, this);
    }
    int StationRequests = 0;
    int RunwayRequests = 0;
};

TEST_F(SourceAfterRestartTest, TheChosenSourceIsAskedForAgainAfterARestart) {
    struct Case {
        const char* Name;
        WeatherMode Mode;
        const char Icao[5];
        const char* Title;
        int RunwayRequests;
    } cases[] = {
        {"station", MODE_STATION, "EGLL", "Cumora: Local weather at station  ICAO=EGLL", 1},
        {"global", MODE_GLOBAL, "GLOB", "Cumora: Global weather", 0},
        {"location", MODE_LOCATION, "    ", "Cumora: Local weather at location", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::memset(&Space, 0, sizeof Space);
        std::memset(&Restarted, 0, sizeof Restarted);
        std::memcpy(Exchange.Request.Bytes + SRQ_ICAO, c.Icao, 4);
        Refresh.CurrentMode = c.Mode;  // as the station dialog leaves it
        StartAnsweringSimulator(SIMULATOR, &Space);
        for (int tick = 0; tick < 3; tick++) SupervisionTick(TIMER_AUTOREFRESH);
        ASSERT_EQ(Fake.Title, c.Title);

        StopSimulator();
        StartAnsweringSimulator(RESTARTED_SIMULATOR, &Restarted);
        StationRequests = RunwayRequests = 0;
        for (int tick = 0; tick < 4; tick++) SupervisionTick(TIMER_AUTOREFRESH);
        EXPECT_EQ(Connection.SimulatorWindow, RESTARTED_SIMULATOR);
        EXPECT_GE(StationRequests, 1);
        EXPECT_GE(RunwayRequests, c.RunwayRequests);
        EXPECT_EQ(Fake.Title, c.Title);
        StopSimulator(RESTARTED_SIMULATOR);
        SupervisionTick(TIMER_AUTOREFRESH);
    }
}

// A failed exchange on a link that stays open does not resend: the module kept the request.
TEST_F(SourceAfterRestartTest, AFailedExchangeAloneSendsNoExtraRequest) {
    std::memcpy(Exchange.Request.Bytes + SRQ_ICAO, "GLOB", 4);
    Refresh.CurrentMode = MODE_GLOBAL;
    StartAnsweringSimulator(SIMULATOR, &Space);
    for (int tick = 0; tick < 3; tick++) SupervisionTick(TIMER_AUTOREFRESH);
    ASSERT_EQ(Fake.Title, "Cumora: Global weather");
    FakeScriptSends(LINK_TRIES, FAKE_SEND_FAIL);
    SupervisionTick(TIMER_AUTOREFRESH);
    ASSERT_EQ(Refresh.CurrentMode, MODE_NOT_CONNECTED);
    StationRequests = 0;
    FakeKernel.NowMs += 5000;
    SupervisionTick(TIMER_AUTOREFRESH);
    EXPECT_EQ(Fake.Title, "Cumora: Global weather");
    EXPECT_EQ(StationRequests, 0);
}

TEST_F(SupervisionTest, AutoRefreshCommandFollowsWithItsTimerAndCheckMark) {
    MainWindowCommand(IDM_AUTOREFRESH);
    EXPECT_FALSE(Connection.AutoRefresh);
    EXPECT_FALSE(FakeTimerRunning(MAIN_WINDOW, TIMER_AUTOREFRESH));
    EXPECT_FALSE(MenuChecked(IDM_AUTOREFRESH));
    MainWindowCommand(IDM_AUTOREFRESH);
    EXPECT_TRUE(Connection.AutoRefresh);
    EXPECT_TRUE(FakeTimerRunning(MAIN_WINDOW, TIMER_AUTOREFRESH));
    EXPECT_EQ(FakeTimer(MAIN_WINDOW, TIMER_AUTOREFRESH)->Starts, 2);
    EXPECT_TRUE(MenuChecked(IDM_AUTOREFRESH));
}

}  // namespace
