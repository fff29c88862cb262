// Arbitrary field texts of up to 64 characters through every kind, the clamped and
// unknown kinds included. The first four bytes choose the kind.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "common/byte_order.h"
#include "editing/parse_field.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Four bytes choose the kind; shorter inputs carry none and are skipped.
    if (size < 4) return 0;
    int32_t chosen = LoadI32(data);
    data += 4;
    size -= 4;

    char text[FIELD_TEXT_LIMIT + 1];
    // The rest is cut to FIELD_TEXT_LIMIT characters and terminated, so a NUL inside the input
    // ends the text early for every parser.
    size_t length = size < FIELD_TEXT_LIMIT ? size : FIELD_TEXT_LIMIT;
    std::memcpy(text, data, length);
    text[length] = 0;

    // The chosen kind first, then fixed ones, so that every input also reaches each listed kind,
    // several negative kinds and both ends of the int32 range.
    const int32_t kinds[] = {chosen, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 30, -8, -1, INT32_MIN, 10, 31, INT32_MAX};
    for (int32_t kind : kinds) {
        uint8_t word[2] = {0, 0};
        double position = 0.0;
        FieldValue value = EvaluateFieldText(text, kind);
        const uint32_t bit = ParseFieldText(text, kind, word, &position);

        // Kinds 0 to 7, FIELD_DRIFT and any negative kind must give a word; only latitude and
        // longitude may give a position, and any other kind must give nothing.
        bool numeric = (kind >= 0 && kind <= 7) || kind == FIELD_DRIFT || kind < 0;
        bool positional = kind == FIELD_LATITUDE || kind == FIELD_LONGITUDE;
        if (numeric && value.Store != FIELD_STORE_WORD) std::abort();
        if (!numeric && !positional && value.Store != FIELD_STORE_NOTHING) std::abort();
        if (value.Store == FIELD_STORE_WORD && LoadU16(word) != static_cast<uint16_t>(value.Word))
            std::abort();
        // A negative kind bounds the word to 0 through its magnitude: -8 allows 0 to 8. The int64
        // cast keeps negating INT32_MIN from overflowing.
        if (kind < 0 && (value.Word < 0 || static_cast<int64_t>(value.Word) > -static_cast<int64_t>(kind)))
            std::abort();
        // ParseFieldText must write the same finite position EvaluateFieldText returns, inside its
        // axis's range, and return that axis's bit and no other.
        if (value.Store == FIELD_STORE_POSITION) {
            if (!std::isfinite(value.Position) || position != value.Position) std::abort();
            if (kind == FIELD_LATITUDE ? std::fabs(value.Position) > 90.0
                                       : std::fabs(value.Position) >= 181.0)
                std::abort();
            if (bit != (kind == FIELD_LATITUDE ? POSITION_LATITUDE_BIT : POSITION_LONGITUDE_BIT))
                std::abort();
        } else if (position != 0.0 || bit != 0) {
            std::abort();
        }
        // Into a record field: the result clamped to what the field holds, in its width only.
        for (FieldStorage storage : {STORAGE_UNSIGNED16, STORAGE_SIGNED16, STORAGE_BYTE}) {
            // 0xA5 marks bytes StoreFieldText did not write: a refused store leaves the first two
            // as they were, and a stored one writes only StorageWidth bytes.
            uint8_t field[3] = {0xA5, 0xA5, 0xA5};
            bool stored = StoreFieldText(text, kind, storage, field);
            if (stored != (value.Store == FIELD_STORE_WORD)) std::abort();
            if (!stored) {
                if (field[0] != 0xA5 || field[1] != 0xA5) std::abort();
                continue;
            }
            int32_t clamped = ClampToStorage(value.Word, storage);
            int32_t read = storage == STORAGE_BYTE       ? field[0]
                           : storage == STORAGE_SIGNED16 ? LoadI16(field)
                                                         : LoadU16(field);
            if (read != clamped || field[StorageWidth(storage)] != 0xA5) std::abort();
            // A word already inside what the storage holds must come back unchanged.
            if (value.Word >= ClampToStorage(INT32_MIN, storage) &&
                value.Word <= ClampToStorage(INT32_MAX, storage) && clamped != value.Word)
                std::abort();
        }
    }
    return 0;
}
