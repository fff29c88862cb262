// The stations whose weather is being eased into new weather, one step every 10 s (StepSeconds)
// until each holds it. Pure bookkeeping over a table the caller owns: the caller reads its
// monotonic millisecond clock, asks which stations are due, writes the step each gets, and ends
// a station's transition when the user changes its weather by hand.
//
// Easing's clock may run N times faster than the real one (a speed-up for trying it out): the
// steps come N times as often and each covers a full step of easing time, so the elapsed time a
// step is planned for is the real time since the start times N. A change of N during a
// transition moves it to where N says it would stand.
#pragma once

#include <cstdint>

#include "easing/ease_plan.h"
#include "weather/weather_block.h"

// Stations in transition at once; a further one is written at once.
constexpr int32_t EASE_BOOK_CAPACITY = 64;

struct EaseEntry {
    uint8_t Station[4];  // the identifier as the block holds it
    bool Finishing;      // EaseBookFinishAll: its next step is the wanted block
    int64_t StartMs;     // when the transition began or was last retargeted
    int64_t LastStepMs;  // when its last step was given (StartMs before the first)
    WeatherBlock Start;  // what the simulator held at StartMs
    WeatherBlock Wanted;
};

struct EaseBook {
    int32_t Count;
    EaseEntry Entries[EASE_BOOK_CAPACITY];  // the first Count in use, in the order they began
};

void EaseBookClear(EaseBook* book);

// The real milliseconds between two steps: StepSeconds of easing time at speedUp times the real
// clock (a speed-up not above 0, or not a number, counts as 1), never below floorMs.
int64_t EaseStepIntervalMs(const EaseRates& rates, double speedUp, int64_t floorMs);

// The index of a station's entry, or -1 when it is not in transition.
int32_t EaseBookFind(const EaseBook& book, const uint8_t station[4]);

// A station is to move toward wanted (its identifier is wanted's). Not in transition: it begins
// from current, what the simulator holds now, and its first step is due an interval later. In
// transition: it is retargeted from where it stands (the step the book would give it at nowMs
// becomes its start, its elapsed time 0). False when the book is full, or when there is nothing
// to ease (current already feels as wanted): the caller writes wanted at once. A station
// retargeted to nothing to ease leaves the book (returns false too).
bool EaseBookBegin(EaseBook* book, const WeatherBlock& current, const WeatherBlock& wanted, int64_t nowMs,
                   double speedUp, const EaseRates& rates);

// The stations due a step at nowMs (intervalMs since their last, or finishing): their identifiers
// into due (room for EASE_BOOK_CAPACITY), in the book's order. Returns how many.
int32_t EaseBookDue(const EaseBook& book, int64_t nowMs, int64_t intervalMs, uint8_t due[][4]);

enum EaseStepOutcome : uint8_t {
    EASE_STEP_NONE = 0,    // the station is not in transition: out untouched
    EASE_STEP_MOVING = 1,  // out is the next step; more follow
    EASE_STEP_LAST = 2,    // out is the wanted block; the station has left the book
};

// The step of a station at nowMs, into out; records nowMs as its last step.
EaseStepOutcome EaseBookStep(EaseBook* book, const uint8_t station[4], int64_t nowMs, double speedUp,
                             const EaseRates& rates, WeatherBlock* out);

// The user changed the station's weather by hand (an edit, an Undo): its transition ends where
// the user put it. False when it had none.
bool EaseBookEnd(EaseBook* book, const uint8_t station[4]);

// Every transition is to end now (following turned off, the program closing): each station is
// due at once and its next step is its wanted block.
void EaseBookFinishAll(EaseBook* book);

// Stations in transition, for the status ("easing 4 stations").
int32_t EaseBookCount(const EaseBook& book);
