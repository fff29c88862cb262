// The side view pane in the main window: its place beside the lists and the View menu's
// item kept in the settings, a layout built only when the picture or the pane changed, the
// hovered layer's tooltip, a click selecting the row in its list, a double-click editing it
// as Enter does, and the keys; the top lists' least height when their columns overflow.
#include "display/side_view_pane.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "display/placement_store.h"
#include "display/row_format.h"
#include "display/screen_geometry.h"
#include "editing/edit_dialog.h"
#include "platform/fake/fake_dialog.h"
#include "tests/display/app_fixture.h"

namespace {

constexpr WindowHandle PANE = 90;

// What the pane asked of its window.
struct PaneWindow {
    int Creations = 0;
    int Invalidations = 0;
    int Destructions = 0;
    bool Shown = false;
    int32_t X = 0, Y = 0, Width = 0, Height = 0;
};
PaneWindow Pane;

WindowHandle CreatePane(WindowHandle) {
    Pane.Creations++;
    return PANE;
}
void PlacePane(WindowHandle, int32_t x, int32_t y, int32_t width, int32_t height) {
    Pane.X = x;
    Pane.Y = y;
    Pane.Width = width;
    Pane.Height = height;
}
void ShowPane(WindowHandle, bool shown) { Pane.Shown = shown; }
void InvalidatePane(WindowHandle) { Pane.Invalidations++; }
void DestroyPane(WindowHandle) { Pane.Destructions++; }

struct Rect {
    int32_t X, Y, Width, Height;
    bool operator==(const Rect&) const = default;
};

class SideViewPaneTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        FakeDialogReset();
        Pane = PaneWindow{};
        SidePane.Calls = {CreatePane, PlacePane, ShowPane, InvalidatePane, DestroyPane};
    }

    // Created and laid out, with the pane at its place and its size told back to it.
    void Open() {
        CreateMainWindow();
        MainWindowResized(false);
        SideViewPaneResized(Pane.Width, Pane.Height, Fake.Dpi);
    }
    // The aircraft's weather holds one rain cloud and one wind, and a refresh read it. The
    // global weather at the aircraft, so its layers may be edited.
    void ConnectWithWeather(uint32_t stamp) {
        std::memcpy(AircraftBlock() + OFS_ICAO, "GLOB", 4);
        StorePressureRecord(AircraftBlock() + OFS_PRESSURE, {16211, -24});
        StoreVisibilityLayer(AircraftBlock() + OFS_BASE_VISIBILITY, {500, -10, 300, 0});
        StoreCloudLayer(AircraftBlock() + OFS_CLOUDS,
                        {1500, 600, 50, 6, 8, 3, 2, 200, PRECIPITATION_RAIN, 4, 7, 0});
        SetCount(OFS_CLOUD_COUNT, 1);
        StoreWindLayer(AircraftBlock() + OFS_WINDS, {2000, 25, 35, 8192, 0, 0, 0, 0, 0});
        SetCount(OFS_WIND_COUNT, 1);
        SetStamp(stamp);
        StartSimulator();
        SupervisionTick(TIMER_REFRESH_DUE);
        ASSERT_EQ(Connection.SimulatorWindow, SIMULATOR);
        RefreshWeather();
    }
    // The centre of the first shape of kind; of a haze band, which lies under the clouds,
    // its left end (the strip left of the clouds).
    SidePoint CentreOf(SideShapeKind kind) const {
        for (int32_t i = 0; i < SidePane.Layout.Count; i++)
            if (SidePane.Layout.Shapes[i].Kind == kind) {
                const SideRect& box = SidePane.Layout.Shapes[i].Box;
                const int32_t x = kind == SHAPE_HAZE_BAND ? box.Left + 2 : (box.Left + box.Right) / 2;
                return {x, (box.Top + box.Bottom) / 2};
            }
        ADD_FAILURE() << "no shape of kind " << kind;
        return {-1, -1};
    }
    Rect ListRect(int32_t kind) const {
        const FakeList* l = FakeListOf(List(kind));
        return {l->X, l->Y, l->Width, l->Height};
    }
};

TEST_F(SideViewPaneTest, ShownTheListsShareWhatThePaneLeavesAndHiddenTheyLieAsWithoutIt) {
    // Without the pane: the places the lists had before it existed.
    SidePane.Calls = {};
    CreateMainWindow();
    MainWindowResized(false);
    Rect without[LIST_COUNT];
    for (int32_t kind = 0; kind < LIST_COUNT; kind++) without[kind] = ListRect(kind);
    ResetProgramState();
    FakeUiReset();
    SidePane.Calls = {CreatePane, PlacePane, ShowPane, InvalidatePane, DestroyPane};

    struct Case {
        int32_t Dpi, ClientWidth;
        Rect Pane;
    } cases[] = {
        {96, 889, {589, 0, 300, 556}},
        {144, 1400, {950, 0, 450, 556}},
        {96, 500, {275, 0, 225, 556}},  // a narrow window: the pane takes at most 45 %
    };
    for (const Case& c : cases) {
        ResetProgramState();
        FakeUiReset();
        SidePane.Calls = {CreatePane, PlacePane, ShowPane, InvalidatePane, DestroyPane};
        Fake.Dpi = c.Dpi;
        Fake.ClientWidth = c.ClientWidth;
        CreateMainWindow();
        MainWindowResized(false);
        EXPECT_TRUE(Pane.Shown) << c.ClientWidth;
        EXPECT_EQ((Rect{Pane.X, Pane.Y, Pane.Width, Pane.Height}), c.Pane) << c.ClientWidth;
        for (int32_t kind = 0; kind < LIST_COUNT; kind++) {
            const ListPlace p =
                ListPlaceInClient(static_cast<ListKind>(kind), c.ClientWidth - c.Pane.Width, 556, c.Dpi);
            EXPECT_EQ(ListRect(kind), (Rect{p.X, p.Y, p.Width, p.Height})) << kind;
        }
    }

    // The View menu's item hides it: the lists lie exactly as without the pane, and the
    // choice is kept for the next start.
    ResetProgramState();
    FakeUiReset();
    SidePane.Calls = {CreatePane, PlacePane, ShowPane, InvalidatePane, DestroyPane};
    CreateMainWindow();
    EXPECT_TRUE(MenuChecked(IDM_SIDE_VIEW));
    MainWindowCommand(IDM_SIDE_VIEW);
    EXPECT_FALSE(MenuChecked(IDM_SIDE_VIEW));
    EXPECT_FALSE(Pane.Shown);
    for (int32_t kind = 0; kind < LIST_COUNT; kind++) EXPECT_EQ(ListRect(kind), without[kind]) << kind;
    char path[SETTINGS_PATH_CAPACITY];
    ASSERT_TRUE(SettingsFilePath(path, sizeof path));
    EXPECT_EQ(FakeProfileValue(path, SETTINGS_SECTION, SIDE_VIEW_SETTINGS_KEY), "0");
    MainWindowClosing();
    EXPECT_EQ(Pane.Destructions, 1);

    ResetProgramState();
    SidePane.Calls = {CreatePane, PlacePane, ShowPane, InvalidatePane, DestroyPane};
    CreateMainWindow();
    MainWindowResized(false);
    EXPECT_FALSE(MenuChecked(IDM_SIDE_VIEW));
    EXPECT_FALSE(Pane.Shown);
    for (int32_t kind = 0; kind < LIST_COUNT; kind++) EXPECT_EQ(ListRect(kind), without[kind]) << kind;
    MainWindowCommand(IDM_SIDE_VIEW);
    EXPECT_TRUE(Pane.Shown);
    EXPECT_EQ(FakeProfileValue(path, SETTINGS_SECTION, SIDE_VIEW_SETTINGS_KEY), "1");
}

TEST_F(SideViewPaneTest, TheDefaultWindowIsWiderByThePane) {
    Fake.Dpi = 144;
    Fake.WorkAreas = {{0, 0, 3000, 2000}};
    CreateMainWindow();
    ASSERT_EQ(Fake.Moves.size(), 1u);
    EXPECT_EQ(Fake.Moves[0].Width, ScaleForDpi(MAIN_WINDOW_WIDTH + SIDE_VIEW_PANE_WIDTH, 144));
    EXPECT_EQ(Fake.Moves[0].Height, MAIN_WINDOW_HEIGHT * 3 / 2);
}

// The state at start is all zero bytes, so the program's copy (some 20 KB) takes no room in
// the file: a member starting at -1 or true would put all of it there.
TEST(SideViewPaneState, StartsAsZeroBytes) {
    static const SideViewPaneState fresh{};
    static const unsigned char zero[sizeof fresh] = {};
    EXPECT_EQ(std::memcmp(&fresh, zero, sizeof fresh), 0);
}

TEST_F(SideViewPaneTest, ALayoutIsBuiltOnlyWhenThePictureOrThePaneChanged) {
    Open();
    const int32_t atStart = SidePane.Builds;
    ConnectWithWeather(7);
    EXPECT_EQ(SidePane.Builds, atStart + 1);
    EXPECT_EQ(SidePane.Layout.Shapes[0].Kind, SHAPE_SCALE_TICK);
    const int invalidated = Pane.Invalidations;

    // Each step writes a byte of the aircraft's block (none for -1) and a stamp.
    struct Step {
        const char* What;
        int32_t Offset;
        uint8_t Value;
        uint32_t Stamp;
        int NewBuilds;
    } steps[] = {
        {"the same stamp", -1, 0, 7, 0},
        {"a new stamp, same weather", -1, 0, 8, 0},
        {"a byte the picture does not read (the cloud's deviation)", OFS_CLOUDS + 4, 99, 9, 0},
        {"the cloud's cover", OFS_CLOUDS + 6, 8, 10, 1},
        {"no weather", -1, 0, 0, 1},
    };
    for (const Step& step : steps) {
        const int32_t builds = SidePane.Builds;
        const int invalidations = Pane.Invalidations;
        if (step.Offset >= 0) AircraftBlock()[step.Offset] = step.Value;
        SetStamp(step.Stamp);
        RefreshWeather();
        EXPECT_EQ(SidePane.Builds - builds, step.NewBuilds) << step.What;
        EXPECT_EQ(Pane.Invalidations - invalidations, step.NewBuilds) << step.What;
    }
    EXPECT_GT(Pane.Invalidations, invalidated);
    ASSERT_EQ(SidePane.Layout.Count, 1);
    EXPECT_EQ(SidePane.Layout.Shapes[0].Kind, SHAPE_NO_WEATHER);
    EXPECT_STREQ(SidePane.NoWeatherText, "No weather to show!");

    // The same size and DPI build nothing; another size or DPI builds once.
    int32_t builds = SidePane.Builds;
    SideViewPaneResized(SidePane.Size.Width, SidePane.Size.Height, SidePane.Size.Dpi);
    EXPECT_EQ(SidePane.Builds, builds);
    SideViewPaneResized(SidePane.Size.Width, SidePane.Size.Height, 144);
    EXPECT_EQ(SidePane.Builds, builds + 1);
    EXPECT_GT(SidePane.Layout.TextHeight, 13);

    // Not connected: the lists' text.
    StopSimulator();
    SupervisionTick(TIMER_AUTOREFRESH);
    RefreshWeather();
    EXPECT_TRUE(Refresh.ListsShowNotConnected);
    const std::string text = SidePane.NoWeatherText;
    EXPECT_TRUE(text == MODE_TEXTS[MODE_NOT_CONNECTED] || text == NOT_ANSWERING_TEXT) << text;
}

// With a window that paints parts, a rebuild asks it to paint anew only where shapes moved.
std::vector<SideViewParts> Redrawn;
void RedrawPane(WindowHandle, const SideViewParts& parts) { Redrawn.push_back(parts); }

TEST_F(SideViewPaneTest, ARebuildPaintsAnewOnlyWhereShapesMoved) {
    SidePane.Calls.Redraw = RedrawPane;
    Open();
    ConnectWithWeather(7);
    Redrawn.clear();
    const int invalidated = Pane.Invalidations;
    const auto cloud = [] {
        for (int32_t i = 0; i < SidePane.Layout.Count; i++)
            if (SidePane.Layout.Shapes[i].Kind == SHAPE_CLOUD_BAND) return SidePane.Layout.Shapes[i].Box;
        return SideRect{};
    };
    const SideRect before = cloud();
    AircraftBlock()[OFS_CLOUDS + 6] = 8;  // the cloud's cover
    SetStamp(8);
    RefreshWeather();
    ASSERT_EQ(Redrawn.size(), 1u);
    EXPECT_EQ(Pane.Invalidations, invalidated);
    const SideViewParts parts = Redrawn[0];
    const SideRect after = cloud();
    int64_t area = 0;
    for (int32_t i = 0; i < parts.Count; i++)
        area += static_cast<int64_t>(parts.Parts[i].Right - parts.Parts[i].Left) *
                (parts.Parts[i].Bottom - parts.Parts[i].Top);
    for (const SideRect& box : {before, after}) {
        bool covered = false;
        for (int32_t i = 0; i < parts.Count; i++) {
            const SideRect& part = parts.Parts[i];
            covered = covered || (part.Left <= box.Left && part.Top <= box.Top && part.Right >= box.Right &&
                                  part.Bottom >= box.Bottom);
        }
        EXPECT_TRUE(covered);
    }
    EXPECT_LT(area, static_cast<int64_t>(SidePane.Size.Width) * SidePane.Size.Height / 2)
        << "not the whole pane";

    // The same picture paints nothing; no weather, all of the pane.
    SetStamp(9);
    RefreshWeather();
    EXPECT_EQ(Redrawn.size(), 1u);
    SetStamp(0);
    RefreshWeather();
    ASSERT_EQ(Redrawn.size(), 2u);
    ASSERT_EQ(Redrawn[1].Count, 1);
    EXPECT_EQ(Redrawn[1].Parts[0], (SideRect{0, 0, SidePane.Size.Width, SidePane.Size.Height}));

    // Not connected: the same shape with another text, painted anew.
    StopSimulator();
    SupervisionTick(TIMER_AUTOREFRESH);
    RefreshWeather();
    EXPECT_STRNE(SidePane.NoWeatherText, MODE_TEXTS[MODE_NO_WEATHER]);
    EXPECT_EQ(Pane.Invalidations, invalidated + 1);
}

TEST_F(SideViewPaneTest, HoveringALayerGivesItsRowsTextsAndAClickSelectsTheRowInItsList) {
    Open();
    ConnectWithWeather(7);
    const SidePoint cloud = CentreOf(SHAPE_CLOUD_BAND);
    EXPECT_TRUE(SideViewPaneHover(cloud.X, cloud.Y));
    EXPECT_FALSE(SideViewPaneHover(cloud.X + 1, cloud.Y)) << "the same layer";
    char tip[SIDE_VIEW_TIP_CAPACITY];
    ASSERT_TRUE(SideViewTipText(tip, sizeof tip));
    std::string expected = "Cloud 0";
    for (int32_t column = 1; column < LIST_COLUMNS[LIST_CLOUD].Count; column++) {
        std::string cell = FakeListOf(List(LIST_CLOUD))->Rows[0][column];
        cell.erase(0, cell.find_first_not_of(' '));
        expected += std::string("\r\n") + LIST_COLUMNS[LIST_CLOUD].Columns[column].Header + ": " + cell;
    }
    EXPECT_EQ(tip, expected);
    // A buffer too small is cut, terminated.
    char small[10];
    ASSERT_TRUE(SideViewTipText(small, sizeof small));
    EXPECT_STREQ(small, "Cloud 0\r\n");

    SideViewPaneMouseLeft();
    EXPECT_FALSE(SideViewTipText(tip, sizeof tip));
    EXPECT_STREQ(tip, "");
    // The scale stands for no row.
    EXPECT_FALSE(SideViewPaneHover(1, SidePane.Layout.Plot.Top + 1));
    EXPECT_FALSE(SideViewTipText(tip, sizeof tip));

    struct Case {
        SideShapeKind Kind;
        ListKind List;
    } cases[] = {
        {SHAPE_CLOUD_BAND, LIST_CLOUD},
        {SHAPE_PRECIPITATION, LIST_CLOUD},
        {SHAPE_WIND_BARB, LIST_WINDS},
        {SHAPE_HAZE_BAND, LIST_VISIBILITY},
    };
    for (const Case& c : cases) {
        EditListEntry(LIST_PRESSURE, ACTION_SELECT);
        const SidePoint point = CentreOf(c.Kind);
        EXPECT_TRUE(SideViewPaneClicked(point.X, point.Y)) << c.Kind;
        EXPECT_EQ(Shell.CurrentList, c.List) << c.Kind;
        EXPECT_EQ(Fake.Focus, List(c.List)) << c.Kind;
        EXPECT_EQ(FakeListOf(List(c.List))->SelectedRow, 0) << c.Kind;
    }
    EXPECT_FALSE(SideViewPaneClicked(1, SidePane.Layout.Plot.Top + 1));
    EXPECT_TRUE(FakeDialog.Runs.empty()) << "a click opens no dialog";
}

// A refresh that changes only what the picture does not draw builds nothing, yet the
// tooltip formats the row from the new block, as the list does.
TEST_F(SideViewPaneTest, TheTooltipFollowsABlockThatChangedOnlyWhatThePictureDoesNotDraw) {
    Open();
    ConnectWithWeather(7);
    const SidePoint cloud = CentreOf(SHAPE_CLOUD_BAND);
    ASSERT_TRUE(SideViewPaneHover(cloud.X, cloud.Y));
    const auto devCell = [this] {
        std::string cell = FakeListOf(List(LIST_CLOUD))->Rows[0][3];
        return cell.erase(0, cell.find_first_not_of(' '));
    };
    ASSERT_STREQ(LIST_COLUMNS[LIST_CLOUD].Columns[3].Header, "Dev");
    const std::string before = devCell();
    const int32_t builds = SidePane.Builds;
    const int invalidations = Pane.Invalidations;
    AircraftBlock()[OFS_CLOUDS + 4] = 99;  // the cloud's deviation
    SetStamp(8);
    RefreshWeather();
    EXPECT_EQ(SidePane.Builds, builds);
    EXPECT_EQ(Pane.Invalidations, invalidations);

    const std::string dev = devCell();
    ASSERT_NE(dev, before);
    char tip[SIDE_VIEW_TIP_CAPACITY];
    ASSERT_TRUE(SideViewTipText(tip, sizeof tip));
    EXPECT_NE(std::string(tip).find("\r\nDev: " + dev + "\r\n"), std::string::npos) << tip;
}

// A rebuild moves every shape (a resize changes the scale's ticks, another layer adds
// shapes before it): the keyboard stays on its layer, and a layer or hovered row that is
// gone is let go.
TEST_F(SideViewPaneTest, ARebuildKeepsTheKeyboardOnItsLayerAndLetsGoOfRowsThatAreGone) {
    Open();
    ConnectWithWeather(7);
    MainWindowListKey(List(LIST_CLOUD), VK_TAB_KEY);
    ASSERT_EQ(Fake.Focus, PANE);
    while (SidePane.Layout.Shapes[SidePane.KeyShape].Kind != SHAPE_WIND_BARB)
        ASSERT_TRUE(SideViewPaneKey(0x28, false));
    const SidePoint barb = CentreOf(SHAPE_WIND_BARB);
    ASSERT_TRUE(SideViewPaneHover(barb.X, barb.Y));
    ASSERT_EQ(SidePane.HoveredList, LIST_WINDS);

    // What keeps the keyboard's layer: its list, row and kind of shape at its new index.
    const auto expectOnTheBarb = [](const char* what, int32_t before) {
        ListKind list = LIST_NONE;
        int32_t row = -1;
        ASSERT_TRUE(SideViewKeyLayer(&list, &row)) << what;
        EXPECT_NE(SidePane.KeyShape, before) << what << ": the shapes moved";
        EXPECT_EQ(SidePane.Layout.Shapes[SidePane.KeyShape].Kind, SHAPE_WIND_BARB) << what;
        EXPECT_EQ(list, LIST_WINDS) << what;
        EXPECT_EQ(row, 0) << what;
        EXPECT_EQ(SidePane.HoveredList, LIST_WINDS) << what << ": the hovered row is still drawn";
        EXPECT_EQ(SidePane.HoveredRow, 0) << what;
    };
    int32_t before = SidePane.KeyShape;
    SideViewPaneResized(SidePane.Size.Width, SidePane.Size.Height / 3, SidePane.Size.Dpi);
    expectOnTheBarb("a lower pane, fewer ticks", before);

    before = SidePane.KeyShape;
    StoreWindLayer(AircraftBlock() + OFS_WINDS + WIND_LAYER_SIZE, {6000, 40, 0, 16384, 0, 0, 0, 0, 0});
    SetCount(OFS_WIND_COUNT, 2);
    SetStamp(8);
    RefreshWeather();
    expectOnTheBarb("a second wind layer", before);

    // No wind left: the keyboard stands on nothing, the tooltip tells of nothing.
    SetCount(OFS_WIND_COUNT, 0);
    SetStamp(9);
    RefreshWeather();
    ListKind list = LIST_NONE;
    int32_t row = -1;
    EXPECT_FALSE(SideViewKeyLayer(&list, &row));
    SideRect box;
    EXPECT_FALSE(SideViewKeyBox(&box));
    char tip[SIDE_VIEW_TIP_CAPACITY];
    EXPECT_FALSE(SideViewTipText(tip, sizeof tip)) << tip;
    // Down then finds the first layer again.
    ASSERT_TRUE(SideViewPaneKey(0x28, false));
    EXPECT_TRUE(SideViewKeyLayer(&list, &row));
    EXPECT_EQ(list, LIST_VISIBILITY);
}

TEST_F(SideViewPaneTest, ADoubleClickEditsTheLayerWithTheListsOwnGuards) {
    Open();
    ConnectWithWeather(7);
    const SidePoint cloud = CentreOf(SHAPE_CLOUD_BAND);
    MainWindowSideViewDoubleClicked(cloud.X, cloud.Y);
    ASSERT_EQ(FakeDialog.Runs.size(), 1u);
    EXPECT_EQ(FakeDialog.Runs[0].TemplateName, EditTemplateName(LIST_CLOUD));
    EXPECT_EQ(Shell.CurrentList, LIST_CLOUD);

    // After a command changed the module's weather nothing shown may be edited: the Enter
    // key edits nothing, nor does a double-click.
    Refresh.ShownMode = MODE_NO_WEATHER;
    MainWindowSideViewDoubleClicked(cloud.X, cloud.Y);
    EXPECT_EQ(FakeDialog.Runs.size(), 1u);
}

TEST_F(SideViewPaneTest, TabReachesThePaneAfterTheLastListAndItsKeysStepSelectAndEdit) {
    Open();
    ConnectWithWeather(7);
    MainWindowListKey(List(LIST_CLOUD), VK_TAB_KEY);
    EXPECT_EQ(Fake.Focus, PANE);
    ASSERT_TRUE(SidePane.KeyOn);
    EXPECT_EQ(SidePane.Layout.Shapes[SidePane.KeyShape].List, LIST_VISIBILITY)
        << "the first layer in the picture";
    SideRect box;
    EXPECT_TRUE(SideViewKeyBox(&box));

    // Down steps through every shape that stands for a row and comes round again.
    const int32_t first = SidePane.KeyShape;
    int steps = 0;
    do {
        ASSERT_TRUE(SideViewPaneKey(0x28, false));
        const SideShape& shape = SidePane.Layout.Shapes[SidePane.KeyShape];
        EXPECT_TRUE(IsListKind(shape.List)) << shape.Kind;
        steps++;
    } while (SidePane.KeyShape != first && steps < SIDE_VIEW_CAPACITY);
    EXPECT_GT(steps, 4);
    ASSERT_TRUE(SideViewPaneKey(0x26, false));
    EXPECT_NE(SidePane.KeyShape, first);

    // Space selects the layer's row; Enter edits it.
    while (SidePane.Layout.Shapes[SidePane.KeyShape].Kind != SHAPE_WIND_BARB) SideViewPaneKey(0x28, false);
    EXPECT_TRUE(SideViewPaneKey(0x20, false));
    EXPECT_EQ(Fake.Focus, List(LIST_WINDS));
    EXPECT_TRUE(FakeDialog.Runs.empty());
    EXPECT_TRUE(MainWindowSideViewKey(VK_ENTER_KEY, false));
    ASSERT_EQ(FakeDialog.Runs.size(), 1u);
    EXPECT_EQ(FakeDialog.Runs[0].TemplateName, EditTemplateName(LIST_WINDS));

    // Tab leaves for the first list, Shift+Tab for the last; Shift+Tab from the first comes back.
    EXPECT_TRUE(SideViewPaneKey(VK_TAB_KEY, false));
    EXPECT_EQ(Fake.Focus, List(LIST_PRESSURE));
    EXPECT_TRUE(SideViewPaneKey(VK_TAB_KEY, true));
    EXPECT_EQ(Fake.Focus, List(LIST_CLOUD));
    Fake.ShiftDown = true;
    MainWindowListKey(List(LIST_PRESSURE), VK_TAB_KEY);
    EXPECT_EQ(Fake.Focus, PANE);
    EXPECT_FALSE(SideViewPaneKey(65, false));

    // Hidden, Tab goes round the lists alone.
    MainWindowCommand(IDM_SIDE_VIEW);
    Fake.ShiftDown = false;
    MainWindowListKey(List(LIST_CLOUD), VK_TAB_KEY);
    EXPECT_EQ(Fake.Focus, List(LIST_PRESSURE));
}

// At 144 DPI on a screen 800 pixels high the top lists were 91 per mille of about 700
// pixels: their header, one row and a horizontal scroll bar did not fit, and the Station
// list's row lay behind the scroll bar.
TEST(TopListsHeight, TheTopListsHoldARowAndAScrollBarWhenTheirColumnsOverflow) {
    struct Case {
        int32_t Dpi, Width, Height;
        int32_t TopHeight;  // of Pressure and Station
    } cases[] = {
        {96, 889, 556, 50},                        // the columns fit: per mille
        {96, 1000, 1000, 91},                      // per mille
        {144, 1270, 700, 96},                      // Station's columns overflow: 64 at 96 DPI scaled
        {144, 820, 700, 96},                       // beside the side view
        {144, 2000, 700, 63},                      // wide enough: per mille
        {96, 600, 700, 64},   {96, 600, 150, 30},  // a client area too low: a fifth of it
    };
    for (const Case& c : cases) {
        const ListPlace station = ListPlaceInClient(LIST_STATION, c.Width, c.Height, c.Dpi);
        const ListPlace pressure = ListPlaceInClient(LIST_PRESSURE, c.Width, c.Height, c.Dpi);
        EXPECT_EQ(station.Height, c.TopHeight) << c.Dpi << " " << c.Width << "x" << c.Height;
        EXPECT_EQ(pressure.Height, c.TopHeight) << c.Dpi << " " << c.Width << "x" << c.Height;
        // The lists below begin where the top ones end, and end where they ended.
        for (ListKind below : {LIST_VISIBILITY, LIST_WINDS}) {
            const ListPlace place = ListPlaceInClient(below, c.Width, c.Height, c.Dpi);
            const ListPlace perMille = ListPlaceInClient(below, c.Width, c.Height);
            EXPECT_EQ(place.Y, c.TopHeight) << below;
            EXPECT_EQ(place.Y + place.Height, perMille.Y + perMille.Height) << below;
            EXPECT_EQ(place.X, perMille.X);
            EXPECT_EQ(place.Width, perMille.Width);
        }
        for (ListKind other : {LIST_TEMPERATURE, LIST_CLOUD}) {
            const ListPlace place = ListPlaceInClient(other, c.Width, c.Height, c.Dpi);
            const ListPlace perMille = ListPlaceInClient(other, c.Width, c.Height);
            EXPECT_EQ(place.Y, perMille.Y);
            EXPECT_EQ(place.Height, perMille.Height);
        }
    }
}

}  // namespace
