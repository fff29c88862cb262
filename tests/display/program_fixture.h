// A running program over the stand-in's weather model in process: the main window with its
// lists, the simulator's window served by the model, every body the module received, the
// ticks and messages the window would run, and the small steps a user takes (a station shown,
// a report set over the weather shown). The keeping and the real-weather tests share it.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "display/placement_store.h"
#include "display/undo_steps.h"
#include "platform/fake/fake_dialog.h"
#include "platform/fake/fake_files.h"
#include "resources/dialog_ids.h"
#include "tests/display/app_fixture.h"
#include "tests/support/program_over_model.h"
#include "tools/module_standin/weather_model.h"

class ProgramFixture : public AppFixture {
protected:
    std::vector<std::vector<uint8_t>> Bodies;  // every body the module received

    // The part of the window installed (real weather), and its timer; none by default.
    const WindowPart* Part = nullptr;
    uint32_t PartTimer = 0;

    // The program started over the model; the aircraft on the global weather or on its own.
    void StartProgram(bool aircraftOnGlobal) {
        StandinOptions options = StandinDefaultOptions();
        options.TickIntervalMs = 0;
        options.AircraftOnGlobal = aircraftOnGlobal;
        ASSERT_TRUE(
            StartProgramOverModel(&Space, options, MAIN_WINDOW, SIMULATOR, OnWrite, this, Part, PartTimer));
        ASSERT_EQ(Refresh.CurrentMode, MODE_AIRCRAFT);
    }
    void TearDown() override {
        ResetProgramState();
        InstallWindowPart(nullptr);
        SetTitleStatus("");
        AppFixture::TearDown();
    }

    // What the module does with a write; a test may hold some back or change the weather.
    virtual void ModuleWrite(ModuleSpace& space, uint32_t offset, uint32_t size) {
        ModelOnWrite(space, offset, size, nullptr);
    }
    static void OnWrite(ModuleSpace& space, uint32_t offset, uint32_t size, void* context) {
        auto* self = static_cast<ProgramFixture*>(context);
        if (offset == AREA_WEATHER_BODY)
            self->Bodies.emplace_back(space.Bytes + offset, space.Bytes + offset + size);
        self->ModuleWrite(space, offset, size);
    }

    // One second of the window: the refresh tick, what it posted, the part's tick.
    void Tick() { ProgramTick(PartTimer); }
    void RunPosted() { RunPostedCommands(); }

    // The window shows the station, as after the Station dialog.
    void ShowStation(const char* icao) {
        std::memset(Exchange.Request.Bytes, 0, sizeof Exchange.Request.Bytes);
        std::memcpy(Exchange.Request.Bytes + SRQ_ICAO, icao, std::strlen(icao));
        Exchange.SourceMode = MODE_STATION;
        Refresh.CurrentMode = MODE_STATION;
        Refresh.LastStamp = 0;
        QueueStationRequest(Exchange.Request);
        LinkProcess();
        Tick();
    }

    const WeatherBlock& ModelStation(const char* icao) {
        return *SourceForIcao(reinterpret_cast<const uint8_t*>(icao));
    }
    uint16_t ModelQnh(const char* icao) {
        return LoadPressureRecord(ModelStation(icao).Bytes + OFS_PRESSURE).Qnh;
    }
    int16_t ModelDay(const char* icao) {
        return LoadI16(ModelStation(icao).Bytes + OFS_TEMPERATURES + TMP_DAY);
    }
    std::string MenuText(uint32_t id) { return FakeFiles.MenuTexts[id]; }
    std::string LastError() { return Fake.MessageBoxes.empty() ? "" : Fake.MessageBoxes.back().Text; }

    // Set from METAR with the report typed and "to the weather shown" chosen.
    std::string ShownReport;
    void SetMetarToShown(const char* text) {
        ShownReport = text;
        FakeFiles.Result = PLATFORM_DIALOG_OK;
        FakeFiles.TypingContext = this;
        FakeFiles.Typing = [](FakeFilesState& files, void* context) {
            files.Texts[IDC_METAR_REPORT] = static_cast<ProgramFixture*>(context)->ShownReport;
            FakeCheckRadio(IDC_METAR_TO_SHOWN, {IDC_METAR_TO_NAMED, IDC_METAR_TO_SHOWN});
        };
        MainWindowCommand(IDM_SET_METAR);
        FakeFiles.Typing = nullptr;
    }
};
