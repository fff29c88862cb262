// A running program with real weather: the main window over the stand-in's weather model in
// process (the aircraft near KSEA, its local weather in force), the fake fetch worker, and
// the ticks and messages the window would run.
#pragma once

#include <cstring>
#include <string>

#include "tests/display/program_fixture.h"
#include "tests/support/real_weather_program.h"

class RealWeatherFixture : public ProgramFixture {
protected:
    // 2024-06-15 10:50 UTC, the fake clock's start: reports of the 15th at 10:30 are fresh.
    int64_t Now() const { return FakeFiles.UnixTime; }

    void SetUp() override {
        ProgramFixture::SetUp();
        // A week since the computer started: the schedule's clock is not UTC's, and the code
        // must not take one for the other.
        FakeHttpReset();
        Part = &REAL_WEATHER_PART;
        PartTimer = TIMER_REAL_WEATHER;
        StartProgram(false);
        FakeKernel.MonotonicMs = int64_t{7} * 24 * 3600 * 1000;
    }

    // A module slow to take the requests of a station: the next ones are passed over. Meanwhile
    // the weather the area held before may change: re-stamped, or its QNH set anew.
    enum LateChange { LATE_NOTHING, LATE_RESTAMP, LATE_NEW_QNH };
    std::string SlowStation;
    int SlowRequests = 0;
    LateChange ChangeWhileLate = LATE_NOTHING;

    void ModuleWrite(ModuleSpace& space, uint32_t offset, uint32_t size) override {
        if (offset == AREA_STATION_REQUEST && SlowRequests > 0 && SlowStation.size() == 4 &&
            std::memcmp(space.Bytes + offset + SRQ_ICAO, SlowStation.data(), 4) == 0) {
            --SlowRequests;
            uint8_t* before = space.Bytes + AREA_REQUESTED_WEATHER;
            if (ChangeWhileLate == LATE_RESTAMP)
                StoreU32(before + OFS_TIMESTAMP, LoadU32(before + OFS_TIMESTAMP) + 1);
            if (ChangeWhileLate == LATE_NEW_QNH)
                StoreU16(before + OFS_PRESSURE + PRS_QNH, LoadU16(before + OFS_PRESSURE + PRS_QNH) + 16);
            return;
        }
        ProgramFixture::ModuleWrite(space, offset, size);
    }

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
