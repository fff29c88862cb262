// Easing a station into new weather: every transition of the table walked a step at a time
// (each step a weather that could be, no field faster than its rate, the last step wanted
// itself), and what each kind of field does on the way.
#include "easing/ease_plan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "bench/full_block.h"
#include "tests/easing/ease_fixtures.h"

namespace {

using namespace ease_test;

// One row of the transition table: a name, a function that edits the two ends after both are built
// as Station at Elevation, and the elevation itself. Make must leave every field it relies on set
// in both blocks, because each row is walked twice, at default and at quick rates.
struct Case {
    const char* Name;
    void (*Make)(WeatherBlock& start, WeatherBlock& wanted);  // both begin as Station()
    // Passed to Station for both ends. Only the 5,000 ft row sets it, to 1524 m, which is
    // Feet(5000) = round(5000 × 0.3048).
    int32_t Elevation = 0;
    // The table test expects CouldBe to fail for at least one end exactly when this is set.
    // WalkAndCheck then skips its per-step WeatherCouldBe check, since that check runs only when
    // both ends pass.
    bool OddEnds = false;  // an end no dialog could make (from the module): its steps are not checked so
};

// Each row changes few fields, so a failing walk points at one kind of field. The later rows push
// counts, covers and values to the edges of their storage.
const Case CASES[] = {
    {"QNH up", [](WeatherBlock&, WeatherBlock& w) { SetQnh(w, Qnh(1030)); }},
    {"QNH down", [](WeatherBlock&, WeatherBlock& w) { SetQnh(w, Qnh(990.5)); }},
    {"drift",
     [](WeatherBlock&, WeatherBlock& w) {
         // Keeps QNH at 1013 so that only the drift moves. The walk bounds drift by the same
         // sixteenths-of-a-hectopascal per step as QNH.
         StorePressureRecord(w.Bytes + OFS_PRESSURE, {Qnh(1013), -40});
     }},
    {"wind across north",
     [](WeatherBlock& s, WeatherBlock& w) {
         // 350 to 010 is 20° the short way across north. Turn measures that 20°, not 340°, so a
         // step turning the long way would break the direction bound.
         SetWinds(s, {Wind(600, 15, 0, 350)});
         SetWinds(w, {Wind(600, 15, 0, 10)});
     }},
    {"wind turning half round", [](WeatherBlock&, WeatherBlock& w) { SetWinds(w, {Wind(600, 10, 0, 90)}); }},
    {"calm to a wind",
     [](WeatherBlock& s, WeatherBlock& w) {
         // A calm start whose stored direction is 0. The walk checks direction only between two
         // steps that both have speed, so the growing wind may take any heading.
         SetWinds(s, {Wind(600, 0, 0, 0)});
         SetWinds(w, {Wind(600, 25, 0, 240)});
     }},
    {"a wind to calm",
     [](WeatherBlock& s, WeatherBlock& w) {
         // The mirror of the row above: the direction check stops once a step reaches calm.
         SetWinds(s, {Wind(600, 25, 0, 240)});
         SetWinds(w, {Wind(600, 0, 0, 0)});
     }},
    {"a gust appearing", [](WeatherBlock&, WeatherBlock& w) { SetWinds(w, {Wind(600, 10, 25, 270)}); }},
    {"a gust stored as its excess going",
     [](WeatherBlock& s, WeatherBlock& w) {
         // The stored gust 8 is below the speed 12, so what is felt comes from ShownGust. The walk
         // compares that felt value with the gustless 20 kt at the end.
         SetWinds(s, {Wind(600, 12, 8, 200)});
         SetWinds(w, {Wind(600, 20, 0, 200)});
     }},
    {"temperature and dew point",
     [](WeatherBlock&, WeatherBlock& w) {
         // Fields in order: altitude, day, day-night variation, dew point. All three temperatures
         // move, from 15/4/5 to 4/9/3.
         SetTemperatures(w, {{0, 4, 9, 3}});
     }},
    {"dew point rising to a falling temperature",
     [](WeatherBlock& s, WeatherBlock& w) {
         // Temperature falls 10° while the dew point rises 5°. At 1°C a minute the dew point
         // arrives after 5 minutes, when the temperature is 15, so the two never cross.
         SetTemperatures(s, {{0, 20, 0, 5}});
         SetTemperatures(w, {{0, 10, 0, 10}});
     }},
    {"a cloud layer appearing", [](WeatherBlock&, WeatherBlock& w) { SetClouds(w, {Cloud(900, 1500, 6)}); }},
    {"a cloud layer leaving", [](WeatherBlock& s, WeatherBlock&) { SetClouds(s, {Cloud(900, 1500, 6)}); }},
    {"a cloud layer splitting",
     [](WeatherBlock& s, WeatherBlock& w) {
         // One start layer against two wanted ones, and both wanted layers lie within 305 m of it.
         // The walk's cloud check therefore lets each step pair with either of them.
         SetClouds(s, {Cloud(900, 1500, 6)});
         SetClouds(w, {Cloud(900, 1200, 5), Cloud(1300, 1500, 3)});
     }},
    {"a cloud layer rising and thickening",
     [](WeatherBlock& s, WeatherBlock& w) {
         SetClouds(s, {Cloud(900, 1500, 3)});
         SetClouds(w, {Cloud(1100, 1800, 7)});
     }},
    {"cloud layers rearranged",
     [](WeatherBlock& s, WeatherBlock& w) {
         // 300-600 and 900-950 lie 300 m apart, inside the 305 m, so they pair. Their bases, 600 m
         // apart, make the largest difference the walk's cap bound sees. 3000-3300 and 6000-6300
         // lie too far apart to pair.
         SetClouds(s, {Cloud(300, 600, 8), Cloud(1000, 1500, 4), Cloud(3000, 3300, 2)});
         SetClouds(w, {Cloud(450, 800, 6), Cloud(900, 950, 1), Cloud(1200, 1400, 8), Cloud(6000, 6300, 2)});
     }},
    {"cloud layers listed out of order",
     [](WeatherBlock& s, WeatherBlock& w) {
         // The layers are listed top first, so the checks must find pairs by altitude, not by
         // slot.
         SetClouds(s, {Cloud(3000, 3300, 2), Cloud(300, 600, 8)});
         SetClouds(w, {Cloud(2800, 3100, 5), Cloud(400, 700, 8)});
     }},
    {"visibility from 0.25 sm to 10 sm",
     [](WeatherBlock& s, WeatherBlock& w) {
         // Ranges in hundredths of a statute mile: 25 is 0.25 sm and 1000 is 10 sm. The walk
         // compares them on a log scale.
         SetRange(s, 25);
         SetRange(w, 1000);
     }},
    {"visibility to 0", [](WeatherBlock&, WeatherBlock& w) { SetRange(w, 0); }},
    {"upper visibility layers",
     [](WeatherBlock& s, WeatherBlock& w) {
         // Visibility layer fields: top, base, range, then a last field. Row 0 of the ranges is
         // the base visibility, and rows 1 and up are these layers. Start has one; wanted has two
         // with other tops.
         SetUpperVisibilities(s, {{3000, 1500, 300, 0}});
         SetUpperVisibilities(w, {{2500, 1500, 1200, 0}, {6000, 2500, 40, 0}});
     }},
    {"a station at 5,000 ft",
     [](WeatherBlock& s, WeatherBlock& w) {
         // 1524 m. Every altitude below is built from it, so layers stand at the same heights
         // above ground as in the sea-level rows.
         const uint16_t ground = Feet(5000);
         SetWinds(s, {Wind(ground + 600, 5, 0, 120), Wind(ground + 3000, 30, 0, 200)});
         SetWinds(w, {Wind(ground + 300, 12, 20, 150), Wind(ground + 1500, 25, 0, 210),
                      Wind(ground + 4000, 40, 0, 250)});
         // ground + 2000 is an int, so it is cast back to the uint16_t altitude field.
         SetTemperatures(s, {{ground, 8, 3, 2}, {static_cast<uint16_t>(ground + 2000), -5, 0, -9}});
         SetTemperatures(w, {{ground, 12, 3, 0},
                             {static_cast<uint16_t>(ground + 1000), 5, 0, -1},
                             {static_cast<uint16_t>(ground + 3000), -9, 0, -20}});
         SetClouds(s, {Cloud(ground + 300, ground + 900, 5)});
         SetClouds(w, {Cloud(ground + 600, ground + 1200, 7), Cloud(ground + 3000, ground + 3200, 2)});
     },
     1524},
    {"the 30-minute cap",
     [](WeatherBlock& s, WeatherBlock& w) {
         // 100 hPa at 1 hPa a minute takes 100 minutes. A 60° temperature fall takes 60 minutes at
         // 1°C a minute. The cloud top's 5,400 m at 500 ft a minute takes about 35 minutes. All
         // run past the 30-minute cap.
         SetQnh(s, Qnh(950));
         SetQnh(w, Qnh(1050));
         SetTemperatures(s, {{0, 40, 0, 20}});
         SetTemperatures(w, {{0, -20, 0, -30}});
         SetClouds(s, {Cloud(300, 600, 4)});
         SetClouds(w, {Cloud(300, 6000, 4)});
     }},
    {"QNH at the top of its field",
     [](WeatherBlock& s, WeatherBlock& w) {
         // QNH within 35 units of the uint16 top. The next two lines rewrite each record whole,
         // drift included, with the same QNH.
         SetQnh(s, 65500);
         SetQnh(w, 65535);
         StorePressureRecord(s.Bytes + OFS_PRESSURE, {65500, 32767});
         StorePressureRecord(w.Bytes + OFS_PRESSURE, {65535, 32700});
     }},
    {"QNH from the top of its field to the bottom",
     [](WeatherBlock& s, WeatherBlock& w) {
         // The widest swing both fields hold: QNH 65535 to 0, drift -32768 to 32767. The walk
         // subtracts them as int, so a difference of 65535 does not wrap.
         StorePressureRecord(s.Bytes + OFS_PRESSURE, {65535, -32768});
         StorePressureRecord(w.Bytes + OFS_PRESSURE, {0, 32767});
     }},
    {"temperatures at the bottom of their field",
     [](WeatherBlock& s, WeatherBlock& w) {
         // Values at the int16 bottom. Start's second layer sits at the highest altitude a uint16
         // can hold.
         SetTemperatures(s, {{0, -32760, -32768, -32768}, {65535, -32768, 0, -32768}});
         SetTemperatures(w, {{0, -32768, 0, -32768}, {30000, -32700, 32767, -32768}});
     }},
    {"winds and ranges at the top of their fields",
     [](WeatherBlock& s, WeatherBlock& w) {
         // Speed and stored gust at the uint16 top. 359.99° rounds to direction 65534, one unit
         // short of a full turn from the wanted 0.
         SetWinds(s, {Wind(65535, 65535, 65535, 359.99)});
         SetWinds(w, {Wind(65535, 65500, 0, 0)});
         // The top range takes ln(65535/60000) on the log scale, under one step of its ratio.
         SetRange(s, 65535);
         SetRange(w, 60000);
     }},
    {"counts from the module out of range",
     [](WeatherBlock& s, WeatherBlock& w) {
         // Negative, oversized and extreme counts, as the module may hand over.
         // ExpectSlotsBeyondCounts reads them through ClampCount, so only the slots past the
         // clamped count are checked.
         StoreI32(s.Bytes + OFS_WIND_COUNT, -7);
         StoreI32(s.Bytes + OFS_TEMPERATURE_COUNT, 1000);
         StoreI32(s.Bytes + OFS_CLOUD_COUNT, 99);
         StoreI32(s.Bytes + OFS_UPPER_VISIBILITY_COUNT, INT32_MIN);
         StoreI32(w.Bytes + OFS_CLOUD_COUNT, -1);
         StoreI32(w.Bytes + OFS_WIND_COUNT, 25);
         StoreI32(w.Bytes + OFS_UPPER_VISIBILITY_COUNT, INT32_MAX);
     },
     0, true},
    {"covers and kinds out of range from the module",
     [](WeatherBlock& s, WeatherBlock& w) {
         // Cover 200 and type 77 lie past what a dialog gives. The walk's cover comparisons clamp
         // at CLOUD_COVER_MAX. Cloud(100, 50, 3) has its base above its top.
         CloudLayer odd = Cloud(500, 900, 200);
         odd.Type = 77;
         SetClouds(s, {odd, Cloud(100, 50, 3)});
         SetClouds(w, {Cloud(600, 1000, 12)});
     },
     0, true},
    {"one wind layer becomes twelve",
     [](WeatherBlock&, WeatherBlock& w) {
         // Twelve winds and three temperatures where start has one of each. Each new layer must
         // begin from start's values at its own altitude.
         SetWinds(w, {Wind(600, 12, 0, 280), Wind(1000, 15, 0, 285), Wind(1500, 18, 0, 290),
                      Wind(2000, 22, 0, 295), Wind(3000, 26, 0, 300), Wind(4000, 30, 0, 305),
                      Wind(5000, 35, 0, 310), Wind(6000, 40, 0, 315), Wind(7500, 45, 0, 320),
                      Wind(9000, 55, 0, 325), Wind(10500, 65, 0, 330), Wind(12000, 70, 0, 335)});
         SetTemperatures(w, {{0, 15, 4, 5}, {1000, 9, 0, 2}, {3000, -4, 0, -10}});
     }},
    {"twelve wind layers become one",
     [](WeatherBlock& s, WeatherBlock&) {
         SetWinds(s, {Wind(600, 12, 0, 280), Wind(1000, 15, 0, 285), Wind(1500, 18, 0, 290),
                      Wind(2000, 22, 0, 295), Wind(3000, 26, 0, 300), Wind(4000, 30, 0, 305),
                      Wind(5000, 35, 0, 310), Wind(6000, 40, 0, 315), Wind(7500, 45, 0, 320),
                      Wind(9000, 55, 0, 325), Wind(10500, 65, 0, 330), Wind(12000, 70, 0, 335)});
     }},
    {"no layers at the start",
     [](WeatherBlock& s, WeatherBlock& w) {
         // Empty counts at start, so every wanted wind and temperature has nothing to pair with.
         SetWinds(s, {});
         SetTemperatures(s, {});
         SetClouds(w, {Cloud(900, 1500, 6)});
     }},
    {"a layer standing between a pair's ends",
     [](WeatherBlock& s, WeatherBlock& w) {
         // The thin layer lies 10 m above the thick one's top, inside the way that layer's top
         // must move, from 1800 to 1900.
         SetClouds(s, {Cloud(1000, 1800, 8), Cloud(1810, 1820, 2)});
         SetClouds(w, {Cloud(1100, 1900, 6)});
     }},
    {"overlapping clouds at the start",
     [](WeatherBlock& s, WeatherBlock& w) {
         // The start layers share 1500 to 1800 m. BlockCloudsOverlap makes the walk pass
         // mayOverlap, so overlapping steps still count as weather that could be.
         SetClouds(s, {Cloud(1000, 1800, 8), Cloud(1500, 2500, 2)});
         SetClouds(w, {Cloud(1200, 1600, 6), Cloud(3000, 3500, 4)});
     }},
    {"sixteen cloud layers replaced by sixteen others",
     [](WeatherBlock& s, WeatherBlock& w) {
         // SetClouds with no layers zeroes the whole array, and every slot is then filled
         // directly. Start layer k spans 1000k to 1000k + 100 and wanted layer k spans 1000k + 500
         // to 1000k + 900. Each wanted layer's top is 100 m below start layer k + 1, inside the
         // 305 m, so the layers pair across slots.
         SetClouds(s, {});
         SetClouds(w, {});
         for (int32_t k = 0; k < CLOUD_CAPACITY; ++k) {
             StoreCloudLayer(CloudAt(s, k),
                             Cloud(static_cast<uint16_t>(1000 * k), static_cast<uint16_t>(1000 * k + 100),
                                   static_cast<uint8_t>(1 + k % 8)));
             StoreCloudLayer(CloudAt(w, k),
                             Cloud(static_cast<uint16_t>(1000 * k + 500),
                                   static_cast<uint16_t>(1000 * k + 900), static_cast<uint8_t>(8 - k % 8)));
         }
         // StoreCloudLayer writes only the slot, so the counts are set after the loop.
         StoreI32(s.Bytes + OFS_CLOUD_COUNT, CLOUD_CAPACITY);
         StoreI32(w.Bytes + OFS_CLOUD_COUNT, CLOUD_CAPACITY);
     }},
    {"a full block into another",
     [](WeatherBlock& s, WeatherBlock& w) {
         // A full block from the bench. Each precipitation type is reset to k % 3 so that every
         // end stays one a dialog could make.
         s = FullWeatherBlock();
         for (int32_t k = 0; k < CLOUD_CAPACITY; ++k)
             CloudAt(s, k)[CLD_PRECIP_TYPE] = k % 3;  // as a dialog allows
         // wanted begins as an exact copy, so every difference comes from the edits below.
         w = s;
         StorePressureRecord(w.Bytes + OFS_PRESSURE, {16000, 12});
         // Every slot of each array is edited, not only those under the count. The direction rises
         // by 20000 units, about 109.9°, and wraps in the uint16.
         for (int32_t k = 0; k < WIND_CAPACITY; ++k) {
             WindLayer layer = WindOf(w, k);
             layer.UpperAltitude = static_cast<uint16_t>(layer.UpperAltitude + 250);
             layer.Speed = static_cast<uint16_t>(40 - k);
             layer.Direction = static_cast<uint16_t>(layer.Direction + 20000);
             StoreWindLayer(WindAt(w, k), layer);
         }
         for (int32_t k = 0; k < TEMPERATURE_CAPACITY; ++k) {
             TemperatureLayer layer = TemperatureOf(w, k);
             layer.Day = static_cast<int16_t>(layer.Day + 6);
             layer.DewPoint = static_cast<int16_t>(layer.DewPoint - 4);
             StoreTemperatureLayer(TemperatureAt(w, k), layer);
         }
         // Bases and tops rise 200 m, and cover becomes 8 minus itself, so 8 turns to 0 and 0 to
         // 8.
         for (int32_t k = 0; k < CLOUD_CAPACITY; ++k) {
             CloudLayer layer = CloudOf(w, k);
             layer.LowerAltitude = static_cast<uint16_t>(layer.LowerAltitude + 200);
             layer.UpperAltitude = static_cast<uint16_t>(layer.UpperAltitude + 200);
             layer.Cover = static_cast<uint8_t>(8 - layer.Cover);
             StoreCloudLayer(CloudAt(w, k), layer);
         }
         // Row 0 plus every upper row, hence the <=. Ranges run down from 2000 by 150 a row.
         for (int32_t r = 0; r <= UPPER_VISIBILITY_CAPACITY; ++r)
             StoreU16(VisibilitySlot(w, r) + VIS_RANGE, static_cast<uint16_t>(2000 - 150 * r));
     }},
    {"nothing changes", [](WeatherBlock&, WeatherBlock&) {}},
    {"only what is not eased changes",
     [](WeatherBlock&, WeatherBlock& w) {
         // None of these three edits is eased. The walk expects the header and reserved bytes to
         // be wanted's from the first step, and the last step byte for byte.
         StoreU32(w.Bytes + OFS_TIMESTAMP, 99999);
         w.Bytes[OFS_RESERVED896 + 3] = 7;
         WindAt(w, 0)[WND_TURBULENCE] = 3;
     }},
};

// For each row: build both ends, apply Make, check that they can be weather unless the row says
// otherwise, walk, and check the total time.
TEST(EasePlan, EveryTransitionOfTheTableMovesWithinItsRatesToExactlyWanted) {
    for (const Case& c : CASES) {
        WeatherBlock start = Station(c.Elevation), wanted = Station(c.Elevation);
        c.Make(start, wanted);
        EXPECT_EQ(CouldBe(start) && CouldBe(wanted), !c.OddEnds) << c.Name;
        const Walk walk = WalkAndCheck(c.Name, start, wanted);
        // The total may pass the cap by at most seven steps, which is 70 s at the default 10 s
        // step.
        EXPECT_LE(walk.Total, EaseRates{}.CapSeconds + 7 * EaseRates{}.StepSeconds) << c.Name;
    }
}

// The same table at a 5 s step and a 300 s cap, with every rate raised. The walk's step bounds and
// the seven-step slack scale with these settings.
TEST(EasePlan, TheSameTransitionsAtOtherRates) {
    EaseRates quick;
    quick.PressureHpaPerMinute = 3;
    quick.WindKnotsPerSecond = 2;
    quick.WindDegreesPerSecond = 6;
    quick.TemperatureCPerMinute = 4;
    quick.VisibilityStepFraction = 0.5;
    quick.CloudFeetPerMinute = 2000;
    quick.StepSeconds = 5;
    quick.CapSeconds = 300;
    for (const Case& c : CASES) {
        WeatherBlock start = Station(c.Elevation), wanted = Station(c.Elevation);
        c.Make(start, wanted);
        const Walk walk = WalkAndCheck(std::string(c.Name) + " (quick)", start, wanted, quick);
        EXPECT_LE(walk.Total, quick.CapSeconds + 7 * quick.StepSeconds) << c.Name;
    }
}

// ---- Each kind of field -------------------------------------------------------------

TEST(EasePlan, PressureMovesAHectopascalAMinute) {
    WeatherBlock start = Station(), wanted = Station();
    SetQnh(wanted, Qnh(1030));
    // Qnh(1030) - Qnh(1013) is 16480 - 16208 = 272 sixteenths, 17 hPa. At 1 hPa a minute that
    // takes 17 minutes.
    EXPECT_DOUBLE_EQ(EaseTotalSeconds(start, wanted, {}), 17 * 60);
    WeatherBlock out;
    EXPECT_FALSE(EaseBlockAt(start, wanted, 6 * 60, {}, out));
    // Six minutes in, 6 hPa of the 17 are done.
    EXPECT_EQ(QnhOf(out), Qnh(1019));
    // A transition is a function of its start and the time since: any moment, in any order.
    EXPECT_FALSE(EaseBlockAt(start, wanted, 90, {}, out));
    // 90 s gives 1.5 hPa: 16208 + 24 = 16232, which is Qnh(1014.5).
    EXPECT_EQ(QnhOf(out), Qnh(1014.5));
    // Zero, a negative time and NaN all give start's QNH and report the transition as not over.
    for (const double before : {0.0, -5.0, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_FALSE(EaseBlockAt(start, wanted, before, {}, out)) << before;
        EXPECT_EQ(QnhOf(out), Qnh(1013)) << before;
    }
}

// Each row runs one wind from From to To and checks every step's heading against a window. Each
// row also checks the total time.
TEST(EasePlan, AWindTurnsTheShortWayAndACalmEndTakesTheOtherEndsDirection) {
    struct Turning {
        const char* Name;
        WindLayer From, To;
        double LowestDegrees, HighestDegrees;  // every step's direction (of a wind with speed) inside
        double Seconds;
    };
    // Degrees(350) = 63716 and Degrees(10) = 1820, so the short way is 3640 units, 19.995°, or
    // 19.995 s at one degree a second. A calm end follows the other end's heading. 25 kt at half a
    // knot a second takes 50 s. For 5 to 40 kt, the 35 kt of speed take 70 s, which outlasts the
    // 20° turn.
    const Turning cases[] = {
        {"350 to 010 through north", Wind(600, 15, 0, 350), Wind(600, 15, 0, 10), 350, 370, 19.995},
        {"010 to 350 through north", Wind(600, 15, 0, 10), Wind(600, 15, 0, 350), 350, 370, 19.995},
        {"090 to 270 turns one way", Wind(600, 15, 0, 90), Wind(600, 15, 0, 270), 90, 270, 180},
        {"calm to 240 grows from 240", Wind(600, 0, 0, 30), Wind(600, 25, 0, 240), 240, 240, 50},
        {"240 to calm dies at 240", Wind(600, 25, 0, 240), Wind(600, 0, 0, 30), 240, 240, 50},
        {"speed and direction apart", Wind(600, 5, 0, 100), Wind(600, 40, 0, 120), 100, 120, 70},
    };
    for (const Turning& c : cases) {
        WeatherBlock start = Station(), wanted = Station();
        SetWinds(start, {c.From});
        SetWinds(wanted, {c.To});
        const Walk walk = WalkAndCheck(c.Name, start, wanted);
        EXPECT_NEAR(walk.Total, c.Seconds, 0.001) << c.Name;
        for (const WeatherBlock& step : walk.Steps) {
            const WindLayer w = WindOf(step, 0);
            // A calm step has no heading to check.
            if (w.Speed == 0) continue;
            double degrees = DegreesOf(w.Direction);
            // Headings below the window are moved up a turn, so 350 to 370 covers a path through
            // north.
            if (degrees < c.LowestDegrees - 0.01) degrees += 360;
            EXPECT_GE(degrees, c.LowestDegrees - 0.01) << c.Name;
            EXPECT_LE(degrees, c.HighestDegrees + 0.01) << c.Name;
        }
    }
}

TEST(EasePlan, AGustIsEasedAsShownAndStoredSoThatItShowsSo) {
    WeatherBlock start = Station(), wanted = Station();
    SetWinds(start, {Wind(600, 10, 0, 270)});
    SetWinds(wanted, {Wind(600, 14, 30, 270)});
    const Walk walk = WalkAndCheck("gust", start, wanted);
    // Shown gust 10 (none) to 30 at half a knot a second; the speed is there in 8 s.
    EXPECT_DOUBLE_EQ(walk.Total, 40);
    // One value each 10 s: 5 kt of felt gust a step at half a knot a second.
    const uint32_t shown[] = {10, 15, 20, 25, 30};
    ASSERT_EQ(walk.Steps.size(), 5u);
    for (size_t n = 0; n < walk.Steps.size(); ++n) {
        const WindLayer w = WindOf(walk.Steps[n], 0);
        EXPECT_EQ(FeltGust(w), shown[n]) << n;
        // A stored gust is either none or above the speed. A value at or below the speed would be
        // read through ShownGust as something else.
        EXPECT_TRUE(w.Gust == 0 || w.Gust > w.Speed) << n << ": stored " << w.Gust << " over " << w.Speed;
    }
}

// Fields as in the table: altitude, day, variation, dew point.
TEST(EasePlan, TemperaturesMoveADegreeAMinuteWithTheDewPointNeverAbove) {
    WeatherBlock start = Station(), wanted = Station();
    SetTemperatures(start, {{0, 20, 10, 19}});
    SetTemperatures(wanted, {{0, 5, 0, 5}});
    const Walk walk = WalkAndCheck("cooling", start, wanted);
    // Day falls 15°, from 20 to 5, at 1°C a minute.
    EXPECT_DOUBLE_EQ(walk.Total, 15 * 60);
    // Step 45 is 450 s, 7.5 minutes in: dew point 19 - 7.5 = 11.5 gives 12, and variation 10 - 7.5
    // = 2.5 gives 3, both rounded away from 0.
    const TemperatureLayer halfway = TemperatureOf(walk.Steps[45], 0);
    EXPECT_EQ(halfway.Day, 13);  // 20 - 7.5, rounded away from 0
    EXPECT_EQ(halfway.DewPoint, 12);
    EXPECT_EQ(halfway.DayNightVariation, 3);
    for (const WeatherBlock& step : walk.Steps)
        EXPECT_LE(TemperatureOf(step, 0).DewPoint, TemperatureOf(step, 0).Day);

    // A start from the module with its dew point above its temperature: held down to it.
    SetTemperatures(start, {{0, 10, 0, 14}});
    SetTemperatures(wanted, {{0, 12, 0, 12}});
    // Moments from 0 to 110 s in 10 s steps, each computed on its own.
    for (int32_t n = 0; n < 12; ++n) {
        WeatherBlock out;
        EaseBlockAt(start, wanted, 10.0 * n, {}, out);
        EXPECT_LE(TemperatureOf(out, 0).DewPoint, TemperatureOf(out, 0).Day) << n;
    }
}

TEST(EasePlan, ARangeMovesATenthAStepOnALogScale) {
    WeatherBlock start = Station(), wanted = Station();
    SetRange(start, 25);  // 0.25 sm
    SetRange(wanted, 1000);
    const Walk walk = WalkAndCheck("0.25 to 10 sm", start, wanted);
    // ln 40 / ln 1.1 = 38.7 steps.
    EXPECT_NEAR(walk.Total, 387.0, 0.1);
    // Steps at 0 to 390 s. The one at 390 s is the first at or past 387 s, which makes 40 steps.
    EXPECT_EQ(walk.Steps.size(), 40u);
    EXPECT_EQ(RangeOf(walk.Steps[2], 0), 30);  // 25 x 1.1 x 1.1
    // 25 × 1.1^10 ≈ 64.8, rounded to 65.
    EXPECT_EQ(RangeOf(walk.Steps[10], 0), 65);
    EXPECT_EQ(RangeOf(walk.Steps[38], 0), 935);  // 25 x 1.1^38
    // And back: the same time down.
    EXPECT_NEAR(EaseTotalSeconds(wanted, start, {}), 387.0, 0.1);
}

TEST(EasePlan, TheCapMakesALongChangeInThirtyMinutes) {
    WeatherBlock start = Station(), wanted = Station();
    SetQnh(start, Qnh(950));
    SetQnh(wanted, Qnh(1050));  // 100 minutes at its rate
    // 100 minutes at its rate, held to the 1800 s cap.
    EXPECT_DOUBLE_EQ(EaseTotalSeconds(start, wanted, {}), 1800);
    WeatherBlock out;
    EXPECT_FALSE(EaseBlockAt(start, wanted, 900, {}, out));
    // Halfway in time is halfway in value: 950 + 50.
    EXPECT_EQ(QnhOf(out), Qnh(1000));
    EXPECT_FALSE(EaseBlockAt(start, wanted, 1790, {}, out));
    EXPECT_TRUE(EaseBlockAt(start, wanted, 1800, {}, out));
    // A change shorter than the cap keeps its own rate beside it.
    SetTemperatures(wanted, {{0, 10, 4, 5}});
    EXPECT_FALSE(EaseBlockAt(start, wanted, 60, {}, out));
    EXPECT_EQ(TemperatureOf(out, 0).Day, 14);
}

TEST(EasePlan, RatesThatAreNotAboveZeroTakeTheCapAndACapOfZeroChangesAtOnce) {
    WeatherBlock start = Station(), wanted = Station();
    SetQnh(wanted, Qnh(1023));
    EaseRates stopped;
    stopped.PressureHpaPerMinute = 0;
    // A zero or NaN rate does not stop the change. The test expects the whole cap.
    EXPECT_DOUBLE_EQ(EaseTotalSeconds(start, wanted, stopped), 1800);
    stopped.PressureHpaPerMinute = std::numeric_limits<double>::quiet_NaN();
    EXPECT_DOUBLE_EQ(EaseTotalSeconds(start, wanted, stopped), 1800);
    EaseRates atOnce;
    // With a cap of zero, the test expects the moment 0 to be wanted already.
    atOnce.CapSeconds = 0;
    WeatherBlock out;
    EXPECT_TRUE(EaseBlockAt(start, wanted, 0, atOnce, out));
    EXPECT_EQ(std::memcmp(out.Bytes, wanted.Bytes, WEATHER_BLOCK_SIZE), 0);
    EaseRates noSteps;
    // A zero step with only the range differing: QNH is set back to start's 1013 before the call.
    noSteps.StepSeconds = 0;
    SetRange(wanted, 50);
    SetQnh(wanted, Qnh(1013));
    EXPECT_TRUE(EaseBlockAt(start, wanted, 0, noSteps, out));
}

// ---- A new layer structure ----------------------------------------------------------

TEST(EasePlan, ANewLayerStructureStartsFromWhatStartHadAtEachLayersAltitude) {
    WeatherBlock start = Station(), wanted = Station();
    SetWinds(start, {Wind(600, 10, 0, 270), Wind(3000, 30, 40, 300)});
    SetTemperatures(start, {{0, 15, 4, 5}, {2000, -5, 0, -15}});
    SetWinds(wanted, {Wind(300, 12, 0, 280), Wind(600, 12, 0, 280), Wind(1000, 20, 0, 290),
                      Wind(3000, 30, 0, 300), Wind(9000, 60, 0, 310)});
    SetTemperatures(wanted, {{0, 15, 4, 5}, {500, 12, 4, 2}, {1000, 9, 4, 0}, {4000, -20, 0, -30}});
    WeatherBlock out;
    // The layer structures differ, so the test expects time 0 not to be over yet.
    EXPECT_FALSE(EaseBlockAt(start, wanted, 0, {}, out));
    // A wind layer takes start's wind at its top; above start's highest layer that one holds.
    const struct {
        uint16_t Speed;
        uint32_t Gust;
        double Direction;
    } winds[] = {{10, 10, 270}, {10, 10, 270}, {30, 40, 300}, {30, 40, 300}, {30, 40, 300}};
    for (int32_t k = 0; k < 5; ++k) {
        EXPECT_EQ(WindOf(out, k).Speed, winds[k].Speed) << k;
        EXPECT_EQ(FeltGust(WindOf(out, k)), winds[k].Gust) << k;
        EXPECT_NEAR(DegreesOf(WindOf(out, k).Direction), winds[k].Direction, 0.01) << k;
        EXPECT_EQ(WindOf(out, k).UpperAltitude, WindOf(wanted, k).UpperAltitude) << k;
    }
    // A temperature layer: straight between start's layers, start's highest above them.
    const int16_t days[] = {15, 10, 5, -5};
    const int16_t dews[] = {5, 0, -5, -15};
    for (int32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(TemperatureOf(out, k).Day, days[k]) << k;
        EXPECT_EQ(TemperatureOf(out, k).DewPoint, dews[k]) << k;
        EXPECT_EQ(TemperatureOf(out, k).Altitude, TemperatureOf(wanted, k).Altitude) << k;
    }
    // The counts are expected to be wanted's from the first moment.
    EXPECT_EQ(BlockWindCount(out), 5);
    EXPECT_EQ(BlockTemperatureCount(out), 4);
    WalkAndCheck("new structure", start, wanted);
}

TEST(EasePlan, AStationAboveSeaLevelIsSampledAtItsLayersOwnAltitudes) {
    const int32_t ground = Feet(5000);
    WeatherBlock start = Station(ground), wanted = Station(ground);
    SetWinds(start, {Wind(ground + 600, 5, 0, 120), Wind(ground + 3000, 30, 0, 200)});
    SetWinds(wanted, {Wind(ground + 300, 12, 0, 150), Wind(ground + 1500, 25, 0, 210)});
    SetTemperatures(
        start, {{static_cast<uint16_t>(ground), 8, 3, 2}, {static_cast<uint16_t>(ground + 2000), -4, 0, -8}});
    SetTemperatures(wanted, {{static_cast<uint16_t>(ground + 1000), 5, 0, -1}});
    WeatherBlock out;
    EaseBlockAt(start, wanted, 0, {}, out);
    // The tops ground + 300 and ground + 1500 fall in start's layers up to ground + 600 (5 kt) and
    // ground + 3000 (30 kt). The lookup uses altitudes above sea level.
    EXPECT_EQ(WindOf(out, 0).Speed, 5);
    EXPECT_EQ(WindOf(out, 1).Speed, 30);
    // ground + 1000 is halfway between start's 8 at ground and -4 at ground + 2000, giving 2. The
    // dew point, between 2 and -8, gives -3.
    EXPECT_EQ(TemperatureOf(out, 0).Day, 2);
    EXPECT_EQ(TemperatureOf(out, 0).DewPoint, -3);
}

TEST(EasePlan, WithoutStartLayersAWindGrowsFromCalmAndATemperatureIsTakenAtOnce) {
    WeatherBlock start = Station(), wanted = Station();
    SetWinds(start, {});
    SetTemperatures(start, {});
    SetWinds(wanted, {Wind(600, 20, 0, 45)});
    WeatherBlock out;
    EXPECT_FALSE(EaseBlockAt(start, wanted, 10, {}, out));
    // From calm at half a knot a second: 10 s gives 5 kt, already on the wanted heading.
    EXPECT_EQ(WindOf(out, 0).Speed, 5);
    EXPECT_NEAR(DegreesOf(WindOf(out, 0).Direction), 45, 0.01);
    // With no start temperature, the test expects wanted's 15 and 5 at once.
    EXPECT_EQ(TemperatureOf(out, 0).Day, 15);
    EXPECT_EQ(TemperatureOf(out, 0).DewPoint, 5);
    // An upper visibility layer where start knew of none comes at once, too.
    SetUpperVisibilities(wanted, {{9000, 6000, 200, 0}});
    EaseBlockAt(start, wanted, 10, {}, out);
    // Row 1 is the new upper layer, expected at its wanted range 200 after 10 s.
    EXPECT_EQ(RangeOf(out, 1), 200);
}

// ---- Clouds -------------------------------------------------------------------------

// The cloud layers of a step, as (base, top, cover), lowest first.
std::string CloudsOf(const WeatherBlock& block) {
    // Builds a space-separated list of "base-top/cover" items in slot order, which the moments
    // below compare as whole strings.
    std::string text;
    for (int32_t k = 0; k < BlockCloudCount(block); ++k) {
        const CloudLayer c = CloudOf(block, k);
        text += (k ? " " : "") + std::to_string(c.LowerAltitude) + "-" + std::to_string(c.UpperAltitude) +
                "/" + std::to_string(c.Cover);
    }
    return text;
}

TEST(EasePlan, CloudLayersComeLeaveAndMoveAsTheyShould) {
    struct Moment {
        double Seconds;
        const char* Clouds;
    };
    struct CloudCase {
        const char* Name;
        std::vector<CloudLayer> From, To;
        std::vector<Moment> Moments;
    };
    // For the moving case, 500 ft a minute is 2.54 m/s, so the top's 200 m take 78.74 s. The
    // base's 100 m end at the same moment: 100 × 10 / 78.74 = 12.7 m at 10 s gives 913.
    const CloudCase cases[] = {
        {"appearing: an eighth at once, an eighth a step",
         {},
         {Cloud(900, 1500, 3)},
         {{0, ""}, {5, "900-1500/1"}, {10, "900-1500/1"}, {15, "900-1500/2"}, {25, "900-1500/3"}}},
        {"leaving: an eighth a step, then gone",
         {Cloud(900, 1500, 3)},
         {},
         {{0, "900-1500/3"}, {10, "900-1500/2"}, {20, "900-1500/1"}, {24.9, "900-1500/1"}, {25, ""}}},
        {"moving: base and top at 500 ft a minute, the cover an eighth a step",
         {Cloud(900, 1500, 3)},
         {Cloud(1000, 1700, 5)},
         // 200 m at 2.54 m/s: 78.7 s; cover done in 20 s.
         {{0, "900-1500/3"}, {10, "913-1525/4"}, {20, "925-1551/5"}, {78.74, "1000-1700/5"}}},
        // The lower part is the nearer: it moves; the upper grows from the moment the moving
        // layer's top is below its base (1500 to 1300 m, 200 of 300 m of move: 78.7 of 118.1 s),
        // and has its first eighth half a step later.
        {"splitting: the nearer pairs, the other comes in when there is room",
         {Cloud(900, 1500, 6)},
         {Cloud(900, 1200, 5), Cloud(1300, 1500, 3)},
         {{0, "900-1500/6"},
          {10, "900-1475/5"},
          {70, "900-1322/5"},
          {80, "900-1297/5"},
          {90, "900-1271/5 1300-1500/1"},
          {100, "900-1246/5 1300-1500/2"},
          {118.2, "900-1200/5 1300-1500/3"}}},
        {"two layers merging: the nearer pairs, the other leaves",
         {Cloud(900, 1200, 5), Cloud(1300, 1500, 3)},
         {Cloud(900, 1500, 6)},
         {{0, "900-1200/5 1300-1500/3"}, {10, "900-1225/6 1300-1500/2"}, {30, "900-1276/6"}}},
        {"far apart: one leaves, the other comes",
         {Cloud(900, 1200, 4)},
         {Cloud(3000, 3300, 2)},
         {{0, "900-1200/4"}, {10, "900-1200/3 3000-3300/1"}, {35, "3000-3300/2"}}},
        // The pair's top reaches the thin layer leaving above it a tenth of the way (3.9 of 39.4
        // s); that layer is gone at 5 s, so the move begins at 1.06 s and touches it at most.
        {"a layer leaving in a pair's way: the pair reaches it only once it is gone",
         {Cloud(1000, 1800, 3), Cloud(1810, 1820, 1)},
         {Cloud(1100, 1900, 4)},
         {{0, "1000-1800/3 1810-1820/1"},
          {4.9, "1010-1810/3 1810-1820/1"},
          {10, "1023-1823/4"},
          {40.43, "1100-1900/4"}}},
    };
    // Each case fills the slots directly and then sets the counts, so a case may hold no layers at
    // either end.
    for (const CloudCase& c : cases) {
        WeatherBlock start = Station(), wanted = Station();
        SetClouds(start, {});
        SetClouds(wanted, {});
        for (size_t k = 0; k < c.From.size(); ++k) StoreCloudLayer(CloudAt(start, k), c.From[k]);
        for (size_t k = 0; k < c.To.size(); ++k) StoreCloudLayer(CloudAt(wanted, k), c.To[k]);
        StoreI32(start.Bytes + OFS_CLOUD_COUNT, static_cast<int32_t>(c.From.size()));
        StoreI32(wanted.Bytes + OFS_CLOUD_COUNT, static_cast<int32_t>(c.To.size()));
        for (const Moment& m : c.Moments) {
            WeatherBlock out;
            // Each moment is computed alone from start, wanted and its time, and the whole string
            // must match.
            EaseBlockAt(start, wanted, m.Seconds, {}, out);
            EXPECT_EQ(CloudsOf(out), m.Clouds) << c.Name << " at " << m.Seconds << " s";
        }
        // The same case is also walked step by step with the shared checks.
        WalkAndCheck(c.Name, start, wanted);
    }
}

TEST(EasePlan, APairTakesWantedsKindsALeavingLayerKeepsItsOwn) {
    WeatherBlock start = Station(), wanted = Station();
    CloudLayer staying = Cloud(900, 1500, 3), leaving = Cloud(4000, 4200, 2), arriving = Cloud(950, 1550, 5);
    staying.Type = 1;
    leaving.Type = 9;
    leaving.PrecipType = 2;
    arriving.Type = 10;
    arriving.Icing = 3;
    arriving.TopShape = 6;
    SetClouds(start, {staying, leaving});
    SetClouds(wanted, {arriving});
    WeatherBlock out;
    // At 10 s, the pair is expected to carry the arriving layer's kinds, while the leaving one
    // keeps type 9 and precipitation 2 and has lost one eighth, 2 to 1.
    EaseBlockAt(start, wanted, 10, {}, out);
    ASSERT_EQ(BlockCloudCount(out), 2);
    EXPECT_EQ(CloudOf(out, 0).Type, 10);
    EXPECT_EQ(CloudOf(out, 0).Icing, 3);
    EXPECT_EQ(CloudOf(out, 0).TopShape, 6);
    EXPECT_EQ(CloudOf(out, 1).Type, 9);
    EXPECT_EQ(CloudOf(out, 1).PrecipType, 2);
    EXPECT_EQ(CloudOf(out, 1).Cover, 1);
}

TEST(EasePlan, AFullCloudArrayMakesNewLayersWaitForAPlace) {
    WeatherBlock start = Station(), wanted = Station();
    SetClouds(start, {});
    // Every slot holds a 4/8 layer, 2000 m apart, so the array is full.
    for (int32_t k = 0; k < CLOUD_CAPACITY; ++k)
        StoreCloudLayer(CloudAt(start, k),
                        Cloud(static_cast<uint16_t>(2000 * k), static_cast<uint16_t>(2000 * k + 100), 4));
    StoreI32(start.Bytes + OFS_CLOUD_COUNT, CLOUD_CAPACITY);
    SetClouds(wanted, {Cloud(1000, 1100, 8)});
    // Slot 0 becomes 1000-1100/8, 900 m above start's 0-100 layer, too far to pair. The old layer
    // must leave before the new one has a slot.
    for (int32_t k = 0; k < CLOUD_CAPACITY; ++k)  // every layer but the first stays
        if (k > 0) StoreCloudLayer(CloudAt(wanted, k), CloudOf(start, k));
    StoreI32(wanted.Bytes + OFS_CLOUD_COUNT, CLOUD_CAPACITY);
    const Walk walk = WalkAndCheck("full", start, wanted);
    // The new layer may grow only when the first has gone, after 3.5 steps: an eighth at 4.
    for (size_t n = 0; n < walk.Steps.size(); ++n) {
        EXPECT_LE(BlockCloudCount(walk.Steps[n]), CLOUD_CAPACITY);
        const bool hasNew = CloudsOf(walk.Steps[n]).find("1000-1100") != std::string::npos;
        // Step 4 is 40 s in, the first step after the old layer has gone.
        EXPECT_EQ(hasNew, n >= 4) << n;
    }
    EXPECT_DOUBLE_EQ(walk.Total, 35 + 80);
}

TEST(EasePlan, TheLastStepIsWantedByteForByteWhateverItHoldsBeyondItsCounts) {
    WeatherBlock start = FullWeatherBlock(), wanted = Station();
    // Bytes past wanted's cloud count of 0 and its reserved area hold patterns. The walk allows
    // those slots to be wanted's bytes or zeros, yet the last step must equal wanted in every
    // byte.
    std::memset(wanted.Bytes + OFS_CLOUDS, 0x5A, CLOUD_CAPACITY * CLOUD_LAYER_SIZE);  // beyond its count 0
    std::memset(wanted.Bytes + OFS_RESERVED1008, 0xC3, 16);
    StoreI32(wanted.Bytes + OFS_CLOUD_COUNT, 0);
    const Walk walk = WalkAndCheck("full to station", start, wanted);
    // The full block differs from the station enough that the walk passes through steps in
    // between.
    EXPECT_GT(walk.Steps.size(), 2u);
}

}  // namespace
