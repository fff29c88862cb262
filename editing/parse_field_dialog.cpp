/*
 * Fetches a dialog control's text into a bounded buffer and hands it to the window-free conversion
 * in parse_field; the three forms differ only in which destination they pass.
 */
#include "editing/parse_field_dialog.h"

void FetchFieldText(DialogHandle dialog, int32_t controlId, char (&text)[FIELD_TEXT_LIMIT + 1]) {
    // Emptied first, so a fetch that writes nothing reads as an empty field.
    text[0] = 0;
    PlatformGetFieldText(dialog, controlId, text, sizeof text);
    text[FIELD_TEXT_LIMIT] = 0;
}

void ParseField(DialogHandle dialog, int32_t controlId, uint8_t* word16, int32_t kind) {
    char text[FIELD_TEXT_LIMIT + 1];
    FetchFieldText(dialog, controlId, text);
    ParseFieldText(text, kind, word16, nullptr);
}

void ParseFieldByte(DialogHandle dialog, int32_t controlId, uint8_t* byte, int32_t kind) {
    char text[FIELD_TEXT_LIMIT + 1];
    FetchFieldText(dialog, controlId, text);
    FieldValue value = EvaluateFieldText(text, kind);
    // Only the low byte is kept, without clamping: 300 stores 44.
    if (value.Store == FIELD_STORE_WORD && byte != nullptr) *byte = static_cast<uint8_t>(value.Word);
}

uint32_t ParseField(DialogHandle dialog, int32_t controlId, double* position, int32_t kind) {
    char text[FIELD_TEXT_LIMIT + 1];
    FetchFieldText(dialog, controlId, text);
    return ParseFieldText(text, kind, nullptr, position);
}
