// The refresh cycle: mode and title, the stamp test, the per-list change check, the
// closing rows and the focus given back.
#include "tests/display/app_fixture.h"

namespace {

// Before each test the main window exists but no simulator runs, so refreshes start in
// not-connected mode until a test calls Connect.
class RefreshTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        CreateMainWindow();
    }
    // Connected to a simulator whose aircraft block has the stamp and these counts.
    void Connect(uint32_t stamp) {
        // The stamp goes into the aircraft block before the simulator starts. Any counts a test
        // set earlier are already in that block, so the first refresh shows them.
        SetStamp(stamp);
        StartSimulator();
        ASSERT_EQ(TryConnect(), 1);
    }
};

// Each case copies exactly four bytes into the current block's ICAO. The title shows the ICAO only
// up to its first zero byte, so a leading zero drops the "  ICAO=" part. In aircraft mode
// "(GLOBAL)" is added only when all four bytes read GLOB.
TEST_F(RefreshTest, TitleNamesTheModeAndTheStation) {
    struct Case {
        WeatherMode Mode;
        // The literals with embedded zeros still hold four readable bytes plus the terminator,
        // which memcpy never copies.
        const char* Icao;  // four bytes
        const char* Title;
    } cases[] = {
        {MODE_NO_WEATHER, "EGLL", "Cumora: No weather to show!"},
        {MODE_GLOBAL, "GLOB", "Cumora: Global weather"},
        {MODE_STATION, "EGLL", "Cumora: Local weather at station  ICAO=EGLL"},
        {MODE_STATION, "KJ\0\0", "Cumora: Local weather at station  ICAO=KJ"},
        {MODE_STATION, "\0GLL", "Cumora: Local weather at station"},
        // Bytes outside printable ASCII show as '?'.
        {MODE_STATION, "\x15\x12\x18\x12", "Cumora: Local weather at station  ICAO=????"},
        {MODE_STATION, "E\x7F\x80L", "Cumora: Local weather at station  ICAO=E??L"},
        {MODE_STATION, " ~\x1F\0", "Cumora: Local weather at station  ICAO= ~?"},
        {MODE_STATION, "\xFF\0AB", "Cumora: Local weather at station  ICAO=?"},
        {MODE_AIRCRAFT, "EGLL", "Cumora: Local weather at aircraft"},
        {MODE_AIRCRAFT, "GLOB", "Cumora: Local weather at aircraft (GLOBAL)"},
        {MODE_AIRCRAFT, "GLO\0", "Cumora: Local weather at aircraft"},
        {MODE_NOT_CONNECTED, "GLOB", "Cumora: Not connected to Vorlink"},
        {MODE_LOCATION, "GLOB", "Cumora: Local weather at location"},
    };
    for (const Case& c : cases) {
        Refresh.CurrentMode = c.Mode;
        std::memcpy(Exchange.CurrentBlock.Bytes + OFS_ICAO, c.Icao, 4);
        UpdateTitle();
        EXPECT_EQ(Fake.Title, c.Title) << c.Mode << " " << c.Icao;
    }
}

// No simulator is running, so the refresh falls to not-connected mode. It still returns 1, because
// the lists were redrawn, each with only its row 0.
TEST_F(RefreshTest, NotConnectedLeavesRowZeroInEveryListAndReturnsOne) {
    EXPECT_EQ(RefreshWeather(), 1);
    EXPECT_EQ(Refresh.CurrentMode, MODE_NOT_CONNECTED);
    for (int32_t kind = 0; kind < LIST_COUNT; kind++)
        EXPECT_EQ(FakeFirstCells(List(kind)), std::vector<std::string>{"  0 "}) << kind;
    EXPECT_EQ(Shell.CurrentList, LIST_PRESSURE) << "the remembered list is put back";
}

// Expected rows: visibility has its base row, 2 upper rows and a closing row, so 4. Temperature
// has 3 layers plus the closing row, so 4. Cloud has 0 layers and keeps only the closing row. A
// wind count of 40 is clamped, giving WIND_CAPACITY layer rows plus the closing row.
TEST_F(RefreshTest, ConnectedRefreshBuildsRowsWithClosingRowsWhereTheyBelong) {
    SetCount(OFS_UPPER_VISIBILITY_COUNT, 2);
    SetCount(OFS_TEMPERATURE_COUNT, 3);
    SetCount(OFS_CLOUD_COUNT, 0);
    SetCount(OFS_WIND_COUNT, 40);  // beyond the capacity: no row past the array
    std::memcpy(AircraftBlock() + OFS_ICAO, "EGLL", 4);
    Connect(77);
    EXPECT_EQ(RefreshWeather(), 1);
    EXPECT_EQ(Fake.Title, "Cumora: Local weather at aircraft");
    EXPECT_EQ(FakeFirstCells(List(LIST_VISIBILITY)),
              (std::vector<std::string>{"  0 ", "  1 ", "  2 ", "  3 "}));
    EXPECT_EQ(FakeFirstCells(List(LIST_PRESSURE)), std::vector<std::string>{"  0 "});
    EXPECT_EQ(FakeFirstCells(List(LIST_STATION)), std::vector<std::string>{"  0 "});
    EXPECT_EQ(Rows(LIST_TEMPERATURE), 4u);
    EXPECT_EQ(FakeFirstCells(List(LIST_CLOUD)), std::vector<std::string>{"  0 "});
    EXPECT_EQ(Rows(LIST_WINDS), static_cast<size_t>(WIND_CAPACITY + 1));
    // Layer rows carry their cells; the closing row only its number.
    EXPECT_GT(FakeListOf(List(LIST_PRESSURE))->Rows[0].size(), 1u);
    EXPECT_EQ(FakeListOf(List(LIST_TEMPERATURE))->Rows[3].size(), 1u);
    EXPECT_EQ(FakeListOf(List(LIST_STATION))->Rows[0][1], "EGLL");
    // The stamp and a full copy of the block are kept as the baseline for the next refresh's stamp
    // test and per-list comparison.
    EXPECT_EQ(Refresh.LastStamp, 77u);
    EXPECT_EQ(std::memcmp(Refresh.PreviousBlock.Bytes, AircraftBlock(), WEATHER_BLOCK_SIZE), 0);
    // The rebuild holds each list's repainting and lets it go again.
    for (int kind = 0; kind < LIST_COUNT; kind++) EXPECT_FALSE(FakeListOf(List(kind))->RedrawHeld) << kind;
}

// A repeated stamp makes RefreshWeather return 0. The title is still set once, but no list, focus
// or row is touched, so data changed under an old stamp stays unseen.
TEST_F(RefreshTest, SameStampReturnsZeroAndTouchesNoList) {
    SetCount(OFS_TEMPERATURE_COUNT, 2);
    Connect(5);
    ASSERT_EQ(RefreshWeather(), 1);
    WindowHandle focus = Fake.Focus;
    Fake.FocusLog.clear();
    Fake.ListCalls.clear();
    int titles = Fake.TitleSets;
    StoreU16(AircraftBlock() + OFS_TEMPERATURES, 999);  // the module changed data but not the stamp
    EXPECT_EQ(RefreshWeather(), 0);
    EXPECT_EQ(Fake.TitleSets, titles + 1);
    EXPECT_TRUE(Fake.ListCalls.empty()) << "no list is even asked";
    EXPECT_TRUE(Fake.FocusLog.empty());
    EXPECT_EQ(Fake.Focus, focus);
}

// Every case flips one byte with XOR 0x5A, which always changes it, and then raises the stamp.
// Only the list whose shown text changed counts a change. It is updated in place, with no
// delete-all-rows call.
TEST_F(RefreshTest, OnlyListsWhoseShownTextsChangedAreTouched) {
    SetCount(OFS_UPPER_VISIBILITY_COUNT, 1);
    SetCount(OFS_TEMPERATURE_COUNT, 2);
    SetCount(OFS_CLOUD_COUNT, 1);
    SetCount(OFS_WIND_COUNT, 1);
    Connect(5);
    ASSERT_EQ(RefreshWeather(), 1);

    struct Case {
        const char* Name;
        uint32_t Offset;  // a byte of the list's compared range
        int32_t Kind;
        bool Shown;  // the byte shows in a cell of the list
    } cases[] = {
        {"base visibility", OFS_BASE_VISIBILITY + VIS_RANGE, LIST_VISIBILITY, true},
        {"upper visibility", OFS_UPPER_VISIBILITIES + VIS_UPPER_ALTITUDE, LIST_VISIBILITY, true},
        {"pressure", OFS_PRESSURE, LIST_PRESSURE, true},
        {"temperature", OFS_TEMPERATURES + TMP_DEW_POINT, LIST_TEMPERATURE, true},
        {"icao", OFS_ICAO, LIST_STATION, true},
        {"elevation", OFS_ELEVATION + 3, LIST_STATION, true},
        {"cloud", OFS_CLOUDS + CLD_COVER, LIST_CLOUD, true},
        {"winds", OFS_WINDS, LIST_WINDS, true},
        // Compared, but no cell shows them: nothing to set.
        {"reserved bytes of a visibility", OFS_BASE_VISIBILITY + VIS_RESERVED, LIST_VISIBILITY, false},
        {"a temperature past the count", OFS_TEMPERATURES + 191, LIST_TEMPERATURE, false},
        {"a cloud past the count", OFS_CLOUDS + 255, LIST_CLOUD, false},
    };
    // The stamp starts at the 5 given to Connect and rises by one per case, so every refresh gets
    // past the stamp test.
    uint32_t stamp = 5;
    for (const Case& c : cases) {
        int before[LIST_COUNT];
        for (int32_t k = 0; k < LIST_COUNT; k++) before[k] = Changes(k);
        Fake.ListCalls.clear();
        AircraftBlock()[c.Offset] ^= 0x5A;
        SetStamp(++stamp);
        ASSERT_EQ(RefreshWeather(), 1) << c.Name;
        for (int32_t k = 0; k < LIST_COUNT; k++) {
            if (k == c.Kind && c.Shown) {
                EXPECT_GT(Changes(k), before[k]) << c.Name;
                EXPECT_EQ(FakeListCalls(FAKE_LIST_DELETE_ALL_ROWS, List(k)), 0) << c.Name;
            } else {
                EXPECT_EQ(Changes(k), before[k]) << c.Name << " list " << k;
            }
        }
    }

    // The stamp itself, the counts' unused bytes and the reserved bytes belong to no list.
    int before[LIST_COUNT];
    for (int32_t k = 0; k < LIST_COUNT; k++) before[k] = Changes(k);
    // These bytes fall in no list's compared range, so the new stamp alone brings no list change.
    AircraftBlock()[OFS_RESERVED896] ^= 1;
    AircraftBlock()[OFS_RESERVED1008] ^= 1;
    SetStamp(++stamp);
    ASSERT_EQ(RefreshWeather(), 1);
    for (int32_t k = 0; k < LIST_COUNT; k++) EXPECT_EQ(Changes(k), before[k]) << k;
}

// Clearing LastStamp makes the refresh compare again under the unchanged stamp 5. Only the
// pressure list, whose bytes changed, is rebuilt.
TEST_F(RefreshTest, ResetStampRebuildsOnlyWhatDiffersEvenWithTheSameStamp) {
    SetCount(OFS_TEMPERATURE_COUNT, 2);
    Connect(5);
    ASSERT_EQ(RefreshWeather(), 1);
    int pressure = Changes(LIST_PRESSURE), temperature = Changes(LIST_TEMPERATURE);
    StoreU16(AircraftBlock() + OFS_PRESSURE, 10130);
    Refresh.LastStamp = 0;  // as after an edit
    EXPECT_EQ(RefreshWeather(), 1);
    EXPECT_GT(Changes(LIST_PRESSURE), pressure);
    EXPECT_EQ(Changes(LIST_TEMPERATURE), temperature);
}

// The count is part of the change check: a list whose count moves while its layer bytes
// stay equal (the layers were there already, or are left behind) shows the new count.
TEST_F(RefreshTest, AListFollowsItsCountWhenOnlyTheCountChanges) {
    SetCount(OFS_TEMPERATURE_COUNT, 3);
    SetCount(OFS_WIND_COUNT, 3);
    Connect(5);
    ASSERT_EQ(RefreshWeather(), 1);
    struct Case {
        int32_t Count;
        size_t Rows;  // layer rows and the closing row
    } cases[] = {{8, 9}, {3, 4}, {1, 2}, {0, 1}, {2, 3}, {40, TEMPERATURE_CAPACITY + 1}};
    uint32_t stamp = 5;
    for (const Case& c : cases) {
        SetCount(OFS_TEMPERATURE_COUNT, c.Count);
        SetStamp(++stamp);
        ASSERT_EQ(RefreshWeather(), 1) << c.Count;
        EXPECT_EQ(Rows(LIST_TEMPERATURE), c.Rows) << c.Count;
        EXPECT_EQ(Rows(LIST_WINDS), 4u) << "the other lists stay as they were";
    }
}

// With count 0 only the closing row shows. Raising the count to 2 over bytes that were already
// there must still add the two layer rows.
TEST_F(RefreshTest, AListShowingNoLayerIsRebuiltWhenLayersArrive) {
    SetCount(OFS_CLOUD_COUNT, 0);
    Connect(5);
    ASSERT_EQ(RefreshWeather(), 1);
    EXPECT_EQ(Rows(LIST_CLOUD), 1u);
    SetCount(OFS_CLOUD_COUNT, 2);  // the layers' bytes were there already
    SetStamp(6);
    ASSERT_EQ(RefreshWeather(), 1);
    EXPECT_EQ(Rows(LIST_CLOUD), 3u);
}

// After a not-connected refresh every list is rebuilt, even under the same stamp. Expected rows in
// list order: visibility 1+1 upper+1 = 3, pressure 1, temperature 2+1 = 3, station 1, cloud 1+1 =
// 2, winds 3+1 = 4.
TEST_F(RefreshTest, TheFirstConnectedRefreshAfterNotConnectedRebuildsEveryList) {
    SetCount(OFS_UPPER_VISIBILITY_COUNT, 1);
    SetCount(OFS_TEMPERATURE_COUNT, 2);
    SetCount(OFS_CLOUD_COUNT, 1);
    SetCount(OFS_WIND_COUNT, 3);
    Connect(5);
    ASSERT_EQ(RefreshWeather(), 1);
    // The link fails once: every list drops to its row 0.
    FakeScriptSends(LINK_TRIES, FAKE_SEND_FAIL);
    ASSERT_EQ(RefreshWeather(), 1);
    ASSERT_EQ(Refresh.CurrentMode, MODE_NOT_CONNECTED);
    for (int32_t kind = 0; kind < LIST_COUNT; kind++) ASSERT_EQ(Rows(kind), 1u);
    // The module answers again with the same stamp and the same data.
    EXPECT_EQ(RefreshWeather(), 1);
    EXPECT_EQ(Refresh.CurrentMode, MODE_AIRCRAFT);
    const size_t expected[LIST_COUNT] = {3, 1, 3, 1, 2, 4};
    for (int32_t kind = 0; kind < LIST_COUNT; kind++) EXPECT_EQ(Rows(kind), expected[kind]) << kind;
    EXPECT_EQ(RefreshWeather(), 0) << "from then on the stamp test holds again";
}

// In station mode the requested-weather area is the one shown, with its own stamp. A new runway
// byte arrives together with a stamp raised from 5 to 6.
TEST_F(RefreshTest, ANewRunwayReplyRebuildsTheStationList) {
    std::memcpy(Exchange.Request.Bytes + SRQ_ICAO, "EGLL", 4);
    Refresh.CurrentMode = MODE_STATION;
    uint8_t* requested = Space.Bytes + AREA_REQUESTED_WEATHER;
    std::memcpy(requested + OFS_ICAO, "EGLL", 4);
    StoreU32(requested + OFS_TIMESTAMP, 5);
    StartSimulator();
    ASSERT_EQ(TryConnect(), 1);
    ASSERT_EQ(RefreshWeather(), 1);
    EXPECT_EQ(Fake.Title, "Cumora: Local weather at station  ICAO=EGLL");
    int station = Changes(LIST_STATION);
    Space.Bytes[AREA_RUNWAY_REQUEST + RWY_DEPARTURE] = 9;
    StoreU32(requested + OFS_TIMESTAMP, 6);
    ASSERT_EQ(RefreshWeather(), 1);
    EXPECT_GT(Changes(LIST_STATION), station);
    // Column 5 is Dep Rwys, and runway number 9 prints as "09".
    EXPECT_EQ(FakeListOf(List(LIST_STATION))->Rows[0][5].substr(0, 2), "09");
}

// A stamp of 0 switches the mode to no-weather, yet the block is still shown. Each refresh returns
// 1, and the source mode stays aircraft.
TEST_F(RefreshTest, StampZeroShowsNoWeatherAndKeepsRefreshing) {
    SetCount(OFS_TEMPERATURE_COUNT, 1);
    Connect(0);
    EXPECT_EQ(RefreshWeather(), 1);
    EXPECT_EQ(Refresh.CurrentMode, MODE_NO_WEATHER);
    EXPECT_EQ(Fake.Title, "Cumora: No weather to show!");
    EXPECT_EQ(Rows(LIST_TEMPERATURE), 2u) << "the block is shown as it came";
    EXPECT_EQ(RefreshWeather(), 1);
    EXPECT_EQ(Exchange.SourceMode, MODE_AIRCRAFT);
}

// While busy, refresh returns at once. No title is set, commands stay disabled, and the lists keep
// no rows at all, unlike the single row 0 of not-connected mode.
TEST_F(RefreshTest, BusyRefreshDoesNothing) {
    Shell.Busy = true;
    int titles = Fake.TitleSets;
    EXPECT_EQ(RefreshWeather(), 0);
    EXPECT_EQ(Fake.TitleSets, titles);
    EXPECT_FALSE(Shell.CommandsEnabled);
    EXPECT_EQ(Rows(LIST_PRESSURE), 0u);
}

// Selecting the temperature list makes it the remembered list. Each later refresh hands focus back
// to it and selects the row the user last focused there.
TEST_F(RefreshTest, FocusAndSelectionGoBackToTheRememberedListAndRow) {
    SetCount(OFS_TEMPERATURE_COUNT, 3);
    Connect(5);
    ASSERT_EQ(RefreshWeather(), 1);
    FakeList* temperature = FakeListOf(List(LIST_TEMPERATURE));
    EditListEntry(LIST_TEMPERATURE, ACTION_SELECT);
    temperature->FocusedRow = 2;  // the user moved down
    StoreU16(AircraftBlock() + OFS_PRESSURE, 1);
    SetStamp(6);
    ASSERT_EQ(RefreshWeather(), 1);
    EXPECT_EQ(Shell.CurrentList, LIST_TEMPERATURE);
    EXPECT_EQ(Fake.Focus, List(LIST_TEMPERATURE));
    EXPECT_EQ(temperature->SelectedRow, 2) << "an unchanged list keeps its focused row";

    StoreU16(AircraftBlock() + OFS_TEMPERATURES, 7);
    SetStamp(7);
    ASSERT_EQ(RefreshWeather(), 1);
    EXPECT_EQ(temperature->SelectedRow, 2) << "a changed list keeps the user's row";
    EXPECT_EQ(temperature->FocusedRow, 2);

    // Count 1 leaves rows 0 and 1 (layer and closing row), so the focused row 2 no longer exists
    // and the last row, 1, is selected.
    SetCount(OFS_TEMPERATURE_COUNT, 1);
    SetStamp(8);
    ASSERT_EQ(RefreshWeather(), 1);
    EXPECT_EQ(temperature->SelectedRow, 1) << "the user's row has gone: the last row";
    EXPECT_EQ(temperature->FocusedRow, 1);
}

}  // namespace
