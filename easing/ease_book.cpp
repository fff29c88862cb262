/*
 * Keeps the caller's table of stations in transition; the blocks come from EaseBlockAt, given an
 * entry's Start, Wanted and elapsed easing time. EaseBookBegin adds or retargets an entry,
 * EaseBookDue lists those due, EaseBookStep gives each its block and drops it on the last, and
 * EaseBookEnd or EaseBookFinishAll end transitions early. Entries stay packed at the front in the
 * order they began.
 */
#include "easing/ease_book.h"

#include <cmath>
#include <cstring>

namespace {

// A speed-up not above 0, not a number, or infinite counts as 1.
double SpeedUpOf(double speedUp) { return speedUp > 0 && std::isfinite(speedUp) ? speedUp : 1.0; }

// Easing time since the entry's start: real time times the speed-up (a clock that went back
// counts as no time).
double ElapsedSeconds(const EaseEntry& entry, int64_t nowMs, double speedUp) {
    const int64_t realMs = nowMs > entry.StartMs ? nowMs - entry.StartMs : 0;
    return static_cast<double>(realMs) / 1000.0 * SpeedUpOf(speedUp);
}

int32_t CountOf(const EaseBook& book) { return ClampCount(book.Count, EASE_BOOK_CAPACITY); }

// Removes entry index; those after it move up one place, keeping the order they began in.
void RemoveEntry(EaseBook* book, int32_t index) {
    const int32_t count = CountOf(*book);
    for (int32_t k = index; k + 1 < count; ++k) book->Entries[k] = book->Entries[k + 1];
    // Only called with a found index, so count is at least 1 here.
    book->Count = count - 1;
}

}  // namespace

void EaseBookClear(EaseBook* book) { book->Count = 0; }

int64_t EaseStepIntervalMs(const EaseRates& rates, double speedUp, int64_t floorMs) {
    // Example: StepSeconds 10 at speed-up 4 gives 2500 ms, returned as is when floorMs is below
    // it.
    const double ms = rates.StepSeconds * 1000.0 / SpeedUpOf(speedUp);
    // Also a step that is not a number, or too long to count in milliseconds.
    if (!(ms > static_cast<double>(floorMs))) return floorMs;
    if (!(ms < 1e15)) return static_cast<int64_t>(1e15);
    return static_cast<int64_t>(std::ceil(ms));
}

int32_t EaseBookFind(const EaseBook& book, const uint8_t station[4]) {
    for (int32_t k = 0; k < CountOf(book); ++k)
        if (std::memcmp(book.Entries[k].Station, station, 4) == 0) return k;
    return -1;
}

bool EaseBookBegin(EaseBook* book, const WeatherBlock& current, const WeatherBlock& wanted, int64_t nowMs,
                   double speedUp, const EaseRates& rates) {
    book->Count = CountOf(*book);
    const uint8_t* station = BlockIcao(wanted);
    const int32_t index = EaseBookFind(*book, station);
    WeatherBlock from;
    if (index >= 0) {
        const EaseEntry& entry = book->Entries[index];
        // Where its current transition stands at nowMs becomes the new start; whether that step
        // was the last does not matter here.
        EaseBlockAt(entry.Start, entry.Wanted, ElapsedSeconds(entry, nowMs, speedUp), rates, from);
    } else {
        from = current;
    }
    WeatherBlock first;
    // A step at elapsed 0 that already counts as finished means start and wanted feel the same.
    if (EaseBlockAt(from, wanted, 0.0, rates, first)) {
        if (index >= 0) RemoveEntry(book, index);
        return false;
    }
    if (index < 0) {
        if (book->Count >= EASE_BOOK_CAPACITY) return false;
        EaseEntry& entry = book->Entries[book->Count++];
        std::memcpy(entry.Station, station, 4);
        entry.Finishing = false;
        // LastStepMs at nowMs makes the first step due one interval later, not at the next tick.
        entry.LastStepMs = nowMs;
        entry.StartMs = nowMs;
        entry.Start = from;
        entry.Wanted = wanted;
        return true;
    }
    // Retargeted: the steps keep their rhythm.
    EaseEntry& entry = book->Entries[index];
    // Finishing is left as it was, so a finishing station jumps to its new wanted block at its
    // next step.
    entry.StartMs = nowMs;
    entry.Start = from;
    entry.Wanted = wanted;
    return true;
}

int32_t EaseBookDue(const EaseBook& book, int64_t nowMs, int64_t intervalMs, uint8_t due[][4]) {
    int32_t n = 0;
    for (int32_t k = 0; k < CountOf(book); ++k) {
        const EaseEntry& entry = book.Entries[k];
        // Finishing entries are due whatever the interval, so after EaseBookFinishAll every
        // station is listed.
        if (entry.Finishing || nowMs - entry.LastStepMs >= intervalMs)
            std::memcpy(due[n++], entry.Station, 4);
    }
    return n;
}

EaseStepOutcome EaseBookStep(EaseBook* book, const uint8_t station[4], int64_t nowMs, double speedUp,
                             const EaseRates& rates, WeatherBlock* out) {
    const int32_t index = EaseBookFind(*book, station);
    if (index < 0) return EASE_STEP_NONE;
    EaseEntry& entry = book->Entries[index];
    entry.LastStepMs = nowMs;
    bool last = true;
    // A finishing entry gives its wanted block and counts as the last step.
    if (entry.Finishing)
        *out = entry.Wanted;
    else
        last = EaseBlockAt(entry.Start, entry.Wanted, ElapsedSeconds(entry, nowMs, speedUp), rates, *out);
    if (!last) return EASE_STEP_MOVING;
    RemoveEntry(book, index);
    return EASE_STEP_LAST;
}

bool EaseBookEnd(EaseBook* book, const uint8_t station[4]) {
    const int32_t index = EaseBookFind(*book, station);
    if (index < 0) return false;
    RemoveEntry(book, index);
    return true;
}

void EaseBookFinishAll(EaseBook* book) {
    for (int32_t k = 0; k < CountOf(*book); ++k) book->Entries[k].Finishing = true;
}

int32_t EaseBookCount(const EaseBook& book) { return CountOf(book); }
