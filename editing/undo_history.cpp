#include "editing/undo_history.h"

#include <cstring>

bool SameUndoSource(const UndoSourceKey& a, const UndoSourceKey& b) {
    return a.Kind == b.Kind && std::memcmp(a.Icao, b.Icao, sizeof a.Icao) == 0 &&
           a.LatitudeBits == b.LatitudeBits && a.LongitudeBits == b.LongitudeBits;
}

void UndoHistoryClear(UndoHistory& history) {
    for (UndoStep& step : history.Steps) step.InUse = false;
    history.NextSequence = 1;
}

namespace {

bool Belongs(const UndoStep& step, const UndoSourceKey& source) {
    return step.InUse && SameUndoSource(step.Source, source);
}

// The source's step written last (done) or taken back first (not done); -1 for none.
int32_t Latest(const UndoHistory& history, const UndoSourceKey& source, bool done, bool newest) {
    int32_t found = -1;
    for (int32_t i = 0; i < UNDO_POOL_STEPS; i++) {
        const UndoStep& step = history.Steps[i];
        if (!Belongs(step, source) || step.Done != done) continue;
        if (found < 0 || (newest ? step.Sequence > history.Steps[found].Sequence
                                 : step.Sequence < history.Steps[found].Sequence))
            found = i;
    }
    return found;
}

int32_t Count(const UndoHistory& history, const UndoSourceKey& source, bool done) {
    int32_t n = 0;
    for (const UndoStep& step : history.Steps)
        if (Belongs(step, source) && step.Done == done) n++;
    return n;
}

// The oldest step in use of the source; -1 for none.
int32_t Oldest(const UndoHistory& history, const UndoSourceKey& source) {
    int32_t found = -1;
    for (int32_t i = 0; i < UNDO_POOL_STEPS; i++) {
        const UndoStep& step = history.Steps[i];
        if (!Belongs(step, source)) continue;
        if (found < 0 || step.Sequence < history.Steps[found].Sequence) found = i;
    }
    return found;
}

// The step of another source that gives up its place in a full pool: the oldest step to
// undo of all other sources; when they have only steps to redo, the last step to redo of
// the source that holds the oldest one. Either is at the far end of its source's history:
// a step from the middle would leave a gap that the next Undo or Redo steps over.
int32_t Victim(const UndoHistory& history, const UndoSourceKey& source) {
    int32_t oldestDone = -1, oldestUndone = -1;
    for (int32_t i = 0; i < UNDO_POOL_STEPS; i++) {
        const UndoStep& step = history.Steps[i];
        if (!step.InUse || SameUndoSource(step.Source, source)) continue;
        int32_t& found = step.Done ? oldestDone : oldestUndone;
        if (found < 0 || step.Sequence < history.Steps[found].Sequence) found = i;
    }
    if (oldestDone >= 0) return oldestDone;
    if (oldestUndone < 0) return -1;
    return Latest(history, history.Steps[oldestUndone].Source, false, true);
}

void CopyLabel(char* out, const char* label) {
    size_t n = label ? std::strlen(label) : 0;
    if (n >= UNDO_LABEL_SIZE) {
        n = UNDO_LABEL_SIZE - 1;
        // Not in the middle of a UTF-8 character: a file name may have any.
        while (n > 0 && (static_cast<unsigned char>(label[n]) & 0xC0) == 0x80) n--;
    }
    if (n > 0) std::memcpy(out, label, n);
    out[n] = 0;
}

// The lists whose layers an insertion or deletion shifts along their array: each one's count,
// its layers, and for the Visibility list its surface layer (row 0), which an insertion or
// deletion there moves into or out of the upper layers.
struct ShiftingList {
    uint32_t CountOffset;
    uint32_t LayersOffset, LayerSize, Capacity;
    uint32_t SurfaceOffset, SurfaceSize;  // 0, 0: none
};
constexpr ShiftingList SHIFTING_LISTS[] = {
    {OFS_UPPER_VISIBILITY_COUNT, OFS_UPPER_VISIBILITIES, VISIBILITY_LAYER_SIZE, UPPER_VISIBILITY_CAPACITY,
     OFS_BASE_VISIBILITY, VISIBILITY_LAYER_SIZE},
    {OFS_TEMPERATURE_COUNT, OFS_TEMPERATURES, TEMPERATURE_LAYER_SIZE, TEMPERATURE_CAPACITY, 0, 0},
    {OFS_WIND_COUNT, OFS_WINDS, WIND_LAYER_SIZE, WIND_CAPACITY, 0, 0},
    {OFS_CLOUD_COUNT, OFS_CLOUDS, CLOUD_LAYER_SIZE, CLOUD_CAPACITY, 0, 0},
};
constexpr int32_t SHIFTING_LIST_COUNT = sizeof SHIFTING_LISTS / sizeof SHIFTING_LISTS[0];

const uint8_t* BodyAt(const uint8_t* body, uint32_t offset) { return body + offset - WEATHER_BODY_OFFSET; }

bool CountChanged(const ShiftingList& list, const uint8_t* fromBody, const uint8_t* toBody) {
    return std::memcmp(BodyAt(fromBody, list.CountOffset), BodyAt(toBody, list.CountOffset), 4) != 0;
}

bool InList(const ShiftingList& list, uint32_t offset) {
    const bool inCount = offset >= list.CountOffset && offset < list.CountOffset + 4;
    const bool inLayers =
        offset >= list.LayersOffset && offset < list.LayersOffset + list.Capacity * list.LayerSize;
    const bool inSurface = offset >= list.SurfaceOffset && offset < list.SurfaceOffset + list.SurfaceSize;
    return inCount || inLayers || inSurface;
}

// The block holds the list as the step's body left it: its count, surface and every layer
// within that count. The slots past the count hold nothing the user sees; a module may clear
// them, which is no change.
bool ListHolds(const ShiftingList& list, const WeatherBlock& block, const uint8_t* body) {
    const uint32_t count = LoadU32(BodyAt(body, list.CountOffset));
    const uint32_t layers = count < list.Capacity ? count : list.Capacity;
    return std::memcmp(block.Bytes + list.CountOffset, BodyAt(body, list.CountOffset), 4) == 0 &&
           std::memcmp(block.Bytes + list.SurfaceOffset, BodyAt(body, list.SurfaceOffset),
                       list.SurfaceSize) == 0 &&
           std::memcmp(block.Bytes + list.LayersOffset, BodyAt(body, list.LayersOffset),
                       layers * list.LayerSize) == 0;
}

void CopyList(const ShiftingList& list, const uint8_t* body, WeatherBlock& block) {
    std::memcpy(block.Bytes + list.CountOffset, BodyAt(body, list.CountOffset), 4);
    std::memcpy(block.Bytes + list.SurfaceOffset, BodyAt(body, list.SurfaceOffset), list.SurfaceSize);
    std::memcpy(block.Bytes + list.LayersOffset, BodyAt(body, list.LayersOffset),
                list.Capacity * list.LayerSize);
}

// Gives back, whole, each list whose count the step changed: word by word, a change since to
// a shifted layer would land on its neighbour. False when such a list changed since.
bool ApplyShiftedLists(const uint8_t* from, const uint8_t* to, const WeatherBlock& now, WeatherBlock& out,
                       bool shifted[SHIFTING_LIST_COUNT]) {
    for (int32_t i = 0; i < SHIFTING_LIST_COUNT; i++) {
        const ShiftingList& list = SHIFTING_LISTS[i];
        shifted[i] = CountChanged(list, from, to);
        if (!shifted[i]) continue;
        if (!ListHolds(list, now, from)) return false;
        CopyList(list, to, out);
    }
    return true;
}

bool InShiftedList(uint32_t offset, const bool shifted[SHIFTING_LIST_COUNT]) {
    for (int32_t i = 0; i < SHIFTING_LIST_COUNT; i++)
        if (shifted[i] && InList(SHIFTING_LISTS[i], offset)) return true;
    return false;
}

}  // namespace

void UndoRecord(UndoHistory& history, const UndoSourceKey& source, const char* label,
                const WeatherBlock& before, const WeatherBlock& after) {
    const uint8_t* beforeBody = before.Bytes + WEATHER_BODY_OFFSET;
    const uint8_t* afterBody = after.Bytes + WEATHER_BODY_OFFSET;
    if (std::memcmp(beforeBody, afterBody, WEATHER_BODY_SIZE) == 0) return;
    // A new step ends what could be redone.
    for (UndoStep& step : history.Steps)
        if (Belongs(step, source) && !step.Done) step.InUse = false;
    if (Count(history, source, true) >= UNDO_STEPS_PER_SOURCE)
        history.Steps[Oldest(history, source)].InUse = false;
    int32_t slot = -1;
    for (int32_t i = 0; i < UNDO_POOL_STEPS && slot < 0; i++)
        if (!history.Steps[i].InUse) slot = i;
    if (slot < 0) slot = Victim(history, source);
    if (slot < 0) slot = Oldest(history, source);
    if (slot < 0) return;  // no pool at all

    UndoStep& step = history.Steps[slot];
    step.InUse = true;
    step.Done = true;
    if (history.NextSequence == 0) history.NextSequence = 1;
    step.Sequence = history.NextSequence++;
    step.Source = source;
    CopyLabel(step.Label, label);
    std::memcpy(step.Before, beforeBody, WEATHER_BODY_SIZE);
    std::memcpy(step.After, afterBody, WEATHER_BODY_SIZE);
}

const UndoStep* UndoNext(const UndoHistory& history, const UndoSourceKey& source) {
    int32_t i = Latest(history, source, true, true);
    return i < 0 ? nullptr : &history.Steps[i];
}

const UndoStep* RedoNext(const UndoHistory& history, const UndoSourceKey& source) {
    int32_t i = Latest(history, source, false, false);
    return i < 0 ? nullptr : &history.Steps[i];
}

void UndoCommit(UndoHistory& history, const UndoSourceKey& source) {
    int32_t i = Latest(history, source, true, true);
    if (i >= 0) history.Steps[i].Done = false;
}

void RedoCommit(UndoHistory& history, const UndoSourceKey& source) {
    int32_t i = Latest(history, source, false, false);
    if (i >= 0) history.Steps[i].Done = true;
}

bool UndoStepApply(const UndoStep& step, bool redo, const WeatherBlock& now, WeatherBlock& out) {
    const uint8_t* from = redo ? step.Before : step.After;  // what the step's words hold now
    const uint8_t* to = redo ? step.After : step.Before;
    constexpr uint32_t WORD = 2;
    static_assert(WEATHER_BODY_OFFSET % WORD == 0 && WEATHER_BODY_SIZE % WORD == 0);
    out = now;
    bool shifted[SHIFTING_LIST_COUNT];
    if (!ApplyShiftedLists(from, to, now, out, shifted)) return false;
    for (uint32_t at = 0; at < WEATHER_BODY_SIZE; at += WORD) {
        const uint32_t offset = WEATHER_BODY_OFFSET + at;
        if (IsStationPlaceOffset(offset) || offset == OFS_TIMESTAMP) continue;
        if (InShiftedList(offset, shifted)) continue;              // given back whole
        if (std::memcmp(from + at, to + at, WORD) == 0) continue;  // not the step's
        if (std::memcmp(now.Bytes + offset, from + at, WORD) != 0) return false;
        std::memcpy(out.Bytes + offset, to + at, WORD);
    }
    return true;
}

int32_t UndoCount(const UndoHistory& history, const UndoSourceKey& source) {
    return Count(history, source, true);
}

int32_t RedoCount(const UndoHistory& history, const UndoSourceKey& source) {
    return Count(history, source, false);
}

void UndoItemText(const UndoStep* step, bool redo, char* out, size_t outSize) {
    if (out == nullptr || outSize == 0) return;
    const char* word = redo ? "&Redo" : "&Undo";
    const char* key = redo ? "\tCtrl+Y" : "\tCtrl+Z";
    size_t at = 0;
    auto put = [&](char c) {
        if (at + 1 < outSize) out[at++] = c;
    };
    for (const char* p = word; *p; p++) put(*p);
    if (step != nullptr && step->Label[0] != 0) {
        put(' ');
        for (size_t i = 0; i < UNDO_LABEL_SIZE && step->Label[i] != 0; i++) {
            // Both characters of a doubled '&' or neither, so no lone '&' marks a key.
            if (step->Label[i] == '&') {
                if (at + 2 >= outSize) break;
                put('&');
            }
            put(step->Label[i]);
        }
    }
    // The shortcut only whole.
    if (at + std::strlen(key) < outSize)
        for (const char* p = key; *p; p++) put(*p);
    out[at] = 0;
}
