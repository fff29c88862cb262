// What the units of the side view pane's window share: the bitmap it paints into and the
// drawing's DC state (side_view_canvas), the texts (side_view_text), the shapes
// (side_view_shapes), the paint (side_view_paint), its timing (side_view_timing), the
// tooltip (side_view_tooltip) and the mouse and keys (side_view_input). Not an interface of
// the window layer: RegisterSideView (side_view_win32.h) is.
#pragma once

// windows.h first: the other system headers build on it.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

#include <cstdint>

#include "display/side_view_pane.h"

namespace side_view_window {

constexpr COLORREF SKY = RGB(230, 240, 251);
constexpr COLORREF GROUND = RGB(120, 90, 50);
constexpr COLORREF TEXT = RGB(0, 0, 0);

// value (pixels at 96 DPI) at the pane's DPI.
inline int Scaled(int value) {
    const int dpi = SidePane.Size.Dpi > 0 ? SidePane.Size.Dpi : 96;
    return MulDiv(value, dpi, 96);
}
inline RECT AsRect(const SideRect& r) { return {r.Left, r.Top, r.Right, r.Bottom}; }
// from mixed part / whole of the way towards to.
COLORREF Mix(COLORREF from, COLORREF to, int part, int whole);

// ---- side_view_canvas: the picture's pixels, a top-down 32-bit DIB section kept selected in
// a memory DC, made anew only for another size. Fills, frames, domes, ticks, streaks, barbs,
// the profiles, the dashed freezing levels and the texts are written into it directly (under
// Wine every GDI call costs microseconds, a row of pixels far less); GDI draws only a calm's
// circle, the focus mark and a text the glyph atlas cannot give.
struct Canvas {
    HDC Dc;
    HBITMAP Bitmap;
    HGDIOBJ FirstBitmap;  // the DC's own, selected back before the DC is deleted
    uint32_t* Bits;
    int Width;
    int Height;
    bool GdiDrew;   // GDI may hold drawing back: flushed before a pixel is written
    bool GdiSetUp;  // the DC's clip, background mode and brush set for the drawing under way
    // The parts being drawn, inside the canvas, and the rectangle around them: pixel writes
    // and GDI are cut to them.
    RECT Parts[SIDE_VIEW_MOST_PARTS];
    int PartCount;
    RECT Around;
};
extern Canvas Pixels;

// A top-down 32-bit DIB section of width x height and its pixels; nullptr when GDI could not
// make one.
HBITMAP MakePixelBitmap(HDC dc, int width, int height, uint32_t** bits);
// A canvas of width x height selected into Pixels.Dc; false when GDI could not make one.
bool MakeCanvas(HDC windowDc, int width, int height);
void ReleaseCanvas();
// Drawing from now on is cut to the parts (and to the canvas), by the pixel writes and by
// GDI; count 1 to SIDE_VIEW_MOST_PARTS.
void DrawOnly(const RECT* parts, int count);
// Before a GDI call of the drawing under way: the DC cut to its parts, once per drawing (a
// drawing that never calls GDI makes no GDI call for it either).
void UseGdi(HDC dc);
// True when box meets a part being drawn.
bool MeetsPart(const RECT& box);
// box filled, cut to the parts being drawn.
void FillPixels(RECT box, COLORREF colour);
// A one-pixel line from (x0, y0) up to (x1, y1), the last pixel left out as LineTo does;
// pixels outside the parts being drawn are skipped.
void PixelLine(int x0, int y0, int x1, int y1, COLORREF colour);
// Lines from ends[i][0] down to ends[i][1], the last pixel left out, at most MOST_STEEP_LINES.
constexpr int MOST_STEEP_LINES = 10;
void SteepLinesPixels(const POINT (*ends)[2], int count, COLORREF colour);
// PixelLine's pixels in dashes of dash pixels with gap pixels between, from (x0, y0) on.
void DashedPixelLine(int x0, int y0, int x1, int y1, int dash, int gap, COLORREF colour);
// colour laid over the canvas as much as coverage says, a channel at a time (0 to 255 in
// each of a pixel's red, green and blue): width x height pixels of rows stride apart, placed
// at left, top, cut to cut and to the parts being drawn.
void BlendCoverage(int left, int top, const uint32_t* coverage, int width, int height, int stride,
                   COLORREF colour, const RECT& cut);
// A triangle filled and edged in one colour, as a one-pixel pen and a brush draw it.
void TrianglePixels(const POINT (&corners)[3], COLORREF colour);
// The edge of box inside it, as a one-pixel pen frames a GDI rectangle.
void FramePixels(const RECT& box, COLORREF colour);

// What is selected into the drawing's DC, so that a call that would change nothing is not
// made: under Wine every GDI call costs microseconds, and a full block has some 200 shapes.
struct DrawingState {
    COLORREF Text;
    COLORREF Brush;
    HPEN Pen;
    UINT Align;
};
extern DrawingState State;
// Before each drawing: nothing is known selected.
void ForgetDrawingState();
void UsePen(HDC dc, COLORREF colour, int width, int style = PS_SOLID);
void UseBrush(HDC dc, COLORREF colour);
void ReleasePens();

// ---- side_view_text: the pane's font and its glyph atlas.
extern int TextFontCell;  // the font's cell height in pixels
// The font of the layout's text height and its atlas, made anew (measured in dc) for another
// height; nothing is selected into dc.
void PrepareTextFont(HDC dc);
void ReleaseTextFont();
// One line of text in box, left, centred or right, and centred upright; cut to box when
// wider than it.
void Text(HDC dc, const char* text, const RECT& box, UINT align, COLORREF colour = TEXT);

// ---- side_view_shapes: one shape of the layout, and the profiles through the points.
void DrawShape(HDC dc, const SideShape& s);
void DrawProfile(SideShapeKind kind, COLORREF colour);
constexpr COLORREF DAY = RGB(210, 30, 30);
constexpr COLORREF DEW = RGB(20, 150, 40);

// ---- side_view_paint: the picture into dc, in the layout's order (a later shape lies on
// top), only what lies in the parts, in one pass over the shapes. kinds: a bit per
// SideShapeKind to draw (the timing's breakdown).
constexpr uint32_t ALL_KINDS = 0xFFFFFFFF;
void DrawPicture(HDC dc, const RECT* parts, int count, bool focused, uint32_t kinds = ALL_KINDS);
// r widened by how far outside a shape's box its drawing may reach, a freezing level's label
// aside: up and down a text centred on a box lower than its cell, across the focus mark and
// a profile's second pixel (a text wider than its box is cut to it).
void WidenByReach(RECT* r);
// A part of the canvas that no longer shows the layout, drawn again at the next paint
// (nullptr: all of it).
void MarkStale(const RECT* part);
// WM_PAINT: the stale parts drawn into the canvas, then what the window asks copied to it.
void Paint(HWND window);
// The stale parts drawn and copied to the window at once, with no WM_PAINT (under Wine its
// invalidation, message and BeginPaint are several round trips to the server each). False
// when the canvas is not ready for it: the window is then to be invalidated.
bool PaintNow(HWND window);
// The pane got or lost the keyboard focus: its mark is drawn or not from the next paint.
void SetFocusMark(bool focused);

// ---- side_view_timing: with NIMBREL_SIDE_VIEW_TIMES naming a file, every paint appends its
// time to it, and a paint of a picture with more shapes than any before also draws it many
// times over to measure one drawing.
bool TimingPaints();
// drawn: the parts drawn anew, none when the paint only copied.
void LogPaint(HDC memory, bool focused, const SideViewParts& drawn, LARGE_INTEGER start,
              LARGE_INTEGER drawnAt, LARGE_INTEGER shown);

// ---- side_view_tooltip: the tip that shows the hovered layer's row.
void AddTooltip(HWND window);
// The layer under the mouse changed: the tip closes and opens again with its row.
void TooltipLayerChanged();
// WM_NOTIFY: true when it was the tip asking for its text, now in info.
bool TooltipAsksText(LPARAM lparam);
void TooltipGone();

// ---- side_view_input: the mouse and the keys.
void MouseMoved(HWND window, LPARAM position);
void MouseLeft();
void Clicked(LPARAM position);
void DoubleClicked(LPARAM position);
// True when the pane took the key.
bool KeyPressed(WPARAM key);

}  // namespace side_view_window
