// The main window's creation, layout, start-up, close sequence, commands and keys.
#include "display/placement_store.h"
#include "tests/display/app_fixture.h"

namespace {

// The fixture drives the main window through a fake UI layer (Fake) and the shell state (Shell);
// every test here calls CreateMainWindow, and the tests that loop over cases call SetUp again so
// each case begins from a fresh fake.
class MainWindowTest : public AppFixture {};

// Expected pixel rectangle of one list, in the same X, Y, Width, Height order as FakeList's
// fields.
struct Rect {
    int32_t X, Y, Width, Height;
};

TEST_F(MainWindowTest, CreationMakesSixListsWithColumnsCurrentPressureGrayedCommandsAndTimers) {
    CreateMainWindow();
    for (int32_t kind = 0; kind < LIST_COUNT; kind++) {
        // Each kind from 0 to LIST_COUNT - 1 must have a nonzero handle whose parent is the main
        // window.
        ASSERT_NE(List(kind), 0u) << kind;
        EXPECT_EQ(FakeListOf(List(kind))->Parent, MAIN_WINDOW);
    }
    // Created in ListKind order.
    EXPECT_EQ(List(LIST_VISIBILITY), 1u);
    // Handles are handed out from 1 in creation order, so the visibility list, made first, gets 1
    // and the winds list, made sixth, gets 6; the close test relies on the same kind + 1
    // numbering.
    EXPECT_EQ(List(LIST_WINDS), 6u);

    const auto& visibility = FakeListOf(List(LIST_VISIBILITY))->Columns;
    ASSERT_EQ(visibility.size(), 4u);
    // At the default DPI the first visibility column is 80 wide and the last is 122; the DPI tests
    // scale these base widths.
    EXPECT_EQ(visibility[0], (std::pair<std::string, int32_t>{"Visibility", 80}));
    EXPECT_EQ(visibility[3], (std::pair<std::string, int32_t>{"Range", 122}));
    const auto& cloud = FakeListOf(List(LIST_CLOUD))->Columns;
    ASSERT_EQ(cloud.size(), 12u);
    EXPECT_EQ(cloud[11], (std::pair<std::string, int32_t>{"TopShape", 95}));

    // Freshly created, pressure is the current list and Refresh and Clear All stay grayed until
    // the window is shown; auto-refresh starts checked with its 1000 ms timer, the refresh-due
    // timer runs every 2000 ms, and no watch timer runs yet.
    EXPECT_EQ(Shell.CurrentList, LIST_PRESSURE);
    EXPECT_FALSE(MenuEnabled(IDM_REFRESH));
    EXPECT_FALSE(MenuEnabled(IDM_CLEAR_ALL));
    EXPECT_FALSE(Shell.CommandsEnabled);
    EXPECT_TRUE(MenuChecked(IDM_AUTOREFRESH));
    ASSERT_TRUE(FakeTimerRunning(MAIN_WINDOW, TIMER_AUTOREFRESH));
    EXPECT_EQ(FakeTimer(MAIN_WINDOW, TIMER_AUTOREFRESH)->PeriodMs, 1000u);
    ASSERT_TRUE(FakeTimerRunning(MAIN_WINDOW, TIMER_REFRESH_DUE));
    EXPECT_EQ(FakeTimer(MAIN_WINDOW, TIMER_REFRESH_DUE)->PeriodMs, 2000u);
    EXPECT_FALSE(FakeTimerRunning(MAIN_WINDOW, TIMER_WATCH));
}

TEST_F(MainWindowTest, ListsArePlacedByPerMilleOfTheClientAreaOnCreationAndResize) {
    // 889 x 556: products truncated toward zero.
    const Rect expected[LIST_COUNT] = {
        {0, 50, 394, 84},  {0, 0, 394, 50},    {0, 135, 394, 296},
        {394, 0, 494, 50}, {0, 432, 889, 123}, {394, 50, 494, 381},
    };
    // Each expected rectangle is a per-mille value from ListLayout times the 889 x 556 client
    // size, truncated; the list at index 4 spans the full width, so its width is exactly 889.
    CreateMainWindow();
    for (int32_t kind = 0; kind < LIST_COUNT; kind++) {
        const FakeList* l = FakeListOf(List(kind));
        EXPECT_EQ(l->X, expected[kind].X) << kind;
        EXPECT_EQ(l->Y, expected[kind].Y) << kind;
        EXPECT_EQ(l->Width, expected[kind].Width) << kind;
        EXPECT_EQ(l->Height, expected[kind].Height) << kind;
    }

    Fake.ClientWidth = 1000;
    Fake.ClientHeight = 1000;
    // A resize while minimized must not reposition anything, so the cloud list's Placements
    // counter stays at zero.
    MainWindowResized(true);  // minimized: nothing moves
    EXPECT_EQ(FakeListOf(List(LIST_CLOUD))->Placements, 0);
    // At a 1000 x 1000 client area each per-mille value equals its own pixel count, so after
    // exactly one placement per list the rectangles equal ListLayout's entries unchanged.
    MainWindowResized(false);
    for (int32_t kind = 0; kind < LIST_COUNT; kind++) {
        const FakeList* l = FakeListOf(List(kind));
        EXPECT_EQ(l->Placements, 1) << kind;
        EXPECT_EQ(l->X, ListLayout[kind].X) << kind;
        EXPECT_EQ(l->Y, ListLayout[kind].Y) << kind;
        EXPECT_EQ(l->Width, ListLayout[kind].Width) << kind;
        EXPECT_EQ(l->Height, ListLayout[kind].Height) << kind;
    }
}

// The widths of a list's columns, in their order.
std::vector<int32_t> Widths(WindowHandle list) {
    std::vector<int32_t> widths;
    // Only the width half of each column pair is kept; the titles are ignored.
    for (const auto& column : FakeListOf(list)->Columns) widths.push_back(column.second);
    return widths;
}

TEST_F(MainWindowTest, AtAnotherDpiColumnsFontAndDefaultSizeScaleWithinTheWorkArea) {
    // Each case sets the DPI, the monitors' work areas and which monitor holds the window, then
    // expects the visibility widths, one font for all six lists at that DPI, and the exact window
    // moves. Widths scale by DPI / 96 and round half up: 85 becomes 127.5 → 128 at 144 and 106.25
    // → 106 at 120, and 122 becomes 152.5 → 153. The sizes 1358 x 891 and 1131 x 743 are 905 x 594
    // scaled by 1.5 and 1.25.
    struct Case {
        int32_t Dpi;
        std::vector<PlatformRect> Monitors;
        size_t WindowMonitor;
        std::vector<int32_t> Visibility;
        std::vector<FakeUi::Placement> Moves;
    } cases[] = {
        {96, {{0, 0, 1024, 728}}, 0, {80, 85, 85, 122}, {}},
        // 1358 x 891 does not fit: the work area's size, at its upper left.
        {144, {{0, 0, 1024, 728}}, 0, {120, 128, 128, 183}, {{MAIN_WINDOW, 0, 0, 1024, 728}}},
        // On a large second monitor: the whole scaled size, moved onto that monitor.
        {144,
         {{0, 0, 1024, 728}, {1920, 0, 3840, 1040}},
         1,
         {120, 128, 128, 183},
         {{MAIN_WINDOW, 1920, 50, 1358, 891}}},
        {120, {{0, 0, 1920, 1040}}, 0, {100, 106, 106, 153}, {{MAIN_WINDOW, 100, 50, 1131, 743}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Dpi);
        // SetUp runs again for each case so that fonts, moves and lists from the previous case do
        // not count toward this case's size checks.
        SetUp();
        Fake.Dpi = c.Dpi;
        Fake.WorkAreas = c.Monitors;
        Fake.WindowMonitor = c.WindowMonitor;
        CreateMainWindow();
        EXPECT_EQ(Widths(List(LIST_VISIBILITY)), c.Visibility);
        ASSERT_EQ(Fake.ListFonts.size(), 1u);
        EXPECT_EQ(Fake.ListFonts[0].Dpi, c.Dpi);
        EXPECT_EQ(Fake.ListFonts[0].Lists.size(), 6u);
        // The number of moves must match exactly, so any move at 96 DPI, where none is expected,
        // fails here.
        ASSERT_EQ(Fake.Moves.size(), c.Moves.size());
        for (size_t i = 0; i < c.Moves.size(); i++) {
            const FakeUi::Placement& m = Fake.Moves[i];
            EXPECT_EQ(
                (std::vector<int32_t>{m.X, m.Y, m.Width, m.Height}),
                (std::vector<int32_t>{c.Moves[i].X, c.Moves[i].Y, c.Moves[i].Width, c.Moves[i].Height}));
            EXPECT_EQ(m.Window, MAIN_WINDOW);
        }
    }
}

TEST_F(MainWindowTest, ADpiChangeRescalesFontAndColumnsAndTakesTheProposedRectangle) {
    CreateMainWindow();
    // The call passes the new DPI, then the proposed rectangle's left, top, width and height. At
    // 192 every base width doubles (85 → 170, 122 → 244), and the window takes the rectangle as
    // given, even with a negative left.
    MainWindowDpiChanged(192, -1800, 20, 1810, 1188);
    EXPECT_EQ(Widths(List(LIST_VISIBILITY)), (std::vector<int32_t>{160, 170, 170, 244}));
    EXPECT_EQ(Widths(List(LIST_CLOUD)),
              (std::vector<int32_t>{160, 190, 190, 140, 120, 100, 100, 100, 160, 160, 150, 190}));
    ASSERT_EQ(Fake.ListFonts.size(), 2u);
    EXPECT_EQ(Fake.ListFonts[1].Dpi, 192);
    EXPECT_EQ(Fake.ListFonts[1].Lists.size(), 6u);
    ASSERT_EQ(Fake.Moves.size(), 1u);
    EXPECT_EQ(
        (std::vector<int32_t>{Fake.Moves[0].X, Fake.Moves[0].Y, Fake.Moves[0].Width, Fake.Moves[0].Height}),
        (std::vector<int32_t>{-1800, 20, 1810, 1188}));

    // Back at 96 the cloud columns return to the widths they had at creation.
    MainWindowDpiChanged(96, 0, 0, 905, 594);
    EXPECT_EQ(Widths(List(LIST_CLOUD)),
              (std::vector<int32_t>{80, 95, 95, 70, 60, 50, 50, 50, 80, 80, 75, 95}));

    // The DPI changes release no font; closing releases one.
    EXPECT_EQ(Fake.ListFontReleases, 0);
    MainWindowClosing();
    EXPECT_EQ(Fake.ListFontReleases, 1) << "the font goes with the lists";
}

TEST_F(MainWindowTest, FailedListCreationRefusesTheWindowWithABoxOnlyForANonZeroCode) {
    // Error code 8 must produce one message box owned by the main window and code 0 must produce
    // none; in both cases creation returns -1.
    struct Case {
        uint32_t Error;
        size_t Boxes;
    } cases[] = {{8, 1}, {0, 0}};
    for (const Case& c : cases) {
        SetUp();
        // FailListCreation is zero-based here: 3 makes the fourth list fail, and ListsCreated
        // counts that failed attempt, hence 4.
        Fake.FailListCreation = 3;
        Fake.FailListError = c.Error;
        EXPECT_EQ(MainWindowCreated(MAIN_WINDOW), -1);
        EXPECT_EQ(Fake.ListsCreated, 4) << "stops at the failing list";
        ASSERT_EQ(Fake.MessageBoxes.size(), c.Boxes);
        if (c.Boxes) {
            EXPECT_EQ(Fake.MessageBoxes[0].Text, "Error 8 reported: creating a list window");
            EXPECT_EQ(Fake.MessageBoxes[0].Title, "Nimbrel Error");
            EXPECT_EQ(Fake.MessageBoxes[0].Owner, MAIN_WINDOW);
        }
        // Refusing creation must leave the refresh-due timer unstarted.
        EXPECT_FALSE(FakeTimerRunning(MAIN_WINDOW, TIMER_REFRESH_DUE));
    }
}

TEST_F(MainWindowTest, StartUpWithoutSimulatorShowsNotConnectedAndFocusesPressure) {
    CreateMainWindow();
    // Shown with no simulator, each list shows one row whose first cell is "  0 ", the commands
    // become enabled, and pressure gets the focus with row 0 both selected and focused.
    MainWindowShown();
    EXPECT_EQ(Fake.Title, "Cumora: Not connected to Vorlink");
    for (int32_t kind = 0; kind < LIST_COUNT; kind++)
        EXPECT_EQ(FakeFirstCells(List(kind)), std::vector<std::string>{"  0 "}) << kind;
    EXPECT_TRUE(MenuEnabled(IDM_REFRESH));
    EXPECT_TRUE(MenuEnabled(IDM_CLEAR_ALL));
    EXPECT_TRUE(Shell.CommandsEnabled);
    EXPECT_EQ(Fake.Focus, List(LIST_PRESSURE));
    EXPECT_EQ(FakeListOf(List(LIST_PRESSURE))->SelectedRow, 0);
    EXPECT_EQ(FakeListOf(List(LIST_PRESSURE))->FocusedRow, 0);
    EXPECT_TRUE(Fake.TopLevelPlacements.empty()) << "no stored placement";
}

TEST_F(MainWindowTest, StartUpAppliesAStoredPlacementThatFits) {
    char path[SETTINGS_PATH_CAPACITY];
    // The stored value is keyed as "Settings/MainWindow", section and key, in the fake's map for
    // the new settings file.
    ASSERT_TRUE(SettingsFilePath(path, sizeof path));
    Fake.Files[path]["Settings/MainWindow"] = "[100,50,905,594]";
    CreateMainWindow();
    MainWindowShown();
    // The stored rectangle reaches the window unchanged, as one top-level placement.
    ASSERT_EQ(Fake.TopLevelPlacements.size(), 1u);
    const auto& p = Fake.TopLevelPlacements[0];
    EXPECT_EQ(p.Window, MAIN_WINDOW);
    EXPECT_EQ((std::vector<int32_t>{p.X, p.Y, p.Width, p.Height}), (std::vector<int32_t>{100, 50, 905, 594}));
}

TEST_F(MainWindowTest, CloseSequenceStopsTimerDestroysListsClosesLinkAndSavesUnlessMaximizedOrMinimized) {
    for (bool maximizedOrMinimized : {false, true}) {
        SetUp();
        // A simulator plus one refresh-due tick opens the link, so closing has a view to drop.
        StartSimulator();
        CreateMainWindow();
        SupervisionTick(TIMER_REFRESH_DUE);
        ASSERT_NE(Link.View, nullptr);
        Fake.MaximizedOrMinimized = maximizedOrMinimized;
        // Closing must stop the auto-refresh timer, destroy the six lists in kind order (handles 1
        // to 6) and then the main window, zero each entry in Shell.WeatherLists, drop Link.View
        // and leave no section open.
        MainWindowClosing();

        EXPECT_FALSE(FakeTimerRunning(MAIN_WINDOW, TIMER_AUTOREFRESH));
        ASSERT_EQ(Fake.Destroyed.size(), 7u);
        for (int32_t kind = 0; kind < LIST_COUNT; kind++) {
            EXPECT_EQ(Fake.Destroyed[kind], static_cast<WindowHandle>(kind + 1));
            EXPECT_EQ(Shell.WeatherLists[kind], 0u);
        }
        EXPECT_EQ(Fake.Destroyed[6], MAIN_WINDOW) << "the main window goes last";
        EXPECT_EQ(Link.View, nullptr);
        EXPECT_EQ(FakeOpenSections(), 0);
        char path[SETTINGS_PATH_CAPACITY];
        ASSERT_TRUE(SettingsFilePath(path, sizeof path));
        // When the window is normal, the saved rectangle is the fake's window rectangle; when it
        // is maximized or minimized, the expected value is empty.
        EXPECT_EQ(FakeProfileValue(path, "Settings", "MainWindow"),
                  maximizedOrMinimized ? "" : "[100,50,905,594]");
    }
}

TEST_F(MainWindowTest, CommandsReachTheirHandlersFromMenusAndShortcutsOnly) {
    CreateMainWindow();
    MainWindowShown();

    // Only Exit reports true, and it sends exactly one close.
    EXPECT_TRUE(MainWindowCommand(IDM_EXIT));
    EXPECT_EQ(Fake.SentCloses, 1);

    // Auto-refresh starts on, so the first toggle turns it off, unchecks the menu item and stops
    // its timer.
    EXPECT_FALSE(MainWindowCommand(IDM_AUTOREFRESH));
    EXPECT_FALSE(Connection.AutoRefresh);
    EXPECT_FALSE(MenuChecked(IDM_AUTOREFRESH));
    EXPECT_FALSE(FakeTimerRunning(MAIN_WINDOW, TIMER_AUTOREFRESH));

    // Disconnect and Connect flip ConnectionWanted and post one tick each.
    EXPECT_FALSE(MainWindowCommand(IDM_DISCONNECT));
    EXPECT_FALSE(Connection.ConnectionWanted);
    EXPECT_EQ(Fake.PostedTicks, 1);
    EXPECT_FALSE(MainWindowCommand(IDM_CONNECT));
    EXPECT_TRUE(Connection.ConnectionWanted);
    EXPECT_EQ(Fake.PostedTicks, 2);

    // A shortcut: an accelerator's command carries 1 in its upper half.
    EXPECT_FALSE(MainWindowCommand((1u << 16) | IDM_AUTOREFRESH));
    EXPECT_TRUE(Connection.AutoRefresh);
    EXPECT_FALSE(MainWindowCommand((1u << 16) | IDM_AUTOREFRESH));
    EXPECT_FALSE(Connection.AutoRefresh);

    // A control's notification code in the upper half matches no command.
    EXPECT_FALSE(MainWindowCommand((0x300u << 16) | IDM_AUTOREFRESH));
    EXPECT_FALSE(Connection.AutoRefresh);
    EXPECT_FALSE(MainWindowCommand((2u << 16) | IDM_EXIT));
    EXPECT_EQ(Fake.SentCloses, 1);

    int titles = Fake.TitleSets;
    // Refresh shows up as at least one more title update.
    EXPECT_FALSE(MainWindowCommand(IDM_REFRESH));
    EXPECT_GT(Fake.TitleSets, titles);

    // The about box, then the focus goes back to the current list.
    Shell.CurrentList = LIST_WINDS;
    Fake.Focus = 0;
    EXPECT_FALSE(MainWindowCommand(IDM_ABOUT));
    EXPECT_EQ(Fake.AboutBoxes, 1);
    EXPECT_EQ(Fake.Focus, List(LIST_WINDS));
}

TEST_F(MainWindowTest, KeysWhileNotConnectedOnlyBeep) {
    CreateMainWindow();
    MainWindowShown();
    WindowHandle focus = Fake.Focus;
    // Tab, Enter, Insert, Delete and a plain letter (65) each beep and keep the focus while not
    // connected.
    for (int32_t key : {VK_TAB_KEY, VK_ENTER_KEY, VK_INSERT_KEY, VK_DELETE_KEY, 65}) {
        MainWindowListKey(List(LIST_PRESSURE), key);
        EXPECT_EQ(Fake.Focus, focus) << key;
    }
    // That makes six beeps in all, each with the exclamation sound, and the current list stays
    // pressure.
    MainWindowListKey(0x999, VK_TAB_KEY);  // not a list: still beeps
    EXPECT_EQ(Fake.Beeps, std::vector<uint32_t>(6, PLATFORM_MB_ICONEXCLAMATION));
    EXPECT_EQ(Shell.CurrentList, LIST_PRESSURE);
}

TEST_F(MainWindowTest, TabCyclesTheListsInReadingOrderAndShiftTabRunsBackwards) {
    // Tab moves between lists only once the first tick has found the simulator window.
    StartSimulator();
    CreateMainWindow();
    SupervisionTick(TIMER_REFRESH_DUE);
    ASSERT_NE(Connection.SimulatorWindow, 0u);

    // Reading order from pressure is station, visibility, winds, temperature, cloud, then back to
    // pressure; each move sets both the focus and Shell.CurrentList.
    const int32_t forward[] = {LIST_STATION,     LIST_VISIBILITY, LIST_WINDS,
                               LIST_TEMPERATURE, LIST_CLOUD,      LIST_PRESSURE};
    int32_t from = LIST_PRESSURE;
    for (int32_t expected : forward) {
        MainWindowListKey(List(from), VK_TAB_KEY);
        EXPECT_EQ(Fake.Focus, List(expected));
        EXPECT_EQ(Shell.CurrentList, expected);
        from = expected;
    }
    Fake.ShiftDown = true;
    // With Shift held the order reverses: from pressure, i = 5 expects forward[4] (cloud), and so
    // on down to i = 0, which is pressure again.
    for (int i = 5; i >= 0; i--) {
        MainWindowListKey(List(from), VK_TAB_KEY);
        int32_t expected = i == 0 ? LIST_PRESSURE : forward[i - 1];
        EXPECT_EQ(Shell.CurrentList, expected);
        from = expected;
    }
    EXPECT_EQ(from, LIST_PRESSURE);
    // Shift is still down, so Tab from pressure goes to cloud.
    MainWindowListKey(List(LIST_PRESSURE), VK_TAB_KEY);
    EXPECT_EQ(Shell.CurrentList, LIST_CLOUD);

    WindowHandle focus = Fake.Focus;
    // Once connected, an unknown sender neither moves the focus nor beeps, unlike the
    // not-connected case.
    MainWindowListKey(0x999, VK_TAB_KEY);  // a sender that is no list does nothing
    EXPECT_EQ(Fake.Focus, focus);
    EXPECT_TRUE(Fake.Beeps.empty());
}

TEST_F(MainWindowTest, SelectRecordsTheListAlwaysAndActsOnlyWhenNotBusy) {
    CreateMainWindow();
    // LIST_CURRENT stands for whatever list is current; with none it records -1 and focuses
    // nothing.
    Shell.CurrentList = LIST_NONE;
    Fake.FocusLog.clear();
    EditListEntry(LIST_CURRENT, ACTION_SELECT);
    EXPECT_EQ(Shell.CurrentList, -1);
    EXPECT_TRUE(Fake.FocusLog.empty());

    // A list without rows gets the focus and nothing is marked.
    EditListEntry(LIST_STATION, ACTION_SELECT);
    EXPECT_EQ(Fake.Focus, List(LIST_STATION));
    EXPECT_EQ(FakeListOf(List(LIST_STATION))->SelectedRow, -1);

    // While busy, selecting still records the list as current but leaves the focus alone.
    Shell.Busy = true;
    Fake.FocusLog.clear();
    EditListEntry(LIST_TEMPERATURE, ACTION_SELECT);
    EXPECT_EQ(Shell.CurrentList, LIST_TEMPERATURE);
    EXPECT_TRUE(Fake.FocusLog.empty());
    Shell.Busy = false;

    // The row that carries the focus mark is marked again (none: row 0).
    FakeList* winds = FakeListOf(List(LIST_WINDS));
    winds->Rows = {{"  0 "}, {"  1 "}, {"  2 "}};
    winds->FocusedRow = 2;
    winds->SelectedRow = -1;
    // Row 2 carried the focus mark, so it becomes the selected row.
    EditListEntry(LIST_WINDS, ACTION_SELECT);
    EXPECT_EQ(Fake.Focus, List(LIST_WINDS));
    EXPECT_EQ(winds->SelectedRow, 2);
    winds->FocusedRow = -1;
    // LIST_CURRENT now means winds, and with no focus mark row 0 becomes both selected and
    // focused.
    EditListEntry(LIST_CURRENT, ACTION_SELECT);
    EXPECT_EQ(winds->SelectedRow, 0);
    EXPECT_EQ(winds->FocusedRow, 0);

    EditListEntry(static_cast<ListKind>(7), ACTION_SELECT);  // no such list: recorded, nothing else
    EXPECT_EQ(Shell.CurrentList, 7);
    EXPECT_EQ(Fake.Focus, List(LIST_WINDS));
}

}  // namespace

namespace {

// After the user switches to another program and back, or minimizes and restores, Windows
// gives the focus to the frame; the keys only work in a list.
TEST_F(MainWindowTest, TheFrameHandsTheFocusToTheCurrentList) {
    // EditListEntry makes cloud current before the frame takes the focus.
    CreateMainWindow();
    EditListEntry(LIST_CLOUD, ACTION_SELECT);
    Fake.Focus = MAIN_WINDOW;
    MainWindowFocused();
    EXPECT_EQ(Fake.Focus, List(LIST_CLOUD));

    // Before any list was made current, or once the lists are gone, nothing is focused.
    Shell.CurrentList = LIST_NONE;
    Fake.Focus = MAIN_WINDOW;
    MainWindowFocused();
    EXPECT_EQ(Fake.Focus, MAIN_WINDOW);
    Shell.CurrentList = LIST_CLOUD;
    // A zero handle for the current kind also leaves the focus on the frame.
    Shell.WeatherLists[LIST_CLOUD] = 0;
    MainWindowFocused();
    EXPECT_EQ(Fake.Focus, MAIN_WINDOW);
}

TEST_F(MainWindowTest, AColourSchemeChangeReachesEveryList) {
    CreateMainWindow();
    MainWindowColoursChanged();
    for (int32_t kind = 0; kind < LIST_COUNT; kind++)
        EXPECT_EQ(FakeListOf(List(kind))->ColourChanges, 1) << kind;
    Shell.WeatherLists[LIST_CLOUD] = 0;  // destroyed: nothing is sent to it
    MainWindowColoursChanged();
    // The winds list, still present, received both notifications.
    EXPECT_EQ(FakeListOf(List(LIST_WINDS))->ColourChanges, 2);
}

}  // namespace
