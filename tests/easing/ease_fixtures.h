// What the easing tests share: small blocks to change, and the walk that takes a transition
// 10 s at a time to its end and checks every step on the way (a weather that could be, no
// field faster than its rate, the layers beyond each count as wanted left them or zero, the
// start felt at 0, the last step wanted itself).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/byte_order.h"
#include "easing/ease_plan.h"
#include "weather/weather_block.h"
#include "weather/weather_could_be.h"

namespace ease_test {

constexpr double METRES_PER_FOOT = 0.3048;

inline uint16_t Qnh(double hpa) { return static_cast<uint16_t>(std::lround(hpa * 16)); }
inline uint16_t Degrees(double degrees) { return static_cast<uint16_t>(std::lround(degrees * 65536 / 360)); }
inline double DegreesOf(uint16_t direction) { return direction * 360.0 / 65536; }
inline uint16_t Feet(double feet) { return static_cast<uint16_t>(std::lround(feet * METRES_PER_FOOT)); }

// A station at that elevation (metres): QNH 1013, 10 sm from the ground to 1,500 m above it, one
// temperature layer at the ground (15, dew point 5), one wind layer to 600 m above it (270 at 10
// kt), no cloud, no upper visibility.
inline WeatherBlock Station(int32_t elevation = 0) {
    WeatherBlock block{};
    uint8_t* b = block.Bytes;
    std::memcpy(b + OFS_ICAO, "EGLL", 4);
    StoreF64(b + OFS_LATITUDE, 51.4775);
    StoreF64(b + OFS_LONGITUDE, -0.461389);
    StoreI32(b + OFS_ELEVATION, elevation * 65536);
    StoreU32(b + OFS_TIMESTAMP, 77);
    StorePressureRecord(b + OFS_PRESSURE, {Qnh(1013), 0});
    StoreVisibilityLayer(b + OFS_BASE_VISIBILITY,
                         {static_cast<uint16_t>(elevation + 1500), static_cast<int16_t>(elevation), 1000, 0});
    StoreI32(b + OFS_TEMPERATURE_COUNT, 1);
    StoreTemperatureLayer(TemperatureAt(block, 0), {static_cast<uint16_t>(elevation), 15, 4, 5});
    StoreI32(b + OFS_WIND_COUNT, 1);
    StoreWindLayer(WindAt(block, 0),
                   {static_cast<uint16_t>(elevation + 600), 10, 0, Degrees(270), 1, 0, 0, 0, 0});
    return block;
}

inline void SetWinds(WeatherBlock& block, std::initializer_list<WindLayer> layers) {
    int32_t k = 0;
    for (const WindLayer& layer : layers) StoreWindLayer(WindAt(block, k++), layer);
    StoreI32(block.Bytes + OFS_WIND_COUNT, k);
}
inline void SetTemperatures(WeatherBlock& block, std::initializer_list<TemperatureLayer> layers) {
    int32_t k = 0;
    for (const TemperatureLayer& layer : layers) StoreTemperatureLayer(TemperatureAt(block, k++), layer);
    StoreI32(block.Bytes + OFS_TEMPERATURE_COUNT, k);
}
inline void SetClouds(WeatherBlock& block, std::initializer_list<CloudLayer> layers) {
    std::memset(CloudAt(block, 0), 0, CLOUD_CAPACITY * CLOUD_LAYER_SIZE);
    int32_t k = 0;
    for (const CloudLayer& layer : layers) StoreCloudLayer(CloudAt(block, k++), layer);
    StoreI32(block.Bytes + OFS_CLOUD_COUNT, k);
}
inline void SetUpperVisibilities(WeatherBlock& block, std::initializer_list<VisibilityLayer> layers) {
    int32_t k = 0;
    for (const VisibilityLayer& layer : layers) StoreVisibilityLayer(UpperVisibilityAt(block, k++), layer);
    StoreI32(block.Bytes + OFS_UPPER_VISIBILITY_COUNT, k);
}
inline void SetRange(WeatherBlock& block, uint16_t range) {
    StoreU16(block.Bytes + OFS_BASE_VISIBILITY + VIS_RANGE, range);
}
inline void SetQnh(WeatherBlock& block, uint16_t qnh) { StoreU16(block.Bytes + OFS_PRESSURE + PRS_QNH, qnh); }

// A stratus layer from base to top (metres), of that cover.
inline CloudLayer Cloud(uint16_t base, uint16_t top, uint8_t cover) {
    return {top, base, 0, cover, 8, 0, 0, 0, 0, 0, 0, 0};
}
// A wind layer to that top (metres): speed, gust as stored, direction in degrees.
inline WindLayer Wind(uint16_t top, uint16_t speed, uint16_t gust, double degrees) {
    return {top, speed, gust, Degrees(degrees), 1, 0, 0, 0, 0};
}

inline WindLayer WindOf(const WeatherBlock& b, int32_t k) { return LoadWindLayer(WindAt(b, k)); }
inline TemperatureLayer TemperatureOf(const WeatherBlock& b, int32_t k) {
    return LoadTemperatureLayer(TemperatureAt(b, k));
}
inline CloudLayer CloudOf(const WeatherBlock& b, int32_t k) { return LoadCloudLayer(CloudAt(b, k)); }
inline uint16_t RangeOf(const WeatherBlock& b, int32_t row) {
    return LoadVisibilityLayer(VisibilitySlot(b, row)).Range;
}
inline uint16_t QnhOf(const WeatherBlock& b) { return LoadPressureRecord(b.Bytes + OFS_PRESSURE).Qnh; }
inline double FeltGust(const WindLayer& w) { return w.Gust == 0 ? w.Speed : ShownGust(w.Gust, w.Speed); }

// The short way between two directions, in degrees (0 to 180).
inline double Turn(uint16_t a, uint16_t b) {
    const int32_t d = (static_cast<int32_t>(b) - a) & 0xFFFF;
    return DegreesOf(static_cast<uint16_t>(d > 32768 ? 65536 - d : d));
}

// ---- The walk -------------------------------------------------------------------------

// The most a field may change in one step: its rate, or what the cap makes of the whole change,
// and one unit of rounding.
inline double StepBound(double perStep, double wholeChange, const EaseRates& rates) {
    return std::max(perStep, wholeChange * rates.StepSeconds / rates.CapSeconds) + 1.0;
}

struct Walk {
    std::vector<WeatherBlock> Steps;  // at 0, StepSeconds, 2 StepSeconds, ... the last is wanted
    double Total;                     // EaseTotalSeconds
};

// Checks the move of every eased field from step a to step b (one StepSeconds apart).
inline void ExpectWithinRates(const WeatherBlock& first, const WeatherBlock& a, const WeatherBlock& b,
                              const WeatherBlock& wanted, const EaseRates& r, const std::string& where) {
    const double step = r.StepSeconds;
    const PressureRecord pa = LoadPressureRecord(a.Bytes + OFS_PRESSURE);
    const PressureRecord pb = LoadPressureRecord(b.Bytes + OFS_PRESSURE);
    const PressureRecord p0 = LoadPressureRecord(first.Bytes + OFS_PRESSURE);
    const PressureRecord pw = LoadPressureRecord(wanted.Bytes + OFS_PRESSURE);
    const double hpaStep = r.PressureHpaPerMinute * 16 * step / 60;
    EXPECT_LE(std::abs(pb.Qnh - pa.Qnh), StepBound(hpaStep, std::abs(pw.Qnh - p0.Qnh), r)) << where << " QNH";
    EXPECT_LE(std::abs(pb.Drift - pa.Drift), StepBound(hpaStep, std::abs(pw.Drift - p0.Drift), r))
        << where << " drift";

    for (int32_t k = 0; k < BlockWindCount(wanted); ++k) {
        const WindLayer wa = WindOf(a, k), wb = WindOf(b, k), w0 = WindOf(first, k), ww = WindOf(wanted, k);
        const std::string layer = where + " wind " + std::to_string(k);
        const double knots = r.WindKnotsPerSecond * step;
        EXPECT_LE(std::abs(wb.Speed - wa.Speed), StepBound(knots, std::abs(ww.Speed - w0.Speed), r)) << layer;
        EXPECT_LE(std::fabs(FeltGust(wb) - FeltGust(wa)),
                  StepBound(knots, std::fabs(FeltGust(ww) - FeltGust(w0)), r))
            << layer << " gust";
        // A calm has no direction to keep.
        if (wa.Speed > 0 && wb.Speed > 0) {
            EXPECT_LE(Turn(wa.Direction, wb.Direction),
                      StepBound(r.WindDegreesPerSecond * step, Turn(w0.Direction, ww.Direction), r))
                << layer << " direction";
        }
    }
    for (int32_t k = 0; k < BlockTemperatureCount(wanted); ++k) {
        const TemperatureLayer ta = TemperatureOf(a, k), tb = TemperatureOf(b, k);
        const TemperatureLayer t0 = TemperatureOf(first, k), tw = TemperatureOf(wanted, k);
        const std::string layer = where + " temperature " + std::to_string(k);
        const double degrees = r.TemperatureCPerMinute * step / 60;
        EXPECT_LE(std::abs(tb.Day - ta.Day), StepBound(degrees, std::abs(tw.Day - t0.Day), r)) << layer;
        EXPECT_LE(std::abs(tb.DewPoint - ta.DewPoint),
                  StepBound(degrees, std::abs(tw.DewPoint - t0.DewPoint), r))
            << layer << " dew point";
        EXPECT_LE(std::abs(tb.DayNightVariation - ta.DayNightVariation),
                  StepBound(degrees, std::abs(tw.DayNightVariation - t0.DayNightVariation), r))
            << layer << " variation";
    }
    for (int32_t row = 0; row <= BlockUpperVisibilityCount(wanted); ++row) {
        // Ranges on a log scale, 0 read as 1; a step of the ratio, and half a unit of rounding each end.
        const double ra = std::max<double>(RangeOf(a, row), 1), rb = std::max<double>(RangeOf(b, row), 1);
        const double whole = std::fabs(std::log(std::max<double>(RangeOf(wanted, row), 1)) -
                                       std::log(std::max<double>(RangeOf(first, row), 1)));
        const double ratio =
            std::exp(std::max(std::log1p(r.VisibilityStepFraction), whole * step / r.CapSeconds));
        EXPECT_LE(rb, ratio * (ra + 0.5) + 0.5) << where << " range " << row;
        EXPECT_LE(ra, ratio * (rb + 0.5) + 0.5) << where << " range " << row;
    }

    // Clouds: each layer of b goes on from a layer of a (base and top within a step of their
    // rate, cover within an eighth) or comes in at an eighth; each of a goes on or leaves from one.
    // Only layers that overlap or lie within 305 m (1,000 ft) of each other pair and move: the
    // farthest such pair tells how fast the cap may make them go.
    double farthest = 0;
    for (int32_t i = 0; i < BlockCloudCount(first); ++i)
        for (int32_t j = 0; j < BlockCloudCount(wanted); ++j) {
            const CloudLayer s = CloudOf(first, i), w = CloudOf(wanted, j);
            const int32_t gap =
                std::max(s.LowerAltitude - w.UpperAltitude, w.LowerAltitude - s.UpperAltitude);
            if (!CloudLayersOverlap(s, w) && gap > 305) continue;
            farthest = std::max({farthest, std::fabs(s.LowerAltitude - w.LowerAltitude),
                                 std::fabs(s.UpperAltitude - w.UpperAltitude)});
        }
    const double metres = StepBound(r.CloudFeetPerMinute * METRES_PER_FOOT * step / 60, farthest, r);
    // A cover beyond what a dialog allows (from the module) counts as the most it allows.
    auto cover = [](const CloudLayer& c) { return std::min<int32_t>(c.Cover, CLOUD_COVER_MAX); };
    auto goesOn = [&](const CloudLayer& from, const CloudLayer& to) {
        return std::abs(to.LowerAltitude - from.LowerAltitude) <= metres &&
               std::abs(to.UpperAltitude - from.UpperAltitude) <= metres &&
               std::abs(cover(to) - cover(from)) <= 1;
    };
    for (int32_t j = 0; j < BlockCloudCount(b); ++j) {
        bool found = CloudOf(b, j).Cover <= 1;
        for (int32_t i = 0; i < BlockCloudCount(a) && !found; ++i)
            found = goesOn(CloudOf(a, i), CloudOf(b, j));
        EXPECT_TRUE(found) << where << " cloud " << j << " of the later step jumped";
    }
    for (int32_t i = 0; i < BlockCloudCount(a); ++i) {
        bool found = CloudOf(a, i).Cover <= 1;
        for (int32_t j = 0; j < BlockCloudCount(b) && !found; ++j)
            found = goesOn(CloudOf(a, i), CloudOf(b, j));
        EXPECT_TRUE(found) << where << " cloud " << i << " of the earlier step vanished";
    }
}

// Every slot beyond a count holds what wanted has there, or zeros.
inline void ExpectSlotsBeyondCounts(const WeatherBlock& step, const WeatherBlock& wanted,
                                    const std::string& where) {
    struct Array {
        const char* Name;
        uint32_t CountOffset, Offset, Size;
        int32_t Capacity;
    };
    const Array arrays[] = {{"temperature", OFS_TEMPERATURE_COUNT, OFS_TEMPERATURES, TEMPERATURE_LAYER_SIZE,
                             TEMPERATURE_CAPACITY},
                            {"wind", OFS_WIND_COUNT, OFS_WINDS, WIND_LAYER_SIZE, WIND_CAPACITY},
                            {"cloud", OFS_CLOUD_COUNT, OFS_CLOUDS, CLOUD_LAYER_SIZE, CLOUD_CAPACITY},
                            {"upper visibility", OFS_UPPER_VISIBILITY_COUNT, OFS_UPPER_VISIBILITIES,
                             VISIBILITY_LAYER_SIZE, UPPER_VISIBILITY_CAPACITY}};
    static const uint8_t ZEROS[CLOUD_LAYER_SIZE] = {};
    for (const Array& array : arrays) {
        for (int32_t k = ClampCount(BlockRawCount(step, array.CountOffset), array.Capacity);
             k < array.Capacity; ++k) {
            const uint32_t at = array.Offset + k * array.Size;
            EXPECT_TRUE(std::memcmp(step.Bytes + at, wanted.Bytes + at, array.Size) == 0 ||
                        std::memcmp(step.Bytes + at, ZEROS, array.Size) == 0)
                << where << " " << array.Name << " slot " << k;
        }
    }
}

// What the aircraft feels at 0 is start's, when the layers stand at the same altitudes in both.
inline void ExpectFeelsAsStart(const WeatherBlock& step, const WeatherBlock& start,
                               const WeatherBlock& wanted, const std::string& where) {
    EXPECT_EQ(QnhOf(step), QnhOf(start)) << where;
    const bool sameWinds = BlockWindCount(start) == BlockWindCount(wanted);
    for (int32_t k = 0; sameWinds && k < BlockWindCount(start); ++k) {
        const WindLayer s = WindOf(start, k), w = WindOf(step, k);
        if (s.UpperAltitude != WindOf(wanted, k).UpperAltitude) break;
        EXPECT_EQ(w.Speed, s.Speed) << where << " wind " << k;
        EXPECT_EQ(FeltGust(w), FeltGust(s)) << where << " wind " << k;
        if (s.Speed > 0) {
            EXPECT_EQ(w.Direction, s.Direction) << where << " wind " << k;
        }
    }
    const bool sameTemperatures = BlockTemperatureCount(start) == BlockTemperatureCount(wanted);
    for (int32_t k = 0; sameTemperatures && k < BlockTemperatureCount(start); ++k) {
        const TemperatureLayer s = TemperatureOf(start, k), t = TemperatureOf(step, k);
        if (s.Altitude != TemperatureOf(wanted, k).Altitude) break;
        EXPECT_EQ(t.Day, s.Day) << where << " temperature " << k;
        EXPECT_EQ(t.DewPoint, std::min(s.DewPoint, s.Day)) << where << " temperature " << k;
    }
    EXPECT_EQ(RangeOf(step, 0), RangeOf(start, 0)) << where;
    // Every start cloud (with cover) is there as it was, and nothing else.
    int32_t covered = 0;
    for (int32_t i = 0; i < BlockCloudCount(start); ++i) {
        const CloudLayer s = CloudOf(start, i);
        if (s.Cover == 0) continue;
        ++covered;
        bool found = false;
        for (int32_t j = 0; j < BlockCloudCount(step) && !found; ++j) {
            const CloudLayer c = CloudOf(step, j);
            found = c.LowerAltitude == s.LowerAltitude && c.UpperAltitude == s.UpperAltitude &&
                    c.Cover == std::min<uint8_t>(s.Cover, CLOUD_COVER_MAX);
        }
        EXPECT_TRUE(found) << where << " start cloud " << i << " not felt at 0";
    }
    int32_t stepCovered = 0;
    for (int32_t j = 0; j < BlockCloudCount(step); ++j) stepCovered += CloudOf(step, j).Cover > 0;
    EXPECT_EQ(stepCovered, covered) << where << " clouds at 0";
}

inline bool CouldBe(const WeatherBlock& block) { return WeatherCouldBe(block, true, nullptr, 0); }

// Takes the transition a step at a time to its end, checking every step. The walk's steps are
// returned for the case's own checks.
inline Walk WalkAndCheck(const std::string& name, const WeatherBlock& start, const WeatherBlock& wanted,
                         const EaseRates& rates = {}) {
    Walk walk;
    walk.Total = EaseTotalSeconds(start, wanted, rates);
    const bool bothCouldBe = CouldBe(start) && CouldBe(wanted);
    const bool mayOverlap = BlockCloudsOverlap(start) || BlockCloudsOverlap(wanted);
    const int32_t limit = static_cast<int32_t>(walk.Total / rates.StepSeconds) + 2;
    for (int32_t n = 0; n <= limit; ++n) {
        const std::string where = name + " at " + std::to_string(n * rates.StepSeconds) + " s";
        WeatherBlock step;
        std::memset(step.Bytes, 0xA5, sizeof step.Bytes);
        const bool done = EaseBlockAt(start, wanted, n * rates.StepSeconds, rates, step);
        char why[96] = "";
        if (bothCouldBe) {
            EXPECT_TRUE(WeatherCouldBe(step, mayOverlap, why, sizeof why)) << where << ": " << why;
        }
        ExpectSlotsBeyondCounts(step, wanted, where);
        // Where the station is, and what the module keeps, are wanted's from the first step.
        EXPECT_EQ(std::memcmp(step.Bytes, wanted.Bytes, OFS_PRESSURE), 0) << where << " header";
        EXPECT_EQ(std::memcmp(step.Bytes + OFS_RESERVED896, wanted.Bytes + OFS_RESERVED896, 12), 0) << where;
        EXPECT_EQ(std::memcmp(step.Bytes + OFS_RESERVED1008, wanted.Bytes + OFS_RESERVED1008, 16), 0)
            << where;
        if (n == 0) ExpectFeelsAsStart(step, start, wanted, where);
        if (n > 0) ExpectWithinRates(walk.Steps[0], walk.Steps.back(), step, wanted, rates, where);
        EXPECT_EQ(done, std::memcmp(step.Bytes, wanted.Bytes, WEATHER_BLOCK_SIZE) == 0) << where;
        if (n * rates.StepSeconds >= walk.Total) {
            EXPECT_TRUE(done) << where << ": not over at its end";
        }
        walk.Steps.push_back(step);
        if (done) break;
    }
    EXPECT_EQ(std::memcmp(walk.Steps.back().Bytes, wanted.Bytes, WEATHER_BLOCK_SIZE), 0)
        << name << ": the last step is not wanted";
    // Done is for good: later moments give wanted too.
    WeatherBlock later;
    EXPECT_TRUE(EaseBlockAt(start, wanted, walk.Total + 1, rates, later)) << name;
    EXPECT_EQ(std::memcmp(later.Bytes, wanted.Bytes, WEATHER_BLOCK_SIZE), 0) << name;
    return walk;
}

}  // namespace ease_test
