// The main window's stored placement: the value text "[x,y,width,height]" and the
// check that the window can be reached there. Reading and writing the settings file
// and finding the monitors belong to the platform side.
#pragma once

#include <cstddef>
#include <cstdint>

#include "display/screen_geometry.h"

// The value is read with room for 79 characters and the terminator.
constexpr size_t PLACEMENT_VALUE_CAPACITY = 80;

// Reads x, y, width and height from the text after its first '['. Returns 1 when four
// numbers were read, 0 otherwise (values may then be partly written). Only the first
// PLACEMENT_VALUE_CAPACITY - 1 characters of text are looked at.
int ParsePlacementValue(const char* text, int32_t values[4]);

// 1 when a window placed so can be reached: its width and height are above 0, and its
// caption (the top captionHeight pixels, frame included, across its whole width) meets the
// work area of at least one of the count monitors. A window restored onto a monitor that
// is no longer attached, or far off every screen, could not be moved back by the user.
int PlacementReachable(const int32_t values[4], int32_t captionHeight, const ScreenRect* workAreas,
                       int32_t count);

// "[x,y,width,height]"; false when out is too small (out then holds a cut text).
bool FormatPlacementValue(char* out, size_t size, int32_t x, int32_t y, int32_t width, int32_t height);
