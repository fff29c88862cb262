// The side view painted: the picture drawn into the canvas in the layout's order, and
// copied to the window on WM_PAINT (so that a repaint never flickers).
#include "platform/win32/side_view_internal.h"

namespace side_view_window {

namespace {

// The window's colour around the plot and the sky in it, each pixel once, then the ground's
// strip below the plot; the window's colour alone when the layout has no plot.
void DrawBackground(int width, int height) {
    const SideViewLayout& layout = SidePane.Layout;
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    if (layout.Plot.Right <= layout.Plot.Left) {
        FillPixels({0, 0, width, height}, window);
        return;
    }
    const RECT plot = AsRect(layout.Plot);
    FillPixels({0, 0, width, plot.top}, window);
    FillPixels({0, plot.top, plot.left, plot.bottom}, window);
    FillPixels({plot.right, plot.top, width, plot.bottom}, window);
    FillPixels({0, plot.bottom, width, height}, window);
    FillPixels(plot, SKY);
    FillPixels({plot.left, plot.bottom, plot.right, plot.bottom + Scaled(2)}, GROUND);
}

void DrawProfiles(HDC dc, uint32_t kinds) {
    SendTexts(dc);
    if (kinds & (1u << SHAPE_TEMPERATURE_POINT)) DrawProfile(dc, SHAPE_TEMPERATURE_POINT, DAY);
    if (kinds & (1u << SHAPE_DEW_POINT_POINT)) DrawProfile(dc, SHAPE_DEW_POINT_POINT, DEW);
}

// The keyboard's layer, while the pane has the focus: a dotted frame around its box.
void DrawFocusMark(HDC dc) {
    SideRect key;
    if (!SideViewKeyBox(&key)) return;
    RECT box = AsRect(key);
    InflateRect(&box, 2, 2);
    SetTextColor(dc, TEXT);
    SetBkColor(dc, RGB(255, 255, 255));
    DrawFocusRect(dc, &box);
    Pixels.GdiDrew = true;
}

}  // namespace

void DrawPicture(HDC dc, int width, int height, bool focused, uint32_t kinds) {
    ForgetDrawingState();
    ForgetWaitingTexts();
    SetBkMode(dc, TRANSPARENT);
    SelectObject(dc, GetStockObject(DC_BRUSH));
    SelectTextFont(dc);
    DrawBackground(width, height);
    const SideViewLayout& layout = SidePane.Layout;
    bool profilesDrawn = false;
    for (int32_t i = 0; i < layout.Count; i++) {
        const SideShape& s = layout.Shapes[i];
        // The temperature lines lie over the bands and under the barbs and the caption.
        if (!profilesDrawn && (s.Kind == SHAPE_WIND_BARB || s.Kind == SHAPE_CAPTION)) {
            DrawProfiles(dc, kinds);
            profilesDrawn = true;
        }
        if (!(kinds & (1u << s.Kind))) continue;
        if (s.Kind != SHAPE_SCALE_LABEL && s.Kind != SHAPE_CAPTION) SendTextsUnder(dc, AsRect(s.Box));
        DrawShape(dc, s);
    }
    // No barb and no caption (no wind, a pane too low for the caption): nothing came after them.
    if (!profilesDrawn) DrawProfiles(dc, kinds);
    SendTexts(dc);
    if (focused) DrawFocusMark(dc);
}

void Paint(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    const int width = client.right, height = client.bottom;
    if (dc != nullptr && width > 0 && height > 0 && MakeCanvas(dc, width, height)) {
        const bool focused = GetFocus() == window;
        const bool timed = PaintTimesWanted();
        LARGE_INTEGER start = {}, drawn = {}, shown = {};
        if (timed) QueryPerformanceCounter(&start);
        DrawPicture(Pixels.Dc, width, height, focused);
        if (timed) QueryPerformanceCounter(&drawn);
        BitBlt(dc, 0, 0, width, height, Pixels.Dc, 0, 0, SRCCOPY);
        if (timed) {
            QueryPerformanceCounter(&shown);
            LogPaint(Pixels.Dc, width, height, focused, start, drawn, shown);
        }
    }
    EndPaint(window, &paint);
}

}  // namespace side_view_window
