// Easing a station's weather into new weather: the weather a transition from one block to
// another holds at a given moment, so that a station near the aircraft moves toward a new
// report at believable rates instead of jumping to it. Pure: no clock, no heap.
//
// The planner is a function of the transition's START block (what the simulator held when it
// began or was last retargeted), the WANTED block and the seconds elapsed since the start,
// not of the block written last and the time since: most fields are whole units (degrees
// Celsius, knots), and a 10-second step of 1 C a minute is a sixth of a degree, which a step
// from the block written last would round away (and stall) or round up (and go too fast).
// From the start, each field lies on one straight line in time, rounded once.
#pragma once

#include "weather/weather_block.h"

// How fast each kind of field may change; the user may set every one.
struct EaseRates {
    double PressureHpaPerMinute = 1.0;     // QNH and drift
    double WindKnotsPerSecond = 0.5;       // speed and gust, each layer
    double WindDegreesPerSecond = 1.0;     // direction, each layer
    double TemperatureCPerMinute = 1.0;    // temperature, dew point, day-night variation
    double VisibilityStepFraction = 0.10;  // a range grows or shrinks by this share a step
    double CloudFeetPerMinute = 500.0;     // a base or top
    double StepSeconds = 10.0;             // what "a step" is for the per-step rates (cover, visibility)
    double CapSeconds = 1800.0;            // a change that would take longer is made in this time
};

// Fills out with the weather a transition from start to wanted holds after elapsedSeconds (0 or
// less is the start). Returns true when out is wanted byte for byte: the transition is over.
//
// out is wanted with the eased fields overwritten, so the header, the identifier, the place, the
// time stamp, the reserved bytes and every field not eased come from wanted. Each eased field
// moves on a straight line over its own duration, |change| / rate but never above CapSeconds,
// rounded to its unit and held inside its field. The layer structure of winds, temperatures and
// visibility is wanted's from the first moment; each of its layers starts from what start's
// layers give at its altitude (a wind layer at its top, a temperature layer at its altitude
// between start's, a visibility layer at its middle), so that a new layer structure is no jolt.
// Cloud layers are paired with wanted's (see ease_plan.cpp): a pair moves and changes cover, a
// layer without a partner thins out and goes, a new one comes in thin and grows.
bool EaseBlockAt(const WeatherBlock& start, const WeatherBlock& wanted, double elapsedSeconds,
                 const EaseRates& rates, WeatherBlock& out);

// The seconds after which EaseBlockAt(start, wanted, ...) gives wanted: the longest of the
// fields' durations. At most CapSeconds, except where cloud layers wait for one another (pairs
// for a layer leaving in their way, a new layer for room): those end up to its cover in steps
// after their wait.
double EaseTotalSeconds(const WeatherBlock& start, const WeatherBlock& wanted, const EaseRates& rates);
