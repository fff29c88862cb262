// Keeping and restoring weather in the shell, against the stand-in's weather model in
// process: an opened file written to the station it is applied to, Undo and Redo of it,
// a target the module does not know, a bad file, Save As, a file waiting for the
// connection, a write-back the module refuses, the mode rules, and METAR both ways.
#include <cstring>
#include <string>
#include <vector>

#include "display/pending_apply.h"
#include "display/undo_commands.h"
#include "display/undo_steps.h"
#include "display/weather_files.h"
#include "editing/keep_texts.h"
#include "platform/fake/fake_dialog.h"
#include "platform/fake/fake_files.h"
#include "resources/dialog_ids.h"
#include "tests/display/program_fixture.h"
#include "weather/weather_file.h"

namespace {

constexpr const char* FILE_PATH = "C:\\Weather\\fog-egll.nwx";

class KeepTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        StartProgram(true);
    }

    // A file of the station's weather with its first temperature layer's day at dayC.
    std::string FileOf(const char* icao, int16_t dayC) {
        WeatherBlock block = *SourceForIcao(reinterpret_cast<const uint8_t*>(icao));
        StoreI16(block.Bytes + OFS_TEMPERATURES + TMP_DAY, dayC);
        WeatherFileSource source{WEATHER_SOURCE_STATION, {}, 0, 0};
        std::memcpy(source.Icao, icao, 4);
        static char text[WEATHER_FILE_TEXT_CAPACITY];
        size_t length = 0;
        char message[256];
        EXPECT_TRUE(
            WriteWeatherFile(block, source, nullptr, text, sizeof text, length, message, sizeof message));
        return std::string(text, length);
    }

    // The confirmation answers OK, with the target typed when one is given.
    std::string TypedTarget;
    void ConfirmWith(const char* target) {
        FakeFiles.Result = PLATFORM_DIALOG_OK;
        TypedTarget = target ? target : "";
        FakeFiles.Typing = nullptr;
        if (target != nullptr)
            FakeFiles.Typing = [](FakeFilesState& files, void* context) {
                files.Texts[IDC_APPLY_TARGET] = static_cast<KeepTest*>(context)->TypedTarget;
            };
        FakeFiles.TypingContext = this;
    }
};

TEST_F(KeepTest, AnOpenedFileGoesToTheStationChosenAfterItsWeatherWasReadAndUndoRedoFollow) {
    FakeFiles.Files[FILE_PATH] = FileOf("EGLL", 27);
    const int16_t original = ModelDay("LSZH");
    ConfirmWith("LSZH");  // the file of EGLL applied to another station
    OpenWeatherPath(FILE_PATH);
    ASSERT_EQ(FakeFiles.TextDialogs.size(), 1u);
    const FakeTextDialogRun& run = FakeFiles.TextDialogs[0];
    EXPECT_EQ(run.TemplateName, "APPLYNWX");
    EXPECT_EQ(run.OpenedTexts.at(IDC_APPLY_TARGET), "EGLL");
    EXPECT_EQ(run.OpenedTexts.at(IDC_APPLY_QUESTION),
              "Replace the weather at EGLL with the weather in fog-egll.nwx?");
    EXPECT_EQ(run.ClosingTexts.at(IDC_APPLY_QUESTION),
              "Replace the weather at LSZH with the weather in fog-egll.nwx?");
    // Asked for first; nothing written until its weather has been read.
    EXPECT_EQ(Refresh.CurrentMode, MODE_STATION);
    EXPECT_TRUE(Bodies.empty());
    EXPECT_EQ(Pending.Phase, PENDING_TARGET);

    const WeatherBlock target = *SourceForIcao(reinterpret_cast<const uint8_t*>("LSZH"));
    Tick();
    ASSERT_EQ(Bodies.size(), 1u);
    WeatherBlock file{};
    WeatherFileSource source;
    static WeatherFileReport report;
    const std::string text = FakeFiles.Files[FILE_PATH];
    ASSERT_TRUE(ReadWeatherFile(text.data(), text.size(), file, source, report));
    KeepStationPlace(target, file);
    EXPECT_EQ(std::memcmp(Bodies[0].data(), file.Bytes + WEATHER_BODY_OFFSET, WEATHER_BODY_SIZE), 0)
        << "the file's weather at the target's own identifier, position and elevation";
    const WeatherBlock& written = *SourceForIcao(reinterpret_cast<const uint8_t*>("LSZH"));
    EXPECT_EQ(BlockLatitude(written), BlockLatitude(target));
    EXPECT_EQ(BlockLongitude(written), BlockLongitude(target));
    EXPECT_EQ(BlockElevation(written), BlockElevation(target));
    EXPECT_NE(BlockElevation(written),
              BlockElevation(*SourceForIcao(reinterpret_cast<const uint8_t*>("EGLL"))));
    EXPECT_EQ(ModelDay("LSZH"), 27);
    EXPECT_EQ(MenuText(IDM_UNDO), "&Undo Open fog-egll.nwx\tCtrl+Z");
    EXPECT_TRUE(MenuEnabled(IDM_UNDO));
    EXPECT_FALSE(MenuEnabled(IDM_REDO));

    Tick();
    MainWindowCommand(IDM_UNDO);
    EXPECT_EQ(Bodies.size(), 2u);
    EXPECT_EQ(ModelDay("LSZH"), original);
    EXPECT_EQ(MenuText(IDM_REDO), "&Redo Open fog-egll.nwx\tCtrl+Y");
    EXPECT_EQ(MenuText(IDM_UNDO), "&Undo\tCtrl+Z");
    EXPECT_FALSE(MenuEnabled(IDM_UNDO));
    Tick();
    MainWindowCommand(IDM_REDO);
    EXPECT_EQ(ModelDay("LSZH"), 27);
    // The history is the station's: another source shows none of it.
    ShowStation("EGLL");
    EXPECT_EQ(MenuText(IDM_UNDO), "&Undo\tCtrl+Z");
    EXPECT_FALSE(MenuEnabled(IDM_UNDO));
}

TEST_F(KeepTest, ATargetTheModuleDoesNotKnowIsToldAndNothingIsWritten) {
    FakeFiles.Files[FILE_PATH] = FileOf("EGLL", 27);
    ConfirmWith("ZZZQ");
    OpenWeatherPath(FILE_PATH);
    for (int i = 0; i < PENDING_REFRESH_LIMIT + 2; i++) Tick();
    EXPECT_TRUE(Bodies.empty());
    EXPECT_EQ(Pending.Phase, PENDING_NONE);
    EXPECT_EQ(
        LastError(),
        "Error: the simulator has no weather for the station ZZZQ (it does not know it): the weather of "
        "fog-egll.nwx was not written");
    EXPECT_EQ(Fake.MessageBoxes.size(), 1u);
}

TEST_F(KeepTest, CancelAndAnotherSourceChosenMeanwhileSendNothing) {
    FakeFiles.Files[FILE_PATH] = FileOf("EGLL", 27);
    FakeFiles.Result = PLATFORM_DIALOG_CANCEL;
    OpenWeatherPath(FILE_PATH);
    EXPECT_EQ(Pending.Phase, PENDING_NONE);
    EXPECT_EQ(Refresh.CurrentMode, MODE_AIRCRAFT);

    ConfirmWith(nullptr);
    OpenWeatherPath(FILE_PATH);
    ShowStation("KJFK");  // the user went elsewhere before EGLL's weather came
    Tick();
    EXPECT_TRUE(Bodies.empty());
    EXPECT_EQ(Pending.Phase, PENDING_NONE);
}

TEST_F(KeepTest, ABadFileIsToldWithItsLineAndNothingIsAskedOrSent) {
    struct Case {
        std::string Text;  // null text: the file cannot be read
        bool Readable;
        const char* Message;
    };
    std::string bad = FileOf("EGLL", 5);
    const size_t qnh = bad.find("qnh = ");
    bad.replace(qnh, bad.find('\n', qnh) - qnh, "qnh = 1013.2");
    const Case cases[] = {
        {bad, true,
         "Error: fog-egll.nwx:19: qnh = 1013.2 is not a whole number of 1/16 mb: the nearest are 1013.1875 "
         "and "
         "1013.25"},
        {"hello\n", true,
         "Error: fog-egll.nwx:1: not a Nimbrel weather file: expected the first line \"nimbrel-weather-file "
         "1\""},
        {"", false, "Error: fog-egll.nwx: cannot open the file: the file does not exist"},
    };
    for (const Case& c : cases) {
        FakeFiles.Files.clear();
        if (c.Readable) FakeFiles.Files[FILE_PATH] = c.Text;
        const size_t batches = FakeKernel.Sends;
        OpenWeatherPath(FILE_PATH);
        EXPECT_EQ(LastError(), c.Message);
        EXPECT_TRUE(FakeFiles.TextDialogs.empty());
        EXPECT_EQ(static_cast<size_t>(FakeKernel.Sends), batches) << "nothing at all sent";
    }
}

TEST_F(KeepTest, SaveWritesTheBlockShownAndTheFolderIsRemembered) {
    ShowStation("EGLL");
    FakeFiles.ChosenPath = "C:\\Users\\J\xC3\xB6rg\\Wetter\\egll.nwx";
    MainWindowCommand(IDM_SAVE_WEATHER);
    ASSERT_EQ(FakeFiles.FileDialogs.size(), 1u);
    EXPECT_TRUE(FakeFiles.FileDialogs[0].Save);
    EXPECT_EQ(FakeFiles.FileDialogs[0].SuggestedName, "EGLL.nwx");
    const std::string text = FakeFiles.Files[FakeFiles.ChosenPath];
    WeatherBlock saved{};
    WeatherFileSource source;
    static WeatherFileReport report;
    ASSERT_TRUE(ReadWeatherFile(text.data(), text.size(), saved, source, report));
    EXPECT_EQ(std::memcmp(saved.Bytes + 8, Exchange.CurrentBlock.Bytes + 8, WEATHER_BODY_SIZE), 0);
    EXPECT_EQ(source.Kind, WEATHER_SOURCE_STATION);
    EXPECT_NE(text.find("# 82ft | 11C (52F)"), std::string::npos) << "the window's texts as comments";
    EXPECT_TRUE(Bodies.empty());

    FakeFiles.ChosenPath.clear();  // Cancel
    MainWindowCommand(IDM_OPEN_WEATHER);
    ASSERT_EQ(FakeFiles.FileDialogs.size(), 2u);
    EXPECT_EQ(FakeFiles.FileDialogs[1].Folder, "C:\\Users\\J\xC3\xB6rg\\Wetter");

    FakeFiles.ChosenPath = "C:\\readonly\\egll.nwx";
    FakeFiles.WriteFailure = "Access is denied";
    MainWindowCommand(IDM_SAVE_WEATHER);
    EXPECT_EQ(LastError(), "Error: egll.nwx: cannot write the file: Access is denied");
}

TEST_F(KeepTest, AFileOpenedBeforeTheConnectionIsConfirmedOnceConnected) {
    StopSimulator();
    Tick();
    ASSERT_EQ(Refresh.CurrentMode, MODE_NOT_CONNECTED);
    FakeFiles.Files[FILE_PATH] = FileOf("EGLL", 27);
    ConfirmWith(nullptr);
    OpenWeatherPath(FILE_PATH);
    EXPECT_TRUE(FakeFiles.TextDialogs.empty());
    EXPECT_EQ(Pending.Phase, PENDING_CONNECTION);
    Tick();
    EXPECT_TRUE(FakeFiles.TextDialogs.empty());

    FakeSetTopLevelWindow(SIMULATOR_WINDOW_CLASS, SIMULATOR);
    AttachInProcessModule(SIMULATOR, &Space, OnWrite, this);
    Tick();  // connects; its refresh posts the confirmation, which asks for EGLL
    EXPECT_EQ(FakeFiles.TextDialogs.size(), 1u);
    Tick();
    ASSERT_EQ(Bodies.size(), 1u);
    EXPECT_EQ(ModelDay("EGLL"), 27);
}

TEST_F(KeepTest, AWriteBackTheModuleRefusesChangesNoHistory) {
    ShowStation("EGLL");
    FakeFiles.Files[FILE_PATH] = FileOf("EGLL", 27);
    ConfirmWith(nullptr);
    OpenWeatherPath(FILE_PATH);
    SupervisionTick(TIMER_AUTOREFRESH);           // EGLL read; the write is posted
    FakeScriptSends(LINK_TRIES, FAKE_SEND_FAIL);  // the write does not reach the module
    MainWindowCommand(FakeFiles.PostedCommands.at(0));
    FakeFiles.PostedCommands.clear();
    EXPECT_EQ(
        UndoCount(UndoSteps.History, ShownSourceKey(MODE_STATION, Exchange.Request, Exchange.CurrentBlock)),
        0);
    EXPECT_FALSE(MenuEnabled(IDM_UNDO));

    // An edit the module takes is a step; an Undo it refuses leaves the step where it was.
    Tick();
    FakeFiles.Files[FILE_PATH] = FileOf("EGLL", 31);
    OpenWeatherPath(FILE_PATH);
    Tick();
    const UndoSourceKey egll = ShownSourceKey(MODE_STATION, Exchange.Request, Exchange.CurrentBlock);
    ASSERT_EQ(UndoCount(UndoSteps.History, egll), 1);
    Tick();
    FakeScriptSends(LINK_TRIES, FAKE_SEND_FAIL);
    MainWindowCommand(IDM_UNDO);
    EXPECT_EQ(UndoCount(UndoSteps.History, egll), 1);
    EXPECT_EQ(RedoCount(UndoSteps.History, egll), 0);
    EXPECT_EQ(ModelDay("EGLL"), 31);
}

TEST_F(KeepTest, UndoFollowsTheModeRulesOfAnEdit) {
    // The aircraft's own weather cannot be written: no Undo, even with steps elsewhere.
    MainWindowCommand(IDM_SET_METAR);  // cancelled: nothing
    ModelSetAircraftOnGlobal(Space, false);
    Refresh.LastStamp = 0;
    Tick();
    ASSERT_EQ(Refresh.CurrentMode, MODE_AIRCRAFT);
    EXPECT_FALSE(ShownWeatherEditable(Refresh.ShownMode, Exchange.CurrentBlock));
    EXPECT_FALSE(MenuEnabled(IDM_UNDO));
    EXPECT_TRUE(MenuEnabled(IDM_SAVE_WEATHER));
    EXPECT_TRUE(MenuEnabled(IDM_COPY_METAR));
    MainWindowCommand(IDM_UNDO);
    EXPECT_TRUE(Bodies.empty());

    StopSimulator();
    Tick();
    EXPECT_FALSE(MenuEnabled(IDM_SAVE_WEATHER));
    EXPECT_FALSE(MenuEnabled(IDM_COPY_METAR));
    EXPECT_FALSE(MenuEnabled(IDM_SET_METAR));
    EXPECT_TRUE(MenuEnabled(IDM_OPEN_WEATHER));
}

TEST_F(KeepTest, EditStepLabelsNameTheActionAndTheList) {
    struct Case {
        ListKind List;
        EditAction Action;
        const char* Label;
    };
    const Case cases[] = {
        {LIST_TEMPERATURE, ACTION_EDIT, "Edit Temperature Layer"},
        {LIST_CLOUD, ACTION_INSERT, "Insert Cloud Layer"},
        {LIST_CLOUD, ACTION_DELETE, "Delete Cloud Layer"},
        {LIST_PRESSURE, ACTION_INSERT, "Edit Pressure (QNH) Settings"},
        {LIST_WINDS, ACTION_DELETE, "Delete Wind Layer"},
    };
    for (const Case& c : cases) {
        char label[UNDO_LABEL_SIZE];
        EditStepLabel(c.List, c.Action, label, sizeof label);
        EXPECT_STREQ(label, c.Label);
    }
}

TEST_F(KeepTest, MetarBothWays) {
    // Copy as METAR: the shown block as a report, on the clipboard.
    MainWindowCommand(IDM_COPY_METAR);
    EXPECT_EQ(FakeFiles.Clipboard.rfind("ZZZZ 151050Z ", 0), 0u) << FakeFiles.Clipboard;

    // Into the shown source (the aircraft, with the global weather): one step.
    static std::string report;
    SetMetarToShown("KSEA 151053Z 16012KT 4000 -RA BKN008 OVC020 12/10 Q1002");
    ASSERT_EQ(Bodies.size(), 1u);
    EXPECT_EQ(std::memcmp(Bodies[0].data(), "GLOB", 4), 0);
    EXPECT_EQ(FakeFiles.TextDialogs.back().ClosingTexts.at(IDC_METAR_WARNINGS), "No warnings.");
    EXPECT_EQ(MenuText(IDM_UNDO), "&Undo Set from METAR\tCtrl+Z");

    // A report naming a station: that station, asked for first; and one it does not know.
    report = "EGLL 151050Z 24008KT 9999 FEW030 SCT045 18/09 Q1019";
    FakeFiles.Typing = [](FakeFilesState& files, void*) { files.Texts[IDC_METAR_REPORT] = report; };
    MainWindowCommand(IDM_SET_METAR);
    EXPECT_EQ(Bodies.size(), 1u);
    Tick();
    ASSERT_EQ(Bodies.size(), 2u);
    EXPECT_EQ(std::memcmp(Bodies[1].data(), "EGLL", 4), 0);
    EXPECT_EQ(LoadU16(Bodies[1].data() + OFS_PRESSURE - 8), MetarQnhFromTenths(10190));
    report = "ZZZQ 151050Z 24008KT 9999 FEW030 18/09 Q1019";
    MainWindowCommand(IDM_SET_METAR);
    for (int i = 0; i < PENDING_REFRESH_LIMIT + 1; i++) Tick();
    EXPECT_EQ(Bodies.size(), 2u);
    EXPECT_NE(LastError().find("no weather for the station ZZZQ"), std::string::npos) << LastError();

    // A report that does not read cannot be confirmed.
    report = "EGLL 151050Z NIL";
    MainWindowCommand(IDM_SET_METAR);
    EXPECT_FALSE(FakeFiles.TextDialogs.back().Accepted);
    EXPECT_FALSE(FakeFiles.TextDialogs.back().ClosingEnabled.at(1));
    EXPECT_EQ(Bodies.size(), 2u);
}

// Weather that began its way before a dialog's loop goes nowhere when the simulator was
// connected anew meanwhile: a restarted simulator (a new window) or the same one's link
// dropped and opened again. The block in memory is the old link's.
enum LinkEvent { SIMULATOR_RESTARTED, LINK_REOPENED };
enum KeepPath { METAR_TO_SHOWN, METAR_TO_NAMED, OPEN_FILE };
struct AcrossCase {
    const char* Name;
    KeepPath Path;
    LinkEvent Event;
};

class KeepAcrossLinkChangeTest : public KeepTest, public ::testing::WithParamInterface<AcrossCase> {
protected:
    ModuleSpace Restarted = {};
    std::vector<std::vector<uint8_t>> RestartedBodies;

    static void OnRestartedWrite(ModuleSpace& space, uint32_t offset, uint32_t size, void* context) {
        if (offset == AREA_WEATHER_BODY)
            static_cast<KeepAcrossLinkChangeTest*>(context)->RestartedBodies.emplace_back(
                space.Bytes + offset, space.Bytes + offset + size);
    }
    static void ChangeLink(FakeFilesState& files, void* context) {
        auto* self = static_cast<KeepAcrossLinkChangeTest*>(context);
        files.Texts[IDC_METAR_REPORT] = self->GetParam().Path == METAR_TO_NAMED
                                            ? "EGLL 151050Z 24008KT 9999 FEW030 18/09 Q1019"
                                            : "KSEA 151053Z 16012KT 4000 -RA BKN008 12/10 Q1002";
        if (self->GetParam().Path == METAR_TO_SHOWN)
            FakeCheckRadio(IDC_METAR_TO_SHOWN, {IDC_METAR_TO_NAMED, IDC_METAR_TO_SHOWN});
        if (self->GetParam().Event == SIMULATOR_RESTARTED) {
            self->Restarted = self->Space;
            FakeSetTopLevelWindow(SIMULATOR_WINDOW_CLASS, RESTARTED_SIMULATOR);
            AttachInProcessModule(RESTARTED_SIMULATOR, &self->Restarted, OnRestartedWrite, self);
            SupervisionTick(TIMER_AUTOREFRESH);
        } else {
            DisconnectCommand();
            SupervisionTick(TIMER_POSTED_TICK);
            ConnectCommand();
            SupervisionTick(TIMER_POSTED_TICK);
        }
    }
};

TEST_P(KeepAcrossLinkChangeTest, WritesNothingAndSaysSo) {
    const AcrossCase& c = GetParam();
    ShowStation("EGLL");
    FakeFiles.Result = PLATFORM_DIALOG_OK;
    FakeFiles.Typing = ChangeLink;
    FakeFiles.TypingContext = this;
    if (c.Path == OPEN_FILE) {
        FakeFiles.Files[FILE_PATH] = FileOf("EGLL", 27);
        OpenWeatherPath(FILE_PATH);
    } else {
        MainWindowCommand(IDM_SET_METAR);
    }
    ASSERT_EQ(FakeFiles.TextDialogs.size(), 1u);
    for (int i = 0; i < PENDING_REFRESH_LIMIT + 1; i++) Tick();
    EXPECT_TRUE(Bodies.empty());
    EXPECT_TRUE(RestartedBodies.empty());
    EXPECT_EQ(Pending.Phase, PENDING_NONE);
    EXPECT_NE(LastError().find("the connection to the simulator changed meanwhile"), std::string::npos)
        << LastError();
    EXPECT_FALSE(Shell.Busy);
}

const AcrossCase ACROSS_CASES[] = {
    {"MetarToShownRestarted", METAR_TO_SHOWN, SIMULATOR_RESTARTED},
    {"MetarToShownReopened", METAR_TO_SHOWN, LINK_REOPENED},
    {"MetarToNamedRestarted", METAR_TO_NAMED, SIMULATOR_RESTARTED},
    {"OpenFileRestarted", OPEN_FILE, SIMULATOR_RESTARTED},
    {"OpenFileReopened", OPEN_FILE, LINK_REOPENED},
};
INSTANTIATE_TEST_SUITE_P(Keep, KeepAcrossLinkChangeTest, ::testing::ValuesIn(ACROSS_CASES),
                         [](const ::testing::TestParamInfo<AcrossCase>& info) { return info.param.Name; });

// Undo gives back only what its step changed: a change made since elsewhere stays, one made
// since in the same field stops it with a word; Redo likewise.
TEST_F(KeepTest, UndoGivesBackOnlyItsOwnChangeAndRefusesOverAChangedField) {
    ShowStation("EGLL");
    const int16_t original = ModelDay("EGLL");
    FakeFiles.Files[FILE_PATH] = FileOf("EGLL", 27);
    ConfirmWith(nullptr);
    OpenWeatherPath(FILE_PATH);
    Tick();
    ASSERT_EQ(ModelDay("EGLL"), 27);
    WeatherBlock& egll = *SourceForIcao(reinterpret_cast<const uint8_t*>("EGLL"));

    // Another program changes the surface wind meanwhile: Undo keeps it.
    StoreU16(WindAt(egll, 0) + WND_SPEED, 44);
    ModelPublish(Space);
    Refresh.LastStamp = 0;
    Tick();
    MainWindowCommand(IDM_UNDO);
    EXPECT_EQ(ModelDay("EGLL"), original);
    EXPECT_EQ(LoadU16(WindAt(egll, 0) + WND_SPEED), 44) << "the change made since stays";

    // Redo over a temperature changed since: refused, told, nothing written.
    StoreI16(TemperatureAt(egll, 0) + TMP_DAY, 3);
    ModelPublish(Space);
    Refresh.LastStamp = 0;
    Tick();
    const size_t bodies = Bodies.size();
    MainWindowCommand(IDM_REDO);
    EXPECT_EQ(Bodies.size(), bodies);
    EXPECT_EQ(ModelDay("EGLL"), 3);
    EXPECT_EQ(LastError(), "Error: The weather at EGLL has changed since; Redo would overwrite it");
    EXPECT_TRUE(MenuEnabled(IDM_REDO)) << "the step stays for when the field holds its value again";
}

TEST_F(KeepTest, TheGlobalWeatherHasOneHistoryAndARestartedSimulatorNone) {
    // A report written to the aircraft while the global weather is in force there ...
    SetMetarToShown("KSEA 151053Z 16012KT 4000 -RA BKN008 OVC020 12/10 Q1002");
    ASSERT_EQ(Bodies.size(), 1u);
    // ... is a step of the global weather shown as Global.
    std::memset(Exchange.Request.Bytes, 0, sizeof Exchange.Request.Bytes);
    std::memcpy(Exchange.Request.Bytes + SRQ_ICAO, "GLOB", 4);
    Refresh.CurrentMode = MODE_GLOBAL;
    Refresh.LastStamp = 0;
    QueueStationRequest(Exchange.Request);
    LinkProcess();
    Tick();
    ASSERT_EQ(Refresh.ShownMode, MODE_GLOBAL);
    EXPECT_EQ(MenuText(IDM_UNDO), "&Undo Set from METAR\tCtrl+Z");

    // The simulator started anew: its weather is not the one the step was written to.
    StopSimulator();
    Tick();
    static ModuleSpace restarted;
    restarted = Space;
    FakeSetTopLevelWindow(SIMULATOR_WINDOW_CLASS, RESTARTED_SIMULATOR);
    AttachInProcessModule(RESTARTED_SIMULATOR, &restarted, OnWrite, this);
    Tick();
    Tick();
    ASSERT_EQ(Refresh.ShownMode, MODE_GLOBAL);
    EXPECT_FALSE(MenuEnabled(IDM_UNDO));
    MainWindowCommand(IDM_UNDO);
    EXPECT_EQ(Bodies.size(), 1u);
}

// The write of an opened file whose post a dialog's loop ran (Busy) is not lost: it runs
// once the busy spell is over.
TEST_F(KeepTest, AWritePostedIntoABusySpellRunsAfterIt) {
    ShowStation("EGLL");
    FakeFiles.Files[FILE_PATH] = FileOf("EGLL", 27);
    ConfirmWith(nullptr);
    OpenWeatherPath(FILE_PATH);
    SupervisionTick(TIMER_AUTOREFRESH);  // EGLL read; the write is posted
    ASSERT_EQ(FakeFiles.PostedCommands.size(), 1u);
    {
        const BusySpell dialog;  // an edit dialog's loop runs the post
        MainWindowCommand(FakeFiles.PostedCommands.at(0));
        EXPECT_TRUE(Shell.Busy);
    }
    FakeFiles.PostedCommands.clear();
    EXPECT_TRUE(Bodies.empty());
    Tick();
    Tick();
    ASSERT_EQ(Bodies.size(), 1u);
    EXPECT_EQ(ModelDay("EGLL"), 27);
}

// Busy is held while each dialog of keeping weather is up, and free after it on every path.
TEST_F(KeepTest, BusyHoldsWhileADialogIsUpAndIsFreeAfterIt) {
    static bool busyInDialog;
    ShowStation("EGLL");
    FakeFiles.Files[FILE_PATH] = FileOf("EGLL", 27);
    struct Case {
        const char* Name;
        uint32_t Command;  // 0: open the file
        int Result;
    };
    const Case cases[] = {
        {"Set from METAR, cancelled", IDM_SET_METAR, PLATFORM_DIALOG_CANCEL},
        {"Set from METAR, OK", IDM_SET_METAR, PLATFORM_DIALOG_OK},
        {"Open's question, cancelled", 0, PLATFORM_DIALOG_CANCEL},
        {"Open's question, OK", 0, PLATFORM_DIALOG_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        busyInDialog = false;
        FakeFiles.Result = c.Result;
        FakeFiles.Typing = [](FakeFilesState& files, void*) {
            busyInDialog = Shell.Busy;
            files.Texts[IDC_METAR_REPORT] = "EGLL 151050Z 24008KT 9999 FEW030 18/09 Q1019";
        };
        if (c.Command != 0)
            MainWindowCommand(c.Command);
        else
            OpenWeatherPath(FILE_PATH);
        EXPECT_TRUE(busyInDialog);
        EXPECT_FALSE(Shell.Busy);
        Tick();
        EXPECT_FALSE(Shell.Busy);
    }
    for (const bool chosen : {false, true}) {
        FakeFiles.ChosenPath = chosen ? "C:\\Weather\\egll.nwx" : "";
        MainWindowCommand(IDM_SAVE_WEATHER);
        EXPECT_FALSE(Shell.Busy);
        MainWindowCommand(IDM_OPEN_WEATHER);
        EXPECT_FALSE(Shell.Busy);
    }
}

}  // namespace
