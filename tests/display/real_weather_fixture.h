// A running program with real weather: the main window over the stand-in's weather model in
// process (the aircraft near KSEA, its local weather in force), the fake fetch worker, and
// the ticks and messages the window would run.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "display/follow_weather.h"
#include "display/placement_store.h"
#include "display/real_weather.h"
#include "display/undo_steps.h"
#include "platform/fake/fake_dialog.h"
#include "platform/fake/fake_files.h"
#include "platform/fake/fake_http.h"
#include "tests/display/app_fixture.h"
#include "tests/support/real_weather_program.h"
#include "tools/module_standin/weather_model.h"

class RealWeatherFixture : public AppFixture {
protected:
    std::vector<std::vector<uint8_t>> Bodies;  // every body the module received
    // 2024-06-15 10:50 UTC, the fake clock's start: reports of the 15th at 10:30 are fresh.
    int64_t Now() const { return FakeFiles.UnixTime; }

    void SetUp() override {
        AppFixture::SetUp();
        // A week since the computer started: the schedule's clock is not UTC's, and the code
        // must not take one for the other.
        FakeKernel.MonotonicMs = int64_t{7} * 24 * 3600 * 1000;
        StandinOptions options = StandinDefaultOptions();
        options.TickIntervalMs = 0;
        options.AircraftOnGlobal = false;
        ASSERT_TRUE(StartRealWeatherProgram(&Space, options, MAIN_WINDOW, SIMULATOR, OnWrite, this));
        ASSERT_EQ(Refresh.CurrentMode, MODE_AIRCRAFT);
    }
    void TearDown() override {
        FollowReset();
        SetTitleStatus("");
        AppFixture::TearDown();
    }

    // A module slow to take the requests of a station: the next ones are passed over. Meanwhile
    // the weather the area held before may change: re-stamped, or its QNH set anew.
    enum LateChange { LATE_NOTHING, LATE_RESTAMP, LATE_NEW_QNH };
    std::string SlowStation;
    int SlowRequests = 0;
    LateChange ChangeWhileLate = LATE_NOTHING;

    static void OnWrite(ModuleSpace& space, uint32_t offset, uint32_t size, void* context) {
        auto* self = static_cast<RealWeatherFixture*>(context);
        if (offset == AREA_WEATHER_BODY)
            self->Bodies.emplace_back(space.Bytes + offset, space.Bytes + offset + size);
        if (offset == AREA_STATION_REQUEST && self->SlowRequests > 0 && self->SlowStation.size() == 4 &&
            std::memcmp(space.Bytes + offset + SRQ_ICAO, self->SlowStation.data(), 4) == 0) {
            --self->SlowRequests;
            uint8_t* before = space.Bytes + AREA_REQUESTED_WEATHER;
            if (self->ChangeWhileLate == LATE_RESTAMP)
                StoreU32(before + OFS_TIMESTAMP, LoadU32(before + OFS_TIMESTAMP) + 1);
            if (self->ChangeWhileLate == LATE_NEW_QNH)
                StoreU16(before + OFS_PRESSURE + PRS_QNH, LoadU16(before + OFS_PRESSURE + PRS_QNH) + 16);
            return;
        }
        ModelOnWrite(space, offset, size, nullptr);
    }

    // One second of the window: the refresh tick, what it posted, the real-weather tick.
    void Tick() { RealWeatherProgramTick(); }
    void RunPosted() { RunPostedCommands(); }
    // Time passes: both clocks move on.
    void Advance(int64_t seconds) {
        FakeFiles.UnixTime += seconds;
        FakeKernel.MonotonicMs += seconds * 1000;
    }
    // The schedule's clock, in seconds.
    int64_t TickNow() const { return FakeKernel.MonotonicMs / 1000; }
    // The worker's fetch ends with the reply; the window takes the posted message.
    void Answer(const FakeHttpReply& reply) { ASSERT_TRUE(AnswerPendingFetch(reply)); }
    static FakeHttpReply Reports(const std::string& body) {
        FakeHttpReply reply;
        reply.Body = body;
        return reply;
    }
    static FakeHttpReply Failure(uint8_t failure) {
        FakeHttpReply reply;
        reply.Failure = failure;
        return reply;
    }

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
    std::string SettingsValue(const char* key) {
        char path[SETTINGS_PATH_CAPACITY];
        SettingsFilePath(path, sizeof path);
        return FakeProfileValue(path, SETTINGS_SECTION, key);
    }
    void SetSetting(const char* key, const char* value) {
        char path[SETTINGS_PATH_CAPACITY];
        SettingsFilePath(path, sizeof path);
        Fake.Files[path][std::string(SETTINGS_SECTION) + "/" + key] = value;
    }
};
