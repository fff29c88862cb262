// The window's side of real weather: the report source turned to the form a use needs, and
// the Real Weather at Station prompt's judgement of what was typed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "realweather_window/station_weather.h"
#include "realweather_window/real_weather_settings.h"
#include "realweather/real_weather_texts.h"
#include "realweather/utc_time.h"

namespace {

int64_t At(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute) {
    return UnixFromUtcDate(UtcDate{year, month, day, hour, minute, 0});
}

TEST(RealWeatherTexts, ReportSourceTurnedToTheFormAUseNeeds) {
    struct Case {
        const char* Setting;
        bool WantArea;
        bool Made;
        const char* Template;
    };
    const Case cases[] = {
        {"", false, true, DEFAULT_STATIONS_TEMPLATE},
        {"", true, true, DEFAULT_AREA_TEMPLATE},
        {"http://127.0.0.1:8080/api/data/metar?ids={ids}&format=raw", true, true,
         "http://127.0.0.1:8080/api/data/metar?bbox={bbox}&format=raw"},
        {"http://127.0.0.1:8080/api/data/metar?bbox={bbox}&format=raw", false, true,
         "http://127.0.0.1:8080/api/data/metar?ids={ids}&format=raw"},
        {"http://mirror.test/metar/{icao}.txt", false, true, "http://mirror.test/metar/{icao}.txt"},
        {"http://mirror.test/metar/{icao}.txt", true, false, ""},      // no area form
        {"http://mirror.test/metar?stations={ids}", true, false, ""},  // a query it does not know
        {"ftp://mirror.test/{ids}", false, false, ""},
    };
    // Each source setting is read for the form a use needs: an empty setting gives that form's
    // default template, a known query swaps between its ids and bbox forms, and a per-station path
    // has no area form.
    for (const Case& c : cases) {
        ReportSource source;
        EXPECT_EQ(ReportSourceFromText(c.Setting, c.WantArea, &source), c.Made) << c.Setting;
        // The template is checked when nothing is made too: each case that fails expects it empty.
        EXPECT_STREQ(source.Template, c.Template) << c.Setting;
    }
}

TEST(RealWeatherTexts, PromptAcceptsAStationAndATimeTheServiceKeeps) {
    // Now is 2026-12-13 12:00Z: 2026-12-12 18:00 is 18 hours back and accepted, 2026-12-14 00:00
    // is 12 hours ahead and refused, and 2026-11-20 00:00 is about 23 days back, past the 15 the
    // note names.
    const int64_t now = At(2026, 12, 13, 12, 0);
    struct Case {
        const char* Station;
        const char* Time;
        bool Ok;
        const char* Note;
    };
    const Case cases[] = {
        {"egll", "", true, "The latest report of EGLL."},
        {" KSEA ", "2026-12-12 18:00", true, "The report of KSEA as it was at 2026-12-12 18:00Z."},
        {"EGL", "", false, "Type the station's 4-letter ICAO identifier, such as EGLL."},
        {"GLOB", "", false, "Type the station's 4-letter ICAO identifier, such as EGLL."},
        {"1ABC", "", false, "Type the station's 4-letter ICAO identifier, such as EGLL."},
        {"EGLL", "noon", false,
         "Type a UTC time such as 2026-12-12 18:00, or nothing for the latest report."},
        {"EGLL", "2026-12-14 00:00", false, "That time is in the future."},
        {"EGLL", "2026-11-20 00:00", false, "The service keeps the reports of the last 15 days only."},
    };
    // The station is trimmed and uppercased (" KSEA " gives KSEA, egll gives EGLL), and an empty
    // time asks for the latest report.
    for (const Case& c : cases) {
        RealWeatherPrompt read;
        char note[REAL_WEATHER_TEXT_SIZE];
        // The note is compared in every case: it explains an accepted prompt as well as a refused
        // one.
        EXPECT_EQ(JudgePrompt(c.Station, c.Time, now, &read, note, sizeof note), c.Ok) << c.Station << c.Time;
        EXPECT_STREQ(note, c.Note);
    }
}

}  // namespace
