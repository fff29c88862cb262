// The side view painted: the picture drawn into the canvas in the layout's order, only in
// the parts that no longer show the layout (all of it for another size, the parts a
// rebuild moved after a refresh), and copied to the window: on WM_PAINT what the window
// asks, after a refresh the parts drawn (so that a repaint never flickers and a refresh
// costs what it moved).
#include "platform/win32/side_view_internal.h"

namespace side_view_window {

namespace {

// The canvas shows the layout but for its stale parts once Drawn; until the first paint, and
// after another size or a change of the window's colour, all of it is drawn anew.
bool Drawn = false;
SideViewParts Stale = {};
COLORREF DrawnWindowColour = 0;  // the window's colour around the plot as drawn
bool Focused = false;            // the pane has the keyboard focus: its mark is drawn

RECT InCanvas(const SideRect& part) {
    return {part.Left > 0 ? part.Left : 0, part.Top > 0 ? part.Top : 0,
            part.Right < Pixels.Width ? part.Right : Pixels.Width,
            part.Bottom < Pixels.Height ? part.Bottom : Pixels.Height};
}

bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// What a shape's drawing may cover: its box, widened by what texts and marks reach past it,
// a freezing level's label above it.
RECT Reached(const SideShape& s) {
    RECT reached = AsRect(s.Box);
    if (s.Kind == SHAPE_FREEZING_LEVEL) reached.top -= SidePane.Layout.TextHeight;
    WidenByReach(&reached);
    return reached;
}

// The window's colour around the plot and the sky in it, each pixel once, then the ground's
// strip below the plot; the window's colour alone when the layout has no plot.
void DrawBackground() {
    const SideViewLayout& layout = SidePane.Layout;
    const int width = Pixels.Width, height = Pixels.Height;
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    DrawnWindowColour = window;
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

void DrawProfiles(uint32_t kinds) {
    if (kinds & (1u << SHAPE_TEMPERATURE_POINT)) DrawProfile(SHAPE_TEMPERATURE_POINT, DAY);
    if (kinds & (1u << SHAPE_DEW_POINT_POINT)) DrawProfile(SHAPE_DEW_POINT_POINT, DEW);
}

// The keyboard's layer, while the pane has the focus: a dotted frame around its box.
void DrawFocusMark(HDC dc) {
    SideRect key;
    if (!SideViewKeyBox(&key)) return;
    RECT box = AsRect(key);
    InflateRect(&box, 2, 2);
    UseGdi(dc);
    SetTextColor(dc, TEXT);
    SetBkColor(dc, RGB(255, 255, 255));
    DrawFocusRect(dc, &box);
    State.Text = TEXT;
}

// The stale parts drawn anew, cut to the canvas (all of it when it was not drawn yet); the
// parts drawn are left in drawn.
void DrawStale(SideViewParts* drawn) {
    if (GetSysColor(COLOR_WINDOW) != DrawnWindowColour) Drawn = false;
    if (!Drawn) {
        Stale.Count = 1;
        Stale.Parts[0] = {0, 0, Pixels.Width, Pixels.Height};
    }
    Drawn = true;
    drawn->Count = 0;
    RECT parts[SIDE_VIEW_MOST_PARTS];
    for (int32_t i = 0; i < Stale.Count; i++) {
        const RECT part = InCanvas(Stale.Parts[i]);
        if (Empty(part)) continue;
        parts[drawn->Count] = part;
        drawn->Parts[drawn->Count++] = {part.left, part.top, part.right, part.bottom};
    }
    Stale.Count = 0;
    if (drawn->Count > 0) DrawPicture(Pixels.Dc, parts, drawn->Count, Focused);
}

// The stale parts drawn, then copied into dc: the parts asked for, or the parts drawn.
void DrawAndCopy(HDC dc, const RECT* asked) {
    const bool timed = TimingPaints();
    LARGE_INTEGER start = {}, drawnAt = {}, shown = {};
    if (timed) QueryPerformanceCounter(&start);
    SideViewParts drawn;
    DrawStale(&drawn);
    if (timed) QueryPerformanceCounter(&drawnAt);
    if (asked != nullptr)
        BitBlt(dc, asked->left, asked->top, asked->right - asked->left, asked->bottom - asked->top, Pixels.Dc,
               asked->left, asked->top, SRCCOPY);
    // After a refresh, the rectangle around the parts drawn in one copy: around them the
    // canvas holds what the window shows, and under Wine a copy to the window costs more to
    // start than its pixels (the window's pixels reach the X server as one rectangle anyway).
    RECT around = {};
    for (int32_t i = 0; i < drawn.Count && asked == nullptr; i++) {
        const RECT part = AsRect(drawn.Parts[i]);
        UnionRect(&around, &around, &part);
    }
    if (!Empty(around))
        BitBlt(dc, around.left, around.top, around.right - around.left, around.bottom - around.top, Pixels.Dc,
               around.left, around.top, SRCCOPY);
    if (timed) {
        QueryPerformanceCounter(&shown);
        LogPaint(Pixels.Dc, Focused, drawn, start, drawnAt, shown);
    }
}

}  // namespace

void WidenByReach(RECT* r) {
    const int cell = TextFontCell > SidePane.Layout.TextHeight ? TextFontCell : SidePane.Layout.TextHeight;
    InflateRect(r, 3, cell / 2 + 3);
}

void MarkStale(const RECT* part) {
    if (part == nullptr) {
        Drawn = false;
        Stale.Count = 0;
        return;
    }
    SideViewAddPart(&Stale, {part->left, part->top, part->right, part->bottom});
}

void DrawPicture(HDC dc, const RECT* parts, int count, bool focused, uint32_t kinds) {
    DrawOnly(parts, count);
    ForgetDrawingState();
    PrepareTextFont(dc);
    DrawBackground();
    const SideViewLayout& layout = SidePane.Layout;
    bool profilesDrawn = false;
    for (int32_t i = 0; i < layout.Count; i++) {
        const SideShape& s = layout.Shapes[i];
        // The temperature lines lie over the bands and under the barbs and the caption.
        if (!profilesDrawn && (s.Kind == SHAPE_WIND_BARB || s.Kind == SHAPE_CAPTION)) {
            DrawProfiles(kinds);
            profilesDrawn = true;
        }
        if (!(kinds & (1u << s.Kind))) continue;
        if (!MeetsPart(Reached(s))) continue;
        DrawShape(dc, s);
    }
    // No barb and no caption (no wind, a pane too low for the caption): nothing came after them.
    if (!profilesDrawn) DrawProfiles(kinds);
    if (focused) DrawFocusMark(dc);
}

void Paint(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    const int width = client.right, height = client.bottom;
    if (Pixels.Bitmap == nullptr || Pixels.Width != width || Pixels.Height != height) Drawn = false;
    if (dc != nullptr && width > 0 && height > 0 && MakeCanvas(dc, width, height))
        DrawAndCopy(dc, &paint.rcPaint);
    EndPaint(window, &paint);
}

bool PaintNow(HWND window) {
    if (Pixels.Bitmap == nullptr || !Drawn) return false;
    if (Stale.Count == 0) return true;
    RECT client;
    GetClientRect(window, &client);
    if (Pixels.Width != client.right || Pixels.Height != client.bottom) return false;
    HDC dc = GetDC(window);
    if (dc == nullptr) return false;
    DrawAndCopy(dc, nullptr);
    ReleaseDC(window, dc);
    return true;
}

void SetFocusMark(bool focused) { Focused = focused; }

}  // namespace side_view_window
