// Pixel geometry of windows on screens, free of any window system: sizes given at 96 DPI
// scaled to a window's DPI, the work areas of monitors, and keeping a window inside one.
#pragma once

#include <cstdint>

// The DPI at which every size the program names (window, columns) is given: 100 %.
constexpr int32_t BASE_DPI = 96;

// value (pixels at 96 DPI) at dpi: value x dpi / 96 rounded to the nearest whole pixel,
// halves away from zero, as the system's MulDiv does (85 at 144 DPI gives 128). A dpi of 0
// or below counts as 96; results beyond the 32-bit range saturate.
int32_t ScaleForDpi(int32_t value, int32_t dpi);

// A rectangle in screen pixels; Right and Bottom lie just outside it.
struct ScreenRect {
    int32_t Left;
    int32_t Top;
    int32_t Right;
    int32_t Bottom;
};

// True when the two rectangles share at least one pixel.
bool RectsMeet(const ScreenRect& a, const ScreenRect& b);

// Moves a window of width x height whose upper left is (*x, *y) the least distance that
// puts it inside area: first its right and bottom edges, then its left and top, so a
// window larger than the area shows its upper left corner.
void KeepInsideArea(const ScreenRect& area, int32_t width, int32_t height, int32_t* x, int32_t* y);
