/*
 * Deletes, inserts, replaces and copies layer records in place inside a WeatherBlock's byte image.
 * Temperatures, Clouds and Winds are counted arrays described by a LayerArray. Visibility is a
 * base record plus an upper array, where list row 0 is the base and row r is upper entry r - 1.
 * Pressure is a single record. Each operation checks the row against the stored count and capacity
 * and returns false without changes when it is out of range. The edit record is the exchange
 * buffer: CopyLayer fills it, and Insert and Replace copy one layer's worth of bytes from it.
 */
#include "editing/layer_edit.h"

#include <cstring>

namespace {

// One of the three plain layer arrays: Temperatures, Clouds or Winds.
struct LayerArray {
    // Byte offsets of the count and of entry 0, the entry size, and the maximum number of entries.
    uint32_t CountOffset;
    uint32_t ArrayOffset;
    uint32_t LayerSize;
    int32_t Capacity;
};

// False for Visibility, Pressure and any other kind; callers handle those separately or reject
// them.
bool LayerArrayOf(ListKind kind, LayerArray& array) {
    switch (kind) {
        case LIST_TEMPERATURE:
            array = {OFS_TEMPERATURE_COUNT, OFS_TEMPERATURES, TEMPERATURE_LAYER_SIZE, TEMPERATURE_CAPACITY};
            return true;
        case LIST_CLOUD:
            array = {OFS_CLOUD_COUNT, OFS_CLOUDS, CLOUD_LAYER_SIZE, CLOUD_CAPACITY};
            return true;
        case LIST_WINDS:
            array = {OFS_WIND_COUNT, OFS_WINDS, WIND_LAYER_SIZE, WIND_CAPACITY};
            return true;
        default:
            return false;
    }
}

// Every array operation below goes through this count, passed through ClampCount with the
// capacity, rather than the raw stored value.
int32_t UsedCount(const WeatherBlock& block, const LayerArray& array) {
    return ClampCount(BlockRawCount(block, array.CountOffset), array.Capacity);
}

// No bounds check; index must stay below Capacity.
uint8_t* LayerAt(WeatherBlock& block, const LayerArray& array, int32_t index) {
    return block.Bytes + array.ArrayOffset + static_cast<uint32_t>(index) * array.LayerSize;
}

// Moves entries [from, to) of an array by one place, down (to lower indexes) or up.
// The caller keeps every index inside the array.
void MoveDown(uint8_t* first, uint32_t layerSize, int32_t from, int32_t to) {
    if (to <= from) return;
    // Entries from..to-1 land at from-1..to-2, so from must be at least 1. For example, from 3 to
    // 5 moves entries 3 and 4 to 2 and 3. memmove is used because the ranges overlap.
    std::memmove(first + (from - 1) * layerSize, first + from * layerSize, (to - from) * layerSize);
}
void MoveUp(uint8_t* first, uint32_t layerSize, int32_t from, int32_t to) {
    if (to <= from) return;
    // Entries from..to-1 land at from+1..to, so slot to must exist, which means the count must be
    // below capacity.
    std::memmove(first + (from + 1) * layerSize, first + from * layerSize, (to - from) * layerSize);
}

uint8_t* UpperVisibilities(WeatherBlock& block) { return block.Bytes + OFS_UPPER_VISIBILITIES; }

void SetUpperVisibilityCount(WeatherBlock& block, int32_t count) {
    StoreI32(block.Bytes + OFS_UPPER_VISIBILITY_COUNT, count);
}

// The base record is never removed outright. Deleting row 0 promotes upper entry 0 into the base
// and shifts the rest down. For example, with upper = 3 and row 2, upper entry 2 moves to 1, slot
// 2 is zeroed and the count becomes 2.
bool DeleteVisibility(WeatherBlock& block, int32_t row) {
    const int32_t upper = BlockUpperVisibilityCount(block);
    if (upper < 1 || row > upper) return false;
    uint8_t* layers = UpperVisibilities(block);
    if (row == 0) {
        std::memcpy(block.Bytes + OFS_BASE_VISIBILITY, layers, VISIBILITY_LAYER_SIZE);
        MoveDown(layers, VISIBILITY_LAYER_SIZE, 1, upper);
    } else {
        MoveDown(layers, VISIBILITY_LAYER_SIZE, row, upper);
    }
    std::memset(layers + (upper - 1) * VISIBILITY_LAYER_SIZE, 0, VISIBILITY_LAYER_SIZE);
    SetUpperVisibilityCount(block, upper - 1);
    return true;
}

// Row 0 makes the record the new base and demotes the old base to upper entry 0. For example, with
// upper = 2, entries 0 and 1 move to 1 and 2, the base goes to 0, the record becomes the base, and
// the count becomes 3. The capacity test guarantees MoveUp a free slot.
bool InsertVisibility(WeatherBlock& block, int32_t row, const uint8_t* record) {
    const int32_t upper = BlockUpperVisibilityCount(block);
    if (upper >= UPPER_VISIBILITY_CAPACITY || row > upper + 1) return false;
    uint8_t* layers = UpperVisibilities(block);
    if (row == 0) {
        MoveUp(layers, VISIBILITY_LAYER_SIZE, 0, upper);
        std::memcpy(layers, block.Bytes + OFS_BASE_VISIBILITY, VISIBILITY_LAYER_SIZE);
        std::memcpy(block.Bytes + OFS_BASE_VISIBILITY, record, VISIBILITY_LAYER_SIZE);
    } else {
        // Rows 1 to upper push their layer down; the closing row (upper + 1) appends.
        MoveUp(layers, VISIBILITY_LAYER_SIZE, row - 1, upper);
        std::memcpy(layers + (row - 1) * VISIBILITY_LAYER_SIZE, record, VISIBILITY_LAYER_SIZE);
    }
    SetUpperVisibilityCount(block, upper + 1);
    return true;
}

}  // namespace

// The last row, rowCount - 1, is the closing row and is never deletable. Visibility needs at least
// one upper layer, because its base cannot go alone. Pressure and unknown kinds are never
// deletable.
bool DeleteAllowed(const WeatherBlock& block, ListKind kind, int32_t row, int32_t rowCount) {
    if (row < 0 || row >= rowCount - 1) return false;
    switch (kind) {
        case LIST_TEMPERATURE:
        case LIST_CLOUD:
        case LIST_WINDS:
            return true;
        case LIST_VISIBILITY:
            return BlockUpperVisibilityCount(block) > 0;
        default:
            return false;
    }
}

// For example, with count 4 and row 1, entries 2 and 3 move to 1 and 2, entry 3 is zeroed and the
// count becomes 3. At row count - 1 nothing moves; only the slot is cleared.
bool DeleteLayer(WeatherBlock& block, ListKind kind, int32_t row) {
    if (row < 0) return false;
    if (kind == LIST_VISIBILITY) return DeleteVisibility(block, row);
    LayerArray array;
    if (!LayerArrayOf(kind, array)) return false;
    const int32_t count = UsedCount(block, array);
    if (row >= count) return false;
    uint8_t* first = LayerAt(block, array, 0);
    MoveDown(first, array.LayerSize, row + 1, count);
    std::memset(LayerAt(block, array, count - 1), 0, array.LayerSize);
    StoreI32(block.Bytes + array.CountOffset, count - 1);
    return true;
}

// Pressure has no rows to add, so an insert replaces its record. row may equal count, which
// appends at the closing row. Only LayerSize bytes of editRecord are used.
bool InsertLayer(WeatherBlock& block, ListKind kind, int32_t row,
                 const uint8_t editRecord[EDIT_RECORD_SIZE]) {
    if (row < 0) return false;
    if (kind == LIST_VISIBILITY) return InsertVisibility(block, row, editRecord);
    if (kind == LIST_PRESSURE) return ReplaceLayer(block, kind, row, editRecord);
    LayerArray array;
    if (!LayerArrayOf(kind, array)) return false;
    const int32_t count = UsedCount(block, array);
    if (count >= array.Capacity || row > count) return false;
    MoveUp(LayerAt(block, array, 0), array.LayerSize, row, count);
    std::memcpy(LayerAt(block, array, row), editRecord, array.LayerSize);
    StoreI32(block.Bytes + array.CountOffset, count + 1);
    return true;
}

// Pressure accepts any non-negative row. Visibility accepts rows 0 to upper inclusive, the base
// plus the upper layers. The arrays accept existing entries only.
bool ReplaceLayer(WeatherBlock& block, ListKind kind, int32_t row,
                  const uint8_t editRecord[EDIT_RECORD_SIZE]) {
    if (row < 0) return false;
    if (kind == LIST_PRESSURE) {
        // The list has its one row only.
        std::memcpy(block.Bytes + OFS_PRESSURE, editRecord, PRESSURE_RECORD_SIZE);
        return true;
    }
    if (kind == LIST_VISIBILITY) {
        if (row > BlockUpperVisibilityCount(block)) return false;
        std::memcpy(VisibilitySlot(block, row), editRecord, VISIBILITY_LAYER_SIZE);
        return true;
    }
    LayerArray array;
    if (!LayerArrayOf(kind, array)) return false;
    if (row >= UsedCount(block, array)) return false;
    std::memcpy(LayerAt(block, array, row), editRecord, array.LayerSize);
    return true;
}

bool CopyLayer(const WeatherBlock& block, ListKind kind, int32_t row, uint8_t editRecord[EDIT_RECORD_SIZE]) {
    // Zeroed first, so a failed copy leaves an all-zero record and bytes past the layer's size
    // stay 0.
    std::memset(editRecord, 0, EDIT_RECORD_SIZE);
    if (row < 0) return false;
    if (kind == LIST_PRESSURE) {
        std::memcpy(editRecord, block.Bytes + OFS_PRESSURE, PRESSURE_RECORD_SIZE);
        return true;
    }
    if (kind == LIST_VISIBILITY) {
        if (row > BlockUpperVisibilityCount(block)) return false;
        std::memcpy(editRecord, VisibilitySlot(block, row), VISIBILITY_LAYER_SIZE);
        return true;
    }
    LayerArray array;
    if (!LayerArrayOf(kind, array)) return false;
    if (row >= UsedCount(block, array)) return false;
    std::memcpy(editRecord, block.Bytes + array.ArrayOffset + static_cast<uint32_t>(row) * array.LayerSize,
                array.LayerSize);
    return true;
}
