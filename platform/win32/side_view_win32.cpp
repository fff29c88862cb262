// The side view pane's window: paints the layout of display/side_view_pane with GDI into a
// bitmap (so a repaint never flickers), shows the hovered layer's row in a tooltip, and
// hands clicks and keys to the pane's logic.
// windows.h first: the other system headers build on it.
// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <intrin.h>
// clang-format on

#include "platform/win32/side_view_win32.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "display/main_window.h"
#include "display/side_view_pane.h"
#include "platform/win32/screen_win32.h"
#include "platform/win32/win32_shell.h"

namespace {

const char* const SIDE_VIEW_CLASS = "NimbrelSideView";
// When set, every paint appends its time to the file it names, and a paint of a picture with
// more shapes than any before also draws it many times over to measure one drawing.
const char* const PAINT_TIMES_VARIABLE = "NIMBREL_SIDE_VIEW_TIMES";
constexpr int MEASURED_DRAWINGS = 300;
constexpr int MEASURED_KIND_DRAWINGS = 100;  // of each kind alone, for the breakdown

HWND Tooltip = nullptr;
char TipText[SIDE_VIEW_TIP_CAPACITY];
bool TrackingMouse = false;
int32_t MeasuredShapes = 0;  // the most shapes a measured drawing had

// The font of the pane's texts, made anew for another height.
HFONT TextFont = nullptr;
int TextFontHeight = 0;
int TextFontCell = 0;  // its cell height in pixels
int CharWidths[128];   // the advance of each printable ASCII character in it

constexpr COLORREF SKY = RGB(230, 240, 251);
constexpr COLORREF HAZE = RGB(150, 150, 160);
constexpr COLORREF CLOUD_LIGHT = RGB(250, 250, 250);
constexpr COLORREF CLOUD_DARK = RGB(120, 124, 132);
constexpr COLORREF CLOUD_EDGE = RGB(90, 94, 104);
constexpr COLORREF RAIN = RGB(30, 80, 200);
constexpr COLORREF SNOW = RGB(150, 150, 230);
constexpr COLORREF WIND_BAND = RGB(214, 226, 240);
constexpr COLORREF WIND_EDGE = RGB(150, 170, 200);
constexpr COLORREF BARB = RGB(0, 0, 0);
constexpr COLORREF DAY = RGB(210, 30, 30);
constexpr COLORREF DEW = RGB(20, 150, 40);
constexpr COLORREF FREEZING = RGB(0, 150, 210);
constexpr COLORREF ICING = RGB(0, 170, 220);
constexpr COLORREF TURBULENCE = RGB(230, 130, 0);
constexpr COLORREF GROUND = RGB(120, 90, 50);
constexpr COLORREF TEXT = RGB(0, 0, 0);

COLORREF Mix(COLORREF from, COLORREF to, int part, int whole) {
    if (whole <= 0) return from;
    if (part < 0) part = 0;
    if (part > whole) part = whole;
    const auto channel = [&](int a, int b) { return a + (b - a) * part / whole; };
    return RGB(channel(GetRValue(from), GetRValue(to)), channel(GetGValue(from), GetGValue(to)),
               channel(GetBValue(from), GetBValue(to)));
}

RECT AsRect(const SideRect& r) { return {r.Left, r.Top, r.Right, r.Bottom}; }

int Scaled(int value) {
    const int dpi = SidePane.Size.Dpi > 0 ? SidePane.Size.Dpi : 96;
    return MulDiv(value, dpi, 96);
}

// The picture's pixels: a top-down 32-bit DIB section kept selected in a memory DC, made
// anew only for another size. Fills, frames, streaks and barbs are written into it directly
// (under Wine every GDI call costs microseconds, a row of pixels far less); GDI draws the
// texts, the profiles, the dashed freezing levels and a calm's circle.
struct Canvas {
    HDC Dc;
    HBITMAP Bitmap;
    HGDIOBJ FirstBitmap;  // the DC's own, selected back before the DC is deleted
    uint32_t* Bits;
    int Width;
    int Height;
    bool GdiDrew;  // GDI may hold drawing back: flushed before a pixel is written
};
Canvas Pixels;

// A canvas of width x height selected into Pixels.Dc; false when GDI could not make one.
bool MakeCanvas(HDC windowDc, int width, int height) {
    if (Pixels.Dc == nullptr) {
        Pixels.Dc = CreateCompatibleDC(windowDc);
        if (Pixels.Dc == nullptr) return false;
    }
    if (Pixels.Bitmap != nullptr && Pixels.Width == width && Pixels.Height == height) return true;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down: row 0 first in memory
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr || bits == nullptr) {
        if (bitmap != nullptr) DeleteObject(bitmap);
        return false;
    }
    HGDIOBJ previous = SelectObject(Pixels.Dc, bitmap);
    if (Pixels.Bitmap != nullptr)
        DeleteObject(Pixels.Bitmap);
    else
        Pixels.FirstBitmap = previous;
    Pixels.Bitmap = bitmap;
    Pixels.Bits = static_cast<uint32_t*>(bits);
    Pixels.Width = width;
    Pixels.Height = height;
    return true;
}

void ReleaseCanvas() {
    if (Pixels.Dc != nullptr) {
        // The pens and the font are deleted after the DC, never while selected in it.
        if (Pixels.FirstBitmap != nullptr) SelectObject(Pixels.Dc, Pixels.FirstBitmap);
        DeleteDC(Pixels.Dc);
    }
    if (Pixels.Bitmap != nullptr) DeleteObject(Pixels.Bitmap);
    Pixels = Canvas{};
}

uint32_t PixelOf(COLORREF colour) {
    return static_cast<uint32_t>(GetRValue(colour)) << 16 | static_cast<uint32_t>(GetGValue(colour)) << 8 |
           GetBValue(colour);
}

void PixelsReady() {
    if (!Pixels.GdiDrew) return;
    GdiFlush();
    Pixels.GdiDrew = false;
}

// box filled, cut to the canvas.
void FillPixels(RECT box, COLORREF colour) {
    if (box.left < 0) box.left = 0;
    if (box.top < 0) box.top = 0;
    if (box.right > Pixels.Width) box.right = Pixels.Width;
    if (box.bottom > Pixels.Height) box.bottom = Pixels.Height;
    if (box.left >= box.right || box.top >= box.bottom) return;
    PixelsReady();
    const uint32_t pixel = PixelOf(colour);
    const size_t count = static_cast<size_t>(box.right - box.left);
    uint32_t* row = Pixels.Bits + static_cast<size_t>(box.top) * static_cast<size_t>(Pixels.Width) + box.left;
    // A long row as one string store, several times the speed of a loop at this build's -Os;
    // a short one (a frame's side, a dome's column) by a loop, as the store takes long to start.
    constexpr size_t SHORTEST_STRING_STORE = 24;
    for (int y = box.top; y < box.bottom; y++, row += Pixels.Width) {
        if (count >= SHORTEST_STRING_STORE)
            __stosd(reinterpret_cast<unsigned long*>(row), pixel, count);
        else
            for (size_t x = 0; x < count; x++) row[x] = pixel;
    }
}

// A one-pixel line from (x0, y0) up to (x1, y1), the last pixel left out as LineTo does;
// pixels off the canvas are skipped.
void PixelLine(int x0, int y0, int x1, int y1, COLORREF colour) {
    PixelsReady();
    const uint32_t pixel = PixelOf(colour);
    const int dx = x1 > x0 ? x1 - x0 : x0 - x1, dy = y1 > y0 ? y0 - y1 : y1 - y0;
    const int stepX = x0 < x1 ? 1 : -1, stepY = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    const auto inside = [](int x, int y) {
        return x >= 0 && x < Pixels.Width && y >= 0 && y < Pixels.Height;
    };
    if (inside(x0, y0) && inside(x1, y1)) {
        // Both ends on the canvas, so is every pixel between: a pointer walks, unchecked.
        uint32_t* at = Pixels.Bits + static_cast<size_t>(y0) * static_cast<size_t>(Pixels.Width) + x0;
        const ptrdiff_t rowStep = stepY * static_cast<ptrdiff_t>(Pixels.Width);
        for (int left = dx > -dy ? dx : -dy; left > 0; left--) {
            *at = pixel;
            const int twice = 2 * error;
            if (twice >= dy) {
                error += dy;
                at += stepX;
            }
            if (twice <= dx) {
                error += dx;
                at += rowStep;
            }
        }
        return;
    }
    while (x0 != x1 || y0 != y1) {
        if (inside(x0, y0))
            Pixels.Bits[static_cast<size_t>(y0) * static_cast<size_t>(Pixels.Width) + x0] = pixel;
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += stepX;
        }
        if (twice <= dx) {
            error += dx;
            y0 += stepY;
        }
    }
}

// Lines from ends[i][0] down to ends[i][1], the last pixel left out, drawn a row at a time
// so that the streaks of a box are written where they lie close in memory. A line that is
// not steep, or leaves the canvas, is drawn alone.
template <int MOST>
void SteepLinesPixels(const POINT (&ends)[MOST][2], int count, COLORREF colour) {
    struct Walk {
        int Top, Bottom;
        int32_t X, Step;  // 16.16 fixed point, X at the current row's pixel centre
    } walks[MOST];
    int walking = 0, top = INT_MAX, bottom = INT_MIN;
    const auto inside = [](POINT p) {
        return p.x >= 0 && p.x < Pixels.Width && p.y >= 0 && p.y < Pixels.Height;
    };
    for (int i = 0; i < count && i < MOST; i++) {
        const POINT a = ends[i][0], b = ends[i][1];
        const int rows = b.y - a.y, columns = b.x - a.x;
        if (rows <= 0 || columns > rows || -columns > rows || !inside(a) || !inside(b)) {
            PixelLine(a.x, a.y, b.x, b.y, colour);
            continue;
        }
        walks[walking++] = {a.y, b.y, a.x * 65536 + 32768, columns * 65536 / rows};
        top = a.y < top ? a.y : top;
        bottom = b.y > bottom ? b.y : bottom;
    }
    if (walking == 0) return;
    PixelsReady();
    const uint32_t pixel = PixelOf(colour);
    uint32_t* row = Pixels.Bits + static_cast<size_t>(top) * static_cast<size_t>(Pixels.Width);
    for (int y = top; y < bottom; y++, row += Pixels.Width)
        for (int i = 0; i < walking; i++) {
            Walk& w = walks[i];
            if (y < w.Top || y >= w.Bottom) continue;
            row[w.X >> 16] = pixel;
            w.X += w.Step;
        }
}

// A triangle filled and edged in one colour, as a one-pixel pen and a brush draw it.
void TrianglePixels(const POINT (&corners)[3], COLORREF colour) {
    int top = corners[0].y, bottom = corners[0].y;
    for (const POINT& c : corners) {
        top = c.y < top ? c.y : top;
        bottom = c.y > bottom ? c.y : bottom;
    }
    top = top < 0 ? 0 : top;
    bottom = bottom >= Pixels.Height ? Pixels.Height - 1 : bottom;
    for (int y = top; y <= bottom; y++) {
        int left = INT_MAX, right = INT_MIN;
        for (int e = 0; e < 3; e++) {
            const POINT a = corners[e], b = corners[(e + 1) % 3];
            if ((y < a.y && y < b.y) || (y > a.y && y > b.y)) continue;
            const int x0 = a.y == b.y ? a.x : a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y);
            const int x1 = a.y == b.y ? b.x : x0;
            left = x0 < left ? x0 : left;
            left = x1 < left ? x1 : left;
            right = x0 > right ? x0 : right;
            right = x1 > right ? x1 : right;
        }
        if (left <= right) FillPixels({left, y, right + 1, y + 1}, colour);
    }
    for (int e = 0; e < 3; e++)
        PixelLine(corners[e].x, corners[e].y, corners[(e + 1) % 3].x, corners[(e + 1) % 3].y, colour);
}

// The edge of box inside it, as a one-pixel pen frames a GDI rectangle.
void FramePixels(const RECT& box, COLORREF colour) {
    FillPixels({box.left, box.top, box.right, box.top + 1}, colour);
    FillPixels({box.left, box.bottom - 1, box.right, box.bottom}, colour);
    FillPixels({box.left, box.top, box.left + 1, box.bottom}, colour);
    FillPixels({box.right - 1, box.top, box.right, box.bottom}, colour);
}

// What is selected into the drawing's DC, so that a call that would change nothing is not
// made: under Wine every GDI call costs microseconds, and a full block has some 200 shapes.
struct DrawingState {
    COLORREF Text;
    COLORREF Brush;
    HPEN Pen;
    UINT Align;
};
DrawingState State;

// The pens of the picture, made once: a drawing selects them, never makes or deletes one.
struct CachedPen {
    COLORREF Colour;
    int Width;
    int Style;
    HPEN Pen;
};
constexpr int PEN_CACHE_SIZE = 24;
CachedPen Pens[PEN_CACHE_SIZE];
int PenCount = 0;
int PensDpi = 0;  // pen widths follow the DPI: another DPI makes them anew

HPEN PenOf(COLORREF colour, int width, int style) {
    for (int i = 0; i < PenCount; i++)
        if (Pens[i].Colour == colour && Pens[i].Width == width && Pens[i].Style == style) return Pens[i].Pen;
    // Every pen the picture draws with fits; one more would be a stock pen rather than a leak.
    if (PenCount >= PEN_CACHE_SIZE) return static_cast<HPEN>(GetStockObject(BLACK_PEN));
    HPEN pen = CreatePen(style, width, colour);
    if (pen != nullptr) Pens[PenCount++] = {colour, width, style, pen};
    return pen;
}

void ReleasePens() {
    for (int i = 0; i < PenCount; i++) DeleteObject(Pens[i].Pen);
    PenCount = 0;
}

void UsePen(HDC dc, COLORREF colour, int width, int style = PS_SOLID) {
    Pixels.GdiDrew = true;  // a line follows
    HPEN pen = PenOf(colour, width > 0 ? width : 1, style);
    if (pen == State.Pen) return;
    SelectObject(dc, pen);
    State.Pen = pen;
}

void UseBrush(HDC dc, COLORREF colour) {
    if (colour == State.Brush) return;
    SetDCBrushColor(dc, colour);
    State.Brush = colour;
}

void Line(HDC dc, int x0, int y0, int x1, int y1) {
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

void UseTextLook(HDC dc, COLORREF colour, UINT align) {
    Pixels.GdiDrew = true;
    if (colour != State.Text) {
        SetTextColor(dc, colour);
        State.Text = colour;
    }
    if (align != State.Align) {
        SetTextAlign(dc, align | TA_TOP | TA_NOUPDATECP);
        State.Align = align;
    }
}

// Texts wait here to be drawn a colour at a time: one ExtTextOut places every glyph of a
// colour, each at its own offset (ETO_PDY), where under Wine a call per text costs some 8 us.
// A shape about to be drawn over a waiting text has the waiting ones drawn first, so the
// picture keeps the layout's order.
struct WaitingText {
    RECT Box;
    int X, Y;  // the first glyph's origin
    COLORREF Colour;
    int Length;
    char Chars[24];
};
constexpr int MOST_WAITING = 64;
constexpr int MOST_SENT_CHARS = 512;
WaitingText Waiting[MOST_WAITING];
int WaitingCount = 0;

bool Meet(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

void SendTexts(HDC dc) {
    bool sent[MOST_WAITING] = {};
    for (int first = 0; first < WaitingCount; first++) {
        if (sent[first]) continue;
        const COLORREF colour = Waiting[first].Colour;
        char chars[MOST_SENT_CHARS];
        INT offsets[2 * MOST_SENT_CHARS];
        int count = 0, originX = 0, originY = 0;  // of the last glyph placed
        for (int i = first; i < WaitingCount; i++) {
            const WaitingText& t = Waiting[i];
            if (sent[i] || t.Colour != colour || count + t.Length > MOST_SENT_CHARS) continue;
            sent[i] = true;
            int x = t.X;
            for (int c = 0; c < t.Length; c++) {
                if (count > 0) {
                    // The vertical offset counts upward.
                    offsets[2 * count - 2] = x - originX;
                    offsets[2 * count - 1] = originY - t.Y;
                }
                originX = x;
                originY = t.Y;
                chars[count] = t.Chars[c];
                offsets[2 * count] = offsets[2 * count + 1] = 0;
                count++;
                x += CharWidths[static_cast<unsigned char>(t.Chars[c])];
            }
        }
        if (count == 0) continue;
        UseTextLook(dc, colour, TA_LEFT);
        ExtTextOutA(dc, Waiting[first].X, Waiting[first].Y, ETO_PDY, nullptr, chars, static_cast<UINT>(count),
                    offsets);
    }
    WaitingCount = 0;
}

// The waiting texts drawn first if box lies over one of them.
void SendTextsUnder(HDC dc, const RECT& box) {
    for (int i = 0; i < WaitingCount; i++)
        if (Meet(Waiting[i].Box, box)) {
            SendTexts(dc);
            return;
        }
}

// One line of text in box, clipped to it: left, centred or right, and centred upright.
void Text(HDC dc, const char* text, const RECT& box, UINT align, COLORREF colour = TEXT) {
    const int y = (box.top + box.bottom - TextFontCell) / 2;
    const int length = lstrlenA(text);
    int width = 0;
    bool printable = length < static_cast<int>(sizeof Waiting[0].Chars);
    for (int c = 0; c < length && printable; c++) {
        const unsigned char ch = static_cast<unsigned char>(text[c]);
        printable = ch >= 32 && ch < 127;
        width += printable ? CharWidths[ch] : 0;
    }
    const int x = align == TA_RIGHT    ? box.right - width
                  : align == TA_CENTER ? (box.left + box.right - width) / 2
                                       : box.left;
    // A text its box would clip, or in another colour over a waiting one, is drawn now.
    bool now = !printable || x < box.left || x + width > box.right || WaitingCount == MOST_WAITING;
    for (int i = 0; i < WaitingCount && !now; i++)
        now = Waiting[i].Colour != colour && Meet(Waiting[i].Box, box);
    if (!now) {
        WaitingText& t = Waiting[WaitingCount++];
        t = {box, x, y, colour, length, {}};
        for (int c = 0; c < length; c++) t.Chars[c] = text[c];
        return;
    }
    SendTexts(dc);
    UseTextLook(dc, colour, align);
    const int anchor = align == TA_RIGHT    ? box.right
                       : align == TA_CENTER ? (box.left + box.right) / 2
                                            : box.left;
    ExtTextOutA(dc, anchor, y, ETO_CLIPPED, &box, text, static_cast<UINT>(length), nullptr);
}

// Cover darkens the band; a top shape above 0 rises in domes along its top, higher for a
// larger one; the type stands at its left where there is room.
void DrawCloud(HDC dc, const SideShape& s) {
    RECT box = AsRect(s.Box);
    const COLORREF fill = Mix(CLOUD_LIGHT, CLOUD_DARK, s.CoverEighths, MAX_COVER_EIGHTHS);
    const int width = box.right - box.left;
    const int height = box.bottom - box.top;
    const int shape = s.TopShape > MAX_TOP_SHAPE ? 0 : s.TopShape;
    const int rise = shape > 0 && width > 8 && height > 6 ? (height / 4) * shape / MAX_TOP_SHAPE + 2 : 0;
    const RECT body = {box.left, box.top + rise, box.right, box.bottom};
    FillPixels(body, fill);
    FramePixels(body, CLOUD_EDGE);
    if (rise > 0) {
        // The domes as one polygon over the band's top: a half circle of four chords each.
        constexpr int MOST_DOMES = 8, CHORDS = 4;
        static const int HEIGHT_PER_MILLE[CHORDS + 1] = {0, 707, 1000, 707, 0};
        POINT points[MOST_DOMES * CHORDS + 2];
        int count = 0;
        const int domes = 3 + shape / 3 < MOST_DOMES ? 3 + shape / 3 : MOST_DOMES;
        for (int d = 0; d < domes; d++)
            for (int c = d == 0 ? 0 : 1; c <= CHORDS; c++)
                points[count++] = {box.left + width * (d * CHORDS + c) / (domes * CHORDS),
                                   box.top + rise - rise * HEIGHT_PER_MILLE[c] / 1000};
        // Under each chord the band's fill, a column at a time down to the body's frame.
        for (int i = 0; i + 1 < count; i++) {
            const POINT a = points[i], b = points[i + 1];
            for (int x = a.x; x < b.x; x++)
                FillPixels({x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x), x + 1, body.top}, fill);
            PixelLine(a.x, a.y, b.x, b.y, CLOUD_EDGE);
        }
    }
    if (height >= SidePane.Layout.TextHeight && width >= Scaled(24)) {
        char label[8];
        if (s.CloudType > MAX_CLOUD_TYPE)
            std::snprintf(label, sizeof label, "?");
        else
            std::snprintf(label, sizeof label, "%d", s.CloudType);
        const RECT inside = {box.left + Scaled(3), body.top, box.right, box.bottom};
        Text(dc, label, inside, TA_LEFT, s.CoverEighths >= 5 ? RGB(255, 255, 255) : TEXT);
    }
}

// Rain as slanted lines the box's height, snow as upright ones, grey for a type the view does
// not know; closer together for a heavier rate. Long solid lines of a one-pixel pen: under
// Wine a line costs much more to start than to draw, and a dashed or wide pen far more.
void DrawPrecipitation(const SideShape& s) {
    constexpr int MOST_STREAKS = 10;
    const bool snow = s.PrecipType == PRECIPITATION_SNOW;
    const bool known = s.PrecipType == PRECIPITATION_RAIN || snow;
    const int width = s.Box.Right - s.Box.Left, height = s.Box.Bottom - s.Box.Top;
    if (width <= 0 || height <= 0) return;
    const int rate = s.Level > MAX_PRECIPITATION_RATE ? MAX_PRECIPITATION_RATE : s.Level;
    int spacing = Scaled(16 - 2 * rate);
    if (spacing < 2) spacing = 2;
    const int slant = snow ? 0 : height / 3;
    if ((width + slant) / spacing + 1 > MOST_STREAKS) spacing = (width + slant) / (MOST_STREAKS - 1) + 1;
    const COLORREF colour = known ? (snow ? SNOW : RAIN) : RGB(128, 128, 128);
    POINT ends[MOST_STREAKS][2];
    int streaks = 0;
    for (int x = s.Box.Left + spacing / 2 + slant; x < s.Box.Right + slant && streaks < MOST_STREAKS;
         x += spacing) {
        // The slanted line, cut where it would leave the box on the left.
        const int bottomX = x - slant;
        const int startX = x < s.Box.Right ? x : s.Box.Right - 1;
        const int startY = s.Box.Top + (x - startX) * 3;
        const int endX = bottomX >= s.Box.Left ? bottomX : s.Box.Left;
        const int endY = s.Box.Bottom - 1 - (endX - bottomX) * 3;
        if (startY >= endY) continue;
        ends[streaks][0] = {startX, startY};
        ends[streaks++][1] = {endX, endY};
    }
    SteepLinesPixels(ends, streaks, colour);
}

// Icing and turbulence: a square of their colour, deeper for a higher level.
void DrawMark(const SideShape& s, COLORREF colour) {
    const int level = s.Level > MAX_HAZARD_LEVEL ? MAX_HAZARD_LEVEL : s.Level;
    FillPixels(AsRect(s.Box), Mix(RGB(255, 255, 255), colour, level + 1, MAX_HAZARD_LEVEL + 1));
}

// The shaft from the foot to the tip; pennants (50 kn), feathers (10 kn) and a half feather
// (5 kn) from the tip on the shaft's left; a calm is a circle at the foot; the gust's figure
// in the box the geometry sized for it.
void DrawBarb(HDC dc, const SideShape& s) {
    const int fx = s.From.X, fy = s.From.Y, tx = s.To.X, ty = s.To.Y;
    if (s.WindSpeedKnots == 0 || (fx == tx && fy == ty)) {
        UsePen(dc, BARB, 1);
        const int r = Scaled(4);
        UseBrush(dc, SKY);
        Ellipse(dc, fx - r, fy - r, fx + r + 1, fy + r + 1);
    } else {
        constexpr int MOST_FEATHERS = 11;
        PixelLine(fx, fy, tx, ty, BARB);
        const double dx = tx - fx, dy = ty - fy;
        const double length = std::sqrt(dx * dx + dy * dy);
        const double ux = dx / length, uy = dy / length;  // along the shaft, foot to tip
        const double px = uy, py = -ux;                   // to its left
        // The pennants and feathers fit between tip and foot: on a shaft too short for the
        // usual spacing (fast winds, a shaft shortened at the pane's edge) they stand closer.
        const int marks =
            s.FullFeathers + s.HalfFeathers < MOST_FEATHERS ? s.FullFeathers + s.HalfFeathers : MOST_FEATHERS;
        const bool loneHalf = s.FullFeathers == 0 && s.Pennants == 0;
        const double spaces = 2.0 * s.Pennants + (marks > 0 ? marks - 1 : 0) + (loneHalf ? 1 : 0);
        const double room = std::max(length - s.Pennants, 0.0);  // less a pixel after each pennant
        const double feather = Scaled(8);
        const double step = spaces > 0 && room / spaces < Scaled(4) ? room / spaces : Scaled(4);
        const auto at = [&](double along, double out) {
            return POINT{fx + static_cast<LONG>(ux * along + px * out),
                         fy + static_cast<LONG>(uy * along + py * out)};
        };
        double along = length;
        for (int p = 0; p < s.Pennants; p++) {
            const POINT triangle[3] = {at(along, 0), at(along - step, feather), at(along - 2 * step, 0)};
            TrianglePixels(triangle, BARB);
            along -= 2 * step + 1;
        }
        if (loneHalf) along -= step;  // a lone half feather stands off the tip
        for (int f = 0; f < marks; f++) {
            const double reach = f < s.FullFeathers ? feather : feather / 2;
            const POINT root = at(along, 0), end = at(along + reach / 3, reach);
            PixelLine(root.x, root.y, end.x, end.y, BARB);
            along -= step;
        }
    }
    if (s.GustBox.Right > s.GustBox.Left) {
        char gust[SIDE_CAPTION_TEXT_CAPACITY];
        SideViewGustText(s, gust, sizeof gust);
        Text(dc, gust, AsRect(s.GustBox), TA_LEFT);
    }
}

// One polyline through the points of a kind, in the order the layout gives them.
void DrawProfile(HDC dc, SideShapeKind kind, COLORREF colour) {
    POINT points[TEMPERATURE_CAPACITY];
    int count = 0;
    for (int32_t i = 0; i < SidePane.Layout.Count && count < TEMPERATURE_CAPACITY; i++) {
        const SideShape& s = SidePane.Layout.Shapes[i];
        if (s.Kind == kind) points[count++] = {s.From.X, s.From.Y};
    }
    if (count == 0) return;
    // Two pixels wide as two one-pixel lines: a wide pen costs many times more under Wine.
    UsePen(dc, colour, 1);
    if (count == 1) {
        Line(dc, points[0].x - Scaled(2), points[0].y, points[0].x + Scaled(2), points[0].y);
        return;
    }
    Polyline(dc, points, count);
    for (int i = 0; i < count; i++) points[i].x++;
    Polyline(dc, points, count);
}

void DrawShape(HDC dc, const SideShape& s) {
    const RECT box = AsRect(s.Box);
    char text[64];
    switch (s.Kind) {
        case SHAPE_SCALE_TICK:
            PixelLine(s.From.X, s.From.Y, s.To.X + 1, s.To.Y, RGB(80, 80, 80));
            break;
        case SHAPE_SCALE_LABEL:
            std::snprintf(text, sizeof text, "%d", static_cast<int>(s.AltitudeFeet));
            Text(dc, text, box, TA_RIGHT);
            break;
        case SHAPE_HAZE_BAND:
            FillPixels(box, Mix(SKY, HAZE, s.HazeDensity, 255));
            break;
        case SHAPE_WIND_BAND:
            FillPixels(box, WIND_BAND);
            PixelLine(box.left, box.top, box.right, box.top, WIND_EDGE);
            break;
        case SHAPE_CLOUD_BAND:
            DrawCloud(dc, s);
            break;
        case SHAPE_PRECIPITATION:
            DrawPrecipitation(s);
            break;
        case SHAPE_ICING_MARK:
            DrawMark(s, ICING);
            break;
        case SHAPE_TURBULENCE_MARK:
            DrawMark(s, TURBULENCE);
            break;
        case SHAPE_FREEZING_LEVEL: {
            UsePen(dc, FREEZING, 1, PS_DASH);
            Line(dc, s.From.X, s.From.Y, s.To.X, s.To.Y);
            const RECT label = {s.From.X + Scaled(2), s.From.Y - SidePane.Layout.TextHeight - 1, s.To.X,
                                s.From.Y};
            Text(dc, "0 C", label, TA_LEFT, FREEZING);
            break;
        }
        case SHAPE_TEMPERATURE_POINT:
        case SHAPE_DEW_POINT_POINT:
            break;  // drawn as polylines, before the barbs
        case SHAPE_WIND_BARB:
            DrawBarb(dc, s);
            break;
        case SHAPE_CAPTION:
            SideViewCaptionText(s, text, sizeof text);
            Text(dc, text, box, TA_LEFT);
            break;
        case SHAPE_NO_WEATHER:
            Text(dc, SidePane.NoWeatherText, box, TA_CENTER);
            break;
    }
}

void SelectTextFont(HDC dc) {
    const int height = SidePane.Layout.TextHeight > 0 ? SidePane.Layout.TextHeight : 13;
    if (TextFont == nullptr || TextFontHeight != height) {
        // The canvas's DC keeps its font between drawings: never deleted while selected.
        SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        if (TextFont != nullptr) DeleteObject(TextFont);
        TextFont =
            CreateFontA(-height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Tahoma");
        TextFontHeight = height;
        TextFontCell = height;
        if (TextFont != nullptr) {
            HGDIOBJ old = SelectObject(dc, TextFont);
            TEXTMETRICA metrics;
            if (GetTextMetricsA(dc, &metrics)) TextFontCell = metrics.tmHeight;
            if (!GetCharWidth32A(dc, 32, 126, &CharWidths[32]))
                for (int& w : CharWidths) w = 0x10000;  // so that every text is drawn alone
            SelectObject(dc, old);
        }
    }
    if (TextFont != nullptr) SelectObject(dc, TextFont);
}

// The whole picture into dc, in the layout's order: a later shape lies on top.
// kinds: a bit per SideShapeKind to draw (the measurement's breakdown); all of them normally.
constexpr uint32_t ALL_KINDS = 0xFFFFFFFF;
void DrawPicture(HDC dc, int width, int height, bool focused, uint32_t kinds = ALL_KINDS) {
    const RECT all = {0, 0, width, height};
    if (PensDpi != SidePane.Size.Dpi) {
        SelectObject(dc, GetStockObject(BLACK_PEN));  // none of them selected when deleted
        ReleasePens();
        PensDpi = SidePane.Size.Dpi;
    }
    WaitingCount = 0;
    // Nothing is known selected: the first use of each sets it.
    State = {CLR_INVALID, CLR_INVALID, nullptr, 0xFFFFFFFF};
    SetBkMode(dc, TRANSPARENT);
    SelectObject(dc, GetStockObject(DC_BRUSH));
    SelectTextFont(dc);
    const SideViewLayout& layout = SidePane.Layout;
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    const bool weather = layout.Plot.Right > layout.Plot.Left;
    if (weather) {
        // Each pixel written once: the window's colour around the plot, the sky in it.
        const RECT plot = AsRect(layout.Plot);
        FillPixels({0, 0, width, plot.top}, window);
        FillPixels({0, plot.top, plot.left, plot.bottom}, window);
        FillPixels({plot.right, plot.top, width, plot.bottom}, window);
        FillPixels({0, plot.bottom, width, height}, window);
        FillPixels(plot, SKY);
        FillPixels({plot.left, plot.bottom, plot.right, plot.bottom + Scaled(2)}, GROUND);
    } else {
        FillPixels(all, window);
    }
    const auto drawProfiles = [&] {
        SendTexts(dc);
        if (kinds & (1u << SHAPE_TEMPERATURE_POINT)) DrawProfile(dc, SHAPE_TEMPERATURE_POINT, DAY);
        if (kinds & (1u << SHAPE_DEW_POINT_POINT)) DrawProfile(dc, SHAPE_DEW_POINT_POINT, DEW);
    };
    bool profilesDrawn = false;
    for (int32_t i = 0; i < layout.Count; i++) {
        const SideShape& s = layout.Shapes[i];
        // The temperature lines lie over the bands and under the barbs and the caption.
        if (!profilesDrawn && (s.Kind == SHAPE_WIND_BARB || s.Kind == SHAPE_CAPTION)) {
            drawProfiles();
            profilesDrawn = true;
        }
        if (!(kinds & (1u << s.Kind))) continue;
        if (s.Kind != SHAPE_SCALE_LABEL && s.Kind != SHAPE_CAPTION) SendTextsUnder(dc, AsRect(s.Box));
        DrawShape(dc, s);
    }
    // No barb and no caption (no wind, a pane too low for the caption): nothing came after them.
    if (!profilesDrawn) drawProfiles();
    SendTexts(dc);
    SideRect key;
    if (focused && SideViewKeyBox(&key)) {
        RECT box = AsRect(key);
        InflateRect(&box, 2, 2);
        SetTextColor(dc, TEXT);
        SetBkColor(dc, RGB(255, 255, 255));
        DrawFocusRect(dc, &box);
        Pixels.GdiDrew = true;
    }
}

double Microseconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart > 0 ? (to.QuadPart - from.QuadPart) * 1e6 / frequency.QuadPart : 0.0;
}

// Thread CPU time in 100 ns units.
uint64_t ThreadCpu() {
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return 0;
    return (static_cast<uint64_t>(kernel.dwHighDateTime) << 32 | kernel.dwLowDateTime) +
           (static_cast<uint64_t>(user.dwHighDateTime) << 32 | user.dwLowDateTime);
}

void AppendPaintTime(const char* line) {
    char path[MAX_PATH];
    const DWORD length = GetEnvironmentVariableA(PAINT_TIMES_VARIABLE, path, sizeof path);
    if (length == 0 || length >= sizeof path) return;
    HANDLE file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, line, static_cast<DWORD>(lstrlenA(line)), &written, nullptr);
    CloseHandle(file);
}

bool PaintTimesWanted() { return GetEnvironmentVariableA(PAINT_TIMES_VARIABLE, nullptr, 0) > 0; }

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
        HDC memory = Pixels.Dc;
        DrawPicture(memory, width, height, focused);
        if (timed) QueryPerformanceCounter(&drawn);
        BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
        if (timed) {
            QueryPerformanceCounter(&shown);
            char line[160];
            std::snprintf(line, sizeof line, "paint shapes %d draw_us %.0f blit_us %.0f\r\n",
                          static_cast<int>(SidePane.Layout.Count), Microseconds(start, drawn),
                          Microseconds(drawn, shown));
            AppendPaintTime(line);
            // One drawing is below the thread clock's tick: many of them are measured together.
            if (SidePane.Layout.Count > MeasuredShapes &&
                SidePane.Layout.Plot.Right > SidePane.Layout.Plot.Left) {
                MeasuredShapes = SidePane.Layout.Count;
                const uint64_t cpuBefore = ThreadCpu();
                QueryPerformanceCounter(&start);
                for (int i = 0; i < MEASURED_DRAWINGS; i++) DrawPicture(memory, width, height, focused);
                QueryPerformanceCounter(&drawn);
                const uint64_t cpuAfter = ThreadCpu();
                std::snprintf(
                    line, sizeof line, "drawing shapes %d size %dx%d dpi %d cpu_us %.1f wall_us %.1f\r\n",
                    static_cast<int>(SidePane.Layout.Count), width, height,
                    static_cast<int>(SidePane.Size.Dpi), (cpuAfter - cpuBefore) / 10.0 / MEASURED_DRAWINGS,
                    Microseconds(start, drawn) / MEASURED_DRAWINGS);
                AppendPaintTime(line);
                // Where the time goes: the background alone, then each kind of shape over it.
                for (int kind = -1; kind <= SHAPE_NO_WEATHER; kind++) {
                    const uint32_t only = kind < 0 ? 0 : 1u << kind;
                    const uint64_t before = ThreadCpu();
                    QueryPerformanceCounter(&start);
                    for (int i = 0; i < MEASURED_KIND_DRAWINGS; i++)
                        DrawPicture(memory, width, height, focused, only);
                    QueryPerformanceCounter(&drawn);
                    std::snprintf(line, sizeof line, "kind %d cpu_us %.1f wall_us %.1f\r\n", kind,
                                  (ThreadCpu() - before) / 10.0 / MEASURED_KIND_DRAWINGS,
                                  Microseconds(start, drawn) / MEASURED_KIND_DRAWINGS);
                    AppendPaintTime(line);
                }
            }
        }
    }
    EndPaint(window, &paint);
}

void AddTool(HWND window) {
    Tooltip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr,
                              WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr, ProgramInstance, nullptr);
    if (Tooltip == nullptr) return;
    TOOLINFOA tool = {};
    tool.cbSize = TTTOOLINFOA_V2_SIZE;  // the size every version of the common controls knows
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window;
    tool.uId = reinterpret_cast<UINT_PTR>(window);
    tool.lpszText = LPSTR_TEXTCALLBACKA;
    SendMessageA(Tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    // The row's texts stand on lines of their own.
    SendMessageA(Tooltip, TTM_SETMAXTIPWIDTH, 0, Scaled(400));
}

void TrackLeave(HWND window) {
    if (TrackingMouse) return;
    TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, window, 0};
    TrackingMouse = TrackMouseEvent(&track) != FALSE;
}

LRESULT CALLBACK SideViewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_CREATE:
            AddTool(window);
            return 0;
        case WM_SIZE:
            SideViewPaneResized(LOWORD(lparam), HIWORD(lparam), static_cast<int32_t>(WindowDpi(window)));
            return 0;
        case WM_ERASEBKGND:
            return 1;  // the paint covers every pixel
        case WM_PAINT:
            Paint(window);
            return 0;
        case WM_MOUSEMOVE:
            TrackLeave(window);
            if (SideViewPaneHover(static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))) &&
                Tooltip != nullptr) {
                // Another layer: the tip closes and opens again with its row after the usual pause.
                SendMessageA(Tooltip, TTM_POP, 0, 0);
                SendMessageA(Tooltip, TTM_UPDATE, 0, 0);
            }
            return 0;
        case WM_MOUSELEAVE:
            TrackingMouse = false;
            SideViewPaneMouseLeft();
            return 0;
        case WM_NOTIFY: {
            NMHDR* header = reinterpret_cast<NMHDR*>(lparam);
            if (header != nullptr && header->hwndFrom == Tooltip && header->code == TTN_GETDISPINFOA) {
                NMTTDISPINFOA* info = reinterpret_cast<NMTTDISPINFOA*>(lparam);
                SideViewTipText(TipText, sizeof TipText);
                info->lpszText = TipText;
                return 0;
            }
            break;
        }
        case WM_LBUTTONDOWN:
            SideViewPaneClicked(static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam)));
            return 0;
        case WM_LBUTTONDBLCLK:
            MainWindowSideViewDoubleClicked(static_cast<short>(LOWORD(lparam)),
                                            static_cast<short>(HIWORD(lparam)));
            return 0;
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTALLKEYS;
        case WM_KEYDOWN:
            // The main window's: Enter edits the layer's row through the list's own guards.
            if (MainWindowSideViewKey(static_cast<int32_t>(wparam), (GetKeyState(VK_SHIFT) & 0x8000) != 0))
                return 0;
            break;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            InvalidateRect(window, nullptr, FALSE);  // the focus mark
            return 0;
        case WM_DESTROY:
            ReleaseCanvas();
            ReleasePens();
            if (TextFont != nullptr) DeleteObject(TextFont);
            TextFont = nullptr;
            Tooltip = nullptr;  // a child of the pane: destroyed with it
            return 0;
        default:
            break;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

WindowHandle CreatePane(WindowHandle parent) {
    HWND pane = CreateWindowExA(WS_EX_CLIENTEDGE, SIDE_VIEW_CLASS, nullptr, WS_CHILD | WS_CLIPSIBLINGS, 0, 0,
                                0, 0, AsWindow(parent), nullptr, ProgramInstance, nullptr);
    return AsHandle(pane);
}

void PlacePane(WindowHandle pane, int32_t x, int32_t y, int32_t width, int32_t height) {
    SetWindowPos(AsWindow(pane), nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void ShowPane(WindowHandle pane, bool shown) {
    HWND window = AsWindow(pane);
    if ((IsWindowVisible(window) != FALSE) == shown) return;
    ShowWindow(window, shown ? SW_SHOWNA : SW_HIDE);
}

void InvalidatePane(WindowHandle pane) { InvalidateRect(AsWindow(pane), nullptr, FALSE); }

void DestroyPane(WindowHandle pane) { DestroyWindow(AsWindow(pane)); }

}  // namespace

bool RegisterSideView() {
    WNDCLASSA paneClass = {};
    paneClass.style = CS_DBLCLKS;
    paneClass.lpfnWndProc = SideViewProc;
    paneClass.hInstance = ProgramInstance;
    paneClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    paneClass.lpszClassName = SIDE_VIEW_CLASS;
    if (RegisterClassA(&paneClass) == 0) return false;
    SidePane.Calls = {CreatePane, PlacePane, ShowPane, InvalidatePane, DestroyPane};
    return true;
}
