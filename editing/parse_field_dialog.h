// The window-system half of the field parsing: fetch a dialog field's text and parse it.
// Kept apart so that the conversion itself (parse_field.h) needs no dialog services.
#pragma once

#include <cstdint>

#include "editing/parse_field.h"
#include "platform/dialog.h"

// The dialog field's text, at most FIELD_TEXT_LIMIT characters, always terminated.
void FetchFieldText(DialogHandle dialog, int32_t controlId, char (&text)[FIELD_TEXT_LIMIT + 1]);

// Fetch the dialog field's text and parse it. The 16-bit form writes two bytes
// little-endian; the byte form writes the low byte of the 16-bit result (for the
// one-byte record fields); the double form serves FIELD_LATITUDE and FIELD_LONGITUDE.
// A destination that does not fit the kind is left untouched. The position form returns
// the position's bit when it stored one, else 0.
void ParseField(DialogHandle dialog, int32_t controlId, uint8_t* word16, int32_t kind);
void ParseFieldByte(DialogHandle dialog, int32_t controlId, uint8_t* byte, int32_t kind);
uint32_t ParseField(DialogHandle dialog, int32_t controlId, double* position, int32_t kind);
