// Which weather the keys may change: the block the last refresh read and decided the mode
// for. A source chosen in the Station dialog is shown only by the refresh that reads it;
// until then nothing but the Station dialog opens.
#include <string>
#include <utility>
#include <vector>

#include "platform/fake/fake_dialog.h"
#include "resources/dialog_ids.h"
#include "tests/display/app_fixture.h"

namespace {

enum StartState {
    SHOWS_A_STATION_AT_THE_AIRCRAFT,  // the aircraft's own weather, which names its station
    SHOWS_NO_WEATHER,                 // connected, the block has no stamp
    SHOWS_NOT_CONNECTED,              // the window is held, the last exchange failed
};

struct SourceCase {
    const char* Name;
    StartState Start;
    WeatherMode StartMode;
    const char* Chosen;  // typed into the Station dialog
    WeatherMode ChosenMode;
    int32_t Key;
};

class EditShownBlockTest : public AppFixture, public ::testing::WithParamInterface<SourceCase> {
protected:
    std::vector<uint32_t> WriteOffsets;  // every write record the module carried out
    std::vector<std::pair<int32_t, std::string>> Typing;

    void SetUp() override {
        AppFixture::SetUp();
        FakeDialogReset();
        WriteOffsets.clear();
        CreateMainWindow();
    }
    void TearDown() override {
        FakeDialogReset();
        AppFixture::TearDown();
    }

    void StartRecordedSimulator() {
        StartSimulator();
        AttachInProcessModule(
            SIMULATOR, &Space,
            [](ModuleSpace&, uint32_t offset, uint32_t, void* test) {
                static_cast<EditShownBlockTest*>(test)->WriteOffsets.push_back(offset);
            },
            this);
    }

    size_t WritesAt(uint32_t offset) const {
        size_t n = 0;
        for (uint32_t o : WriteOffsets) n += o == offset ? 1 : 0;
        return n;
    }

    // The next dialogs get these texts typed and end with OK.
    void ConfirmDialogsWith(std::vector<std::pair<int32_t, std::string>> fields) {
        Typing = std::move(fields);
        FakeDialog.Result = PLATFORM_DIALOG_OK;
        FakeDialog.Typing = [](FakeDialogState& dialog, void* test) {
            for (const auto& [id, text] : static_cast<EditShownBlockTest*>(test)->Typing)
                dialog.Fields[id] = text;
        };
        FakeDialog.TypingContext = this;
    }

    size_t Runs(const char* templateName) const {
        size_t n = 0;
        for (const FakeDialogRun& run : FakeDialog.Runs) n += run.TemplateName == templateName ? 1 : 0;
        return n;
    }
};

TEST_P(EditShownBlockTest, NothingButTheStationDialogOpensUntilTheChosenSourceIsRead) {
    const SourceCase& c = GetParam();
    std::memcpy(AircraftBlock() + OFS_ICAO, "EGKK", 4);
    SetCount(OFS_TEMPERATURE_COUNT, 2);
    SetStamp(c.Start == SHOWS_NO_WEATHER ? 0 : 5);
    StartRecordedSimulator();
    SupervisionTick(TIMER_AUTOREFRESH);
    ASSERT_EQ(Connection.SimulatorWindow, SIMULATOR);
    if (c.Start == SHOWS_NOT_CONNECTED) {
        FakeScriptSends(LINK_TRIES, FAKE_SEND_FAIL);
        RefreshWeather();
    }
    ASSERT_EQ(Refresh.CurrentMode, c.StartMode);

    ConfirmDialogsWith({{IDC_STN_ICAO, c.Chosen}});
    MainWindowListKey(List(LIST_STATION), VK_ENTER_KEY);
    ASSERT_EQ(Runs("STNEDIT"), 1u);
    EXPECT_EQ(Refresh.CurrentMode, c.ChosenMode) << "the next refresh reads the chosen source";

    // Before that refresh the lists still show the old block: no key changes it.
    ConfirmDialogsWith({{IDC_TMP_DAY, "40"}, {IDC_TMP_ALTITUDE, "1000"}});
    MainWindowListKey(List(LIST_TEMPERATURE), c.Key);
    EXPECT_EQ(Runs("TMPEDIT"), 0u);
    EXPECT_EQ(WritesAt(AREA_WEATHER_BODY), 0u);
    EXPECT_EQ(WritesAt(AREA_WEATHER_COMMAND), 0u);
    // The Station dialog still opens.
    ConfirmDialogsWith({{IDC_STN_ICAO, c.Chosen}});
    MainWindowListKey(List(LIST_STATION), VK_ENTER_KEY);
    EXPECT_EQ(Runs("STNEDIT"), 2u);

    // The refresh reads the chosen source: its weather may be changed.
    uint8_t* requested = Space.Bytes + AREA_REQUESTED_WEATHER;
    StoreU32(requested + OFS_TIMESTAMP, 6);
    StoreI32(requested + OFS_TEMPERATURE_COUNT, 1);
    SupervisionTick(TIMER_AUTOREFRESH);
    ASSERT_EQ(Refresh.CurrentMode, c.ChosenMode);
    ConfirmDialogsWith({{IDC_TMP_DAY, "40"}, {IDC_TMP_ALTITUDE, "1000"}});
    MainWindowListKey(List(LIST_TEMPERATURE), c.Key);
    EXPECT_EQ(Runs("TMPEDIT"), 1u);
    EXPECT_EQ(WritesAt(AREA_WEATHER_BODY), 1u);
    EXPECT_EQ(WritesAt(AREA_WEATHER_COMMAND), 1u);
}

const SourceCase SOURCE_CASES[] = {
    {"StationChosenAtTheAircraft", SHOWS_A_STATION_AT_THE_AIRCRAFT, MODE_AIRCRAFT, "EGLL", MODE_STATION,
     VK_ENTER_KEY},
    {"GlobalChosenWithoutWeather", SHOWS_NO_WEATHER, MODE_NO_WEATHER, "GLOB", MODE_GLOBAL, VK_INSERT_KEY},
    {"GlobalChosenNotConnected", SHOWS_NOT_CONNECTED, MODE_NOT_CONNECTED, "GLOB", MODE_GLOBAL, VK_INSERT_KEY},
};

INSTANTIATE_TEST_SUITE_P(Sources, EditShownBlockTest, ::testing::ValuesIn(SOURCE_CASES),
                         [](const ::testing::TestParamInfo<SourceCase>& info) { return info.param.Name; });

// Clear All and Global change the module's weather under the block shown: until the next
// refresh reads the result, writing that block back would undo the command.
TEST_F(EditShownBlockTest, NothingIsEditableBetweenACommandAndTheNextRefresh) {
    for (uintptr_t command : {IDM_CLEAR_ALL, IDM_GLOBAL}) {
        SCOPED_TRACE(command);
        SetUp();
        std::memcpy(AircraftBlock() + OFS_ICAO, "GLOB", 4);
        SetCount(OFS_TEMPERATURE_COUNT, 2);
        SetStamp(5);
        StartRecordedSimulator();
        SupervisionTick(TIMER_AUTOREFRESH);
        ASSERT_EQ(Fake.Title, "Cumora: Local weather at aircraft (GLOBAL)");

        MainWindowCommand(command);
        ConfirmDialogsWith({{IDC_TMP_DAY, "40"}});
        MainWindowListKey(List(LIST_TEMPERATURE), VK_ENTER_KEY);
        EXPECT_EQ(Runs("TMPEDIT"), 0u);
        EXPECT_EQ(WritesAt(AREA_WEATHER_BODY), 0u);

        SupervisionTick(TIMER_AUTOREFRESH);
        MainWindowListKey(List(LIST_TEMPERATURE), VK_ENTER_KEY);
        EXPECT_EQ(Runs("TMPEDIT"), 1u);
        EXPECT_EQ(WritesAt(AREA_WEATHER_BODY), 1u);
        TearDown();
    }
}

}  // namespace
