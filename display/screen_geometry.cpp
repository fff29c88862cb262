/*
 * Window geometry in plain integer pixels: DPI scaling, rectangle overlap and clamping a window
 * into an area, each computed in 64 bits and saturated back into 32.
 */
#include "display/screen_geometry.h"

namespace {

int32_t Saturated(int64_t value) {
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

}  // namespace

int32_t ScaleForDpi(int32_t value, int32_t dpi) {
    if (dpi <= 0) dpi = BASE_DPI;
    const int64_t product = static_cast<int64_t>(value) * dpi;
    const int64_t half = BASE_DPI / 2;
    // Take 85 at 144 DPI: the product 12240 plus half (48) gives 12288, and divided by 96 that is
    // 128. Negative products subtract half instead, so halves round away from zero.
    return Saturated(product >= 0 ? (product + half) / BASE_DPI : (product - half) / BASE_DPI);
}

bool RectsMeet(const ScreenRect& a, const ScreenRect& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom && a.Left < a.Right &&
           a.Top < a.Bottom && b.Left < b.Right && b.Top < b.Bottom;
}

void KeepInsideArea(const ScreenRect& area, int32_t width, int32_t height, int32_t* x, int32_t* y) {
    int64_t left = *x, top = *y;
    if (left + width > area.Right) left = static_cast<int64_t>(area.Right) - width;
    if (top + height > area.Bottom) top = static_cast<int64_t>(area.Bottom) - height;
    if (left < area.Left) left = area.Left;
    if (top < area.Top) top = area.Top;
    *x = Saturated(left);
    *y = Saturated(top);
}
