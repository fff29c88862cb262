// What keeps an edit from writing a block it should not: a dialog that ended without its
// OK, a link that was dropped or reopened while the dialog or the confirmation box was
// open, and a block that stopped being editable meanwhile.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "resources/dialog_ids.h"
#include "tests/editing/editing_fixture.h"

namespace {

constexpr WindowHandle RESTARTED_SIMULATOR = 78;

// One layer or more in every list, the global weather at the aircraft.
void FillSomeWeather() {
    WeatherBlock& b = Exchange.CurrentBlock;
    std::memcpy(b.Bytes + OFS_ICAO, "GLOB", 4);
    StoreU32(b.Bytes + OFS_TIMESTAMP, 41);
    StorePressureRecord(b.Bytes + OFS_PRESSURE, {16213, 2});
    StoreVisibilityLayer(b.Bytes + OFS_BASE_VISIBILITY, {1500, -100, 5, 0});
    StoreVisibilityLayer(UpperVisibilityAt(b, 0), {6000, 1500, 1500, 0});
    SetCount(OFS_UPPER_VISIBILITY_COUNT, 1);
    StoreTemperatureLayer(TemperatureAt(b, 0), {0, 15, 6, 8});
    StoreTemperatureLayer(TemperatureAt(b, 1), {1500, 5, 2, -1});
    SetCount(OFS_TEMPERATURE_COUNT, 2);
    StoreCloudLayer(CloudAt(b, 0), {2000, 1000, 100, 5, 3, 2, 1, -100, 2, 3, 4, 0});
    SetCount(OFS_CLOUD_COUNT, 1);
    StoreWindLayer(WindAt(b, 0), {1000, 20, 5, 16384, 2, 1, 8192, 0, 300});
    StoreWindLayer(WindAt(b, 1), {3000, 30, 0, 49152, 0, 3, 0, 0, 0});
    SetCount(OFS_WIND_COUNT, 2);
}

// A field of each list's dialog and a text that changes what the row holds.
struct TypedField {
    int32_t ControlId;
    const char* Text;
};
TypedField ChangingField(ListKind list) {
    switch (list) {
        case LIST_VISIBILITY:
            return {IDC_VIS_RANGE, "2.5"};
        case LIST_PRESSURE:
            return {IDC_PRS_QNH, "990"};
        case LIST_TEMPERATURE:
            return {IDC_TMP_DAY, "21"};
        case LIST_STATION:
            return {IDC_STN_ICAO, "EGLL"};
        case LIST_CLOUD:
            return {IDC_CLD_COVER, "7"};
        default:
            return {IDC_WND_SPEED, "44"};
    }
}

void TypeChangingField(FakeDialogState& dialog, void* list) {
    TypedField field = ChangingField(*static_cast<ListKind*>(list));
    dialog.Fields[field.ControlId] = field.Text;
}

bool SameBlock(const WeatherBlock& a, const WeatherBlock& b) {
    return std::memcmp(a.Bytes, b.Bytes, WEATHER_BLOCK_SIZE) == 0;
}

class EditGuardTest : public EditingTest {};

struct EndCase {
    const char* Name;
    ListKind List;
    EditAction Action;
    int Row;
};

// A dialog whose loop ended with 1 but not through its OK (a WM_QUIT, the owner's end)
// read no field: nothing is applied, written or chosen, and the closing steps run. Also
// after an accepted edit in the same process, whose record must not come back.
TEST_F(EditGuardTest, ADialogEndedWithoutItsOkChangesAndWritesNothing) {
    const EndCase cases[] = {
        {"TemperatureEdit", LIST_TEMPERATURE, ACTION_EDIT, 0},
        {"CloudEdit", LIST_CLOUD, ACTION_EDIT, 0},
        {"PressureEdit", LIST_PRESSURE, ACTION_EDIT, 0},
        {"VisibilityEdit", LIST_VISIBILITY, ACTION_EDIT, 1},
        {"WindsInsert", LIST_WINDS, ACTION_INSERT, 0},
        {"StationEdit", LIST_STATION, ACTION_EDIT, 0},
    };
    for (const EndCase& c : cases) {
        for (bool afterAcceptedEdit : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << c.Name << (afterAcceptedEdit ? " after an accepted edit" : ""));
            SetUp();
            FillSomeWeather();
            FillListsFromBlock();
            ListKind list = c.List;
            FakeDialog.Typing = TypeChangingField;
            FakeDialog.TypingContext = &list;
            FakeDialog.Result = PLATFORM_DIALOG_OK;
            if (afterAcceptedEdit) {
                ListKind accepted = LIST_TEMPERATURE;
                FakeDialog.TypingContext = &accepted;
                SelectRow(LIST_TEMPERATURE, 1);
                EditListEntry(LIST_TEMPERATURE, ACTION_EDIT);
                ASSERT_FALSE(WritesAt(AREA_WEATHER_BODY).empty());
                FakeDialog.TypingContext = &list;
                FillListsFromBlock();
                Writes.clear();
            }
            SelectRow(c.List, c.Row);
            const WeatherBlock before = Exchange.CurrentBlock;
            const StationRequest request = Exchange.Request;
            const WeatherMode mode = Refresh.CurrentMode;
            Refresh.LastStamp = 9;
            FakeDialog.EndsWithoutOk = true;
            const int sendsBefore = FakeKernel.Sends;

            EditListEntry(c.List, c.Action);

            ASSERT_EQ(1u, FakeDialog.Runs.size() - (afterAcceptedEdit ? 1 : 0));
            EXPECT_TRUE(SameBlock(before, Exchange.CurrentBlock));
            EXPECT_TRUE(Writes.empty());
            EXPECT_EQ(0, std::memcmp(request.Bytes, Exchange.Request.Bytes, STATION_REQUEST_SIZE));
            EXPECT_EQ(mode, Refresh.CurrentMode);
            EXPECT_EQ(9u, Refresh.LastStamp);
            EXPECT_EQ(1, FakeKernel.Sends - sendsBefore);  // the closing exchange, empty
            EXPECT_FALSE(Shell.Busy);
            EXPECT_EQ(Shell.WeatherLists[c.List], Fake.Focus);
            TearDown();
        }
    }
}

enum LinkEvent {
    SIMULATOR_RESTARTED,    // a new simulator window: the link is dropped and opened to it
    SIMULATOR_GONE,         // the window vanished: the link is dropped
    LINK_DROPPED_REOPENED,  // Disconnect, then Connect: the same window, opened anew
};

struct LinkCase {
    const char* Name;
    ListKind List;
    EditAction Action;
    int Row;
    LinkEvent Event;
};

class EditAcrossLinkChangeTest : public EditingTest, public ::testing::WithParamInterface<LinkCase> {
protected:
    std::unique_ptr<ModuleSpace> NewSpace = std::make_unique<ModuleSpace>();
    std::vector<ModuleWrite> NewWrites;  // what the restarted simulator's module received

    static void RecordNewWrite(ModuleSpace& space, uint32_t offset, uint32_t size, void* context) {
        static_cast<EditAcrossLinkChangeTest*>(context)->NewWrites.push_back(
            {offset, std::vector<uint8_t>(space.Bytes + offset, space.Bytes + offset + size)});
    }

    // What happens to the connection while the dialog or the box is open: the timer ticks
    // that run in its nested loop, whose refreshes find Busy set.
    static void ChangeLink(void* context) {
        auto* self = static_cast<EditAcrossLinkChangeTest*>(context);
        switch (self->GetParam().Event) {
            case SIMULATOR_RESTARTED:
                FakeSetTopLevelWindow(SIMULATOR_WINDOW_CLASS, RESTARTED_SIMULATOR);
                AttachInProcessModule(RESTARTED_SIMULATOR, self->NewSpace.get(), RecordNewWrite, self);
                SupervisionTick(TIMER_AUTOREFRESH);
                break;
            case SIMULATOR_GONE:
                FakeSetTopLevelWindow(SIMULATOR_WINDOW_CLASS, 0);
                SupervisionTick(TIMER_AUTOREFRESH);
                break;
            case LINK_DROPPED_REOPENED:
                DisconnectCommand();
                SupervisionTick(TIMER_POSTED_TICK);
                ConnectCommand();
                SupervisionTick(TIMER_POSTED_TICK);
                break;
        }
    }
};

TEST_P(EditAcrossLinkChangeTest, WritesNothingAndShowsTheNewWeatherNext) {
    const LinkCase& c = GetParam();
    FillSomeWeather();
    FillListsFromBlock();
    SelectRow(c.List, c.Row);
    FakeDialog.Result = PLATFORM_DIALOG_OK;
    FakeDialog.Typing = [](FakeDialogState& dialog, void* test) {
        auto* self = static_cast<EditAcrossLinkChangeTest*>(test);
        ChangeLink(self);
        TypedField field = ChangingField(self->GetParam().List);
        dialog.Fields[field.ControlId] = field.Text;
    };
    FakeDialog.TypingContext = this;
    Fake.MessageBoxResult = PLATFORM_IDYES;
    Fake.DuringMessageBox = ChangeLink;
    Fake.DuringMessageBoxContext = this;
    const WeatherBlock before = Exchange.CurrentBlock;
    Refresh.LastStamp = 41;

    EditListEntry(c.List, c.Action);

    ASSERT_EQ(c.Action == ACTION_DELETE ? 1u : 0u, Fake.MessageBoxes.size());
    switch (c.Event) {
        case SIMULATOR_RESTARTED:
            ASSERT_EQ(RESTARTED_SIMULATOR, Link.TargetWindow);
            break;
        case SIMULATOR_GONE:
            ASSERT_EQ(nullptr, Link.View);
            break;
        case LINK_DROPPED_REOPENED:
            ASSERT_EQ(SIMULATOR, Link.TargetWindow);
            ASSERT_NE(nullptr, Link.View);
            break;
    }
    EXPECT_TRUE(Writes.empty());
    EXPECT_TRUE(NewWrites.empty());
    // The block stays as the old simulator gave it; the next refresh reads the new one
    // whatever its stamp.
    EXPECT_TRUE(SameBlock(before, Exchange.CurrentBlock));
    EXPECT_EQ(0u, Refresh.LastStamp);
    EXPECT_FALSE(Shell.Busy);
}

const LinkCase LINK_CASES[] = {
    {"EditRestarted", LIST_TEMPERATURE, ACTION_EDIT, 0, SIMULATOR_RESTARTED},
    {"InsertRestarted", LIST_WINDS, ACTION_INSERT, 0, SIMULATOR_RESTARTED},
    {"DeleteRestarted", LIST_TEMPERATURE, ACTION_DELETE, 1, SIMULATOR_RESTARTED},
    {"PressureRestarted", LIST_PRESSURE, ACTION_EDIT, 0, SIMULATOR_RESTARTED},
    {"EditGone", LIST_CLOUD, ACTION_EDIT, 0, SIMULATOR_GONE},
    {"DeleteGone", LIST_WINDS, ACTION_DELETE, 0, SIMULATOR_GONE},
    {"EditReopened", LIST_VISIBILITY, ACTION_EDIT, 0, LINK_DROPPED_REOPENED},
    {"DeleteReopened", LIST_VISIBILITY, ACTION_DELETE, 1, LINK_DROPPED_REOPENED},
};

INSTANTIATE_TEST_SUITE_P(Link, EditAcrossLinkChangeTest, ::testing::ValuesIn(LINK_CASES),
                         [](const ::testing::TestParamInfo<LinkCase>& info) { return info.param.Name; });

// The key found the block editable; whatever made it not editable while the dialog or
// the box was open, the write-back judges it again and writes nothing.
TEST_F(EditGuardTest, TheBlockShownIsJudgedAgainBeforeTheWriteBack) {
    struct Case {
        const char* Name;
        EditAction Action;
        int Row;
        WeatherMode ShownAtTheEnd;
        const char* Icao;
    };
    const Case cases[] = {
        {"EditThenNoWeather", ACTION_EDIT, 0, MODE_NO_WEATHER, "GLOB"},
        {"InsertThenNotConnected", ACTION_INSERT, 0, MODE_NOT_CONNECTED, "GLOB"},
        {"DeleteThenTheAircraftAtAStation", ACTION_DELETE, 1, MODE_AIRCRAFT, "KSEA"},
        {"EditThenLocation", ACTION_EDIT, 1, MODE_LOCATION, "EGLL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        FillSomeWeather();
        std::memcpy(Exchange.CurrentBlock.Bytes + OFS_ICAO, c.Icao, 4);
        FillListsFromBlock();
        SelectRow(LIST_TEMPERATURE, c.Row);
        Refresh.ShownMode = MODE_GLOBAL;
        static WeatherMode shownAtTheEnd;
        shownAtTheEnd = c.ShownAtTheEnd;
        FakeDialog.Result = PLATFORM_DIALOG_OK;
        FakeDialog.Typing = [](FakeDialogState& dialog, void*) {
            Refresh.ShownMode = shownAtTheEnd;
            dialog.Fields[IDC_TMP_DAY] = "21";
        };
        Fake.MessageBoxResult = PLATFORM_IDYES;
        Fake.DuringMessageBox = [](void*) { Refresh.ShownMode = shownAtTheEnd; };
        const WeatherBlock before = Exchange.CurrentBlock;
        Refresh.LastStamp = 41;

        EditListEntry(LIST_TEMPERATURE, c.Action);

        EXPECT_EQ(c.Action == ACTION_DELETE ? 1u : 0u, Fake.MessageBoxes.size());
        EXPECT_EQ(c.Action == ACTION_DELETE ? 0u : 1u, FakeDialog.Runs.size());
        EXPECT_TRUE(SameBlock(before, Exchange.CurrentBlock));
        EXPECT_TRUE(Writes.empty());
        EXPECT_EQ(0u, Refresh.LastStamp);
        EXPECT_FALSE(Shell.Busy);
        TearDown();
    }
}

// The same ticks without a change of link leave the edit alone.
TEST_F(EditGuardTest, TicksWhileTheDialogIsOpenKeepTheWriteBack) {
    FillSomeWeather();
    FillListsFromBlock();
    SelectRow(LIST_TEMPERATURE, 0);
    FakeDialog.Result = PLATFORM_DIALOG_OK;
    FakeDialog.Typing = [](FakeDialogState& dialog, void*) {
        SupervisionTick(TIMER_AUTOREFRESH);
        SupervisionTick(TIMER_WATCH);
        dialog.Fields[IDC_TMP_DAY] = "21";
    };
    EditListEntry(LIST_TEMPERATURE, ACTION_EDIT);
    ASSERT_EQ(1u, WritesAt(AREA_WEATHER_BODY).size());
    EXPECT_EQ(21, LoadTemperatureLayer(TemperatureAt(Exchange.CurrentBlock, 0)).Day);
    EXPECT_EQ(1u, WritesAt(AREA_WEATHER_COMMAND).size());
}

}  // namespace
