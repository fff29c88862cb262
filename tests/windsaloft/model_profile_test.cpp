// The profile at a place and time from two hand-built answers: bilinear in the cell, linear
// between the hours, the wind on its components (never its angle), the dew point by Magnus,
// the levels an answer lacks a field of, and a box across the 180th meridian.
#include "windsaloft/model_profile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/windsaloft/model_answer.h"

namespace {

constexpr double NONE = std::numeric_limits<double>::quiet_NaN();

// 3 x 2 points: 45N and 46N, 10E, 11E and 12E (the builder's usual grid).
const TestGrid CELL;

// The early hour: temperatures 280 K at 45N 10E, 282 at 45N 11E, 276 at 46N 10E, 278 at 46N 11E
// (and 290/284 at 12E); heights 1500 m rising 10 m a degree east; humidity 50 %; a wind from
// 348.69 degrees (u = 2, v = -10).
double Early(AnswerField field, int32_t, double latitude, double longitude) {
    switch (field) {
        case ANSWER_HGT:
            return 1500 + 10 * (longitude - 10);
        case ANSWER_TMP:
            return (latitude < 45.5 ? 280 : 276) + 2 * (longitude - 10) + (longitude > 11.5 ? 6 : 0);
        case ANSWER_RH:
            return 50;
        case ANSWER_UGRD:
            return 2;
        default:
            return -10;
    }
}

// The late hour: 290 286 at 45N 10E and 11E, 282 278 at 46N; heights 20 m higher; the wind
// from 011.31 degrees (u = -2, v = -10).
double Late(AnswerField field, int32_t hpa, double latitude, double longitude) {
    switch (field) {
        case ANSWER_HGT:
            return Early(field, hpa, latitude, longitude) + 20;
        case ANSWER_TMP:
            return (latitude < 45.5 ? 290 : 282) - 4 * (longitude - 10);
        case ANSWER_UGRD:
            return -2;
        default:
            return Early(field, hpa, latitude, longitude);
    }
}

const ModelLevel& LevelOf(const ModelProfile& profile, int32_t hpa) {
    for (const ModelLevel& level : profile.Levels)
        if (level.Hpa == hpa) return level;
    return profile.Levels[0];
}

TEST(ModelProfile, BilinearInTheCellAndLinearBetweenTheHours) {
    ASSERT_TRUE(ReadAnswer(ModelAnswer(CELL, 3, {850}, Early), EarlyStore())) << EarlyStore().Error;
    ASSERT_TRUE(ReadAnswer(ModelAnswer(CELL, 4, {850}, Late), LateStore())) << LateStore().Error;
    ModelProfile profile;
    // 45.25N 10.5E: halfway east, a quarter north. Early: south 281, north 277, so 280 K; late:
    // south 288, north 280, so 286 K; a quarter of the hour on: 281.5 K.
    ASSERT_TRUE(ModelProfileAt(EarlyStore(), LateStore(), 0.25, 45.25, 10.5, &profile));
    EXPECT_EQ(profile.ValidCount, 1);
    const ModelLevel& level = LevelOf(profile, 850);
    ASSERT_TRUE(level.Valid);
    EXPECT_NEAR(level.TemperatureC, 281.5 - 273.15, 0.01);
    // 1505 m early, 1525 late: 1510 gpm, 1510.36 m on the sphere, 4955.2 ft.
    EXPECT_NEAR(level.HeightFeet, 6371008.8 * 1510 / (6371008.8 - 1510) / 0.3048, 0.05);
    EXPECT_NEAR(level.HeightFeet, 4955.2, 0.1);
    // u = 2 - 0.25 * 4 = 1, v = -10: from 354.29 degrees, 10.05 m/s.
    EXPECT_NEAR(level.DirectionDeg, 354.2894, 0.01);
    EXPECT_NEAR(level.SpeedKnots, std::sqrt(101.0) * 3600 / 1852, 0.01);
    EXPECT_NEAR(level.DewPointC, DewPointMagnus(281.5 - 273.15, 50), 0.01);

    // On the hour the late answer is not read: the early store serves as both.
    ASSERT_TRUE(ModelProfileAt(EarlyStore(), EarlyStore(), 0, 45.25, 10.5, &profile));
    EXPECT_NEAR(LevelOf(profile, 850).TemperatureC, 280 - 273.15, 0.01);
}

TEST(ModelProfile, WindsFrom350And010AverageToNorthNot180) {
    ASSERT_TRUE(ReadAnswer(ModelAnswer(CELL, 3, {500}, Early), EarlyStore()));
    ASSERT_TRUE(ReadAnswer(ModelAnswer(CELL, 4, {500}, Late), LateStore()));
    ModelProfile profile;
    ASSERT_TRUE(ModelProfileAt(EarlyStore(), LateStore(), 0, 45.5, 11, &profile));
    EXPECT_NEAR(LevelOf(profile, 500).DirectionDeg, 348.69, 0.01);
    ASSERT_TRUE(ModelProfileAt(EarlyStore(), LateStore(), 1, 45.5, 11, &profile));
    EXPECT_NEAR(LevelOf(profile, 500).DirectionDeg, 11.31, 0.01);
    // Halfway: u = 0, v = -10, a wind from the north at 19.44 kt (the average of the angles,
    // 180, would be the opposite wind).
    ASSERT_TRUE(ModelProfileAt(EarlyStore(), LateStore(), 0.5, 45.5, 11, &profile));
    const ModelLevel& level = LevelOf(profile, 500);
    EXPECT_TRUE(level.DirectionDeg < 0.01 || level.DirectionDeg > 359.99) << level.DirectionDeg;
    EXPECT_NEAR(level.SpeedKnots, 19.438, 0.01);
}

// Each case leaves one field out of one answer; the level is then not valid, the others are.
TEST(ModelProfile, ALevelIsValidOnlyWithAllItsFieldsInTheAnswersRead) {
    const struct {
        const char* Why;
        bool EarlyLacks;
        AnswerField Lacking;
        double Fraction;
        bool Valid;
    } cases[] = {
        {"the early answer has no RH", true, ANSWER_RH, 0.5, false},
        {"the late answer has no VGRD", false, ANSWER_VGRD, 0.5, false},
        {"the late answer has no HGT, but on the hour it is not read", false, ANSWER_HGT, 0, true},
        {"the early answer has no TMP, on the hour", true, ANSWER_TMP, 0, false},
    };
    for (const auto& c : cases) {
        const auto lacking = [&](bool early) {
            return [&, early](AnswerField field, int32_t hpa, double latitude, double longitude) {
                if (early == c.EarlyLacks && field == c.Lacking && hpa == 700) return NONE;
                return early ? Early(field, hpa, latitude, longitude) : Late(field, hpa, latitude, longitude);
            };
        };
        ASSERT_TRUE(ReadAnswer(ModelAnswer(CELL, 3, {850, 700}, lacking(true)), EarlyStore()));
        ASSERT_TRUE(ReadAnswer(ModelAnswer(CELL, 4, {850, 700}, lacking(false)), LateStore()));
        ModelProfile profile;
        EXPECT_TRUE(ModelProfileAt(EarlyStore(), LateStore(), c.Fraction, 45.5, 10.5, &profile)) << c.Why;
        EXPECT_TRUE(LevelOf(profile, 850).Valid) << c.Why;
        EXPECT_EQ(LevelOf(profile, 700).Valid, c.Valid) << c.Why;
        EXPECT_EQ(profile.ValidCount, c.Valid ? 2 : 1) << c.Why;
        EXPECT_FALSE(LevelOf(profile, 400).Valid) << c.Why;  // in no answer
    }
}

TEST(ModelProfile, NoLevelOutsideTheGridOrForAFractionOutOfRange) {
    ASSERT_TRUE(ReadAnswer(ModelAnswer(CELL, 3, {850}, Early), EarlyStore()));
    ModelProfile profile;
    EXPECT_FALSE(ModelProfileAt(EarlyStore(), EarlyStore(), 0, 47, 10.5, &profile));
    EXPECT_EQ(profile.ValidCount, 0);
    EXPECT_EQ(profile.Levels[1].Hpa, 850);
    EXPECT_FALSE(ModelProfileAt(EarlyStore(), EarlyStore(), 0, 45.5, 9.9, &profile));
    EXPECT_FALSE(ModelProfileAt(EarlyStore(), EarlyStore(), 1.5, 45.5, 10.5, &profile));
    EXPECT_FALSE(ModelProfileAt(EarlyStore(), EarlyStore(), NONE, 45.5, 10.5, &profile));
    EXPECT_FALSE(ModelProfileAt(EarlyStore(), EarlyStore(), 0, NONE, 10.5, &profile));
}

// The box around a point at 179.9E runs past 180 (176.5 to 183.25); the answer for it gives the
// profile at 179.9E and at 179.9W alike. Temperatures rise 4 K a degree east of 176.5.
TEST(ModelProfile, OneBoxAcrossThe180thMeridianServesBothSides) {
    const GeoBox box = ModelBoxAround(0, 179.9, 100);
    ASSERT_LT(box.MinLon, 180);
    ASSERT_GT(box.MaxLon, 180);
    const auto value = [&](AnswerField field, int32_t hpa, double latitude, double longitude) {
        if (field == ANSWER_TMP) return 250 + 4 * (longitude - box.MinLon) + latitude;
        return Early(field, hpa, latitude, longitude);
    };
    ASSERT_TRUE(
        ReadAnswer(ModelAnswer(GridOfBox(box.MinLat, box.MinLon, box.MaxLat, box.MaxLon), 6, {500}, value),
                   EarlyStore()))
        << EarlyStore().Error;
    ModelProfile east, west;
    ASSERT_TRUE(ModelProfileAt(EarlyStore(), EarlyStore(), 0, 0.5, 179.9, &east));
    ASSERT_TRUE(ModelProfileAt(EarlyStore(), EarlyStore(), 0, 0.5, -179.9, &west));
    EXPECT_NEAR(LevelOf(east, 500).TemperatureC, 250 + 4 * (179.9 - 176.5) + 0.5 - 273.15, 0.01);
    EXPECT_NEAR(LevelOf(west, 500).TemperatureC, 250 + 4 * (180.1 - 176.5) + 0.5 - 273.15, 0.01);
}

// Against the known values of Magnus over water (a = 17.62, b = 243.12 C).
TEST(ModelProfile, DewPointByMagnus) {
    const struct {
        double Temperature, Humidity, DewPoint;
    } cases[] = {
        {20, 50, 9.2552}, {0, 100, 0},      {30, 70, 23.9272}, {-20, 80, -22.5634}, {10, 10, -20.314},
        {15, 120, 15},    {15, 0, -243.12}, {15, -5, -243.12}, {-40, 60, -44.8035}, {25, NONE, -243.12},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(DewPointMagnus(c.Temperature, c.Humidity), c.DewPoint, 0.001)
            << c.Temperature << " C, " << c.Humidity << " %";
}

TEST(ModelProfile, WindFromItsComponents) {
    const struct {
        double U, V, Direction, Knots;
    } cases[] = {
        {0, -10, 0, 19.4384},  // blowing south: from the north
        {-10, 0, 90, 19.4384}, {0, 10, 180, 19.4384}, {10, 0, 270, 19.4384},
        {1, 1, 225, 2.7490},   {0, 0, 0, 0},          {-1e-12, -5, 0, 9.7192},
    };
    for (const auto& c : cases) {
        double direction = -1, knots = -1;
        WindFromComponents(c.U, c.V, &direction, &knots);
        EXPECT_NEAR(direction, c.Direction, 1e-6) << c.U << ", " << c.V;
        EXPECT_GE(direction, 0);
        EXPECT_LT(direction, 360);
        EXPECT_NEAR(knots, c.Knots, 1e-4) << c.U << ", " << c.V;
    }
}

TEST(ModelProfile, GeopotentialHeightsMadeGeometric) {
    EXPECT_NEAR(GeometricMetres(0), 0, 1e-9);
    EXPECT_NEAR(GeometricMetres(1500), 1500.353, 0.001);
    EXPECT_NEAR(GeometricMetres(16000), 16040.283, 0.001);
}

}  // namespace
