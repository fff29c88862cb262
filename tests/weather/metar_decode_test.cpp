// The decoder, group form by group form, and the groups it must skip or refuse.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "weather/metar.h"

namespace {

// Hands MetarDecode the pointer and the length, so the decoder is never relying on a terminating
// NUL here. The report is returned even when MetarDecode gives 0, so tests can look at its
// warnings and flags. The result is written out only when the caller asks for it.
MetarReport Decode(const std::string& text, int* result = nullptr) {
    MetarReport r;
    const int decoded = MetarDecode(text.data(), text.size(), &r);
    if (result != nullptr) *result = decoded;
    return r;
}

// Joins every warning as "group: reason", separated by ", ". It is used only as the message
// printed when an expectation fails, so a failing case shows what the decoder complained about.
std::string Warnings(const MetarReport& r) {
    std::string text;
    for (int32_t i = 0; i < r.WarningCount; ++i)
        text += std::string(text.empty() ? "" : ", ") + r.Warnings[i].Group + ": " +
                MetarWarningText(r.Warnings[i].Reason);
    return text;
}

TEST(MetarHeader, StationTimeKindAndModifiers) {
    // The lower-case "speci cor" shows that the kind and the correction marker are matched without
    // regard to case. AUTO after the time sets Auto, and a clean report leaves no warnings.
    const MetarReport r = Decode("speci cor EGLL 261250Z AUTO 27010KT 9999 NSC 15/10 Q1013");
    EXPECT_STREQ(r.Station, "EGLL");
    EXPECT_EQ(r.Kind, METAR_KIND_SPECI);
    EXPECT_EQ(r.Corrected, 1);
    EXPECT_EQ(r.Auto, 1);
    EXPECT_EQ(r.HasTime, 1);
    EXPECT_EQ(r.Day, 26);
    EXPECT_EQ(r.Hour, 12);
    EXPECT_EQ(r.Minute, 50);
    EXPECT_EQ(r.WarningCount, 0) << Warnings(r);

    // The CCA form of the correction marker, placed after the time rather than before the station,
    // also sets Corrected.
    EXPECT_EQ(Decode("CYXX 262125Z CCA 08005KT 15SM FEW050 15/14 A3002").Corrected, 1);
}

TEST(MetarHeader, NilAndTextThatIsNoReportAreRefused) {
    // Starts at 1, so each check for 0 proves that Decode actually wrote the result.
    int result = 1;
    const MetarReport nil = Decode("EGLL 261250Z NIL", &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(nil.Nil, 1);

    // Text whose first word cannot be a station is refused, and the refusal is the first warning.
    const MetarReport text = Decode("META CHECK TEXT NEW ENDING ADDED VABBYFYX", &result);
    EXPECT_EQ(result, 0);
    ASSERT_GE(text.WarningCount, 1);
    EXPECT_EQ(text.Warnings[0].Reason, METAR_WARN_NOT_A_REPORT);

    // A header alone sets no weather value, so it counts as a failed decode just as empty text
    // does.
    Decode("EGLL 261250Z", &result);
    EXPECT_EQ(result, 0);  // nothing that sets a weather value
    Decode("", &result);
    EXPECT_EQ(result, 0);
}

TEST(MetarHeader, ABadDayTimeIsAWarning) {
    // Day 32 cannot exist, so no time is kept and a single warning is raised. Decoding still goes
    // on, as the wind being present shows.
    const MetarReport r = Decode("EGLL 321250Z 27010KT");
    EXPECT_EQ(r.HasTime, 0);
    ASSERT_EQ(r.WarningCount, 1);
    EXPECT_EQ(r.Warnings[0].Reason, METAR_WARN_BAD_VALUE);
    EXPECT_EQ(r.Wind.Present, 1);
}

// One wind group form and the values it must yield. Fields that do not apply to a form are
// expected as 0.
struct WindCase {
    const char* Groups;
    uint8_t Variable;
    uint16_t Direction, Speed, Gust;
    uint8_t HasRange;
    uint16_t From, To;
};

class MetarWindForm : public ::testing::TestWithParam<WindCase> {};

TEST_P(MetarWindForm, Decodes) {
    const WindCase& c = GetParam();
    // Every case has the same header and tail, so only the wind groups differ from case to case.
    const MetarReport r = Decode(std::string("EGLL 261250Z ") + c.Groups + " 9999 15/10 Q1013");
    EXPECT_EQ(r.WarningCount, 0) << Warnings(r);
    ASSERT_EQ(r.Wind.Present, 1);
    EXPECT_EQ(r.Wind.Variable, c.Variable);
    EXPECT_EQ(r.Wind.Direction, c.Direction);
    EXPECT_EQ(r.Wind.Speed, c.Speed);
    EXPECT_EQ(r.Wind.Gust, c.Gust);
    EXPECT_EQ(r.Wind.HasRange, c.HasRange);
    EXPECT_EQ(r.Wind.RangeFrom, c.From);
    EXPECT_EQ(r.Wind.RangeTo, c.To);
}

// 000000KT and 270105G130KT show three-digit speed and gust fields. In 35010KT 320V040 the range
// crosses north and is kept as written, with From above To. The conversions round to the nearest
// knot: 3 m/s is about 5.8 kt, so 6; 8 and 13 m/s are about 15.6 and 25.3 kt, so 16 and 25; 20
// km/h is about 10.8 kt, so 11.
INSTANTIATE_TEST_SUITE_P(
    Forms, MetarWindForm,
    ::testing::Values(
        WindCase{"27010KT", 0, 270, 10, 0, 0, 0, 0}, WindCase{"27010G25KT", 0, 270, 10, 25, 0, 0, 0},
        WindCase{"36005KT", 0, 360, 5, 0, 0, 0, 0}, WindCase{"00000KT", 0, 0, 0, 0, 0, 0, 0},
        WindCase{"000000KT", 0, 0, 0, 0, 0, 0, 0}, WindCase{"VRB03KT", 1, 0, 3, 0, 0, 0, 0},
        WindCase{"VRB04G11KT", 1, 0, 4, 11, 0, 0, 0}, WindCase{"18005KT 140V210", 0, 180, 5, 0, 1, 140, 210},
        WindCase{"35010KT 320V040", 0, 350, 10, 0, 1, 320, 40},
        WindCase{"270105G130KT", 0, 270, 105, 130, 0, 0, 0},
        // Metres per second and kilometres per hour, rounded to whole knots.
        WindCase{"26003MPS", 0, 260, 6, 0, 0, 0, 0}, WindCase{"24008G13MPS", 0, 240, 16, 25, 0, 0, 0},
        WindCase{"09020KMH", 0, 90, 11, 0, 0, 0, 0},
        // A unit split from its group by a space is still its unit.
        WindCase{"07004 KT", 0, 70, 4, 0, 0, 0, 0}, WindCase{"27010kt", 0, 270, 10, 0, 0, 0, 0}));

// A bad value in a field gets BAD_VALUE, while a group whose shape cannot be read gets UNREADABLE.
// In every case the warning records the group exactly as written, and no wind is set.
TEST(MetarWind, MalformedWindGroupsWarnAndSetNothing) {
    struct Case {
        const char* Group;
        uint8_t Reason;
    } cases[] = {{"14008G15", METAR_WARN_UNREADABLE},  // no unit: knots would be a guess
                 {"///04KT", METAR_WARN_BAD_VALUE},
                 {"230//KT", METAR_WARN_BAD_VALUE},
                 {"37010KT", METAR_WARN_BAD_VALUE},
                 {"12010KTG20KT", METAR_WARN_UNREADABLE}};
    // Each bad group goes into an otherwise valid report, so it is the only source of a warning.
    for (const Case& c : cases) {
        const MetarReport r = Decode(std::string("EGLL 261250Z ") + c.Group + " 9999 15/10 Q1013");
        EXPECT_EQ(r.Wind.Present, 0) << c.Group;
        ASSERT_EQ(r.WarningCount, 1) << c.Group;
        EXPECT_STREQ(r.Warnings[0].Group, c.Group);
        EXPECT_EQ(r.Warnings[0].Reason, c.Reason) << c.Group;
    }
    // Missing wind is no fault.
    EXPECT_EQ(Decode("EGLL 261250Z /////KT 9999 15/10 Q1013").WarningCount, 0);
}

// With gust and speed both 4, the gust is cleared but the speed is kept, and one warning names the
// reason.
TEST(MetarWind, AGustNotAboveTheSpeedIsDroppedWithAWarning) {
    const MetarReport r = Decode("EHSA 262055Z AUTO 17004G04KT 9999 18/14 Q1026");
    EXPECT_EQ(r.Wind.Speed, 4);
    EXPECT_EQ(r.Wind.Gust, 0);
    ASSERT_EQ(r.WarningCount, 1);
    EXPECT_EQ(r.Warnings[0].Reason, METAR_WARN_GUST_NOT_ABOVE_SPEED);
}

// Value is in metres for metric groups. For mile groups it is in hundredths of a statute mile, as
// the table's values show.
struct VisibilityCase {
    const char* Groups;
    uint8_t Unit, Bound, TenKm, Cavok;
    uint32_t Value;
};

class MetarVisibilityForm : public ::testing::TestWithParam<VisibilityCase> {};

TEST_P(MetarVisibilityForm, Decodes) {
    const VisibilityCase& c = GetParam();
    // The A2992 ending keeps this a North American style report, where SM groups are usual.
    const MetarReport r = Decode(std::string("KXYZ 261250Z 27010KT ") + c.Groups + " 15/10 A2992");
    EXPECT_EQ(r.WarningCount, 0) << Warnings(r);
    ASSERT_EQ(r.Visibility.Present, 1) << c.Groups;
    EXPECT_EQ(r.Visibility.Unit, c.Unit) << c.Groups;
    EXPECT_EQ(r.Visibility.Bound, c.Bound) << c.Groups;
    EXPECT_EQ(r.Visibility.TenKmOrMore, c.TenKm) << c.Groups;
    EXPECT_EQ(r.Visibility.Cavok, c.Cavok) << c.Groups;
    EXPECT_EQ(r.Visibility.Value, c.Value) << c.Groups;
}

// Short aliases keep each row of the table on one line.
constexpr uint8_t M = METAR_VIS_METRES, SM = METAR_VIS_MILES;
constexpr uint8_t EXACT = METAR_BOUND_EXACT, LESS = METAR_BOUND_LESS, MORE = METAR_BOUND_MORE;

// 9999 and CAVOK both give 10000 m and set TenKmOrMore, and CAVOK also sets Cavok. After a
// prevailing 9999, 3000SE leaves the prevailing value in place. Miles are rounded to the nearest
// hundredth: 1 1/2 gives 150, 1/16 = 6.25 gives 6, 1/8 = 12.5 gives 13. M1/4SM gives 25 with the
// LESS bound.
INSTANTIATE_TEST_SUITE_P(
    Forms, MetarVisibilityForm,
    ::testing::Values(
        VisibilityCase{"0800", M, EXACT, 0, 0, 800}, VisibilityCase{"0000", M, EXACT, 0, 0, 0},
        VisibilityCase{"9999", M, EXACT, 1, 0, 10000}, VisibilityCase{"CAVOK", M, EXACT, 1, 1, 10000},
        VisibilityCase{"9999NDV", M, EXACT, 1, 0, 10000}, VisibilityCase{"4000M", M, EXACT, 0, 0, 4000},
        VisibilityCase{"M0400", M, LESS, 0, 0, 400}, VisibilityCase{"P6000", M, MORE, 0, 0, 6000},
        VisibilityCase{"30KM", M, EXACT, 0, 0, 30000},
        // A direction: the visibility toward it; after a prevailing one, the minimum.
        VisibilityCase{"9000N", M, EXACT, 0, 0, 9000}, VisibilityCase{"9999 3000SE", M, EXACT, 1, 0, 10000},
        VisibilityCase{"10SM", SM, EXACT, 0, 0, 1000}, VisibilityCase{"1/2SM", SM, EXACT, 0, 0, 50},
        VisibilityCase{"1 1/2SM", SM, EXACT, 0, 0, 150}, VisibilityCase{"2 3/4SM", SM, EXACT, 0, 0, 275},
        VisibilityCase{"1/16SM", SM, EXACT, 0, 0, 6}, VisibilityCase{"1/8SM", SM, EXACT, 0, 0, 13},
        VisibilityCase{"M1/4SM", SM, LESS, 0, 0, 25}, VisibilityCase{"P6SM", SM, MORE, 0, 0, 600},
        VisibilityCase{"70SM", SM, EXACT, 0, 0, 7000}));

// Each group is decoded and then written back with MetarWeatherText, and the text must match the
// input. The list covers intensity, vicinity, descriptors and groups with several phenomena.
TEST(MetarWeather, GroupsReadBackAsTheirText) {
    const char* groups[] = {"-RA", "+SHRA", "TSRA",   "VCSH",    "-TSRADZ", "FZFG", "BR",   "HZ",
                            "+FC", "VCTS",  "BLSN",   "-SHRASN", "MIFG",    "BCFG", "PRFG", "SHGS",
                            "-DZ", "UP",    "VCBLDU", "TS",      "+TSRAGR", "DRSN", "SS",   "IC"};
    for (const char* g : groups) {
        const MetarReport r = Decode(std::string("EGLL 261250Z 27010KT 5000 ") + g + " BKN010 15/10 Q1013");
        EXPECT_EQ(r.WarningCount, 0) << g << ": " << Warnings(r);
        ASSERT_EQ(r.WeatherCount, 1) << g;
        char text[32];
        ASSERT_EQ(MetarWeatherText(r.Weather[0], text, sizeof text), 1);
        EXPECT_STREQ(text, g);
    }
    // The former code for ice pellets reads as the present one.
    const MetarReport pe = Decode("EGLL 261250Z 27010KT 5000 -PE BKN010 15/10 Q1013");
    ASSERT_EQ(pe.WeatherCount, 1);
    EXPECT_EQ(pe.Weather[0].Phenomena[0], METAR_WX_PL);
}

// Warnings counts the warnings each case must raise, and Weather is what the kept groups read back
// as.
TEST(MetarWeather, NoGroupsOrSplitOnesAreReadAsTheReportMeansThem) {
    struct Case {
        const char* Groups;
        const char* Weather;  // the groups read, space-separated
        int Warnings;
    } cases[] = {
        {"VC SH", "VCSH", 0},                      // VC parted from its phenomenon
        {"SH", "", 1},                             // showers without a phenomenon are no group
        {"7000-RA", "-RA", 0},                     // visibility run into the weather
        {"-RA BR -SN HZ FG", "-RA BR -SN HZ", 1},  // four kept
        {"XX", "", 1},
    };
    // The groups read back are joined with spaces to compare against the expected text. In the
    // "FG" case, only four groups are kept and the fifth raises the one warning.
    for (const Case& c : cases) {
        const MetarReport r = Decode(std::string("EGLL 261250Z 27010KT ") + c.Groups + " BKN010 15/10 Q1013");
        std::string weather;
        for (int32_t i = 0; i < r.WeatherCount; ++i) {
            char text[32];
            MetarWeatherText(r.Weather[i], text, sizeof text);
            weather += (weather.empty() ? "" : " ") + std::string(text);
        }
        EXPECT_EQ(weather, c.Weather) << c.Groups;
        EXPECT_EQ(r.WarningCount, c.Warnings) << c.Groups << ": " << Warnings(r);
    }
}

// First is compared only when Count is above zero. Warnings is the exact number of warnings
// expected.
struct CloudCase {
    const char* Groups;
    uint8_t Sky;
    int32_t Count;
    MetarCloud First;
    int Warnings;
};

class MetarCloudForm : public ::testing::TestWithParam<CloudCase> {};

TEST_P(MetarCloudForm, Decodes) {
    const CloudCase& c = GetParam();
    const MetarReport r = Decode(std::string("EGLL 261250Z 27010KT 9999 ") + c.Groups + " 15/10 Q1013");
    EXPECT_EQ(r.WarningCount, c.Warnings) << c.Groups << ": " << Warnings(r);
    EXPECT_EQ(r.Sky, c.Sky) << c.Groups;
    ASSERT_EQ(r.CloudCount, c.Count) << c.Groups;
    // With no layers there is no Clouds[0] to compare.
    if (c.Count == 0) return;
    EXPECT_EQ(r.Clouds[0].Cover, c.First.Cover) << c.Groups;
    EXPECT_EQ(r.Clouds[0].Kind, c.First.Kind) << c.Groups;
    EXPECT_EQ(r.Clouds[0].Height, c.First.Height) << c.Groups;
}

constexpr uint8_t PLAIN = METAR_CLOUD_PLAIN, CB = METAR_CLOUD_CB, TCU = METAR_CLOUD_TCU;

// VV/// keeps a layer with height -1. Trailing "///" is ignored. A type other than CB or TCU, such
// as SC, reads as plain. A group missing its cover or height, or with the wrong number of height
// digits (FEW02, FEW2000), is warned and dropped. If nothing usable is left, Sky stays NOT_GIVEN.
INSTANTIATE_TEST_SUITE_P(
    Forms, MetarCloudForm,
    ::testing::Values(
        CloudCase{"FEW020", METAR_SKY_LAYERS, 1, {METAR_COVER_FEW, PLAIN, 20}, 0},
        CloudCase{"SCT035 BKN080 OVC250", METAR_SKY_LAYERS, 3, {METAR_COVER_SCT, PLAIN, 35}, 0},
        CloudCase{"BKN014CB", METAR_SKY_LAYERS, 1, {METAR_COVER_BKN, CB, 14}, 0},
        CloudCase{"FEW030TCU", METAR_SKY_LAYERS, 1, {METAR_COVER_FEW, TCU, 30}, 0},
        CloudCase{"OVC004///", METAR_SKY_LAYERS, 1, {METAR_COVER_OVC, PLAIN, 4}, 0},
        CloudCase{"FEW030SC", METAR_SKY_LAYERS, 1, {METAR_COVER_FEW, PLAIN, 30}, 0},
        CloudCase{"VV002", METAR_SKY_LAYERS, 1, {METAR_COVER_VV, PLAIN, 2}, 0},
        CloudCase{"VV///", METAR_SKY_LAYERS, 1, {METAR_COVER_VV, PLAIN, -1}, 0},
        CloudCase{"NSC", METAR_SKY_CLEAR, 0, {}, 0}, CloudCase{"SKC", METAR_SKY_CLEAR, 0, {}, 0},
        CloudCase{"CLR", METAR_SKY_CLEAR, 0, {}, 0}, CloudCase{"NCD", METAR_SKY_CLEAR, 0, {}, 0},
        CloudCase{"//////", METAR_SKY_NOT_GIVEN, 0, {}, 0},
        // Cover or height not reported: no layer can be made.
        CloudCase{"BKN///", METAR_SKY_NOT_GIVEN, 0, {}, 1},
        CloudCase{"///015", METAR_SKY_NOT_GIVEN, 0, {}, 1},
        CloudCase{"//////CB", METAR_SKY_NOT_GIVEN, 0, {}, 1}, CloudCase{"FEW", METAR_SKY_NOT_GIVEN, 0, {}, 1},
        CloudCase{"BKN///  OVC030", METAR_SKY_LAYERS, 1, {METAR_COVER_OVC, PLAIN, 30}, 1},
        CloudCase{"FEW02 BKN290", METAR_SKY_LAYERS, 1, {METAR_COVER_BKN, PLAIN, 290}, 1},
        CloudCase{"FEW2000", METAR_SKY_NOT_GIVEN, 0, {}, 1}));

// The temperature forms: M gives a negative value, M00 is zero, a missing or unreadable dew point
// leaves only the temperature set, and "27/ 23" split by a space still reads both. HasQnh is
// checked in every case to prove that decoding went on past the temperature group.
TEST(MetarTemperature, Forms) {
    struct Case {
        const char* Group;
        uint8_t HasTemperature, HasDewPoint;
        int16_t Temperature, DewPoint;
        int Warnings;
    } cases[] = {{"15/10", 1, 1, 15, 10, 0}, {"M05/M12", 1, 1, -5, -12, 0}, {"00/M00", 1, 1, 0, 0, 0},
                 {"M02/", 1, 0, -2, 0, 0},   {"12///", 1, 0, 12, 0, 0},     {"18/XX", 1, 0, 18, 0, 1},
                 {"XX/XX", 0, 0, 0, 0, 1},   {"M/M", 0, 0, 0, 0, 1},        {"27/ 23", 1, 1, 27, 23, 0}};
    for (const Case& c : cases) {
        const MetarReport r = Decode(std::string("EGLL 261250Z 27010KT 9999 NSC ") + c.Group + " Q1013");
        EXPECT_EQ(r.HasTemperature, c.HasTemperature) << c.Group;
        EXPECT_EQ(r.HasDewPoint, c.HasDewPoint) << c.Group;
        if (c.HasTemperature) {
            EXPECT_EQ(r.Temperature, c.Temperature) << c.Group;
        }
        if (c.HasDewPoint) {
            EXPECT_EQ(r.DewPoint, c.DewPoint) << c.Group;
        }
        EXPECT_EQ(r.WarningCount, c.Warnings) << c.Group << ": " << Warnings(r);
        EXPECT_EQ(r.HasQnh, 1) << c.Group;
    }
}

// QnhTenths holds tenths of a hectopascal: Q1013 gives 10130 and Q1010.3 gives 10103. Q and A
// groups are both kept, in either order. Q//// and the QFE form set nothing without a warning,
// while Q0100 is refused with one.
TEST(MetarPressure, Forms) {
    struct Case {
        const char* Groups;
        uint8_t HasQnh, HasAltimeter;
        uint32_t Tenths, Altimeter;
        int Warnings;
    } cases[] = {{"Q1013", 1, 0, 10130, 0, 0},          {"Q0998", 1, 0, 9980, 0, 0},
                 {"A2992", 0, 1, 0, 2992, 0},           {"Q1015 A2999", 1, 1, 10150, 2999, 0},
                 {"A2978 Q1008", 1, 1, 10080, 2978, 0}, {"Q1010.3", 1, 0, 10103, 0, 0},
                 {"Q10 13", 1, 0, 10130, 0, 0},         {"Q////", 0, 0, 0, 0, 0},
                 {"QFE814.6", 0, 0, 0, 0, 0},           {"Q0100", 0, 0, 0, 0, 1}};
    for (const Case& c : cases) {
        // The pressure groups come last, after a fixed and valid header.
        const MetarReport r = Decode(std::string("EGLL 261250Z 27010KT 9999 NSC 15/10 ") + c.Groups);
        EXPECT_EQ(r.HasQnh, c.HasQnh) << c.Groups;
        EXPECT_EQ(r.HasAltimeter, c.HasAltimeter) << c.Groups;
        if (c.HasQnh) {
            EXPECT_EQ(r.QnhTenths, c.Tenths) << c.Groups;
        }
        if (c.HasAltimeter) {
            EXPECT_EQ(r.Altimeter, c.Altimeter) << c.Groups;
        }
        EXPECT_EQ(r.WarningCount, c.Warnings) << c.Groups << ": " << Warnings(r);
    }
}

TEST(MetarSkipped, SupplementaryGroupsRemarksAndTrendsSetNothing) {
    // The runway, recent weather, wind shear, runway state, colour state and trend groups, and
    // everything after RMK, must neither set a value nor raise a warning. For that reason the HZ
    // FG in the remarks are not counted as weather.
    const MetarReport r = Decode(
        "EGLL 261250Z 27010KT 9999 R27L/1200U R09/P1500N -RA BKN010 15/10 Q1013 RERA WS R27 W15/S3 "
        "R24/CLRD70 88290395 BLU NOSIG RMK AO2 SLP123 HZ FG");
    EXPECT_EQ(r.WarningCount, 0) << Warnings(r);
    EXPECT_EQ(r.WeatherCount, 1);
    EXPECT_EQ(r.CloudCount, 1);

    // What follows TEMPO describes a possible change and must not overwrite the observed values.
    const MetarReport trend = Decode("EGLL 261250Z 27010KT 9999 NSC 15/10 Q1013 TEMPO 3000 TSRA BKN008CB");
    EXPECT_EQ(trend.WeatherCount, 0);
    EXPECT_EQ(trend.Sky, METAR_SKY_CLEAR);
    EXPECT_EQ(trend.Visibility.Value, 10000u);
    // '=' ends the report.
    EXPECT_EQ(Decode("EGLL 261250Z 27010KT 9999 NSC 15/10 Q1013= FG").WeatherCount, 0);
}

TEST(MetarSkipped, TextAfterTheTemperatureIsTakenAsRemarks) {
    // After the temperature group, the first unrecognised group (TCU) starts skipping. A single
    // REST_SKIPPED warning names that group, so HZ is never read as weather.
    const MetarReport r = Decode("MHPL 262100Z 06005KT 9999 SCT026TCU BKN250 29/26 Q1014 TCU ALL HZ");
    EXPECT_EQ(r.WeatherCount, 0);
    ASSERT_EQ(r.WarningCount, 1);
    EXPECT_STREQ(r.Warnings[0].Group, "TCU");
    EXPECT_EQ(r.Warnings[0].Reason, METAR_WARN_REST_SKIPPED);
}

TEST(MetarSkipped, GroupsOutOfPlaceBeforeTheTemperatureAreSkippedOneByOne) {
    // Weather placed after a cloud group is out of order. Only that group is warned and skipped,
    // and the temperature and pressure after it are still read.
    const MetarReport r = Decode("EGLL 261250Z 27010KT 9999 BKN010 -RA 15/10 Q1013");
    EXPECT_EQ(r.WeatherCount, 0);
    ASSERT_EQ(r.WarningCount, 1);
    EXPECT_EQ(r.Warnings[0].Reason, METAR_WARN_OUT_OF_ORDER);
    EXPECT_EQ(r.HasTemperature, 1);
    EXPECT_EQ(r.HasQnh, 1);
}

TEST(MetarWarnings, AreBoundedAndCutLongGroups) {
    std::string text = "EGLL 261250Z 27010KT";
    // Twenty unreadable groups of 40 characters each, so both the cap on warnings and the cut of
    // group text are tested.
    for (int i = 0; i < 20; ++i) text += " XQXQXQXQXQXQXQXQXQXQXQXQXQXQXQXQXQXQXQXQ";
    const MetarReport r = Decode(text);
    // The list stops at METAR_MAX_WARNINGS, and MoreWarnings marks that further warnings were
    // dropped.
    EXPECT_EQ(r.WarningCount, METAR_MAX_WARNINGS);
    EXPECT_EQ(r.MoreWarnings, 1);
    // The stored group is cut to fill its buffer, leaving room for the terminator.
    EXPECT_EQ(std::strlen(r.Warnings[0].Group), METAR_GROUP_TEXT_SIZE - 1);
}

// Cloud is the index into Clouds, in report order, of the layer the precipitation falls from, and
// -1 means none. The rates in the table are 1 for light, 3 for moderate and 5 for heavy. Snow and
// small hail give the snow type, and rain or drizzle give the rain type.
TEST(MetarPrecipitation, FallsFromTheLayerTheRulesChoose) {
    struct Case {
        const char* Groups;
        int8_t Cloud;
        uint8_t Type, Rate;
    } cases[] = {
        {"-RA FEW010 BKN020 OVC030", 1, METAR_PRECIP_RAIN, 1},       // lowest broken or overcast
        {"+SHSN FEW010 SCT020TCU BKN030", 1, METAR_PRECIP_SNOW, 5},  // a shower: lowest convective
        {"TSRA FEW010 BKN020CB", 1, METAR_PRECIP_RAIN, 3},
        {"-SHRA BKN020 FEW010", 0, METAR_PRECIP_RAIN, 1},  // no convective layer: ceiling rule
        {"-RA FEW010 SCT020", 0, METAR_PRECIP_RAIN, 1},    // no ceiling: the lowest layer
        {"-RA VV002", 0, METAR_PRECIP_RAIN, 1},
        {"VCSH -DZ FEW010", 0, METAR_PRECIP_RAIN, 1},  // showers nearby fall elsewhere
        {"BR -RASN OVC010", 0, METAR_PRECIP_RAIN, 1},  // the first precipitation decides
        {"-SNRA OVC010", 0, METAR_PRECIP_SNOW, 1},
        {"GS OVC010", 0, METAR_PRECIP_SNOW, 3},
    };
    for (const Case& c : cases) {
        const MetarReport r = Decode(std::string("EGLL 261250Z 27010KT 5000 ") + c.Groups + " 15/10 Q1013");
        EXPECT_EQ(r.PrecipitationCloud, c.Cloud) << c.Groups;
        EXPECT_EQ(r.PrecipitationType, c.Type) << c.Groups;
        EXPECT_EQ(r.PrecipitationRate, c.Rate) << c.Groups;
    }
    // Rain under NSC has no layer to fall from, so the index stays -1 and a NO_CLOUD warning is
    // raised.
    const MetarReport clear = Decode("EGLL 261250Z 27010KT 5000 -RA NSC 15/10 Q1013");
    EXPECT_EQ(clear.PrecipitationCloud, -1);
    ASSERT_EQ(clear.WarningCount, 1);
    EXPECT_EQ(clear.Warnings[0].Reason, METAR_WARN_NO_CLOUD);
}

TEST(MetarWeatherText, RefusesASmallBuffer) {
    MetarWeather w{};
    w.Intensity = 1;
    w.Descriptors = METAR_DESC_SH;
    w.PhenomenonCount = 1;
    w.Phenomena[0] = METAR_WX_RA;
    // "+SHRA" needs six bytes with its terminator. The buffer is filled first, so the empty-string
    // check proves that a refused call still clears it.
    char text[5] = "xxxx";
    EXPECT_EQ(MetarWeatherText(w, text, sizeof text), 0);
    EXPECT_STREQ(text, "");
    char room[6];
    EXPECT_EQ(MetarWeatherText(w, room, sizeof room), 1);
    EXPECT_STREQ(room, "+SHRA");
}

TEST(MetarDecodeBounds, ReadsOnlyTheGivenLength) {
    // Full length 41, so passing 39 ends the text at "Q10".
    const char text[] = "EGLL 261250Z 27010KT 9999 NSC 15/10 Q1013";
    MetarReport r;
    // Cut inside the pressure group: "Q10" is not read as 1013.
    ASSERT_EQ(MetarDecode(text, std::strlen(text) - 2, &r), 1);
    EXPECT_EQ(r.HasQnh, 0);
    // A null text with a non-zero length is refused, not read.
    EXPECT_EQ(MetarDecode(nullptr, 10, &r), 0);
}

}  // namespace
