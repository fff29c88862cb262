#include "easing/ease_plan.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "weather/weather_could_be.h"

namespace {

constexpr double METRES_PER_FOOT = 0.3048;
constexpr double UNITS_PER_HPA = 16.0;  // QNH and drift are sixteenths of a hectopascal
constexpr double DIRECTION_UNITS_PER_DEGREE = 65536.0 / 360.0;

// Two cloud layers this far apart (1,000 ft) or closer are the same layer moving; farther apart
// one thins out and the other comes in, which is quicker than a long climb and looks no worse.
constexpr int32_t CLOUD_PAIR_GAP_METRES = 305;

// The clock of one transition and the longest duration met on the way.
struct Clock {
    double Elapsed;
    double Cap;
    double Longest;
};

// How long a change of this size takes at this rate: never above the cap. A rate that is not
// above 0 takes the cap; a cap that is not above 0 makes every change at once.
double Duration(double change, double ratePerSecond, double cap) {
    if (!(change > 0) || !(cap > 0)) return 0;
    if (!(ratePerSecond > 0)) return cap;
    const double seconds = change / ratePerSecond;
    return seconds < cap ? seconds : cap;
}

// The share of a change of this duration made after elapsed seconds.
double Share(double elapsed, double duration) {
    if (!(duration > 0) || elapsed >= duration) return 1;
    return elapsed > 0 ? elapsed / duration : 0;
}

// A per-step rate as a per-second one: a step of 0 seconds makes the change at once.
double PerSecond(double perStep, double stepSeconds) {
    return stepSeconds > 0 ? perStep / stepSeconds : INFINITY;
}

// Where a field moving from `from` to `to` at `ratePerSecond` stands now; notes its duration.
double Along(double from, double to, double ratePerSecond, Clock& clock) {
    const double duration = Duration(std::fabs(to - from), ratePerSecond, clock.Cap);
    if (duration > clock.Longest) clock.Longest = duration;
    const double share = Share(clock.Elapsed, duration);
    return share >= 1 ? to : from + (to - from) * share;
}

// Rounded half away from 0 to a whole unit, held inside lowest..highest (never wrapped).
int32_t RoundInto(double value, int32_t lowest, int32_t highest) {
    if (!(value > lowest)) return lowest;  // also not a number
    if (!(value < highest)) return highest;
    return static_cast<int32_t>(value < 0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5));
}
uint16_t RoundU16(double value) { return static_cast<uint16_t>(RoundInto(value, 0, UINT16_MAX)); }
int16_t RoundI16(double value) { return static_cast<int16_t>(RoundInto(value, INT16_MIN, INT16_MAX)); }

// ---- Pressure ---------------------------------------------------------------------

void EasePressure(const WeatherBlock& start, const WeatherBlock& wanted, const EaseRates& rates, Clock& clock,
                  WeatherBlock& out) {
    const PressureRecord from = LoadPressureRecord(start.Bytes + OFS_PRESSURE);
    PressureRecord now = LoadPressureRecord(wanted.Bytes + OFS_PRESSURE);
    const double rate = rates.PressureHpaPerMinute * UNITS_PER_HPA / 60.0;
    now.Qnh = RoundU16(Along(from.Qnh, now.Qnh, rate, clock));
    now.Drift = RoundI16(Along(from.Drift, now.Drift, rate, clock));
    StorePressureRecord(out.Bytes + OFS_PRESSURE, now);
}

// ---- Winds ------------------------------------------------------------------------

struct WindSample {
    double Speed;
    double Gust;  // as shown; no gust is the speed
    double Direction;
};

// The gust a layer shows, no gust read as the speed: what the pilot feels at most.
double FeltGust(const WindLayer& layer) {
    return layer.Gust == 0 ? layer.Speed : static_cast<double>(ShownGust(layer.Gust, layer.Speed));
}

// The start block's wind at an altitude: a layer reaches from the top of the one below up to
// its own top, and the highest layer's wind holds above it. Taken from the layers' altitudes,
// not their order, so a block from the module in any order reads the same. No layers: calm.
WindSample WindProfileAt(const WeatherBlock& block, uint16_t altitude) {
    const int32_t count = BlockWindCount(block);
    int32_t covering = -1, highest = -1;
    uint16_t coveringTop = 0, highestTop = 0;
    for (int32_t k = 0; k < count; ++k) {
        const uint16_t top = LoadU16(WindAt(block, k) + WND_UPPER_ALTITUDE);
        if (top >= altitude && (covering < 0 || top < coveringTop)) {
            covering = k;
            coveringTop = top;
        }
        if (highest < 0 || top > highestTop) {
            highest = k;
            highestTop = top;
        }
    }
    const int32_t k = covering >= 0 ? covering : highest;
    if (k < 0) return {0, 0, 0};
    const WindLayer layer = LoadWindLayer(WindAt(block, k));
    return {static_cast<double>(layer.Speed), FeltGust(layer), static_cast<double>(layer.Direction)};
}

// Speed and direction move apart (a wind turning through north turns the short way, and never
// passes through a calm neither end has); a calm end takes the other end's direction, so a
// wind rising from a calm grows in its own direction.
void EaseWindLayer(const WindSample& from, const EaseRates& rates, Clock& clock, WindLayer& layer) {
    const double wantedSpeed = layer.Speed;
    const double wantedGust = FeltGust(layer);
    const double wantedDirection = layer.Direction;
    const double fromDirection = from.Speed > 0 ? from.Direction : wantedDirection;
    const double toDirection = wantedSpeed > 0 ? wantedDirection : fromDirection;
    int32_t turn = static_cast<int32_t>(toDirection - fromDirection) & 0xFFFF;  // the short way round
    if (turn > 32768) turn -= 65536;

    const double knotsRate = rates.WindKnotsPerSecond;
    const uint16_t speed = RoundU16(Along(from.Speed, wantedSpeed, knotsRate, clock));
    const double direction = Along(fromDirection, fromDirection + turn,
                                   rates.WindDegreesPerSecond * DIRECTION_UNITS_PER_DEGREE, clock);
    const int32_t gust = RoundInto(Along(from.Gust, wantedGust, knotsRate, clock), 0, 2 * UINT16_MAX);
    layer.Speed = speed;
    // A calm has no direction: it holds the wanted one, as the last step will.
    layer.Direction = speed == 0 ? layer.Direction
                                 : static_cast<uint16_t>(RoundInto(direction, -65536, 2 * 65536) & 0xFFFF);
    // Stored so that ShownGust gives it back: a gust not above the speed is none, a larger one
    // is itself, or its excess over the speed when it does not fit the field.
    if (gust <= speed)
        layer.Gust = 0;
    else if (gust <= UINT16_MAX)
        layer.Gust = static_cast<uint16_t>(gust);
    else
        layer.Gust = static_cast<uint16_t>(std::min(gust - speed, int32_t{speed}));
}

void EaseWinds(const WeatherBlock& start, const WeatherBlock& wanted, const EaseRates& rates, Clock& clock,
               WeatherBlock& out) {
    const int32_t count = BlockWindCount(wanted);
    StoreI32(out.Bytes + OFS_WIND_COUNT, count);
    for (int32_t k = 0; k < count; ++k) {
        WindLayer layer = LoadWindLayer(WindAt(wanted, k));
        EaseWindLayer(WindProfileAt(start, layer.UpperAltitude), rates, clock, layer);
        StoreWindLayer(WindAt(out, k), layer);
    }
}

// ---- Temperatures -----------------------------------------------------------------

struct TemperatureSample {
    double Day;
    double Variation;
    double DewPoint;
};

// The start block's temperatures at an altitude: straight between the nearest layers below and
// above it, the nearest layer's beyond the ends. False when the block has no layers.
bool TemperatureProfileAt(const WeatherBlock& block, uint16_t altitude, TemperatureSample& sample) {
    const int32_t count = BlockTemperatureCount(block);
    int32_t below = -1, above = -1;
    uint16_t belowAltitude = 0, aboveAltitude = 0;
    for (int32_t k = 0; k < count; ++k) {
        const uint16_t at = LoadU16(TemperatureAt(block, k) + TMP_ALTITUDE);
        if (at <= altitude && (below < 0 || at > belowAltitude)) {
            below = k;
            belowAltitude = at;
        }
        if (at >= altitude && (above < 0 || at < aboveAltitude)) {
            above = k;
            aboveAltitude = at;
        }
    }
    if (below < 0 && above < 0) return false;
    const TemperatureLayer low = LoadTemperatureLayer(TemperatureAt(block, below >= 0 ? below : above));
    const TemperatureLayer high = LoadTemperatureLayer(TemperatureAt(block, above >= 0 ? above : below));
    const double share = (below >= 0 && above >= 0 && aboveAltitude > belowAltitude)
                             ? static_cast<double>(altitude - belowAltitude) / (aboveAltitude - belowAltitude)
                             : 0.0;
    sample.Day = low.Day + (high.Day - low.Day) * share;
    sample.Variation = low.DayNightVariation + (high.DayNightVariation - low.DayNightVariation) * share;
    sample.DewPoint = low.DewPoint + (high.DewPoint - low.DewPoint) * share;
    return true;
}

void EaseTemperatures(const WeatherBlock& start, const WeatherBlock& wanted, const EaseRates& rates,
                      Clock& clock, WeatherBlock& out) {
    const int32_t count = BlockTemperatureCount(wanted);
    StoreI32(out.Bytes + OFS_TEMPERATURE_COUNT, count);
    const double rate = rates.TemperatureCPerMinute / 60.0;
    for (int32_t k = 0; k < count; ++k) {
        TemperatureLayer layer = LoadTemperatureLayer(TemperatureAt(wanted, k));
        TemperatureSample from;
        if (TemperatureProfileAt(start, layer.Altitude, from)) {
            layer.Day = RoundI16(Along(from.Day, layer.Day, rate, clock));
            layer.DayNightVariation = RoundI16(Along(from.Variation, layer.DayNightVariation, rate, clock));
            layer.DewPoint = RoundI16(Along(from.DewPoint, layer.DewPoint, rate, clock));
            // Air holds no more water than its temperature allows, in any step.
            if (layer.DewPoint > layer.Day) layer.DewPoint = layer.Day;
        }
        StoreTemperatureLayer(TemperatureAt(out, k), layer);
    }
}

// ---- Visibility -------------------------------------------------------------------

// The start block's range at an altitude: the first upper layer that reaches over it, else the
// surface layer if it does. False when none does: then nothing is known of it and the wanted
// range is taken at once.
bool VisibilityProfileAt(const WeatherBlock& block, double altitude, uint16_t& range) {
    for (int32_t r = 1; r <= BlockUpperVisibilityCount(block); ++r) {
        const VisibilityLayer layer = LoadVisibilityLayer(VisibilitySlot(block, r));
        if (layer.LowerAltitude <= altitude && altitude <= layer.UpperAltitude) {
            range = layer.Range;
            return true;
        }
    }
    const VisibilityLayer surface = LoadVisibilityLayer(VisibilitySlot(block, 0));
    if (surface.LowerAltitude <= altitude && altitude <= surface.UpperAltitude) {
        range = surface.Range;
        return true;
    }
    return false;
}

// Ranges move by a share of themselves (a log scale): 0.25 sm to 10 sm in ln 40 / ln 1.1 steps.
// A range of 0 reads as 1 (a hundredth of a mile) on the way.
uint16_t EaseRange(uint16_t from, uint16_t to, const EaseRates& rates, Clock& clock) {
    const double logFrom = std::log(from > 0 ? static_cast<double>(from) : 1.0);
    const double logTo = std::log(to > 0 ? static_cast<double>(to) : 1.0);
    const double rate = PerSecond(std::log1p(rates.VisibilityStepFraction), rates.StepSeconds);
    const double duration = Duration(std::fabs(logTo - logFrom), rate, clock.Cap);
    if (duration > clock.Longest) clock.Longest = duration;
    const double share = Share(clock.Elapsed, duration);
    if (share >= 1) return to;
    if (share <= 0) return from;
    return static_cast<uint16_t>(RoundInto(std::exp(logFrom + (logTo - logFrom) * share), 1, UINT16_MAX));
}

void EaseVisibility(const WeatherBlock& start, const WeatherBlock& wanted, const EaseRates& rates,
                    Clock& clock, WeatherBlock& out) {
    const int32_t upper = BlockUpperVisibilityCount(wanted);
    StoreI32(out.Bytes + OFS_UPPER_VISIBILITY_COUNT, upper);
    for (int32_t r = 0; r <= upper; ++r) {
        VisibilityLayer layer = LoadVisibilityLayer(VisibilitySlot(wanted, r));
        // The surface layer starts from start's; an upper one from what start has at its middle.
        uint16_t from = LoadVisibilityLayer(VisibilitySlot(start, 0)).Range;
        if (r == 0 || VisibilityProfileAt(start, (layer.LowerAltitude + layer.UpperAltitude) / 2.0, from))
            layer.Range = EaseRange(from, layer.Range, rates, clock);
        StoreVisibilityLayer(VisibilitySlot(out, r), layer);
    }
}

// ---- Clouds -----------------------------------------------------------------------
//
// Start's layers and wanted's are paired in order of altitude (an alignment, so pairs never
// cross): the pairing with the most pairs, and of those the one whose layers move least. Two
// layers may pair when they overlap or lie within CLOUD_PAIR_GAP_METRES of each other.
// - A pair's base and top move with every other pair's, all over one shared duration (that of
//   the pair moving farthest), so layers that do not cross at either end never cross on the way.
//   Its cover moves an eighth a step; its other fields are wanted's.
// - A start layer left alone keeps its place and fields and thins out an eighth a step; it is
//   gone at 0. Should a pair's way lead through it, the pairs wait until it is gone by the
//   time they would reach it (at most its cover in steps), and then move.
// - A wanted layer left alone comes in at its own place and fields, an eighth a step from 0,
//   once nothing is in its way for the rest of the transition (a layer leaving there gone, a
//   pair moved past it) and the array has a place for it; until then it waits.

struct CloudSet {
    int32_t Count;
    CloudLayer Layers[CLOUD_CAPACITY];  // ascending by base, then top
};

// Puts a layer among count layers kept in order of base, then top.
void InsertByAltitude(CloudLayer* layers, int32_t count, const CloudLayer& layer) {
    int32_t at = count;
    while (at > 0 && (layers[at - 1].LowerAltitude > layer.LowerAltitude ||
                      (layers[at - 1].LowerAltitude == layer.LowerAltitude &&
                       layers[at - 1].UpperAltitude > layer.UpperAltitude))) {
        layers[at] = layers[at - 1];
        --at;
    }
    layers[at] = layer;
}

// A block's layers in order of altitude, covers held to what a dialog allows.
void LoadCloudSet(const WeatherBlock& block, CloudSet& set) {
    set.Count = BlockCloudCount(block);
    for (int32_t k = 0; k < set.Count; ++k) {
        CloudLayer layer = LoadCloudLayer(CloudAt(block, k));
        if (layer.Cover > CLOUD_COVER_MAX) layer.Cover = CLOUD_COVER_MAX;
        InsertByAltitude(set.Layers, k, layer);
    }
}

// How far a pair's base or top has to go.
int32_t Distance(const CloudLayer& a, const CloudLayer& b) {
    const int32_t base = std::abs(int32_t{a.LowerAltitude} - b.LowerAltitude);
    const int32_t top = std::abs(int32_t{a.UpperAltitude} - b.UpperAltitude);
    return base > top ? base : top;
}

bool MayPair(const CloudLayer& a, const CloudLayer& b) {
    if (CloudLayersOverlap(a, b)) return true;
    const int32_t gap = a.LowerAltitude >= b.UpperAltitude ? a.LowerAltitude - b.UpperAltitude
                                                           : b.LowerAltitude - a.UpperAltitude;
    return gap <= CLOUD_PAIR_GAP_METRES;
}

enum CloudMove : uint8_t { CLOUD_PAIR = 0, CLOUD_LEAVE = 1, CLOUD_COME = 2 };

struct CloudTrack {
    CloudMove Move;
    int8_t Start;         // index into the start set, or -1
    int8_t Wanted;        // index into the wanted set, or -1
    double CoverSeconds;  // how long its cover changes (a layer coming: from when it may)
    double GoneSeconds;   // a layer leaving: when it is gone
    double EnterSeconds;  // a layer coming: from when it grows
};

struct CloudPlan {
    CloudSet From;
    CloudSet To;
    int32_t TrackCount;
    CloudTrack Tracks[2 * CLOUD_CAPACITY];  // in order of altitude
    double MoveFromSeconds;                 // when the pairs' bases and tops begin to move
    double MoveSeconds;                     // and for how long
    double Longest;
};

constexpr int32_t NO_SCORE = INT32_MIN;
constexpr int32_t PAIR_SCORE = 1 << 24;  // above the sum of every distance: the most pairs first

void AlignClouds(CloudPlan& plan) {
    const CloudSet& s = plan.From;
    const CloudSet& w = plan.To;
    struct Cell {
        int32_t Score;
        CloudMove Move;  // the move that reached the cell
    };
    Cell cells[CLOUD_CAPACITY + 1][CLOUD_CAPACITY + 1];
    for (int32_t i = 0; i <= s.Count; ++i) {
        for (int32_t j = 0; j <= w.Count; ++j) {
            Cell best = {i == 0 && j == 0 ? 0 : NO_SCORE, CLOUD_PAIR};
            if (i > 0 && cells[i - 1][j].Score > best.Score) best = {cells[i - 1][j].Score, CLOUD_LEAVE};
            if (j > 0 && cells[i][j - 1].Score > best.Score) best = {cells[i][j - 1].Score, CLOUD_COME};
            if (i > 0 && j > 0 && MayPair(s.Layers[i - 1], w.Layers[j - 1])) {
                const int32_t score =
                    cells[i - 1][j - 1].Score + PAIR_SCORE - Distance(s.Layers[i - 1], w.Layers[j - 1]);
                if (score > best.Score) best = {score, CLOUD_PAIR};
            }
            cells[i][j] = best;
        }
    }
    // Back from the end: the tracks come out highest first.
    int32_t i = s.Count, j = w.Count, n = 0;
    while (i > 0 || j > 0) {
        const CloudMove move = cells[i][j].Move;
        CloudTrack& track = plan.Tracks[n++];
        track = {move, -1, -1, 0, 0, 0};
        if (move != CLOUD_COME) track.Start = static_cast<int8_t>(--i);
        if (move != CLOUD_LEAVE) track.Wanted = static_cast<int8_t>(--j);
    }
    for (int32_t a = 0, b = n - 1; a < b; ++a, --b) {
        const CloudTrack t = plan.Tracks[a];
        plan.Tracks[a] = plan.Tracks[b];
        plan.Tracks[b] = t;
    }
    plan.TrackCount = n;
}

// The shares of the pairs' move (0 to 1) during which the pair from `from` to `to` overlaps the
// layer n, which stays put: one interval, low to high, since its base and top move on straight
// lines. False when it never overlaps n.
bool OverlapShares(const CloudLayer& from, const CloudLayer& to, const CloudLayer& n, double& low,
                   double& high) {
    low = 0;
    high = 1;
    // Its base below n's top ...
    const double baseChange = to.LowerAltitude - from.LowerAltitude;
    const double baseRoom = n.UpperAltitude - from.LowerAltitude;
    if (baseChange > 0) {
        high = std::fmin(high, baseRoom / baseChange);
    } else if (baseChange < 0) {
        low = std::fmax(low, baseRoom / baseChange);
    } else if (!(baseRoom > 0)) {
        return false;
    }
    // ... and its top above n's base.
    const double topChange = to.UpperAltitude - from.UpperAltitude;
    const double topRoom = n.LowerAltitude - from.UpperAltitude;
    if (topChange > 0) {
        low = std::fmax(low, topRoom / topChange);
    } else if (topChange < 0) {
        high = std::fmin(high, topRoom / topChange);
    } else if (!(topRoom < 0)) {
        return false;
    }
    return low < high;
}

// When the pairs may begin to move: late enough that every layer leaving in a pair's way is gone
// before the pair reaches it.
double MoveFromSeconds(const CloudPlan& plan) {
    double from = 0;
    for (int32_t p = 0; p < plan.TrackCount; ++p) {
        const CloudTrack& pair = plan.Tracks[p];
        if (pair.Move != CLOUD_PAIR) continue;
        for (int32_t l = 0; l < plan.TrackCount; ++l) {
            const CloudTrack& leaving = plan.Tracks[l];
            double low = 0, high = 0;
            if (leaving.Move != CLOUD_LEAVE ||
                !OverlapShares(plan.From.Layers[pair.Start], plan.To.Layers[pair.Wanted],
                               plan.From.Layers[leaving.Start], low, high))
                continue;
            from = std::fmax(from, leaving.GoneSeconds - low * plan.MoveSeconds);
        }
    }
    return from;
}

// When a coming layer has room for good: the layers leaving in its way gone, the pairs moved
// past it; at the latest when everything else is in place (wanted's own overlaps are its own).
double RoomSeconds(const CloudPlan& plan, const CloudLayer& coming, double settled) {
    double room = 0;
    for (int32_t t = 0; t < plan.TrackCount; ++t) {
        const CloudTrack& track = plan.Tracks[t];
        double clear = 0, low = 0, high = 0;
        if (track.Move == CLOUD_LEAVE && CloudLayersOverlap(plan.From.Layers[track.Start], coming)) {
            clear = track.GoneSeconds;
        } else if (track.Move == CLOUD_PAIR) {
            const CloudLayer& to = plan.To.Layers[track.Wanted];
            if (CloudLayersOverlap(to, coming))
                clear = settled;
            else if (OverlapShares(plan.From.Layers[track.Start], to, coming, low, high))
                clear = plan.MoveFromSeconds + high * plan.MoveSeconds;
        }
        room = std::fmax(room, std::fmin(clear, settled));
    }
    return room;
}

int32_t LeavingPresent(const CloudPlan& plan, double seconds) {
    int32_t present = 0;
    for (int32_t t = 0; t < plan.TrackCount; ++t)
        present += plan.Tracks[t].Move == CLOUD_LEAVE && seconds < plan.Tracks[t].GoneSeconds;
    return present;
}

// When each coming layer may grow: once it has room, in order of that time, each when the array
// has a place for it and for every one that came before it (a place held from then on).
void ScheduleComing(CloudPlan& plan, double settled) {
    int32_t order[2 * CLOUD_CAPACITY];
    int32_t coming = 0, pairs = 0;
    for (int32_t t = 0; t < plan.TrackCount; ++t) {
        CloudTrack& track = plan.Tracks[t];
        pairs += track.Move == CLOUD_PAIR;
        if (track.Move != CLOUD_COME) continue;
        track.EnterSeconds = RoomSeconds(plan, plan.To.Layers[track.Wanted], settled);
        int32_t at = coming++;
        while (at > 0 && plan.Tracks[order[at - 1]].EnterSeconds > track.EnterSeconds) {
            order[at] = order[at - 1];
            --at;
        }
        order[at] = t;
    }
    double previous = 0;
    for (int32_t c = 0; c < coming; ++c) {
        CloudTrack& track = plan.Tracks[order[c]];
        double enter = std::fmax(track.EnterSeconds, previous);
        // Layers leaving only go, so a place free now stays free.
        while (pairs + c + 1 + LeavingPresent(plan, enter) > CLOUD_CAPACITY) {
            double next = INFINITY;
            for (int32_t t = 0; t < plan.TrackCount; ++t) {
                const double gone = plan.Tracks[t].GoneSeconds;
                if (plan.Tracks[t].Move == CLOUD_LEAVE && gone > enter && gone < next) next = gone;
            }
            if (next == INFINITY) break;  // cannot be: wanted's own layers fit
            enter = next;
        }
        track.EnterSeconds = enter;
        previous = enter;
    }
}

void PlanClouds(const WeatherBlock& start, const WeatherBlock& wanted, const EaseRates& rates, double cap,
                CloudPlan& plan) {
    LoadCloudSet(start, plan.From);
    LoadCloudSet(wanted, plan.To);
    AlignClouds(plan);
    const double coverRate = PerSecond(1.0, rates.StepSeconds);
    int32_t farthest = 0;
    double settled = 0;
    for (int32_t t = 0; t < plan.TrackCount; ++t) {
        CloudTrack& track = plan.Tracks[t];
        if (track.Move == CLOUD_PAIR) {
            const CloudLayer& from = plan.From.Layers[track.Start];
            const CloudLayer& to = plan.To.Layers[track.Wanted];
            farthest = std::max(farthest, Distance(from, to));
            track.CoverSeconds = Duration(std::abs(from.Cover - to.Cover), coverRate, cap);
            settled = std::fmax(settled, track.CoverSeconds);
        } else if (track.Move == CLOUD_LEAVE) {
            // Gone when its cover, rounded, reaches 0: half a step before the straight line does.
            const double cover = plan.From.Layers[track.Start].Cover;
            track.CoverSeconds = Duration(cover, coverRate, cap);
            track.GoneSeconds = cover > 0 ? track.CoverSeconds * (1.0 - 0.5 / cover) : 0.0;
            settled = std::fmax(settled, track.GoneSeconds);
        } else {
            track.CoverSeconds = Duration(plan.To.Layers[track.Wanted].Cover, coverRate, cap);
        }
    }
    plan.MoveSeconds = Duration(farthest, rates.CloudFeetPerMinute * METRES_PER_FOOT / 60.0, cap);
    plan.MoveFromSeconds = MoveFromSeconds(plan);
    settled = std::fmax(settled, plan.MoveFromSeconds + plan.MoveSeconds);
    ScheduleComing(plan, settled);
    plan.Longest = settled;
    for (int32_t t = 0; t < plan.TrackCount; ++t) {
        const CloudTrack& track = plan.Tracks[t];
        if (track.Move == CLOUD_COME)
            plan.Longest = std::fmax(plan.Longest, track.EnterSeconds + track.CoverSeconds);
    }
}

uint8_t CoverAt(double from, double to, double duration, double elapsed) {
    return static_cast<uint8_t>(RoundInto(from + (to - from) * Share(elapsed, duration), 0, CLOUD_COVER_MAX));
}

// The layer a track gives after elapsed seconds; false when it has none then.
bool TrackLayerAt(const CloudPlan& plan, const CloudTrack& track, double elapsed, CloudLayer& layer) {
    switch (track.Move) {
        case CLOUD_PAIR: {
            const CloudLayer& from = plan.From.Layers[track.Start];
            layer = plan.To.Layers[track.Wanted];
            const double share = Share(elapsed - plan.MoveFromSeconds, plan.MoveSeconds);
            layer.LowerAltitude =
                RoundU16(from.LowerAltitude + (layer.LowerAltitude - from.LowerAltitude) * share);
            layer.UpperAltitude =
                RoundU16(from.UpperAltitude + (layer.UpperAltitude - from.UpperAltitude) * share);
            layer.Cover = CoverAt(from.Cover, layer.Cover, track.CoverSeconds, elapsed);
            return true;
        }
        case CLOUD_LEAVE: {
            if (!(elapsed < track.GoneSeconds)) return false;
            layer = plan.From.Layers[track.Start];
            const uint8_t cover = CoverAt(layer.Cover, 0, track.CoverSeconds, elapsed);
            layer.Cover = cover > 0 ? cover : 1;
            return true;
        }
        case CLOUD_COME: {
            if (!(elapsed >= track.EnterSeconds)) return false;
            layer = plan.To.Layers[track.Wanted];
            const uint8_t cover = CoverAt(0, layer.Cover, track.CoverSeconds, elapsed - track.EnterSeconds);
            // Not there until it has an eighth, unless wanted has it without cover.
            if (cover == 0 && layer.Cover > 0) return false;
            layer.Cover = cover;
            return true;
        }
    }
    return false;
}

void EaseClouds(const WeatherBlock& start, const WeatherBlock& wanted, const EaseRates& rates, Clock& clock,
                WeatherBlock& out) {
    CloudPlan plan;
    PlanClouds(start, wanted, rates, clock.Cap, plan);
    if (plan.Longest > clock.Longest) clock.Longest = plan.Longest;
    // Lowest first, as the lists show them.
    CloudLayer layers[CLOUD_CAPACITY];
    int32_t count = 0;
    for (int32_t t = 0; t < plan.TrackCount && count < CLOUD_CAPACITY; ++t) {
        CloudLayer layer;
        if (TrackLayerAt(plan, plan.Tracks[t], clock.Elapsed, layer))
            InsertByAltitude(layers, count++, layer);
    }
    for (int32_t k = 0; k < count; ++k) StoreCloudLayer(CloudAt(out, k), layers[k]);
    StoreI32(out.Bytes + OFS_CLOUD_COUNT, count);
    std::memset(CloudAt(out, count), 0, (CLOUD_CAPACITY - count) * CLOUD_LAYER_SIZE);
}

// Everything but the clock's reading: the longest duration is found on the way.
bool EaseInto(const WeatherBlock& start, const WeatherBlock& wanted, double elapsedSeconds,
              const EaseRates& rates, WeatherBlock& out, double& longest) {
    Clock clock = {elapsedSeconds, rates.CapSeconds, 0.0};
    out = wanted;
    EasePressure(start, wanted, rates, clock, out);
    EaseWinds(start, wanted, rates, clock, out);
    EaseTemperatures(start, wanted, rates, clock, out);
    EaseVisibility(start, wanted, rates, clock, out);
    EaseClouds(start, wanted, rates, clock, out);
    longest = clock.Longest;
    // At the end exactly wanted, so that the last step writes what writing at once would.
    if (elapsedSeconds >= clock.Longest || std::memcmp(out.Bytes, wanted.Bytes, WEATHER_BLOCK_SIZE) == 0) {
        out = wanted;
        return true;
    }
    return false;
}

}  // namespace

bool EaseBlockAt(const WeatherBlock& start, const WeatherBlock& wanted, double elapsedSeconds,
                 const EaseRates& rates, WeatherBlock& out) {
    double longest = 0;
    return EaseInto(start, wanted, elapsedSeconds, rates, out, longest);
}

double EaseTotalSeconds(const WeatherBlock& start, const WeatherBlock& wanted, const EaseRates& rates) {
    WeatherBlock scratch;
    double longest = 0;
    EaseInto(start, wanted, 0.0, rates, scratch, longest);
    return longest;
}
