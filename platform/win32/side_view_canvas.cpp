// The side view's canvas: the DIB section the picture is painted into, the pixels written
// into it directly, and the state of its DC (clip, pens, brush) set up only when GDI draws
// and kept so that no GDI call is made that would change nothing.
#include "platform/win32/side_view_internal.h"
// After windows.h (through the header above): the string store needs its types.
#include <intrin.h>

#include <climits>

namespace side_view_window {

Canvas Pixels;
DrawingState State;

namespace {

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

HPEN PenOf(COLORREF colour, int width, int style) {
    for (int i = 0; i < PenCount; i++)
        if (Pens[i].Colour == colour && Pens[i].Width == width && Pens[i].Style == style) return Pens[i].Pen;
    // Every pen the picture draws with fits; one more would be a stock pen rather than a leak.
    if (PenCount >= PEN_CACHE_SIZE) return static_cast<HPEN>(GetStockObject(BLACK_PEN));
    HPEN pen = CreatePen(style, width, colour);
    if (pen != nullptr) Pens[PenCount++] = {colour, width, style, pen};
    return pen;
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

bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

bool InParts(int x, int y) {
    if (!Inside(Pixels.Around, x, y)) return false;
    for (int i = 0; i < Pixels.PartCount; i++)
        if (Inside(Pixels.Parts[i], x, y)) return true;
    return false;
}

// The one part that holds both points, so every pixel between; -1 when none does.
int PartHolding(int x0, int y0, int x1, int y1) {
    for (int i = 0; i < Pixels.PartCount; i++)
        if (Inside(Pixels.Parts[i], x0, y0) && Inside(Pixels.Parts[i], x1, y1)) return i;
    return -1;
}

// The line's pixels one by one, each written only inside the parts being drawn: dash pixels
// on, gap off, counted from (x0, y0); the last pixel left out.
void LineInParts(int x0, int y0, int x1, int y1, int dash, int gap, uint32_t pixel) {
    const int dx = x1 > x0 ? x1 - x0 : x0 - x1, dy = y1 > y0 ? y0 - y1 : y1 - y0;
    const int stepX = x0 < x1 ? 1 : -1, stepY = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    for (int along = 0; x0 != x1 || y0 != y1; along++) {
        if (along % (dash + gap) < dash && InParts(x0, y0))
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

// box filled, cut to the canvas already.
void FillInside(const RECT& box, uint32_t pixel) {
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

}  // namespace

COLORREF Mix(COLORREF from, COLORREF to, int part, int whole) {
    if (whole <= 0) return from;
    if (part < 0) part = 0;
    if (part > whole) part = whole;
    const auto channel = [&](int a, int b) { return a + (b - a) * part / whole; };
    return RGB(channel(GetRValue(from), GetRValue(to)), channel(GetGValue(from), GetGValue(to)),
               channel(GetBValue(from), GetBValue(to)));
}

HBITMAP MakePixelBitmap(HDC dc, int width, int height, uint32_t** bits) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down: row 0 first in memory
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* made = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &made, nullptr, 0);
    if (bitmap == nullptr || made == nullptr) {
        if (bitmap != nullptr) DeleteObject(bitmap);
        return nullptr;
    }
    *bits = static_cast<uint32_t*>(made);
    return bitmap;
}

bool MakeCanvas(HDC windowDc, int width, int height) {
    if (Pixels.Dc == nullptr) {
        Pixels.Dc = CreateCompatibleDC(windowDc);
        if (Pixels.Dc == nullptr) return false;
    }
    if (Pixels.Bitmap != nullptr && Pixels.Width == width && Pixels.Height == height) return true;
    uint32_t* bits = nullptr;
    HBITMAP bitmap = MakePixelBitmap(windowDc, width, height, &bits);
    if (bitmap == nullptr) return false;
    HGDIOBJ previous = SelectObject(Pixels.Dc, bitmap);
    if (Pixels.Bitmap != nullptr)
        DeleteObject(Pixels.Bitmap);
    else
        Pixels.FirstBitmap = previous;
    Pixels.Bitmap = bitmap;
    Pixels.Bits = bits;
    Pixels.Width = width;
    Pixels.Height = height;
    Pixels.Parts[0] = Pixels.Around = {0, 0, width, height};
    Pixels.PartCount = 1;
    return true;
}

void DrawOnly(const RECT* parts, int count) {
    Pixels.PartCount = 0;
    Pixels.Around = {};
    Pixels.GdiSetUp = false;
    for (int i = 0; i < count && i < SIDE_VIEW_MOST_PARTS; i++) {
        const RECT part = {parts[i].left > 0 ? parts[i].left : 0, parts[i].top > 0 ? parts[i].top : 0,
                           parts[i].right < Pixels.Width ? parts[i].right : Pixels.Width,
                           parts[i].bottom < Pixels.Height ? parts[i].bottom : Pixels.Height};
        if (part.right <= part.left || part.bottom <= part.top) continue;
        Pixels.Parts[Pixels.PartCount++] = part;
        UnionRect(&Pixels.Around, &Pixels.Around, &part);
    }
}

void UseGdi(HDC dc) {
    Pixels.GdiDrew = true;
    if (Pixels.GdiSetUp) return;
    Pixels.GdiSetUp = true;
    SetBkMode(dc, TRANSPARENT);
    SelectObject(dc, GetStockObject(DC_BRUSH));
    const RECT& around = Pixels.Around;
    SelectClipRgn(dc, nullptr);
    if (Pixels.PartCount > 1) {
        // The parts as one region, made in one call.
        struct {
            RGNDATAHEADER Header;
            RECT Rects[SIDE_VIEW_MOST_PARTS];
        } data = {{sizeof(RGNDATAHEADER), RDH_RECTANGLES, static_cast<DWORD>(Pixels.PartCount), 0, around},
                  {}};
        for (int i = 0; i < Pixels.PartCount; i++) data.Rects[i] = Pixels.Parts[i];
        HRGN region = ExtCreateRegion(nullptr, sizeof data.Header + Pixels.PartCount * sizeof(RECT),
                                      reinterpret_cast<const RGNDATA*>(&data));
        if (region != nullptr) {
            SelectClipRgn(dc, region);  // the DC keeps a copy
            DeleteObject(region);
            return;
        }
    }
    if (around.left > 0 || around.top > 0 || around.right < Pixels.Width || around.bottom < Pixels.Height)
        IntersectClipRect(dc, around.left, around.top, around.right, around.bottom);
}

bool MeetsPart(const RECT& box) {
    const RECT& around = Pixels.Around;
    if (box.left >= around.right || around.left >= box.right || box.top >= around.bottom ||
        around.top >= box.bottom)
        return false;
    for (int i = 0; i < Pixels.PartCount; i++) {
        const RECT& part = Pixels.Parts[i];
        if (box.left < part.right && part.left < box.right && box.top < part.bottom && part.top < box.bottom)
            return true;
    }
    return false;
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

void FillPixels(RECT box, COLORREF colour) {
    const uint32_t pixel = PixelOf(colour);
    // Parts may overlap: their common pixels are written twice, with the same value.
    for (int i = 0; i < Pixels.PartCount; i++) {
        RECT cut;
        if (!IntersectRect(&cut, &box, &Pixels.Parts[i])) continue;
        PixelsReady();
        FillInside(cut, pixel);
    }
}

void PixelLine(int x0, int y0, int x1, int y1, COLORREF colour) {
    PixelsReady();
    const uint32_t pixel = PixelOf(colour);
    if (PartHolding(x0, y0, x1, y1) < 0) {
        LineInParts(x0, y0, x1, y1, 1, 0, pixel);
        return;
    }
    // Both ends in one part, a rectangle, so is every pixel between: a pointer walks, unchecked.
    const int dx = x1 > x0 ? x1 - x0 : x0 - x1, dy = y1 > y0 ? y0 - y1 : y1 - y0;
    const int stepX = x0 < x1 ? 1 : -1, stepY = y0 < y1 ? 1 : -1;
    int error = dx + dy;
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
}

// Drawn a row at a time, so that the streaks of a box are written where they lie close in
// memory; cut to the parts being drawn pixel by pixel, so that a streak drawn in parts has
// the pixels it has drawn whole. A line that is not steep is drawn alone.
void SteepLinesPixels(const POINT (*ends)[2], int count, COLORREF colour) {
    struct Walk {
        int Top, Bottom;
        int32_t X, Step;  // 16.16 fixed point, X at the current row's pixel centre
    } walks[MOST_STEEP_LINES];
    int walking = 0, top = INT_MAX, bottom = INT_MIN;
    for (int i = 0; i < count && i < MOST_STEEP_LINES; i++) {
        const POINT a = ends[i][0], b = ends[i][1];
        const int rows = b.y - a.y, columns = b.x - a.x;
        if (rows <= 0 || columns > rows || -columns > rows) {
            PixelLine(a.x, a.y, b.x, b.y, colour);
            continue;
        }
        const int first = a.y > Pixels.Around.top ? a.y : Pixels.Around.top;
        const int end = b.y < Pixels.Around.bottom ? b.y : Pixels.Around.bottom;
        if (first >= end) continue;
        const int32_t step = columns * 65536 / rows;
        walks[walking++] = {first, end, a.x * 65536 + 32768 + step * (first - a.y), step};
        top = first < top ? first : top;
        bottom = end > bottom ? end : bottom;
    }
    if (walking == 0) return;
    PixelsReady();
    const uint32_t pixel = PixelOf(colour);
    uint32_t* row = Pixels.Bits + static_cast<size_t>(top) * static_cast<size_t>(Pixels.Width);
    for (int y = top; y < bottom; y++, row += Pixels.Width)
        for (int i = 0; i < walking; i++) {
            Walk& w = walks[i];
            if (y < w.Top || y >= w.Bottom) continue;
            const int x = w.X >> 16;
            if (InParts(x, y)) row[x] = pixel;
            w.X += w.Step;
        }
}

void TrianglePixels(const POINT (&corners)[3], COLORREF colour) {
    int top = corners[0].y, bottom = corners[0].y;
    for (const POINT& c : corners) {
        top = c.y < top ? c.y : top;
        bottom = c.y > bottom ? c.y : bottom;
    }
    top = top < Pixels.Around.top ? Pixels.Around.top : top;
    bottom = bottom >= Pixels.Around.bottom ? Pixels.Around.bottom - 1 : bottom;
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

void FramePixels(const RECT& box, COLORREF colour) {
    FillPixels({box.left, box.top, box.right, box.top + 1}, colour);
    FillPixels({box.left, box.bottom - 1, box.right, box.bottom}, colour);
    FillPixels({box.left, box.top, box.left + 1, box.bottom}, colour);
    FillPixels({box.right - 1, box.top, box.right, box.bottom}, colour);
}

void DashedPixelLine(int x0, int y0, int x1, int y1, int dash, int gap, COLORREF colour) {
    if (dash <= 0 || gap < 0) return;
    PixelsReady();
    // The pattern counts from the line's first pixel, whatever part is drawn.
    LineInParts(x0, y0, x1, y1, dash, gap, PixelOf(colour));
}

void BlendCoverage(int left, int top, const uint32_t* coverage, int width, int height, int stride,
                   COLORREF colour, const RECT& cut) {
    RECT area = {left, top, left + width, top + height};
    if (!IntersectRect(&area, &area, &cut) || !IntersectRect(&area, &area, &Pixels.Around)) return;
    PixelsReady();
    const uint32_t over = PixelOf(colour);
    // One channel, the low byte of each.
    const auto mix = [](uint32_t under, uint32_t text, uint32_t covered) {
        const uint32_t part = covered & 0xFF;
        return ((under & 0xFF) * (255 - part) + (text & 0xFF) * part + 127) / 255;
    };
    for (int y = area.top; y < area.bottom; y++) {
        const uint32_t* from = coverage + static_cast<size_t>(y - top) * static_cast<size_t>(stride);
        uint32_t* row = Pixels.Bits + static_cast<size_t>(y) * static_cast<size_t>(Pixels.Width);
        for (int x = area.left; x < area.right; x++) {
            const uint32_t covered = from[x - left] & 0xFFFFFF;
            // Parts may overlap: InParts asks once per pixel, so none is blended twice.
            if (covered == 0 || !InParts(x, y)) continue;
            const uint32_t under = row[x];
            row[x] = mix(under >> 16, over >> 16, covered >> 16) << 16 |
                     mix(under >> 8, over >> 8, covered >> 8) << 8 | mix(under, over, covered);
        }
    }
}

void ForgetDrawingState() { State = {CLR_INVALID, CLR_INVALID, nullptr, 0xFFFFFFFF}; }

void UsePen(HDC dc, COLORREF colour, int width, int style) {
    UseGdi(dc);  // a line follows
    HPEN pen = PenOf(colour, width > 0 ? width : 1, style);
    if (pen == State.Pen) return;
    SelectObject(dc, pen);
    State.Pen = pen;
}

void UseBrush(HDC dc, COLORREF colour) {
    UseGdi(dc);
    if (colour == State.Brush) return;
    SetDCBrushColor(dc, colour);
    State.Brush = colour;
}

void ReleasePens() {
    for (int i = 0; i < PenCount; i++) DeleteObject(Pens[i].Pen);
    PenCount = 0;
}

}  // namespace side_view_window
