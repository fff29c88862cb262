// The side view pane's window: paints the layout of display/side_view_pane with GDI into a
// bitmap (so a repaint never flickers), shows the hovered layer's row in a tooltip, and
// hands clicks and keys to the pane's logic.
// windows.h first: the other system headers build on it.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

#include "platform/win32/side_view_win32.h"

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

// What is selected into the drawing's DC, so that a call that would change nothing is not
// made: under Wine every GDI call costs microseconds, and a full block has some 200 shapes.
struct DrawingState {
    COLORREF Background;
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

void FillBox(HDC dc, const RECT& box, COLORREF colour) {
    if (colour != State.Background) {
        SetBkColor(dc, colour);
        State.Background = colour;
    }
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &box, nullptr, 0, nullptr);
}

void Line(HDC dc, int x0, int y0, int x1, int y1) {
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

// One line of text in box, clipped to it: left, centred or right, and centred upright.
void Text(HDC dc, const char* text, const RECT& box, UINT align, COLORREF colour = TEXT) {
    if (colour != State.Text) {
        SetTextColor(dc, colour);
        State.Text = colour;
    }
    if (align != State.Align) {
        SetTextAlign(dc, align | TA_TOP | TA_NOUPDATECP);
        State.Align = align;
    }
    const int x = align == TA_RIGHT ? box.right : align == TA_CENTER ? (box.left + box.right) / 2 : box.left;
    const int y = (box.top + box.bottom - TextFontCell) / 2;
    ExtTextOutA(dc, x, y, ETO_CLIPPED, &box, text, static_cast<UINT>(lstrlenA(text)), nullptr);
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
    UsePen(dc, CLOUD_EDGE, 1);
    const RECT body = {box.left, box.top + rise, box.right, box.bottom};
    // The body filled and framed in one call.
    UseBrush(dc, fill);
    Rectangle(dc, body.left, body.top, body.right, body.bottom);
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
        Polygon(dc, points, count);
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
void DrawPrecipitation(HDC dc, const SideShape& s) {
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
    POINT points[2 * MOST_STREAKS];
    DWORD counts[MOST_STREAKS];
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
        points[2 * streaks] = {startX, startY};
        points[2 * streaks + 1] = {endX, endY};
        counts[streaks++] = 2;
    }
    if (streaks == 0) return;
    UsePen(dc, known ? (snow ? SNOW : RAIN) : RGB(128, 128, 128), 1);
    PolyPolyline(dc, points, counts, static_cast<DWORD>(streaks));
}

// Icing and turbulence: a square of their colour, deeper for a higher level.
void DrawMark(HDC dc, const SideShape& s, COLORREF colour) {
    const int level = s.Level > MAX_HAZARD_LEVEL ? MAX_HAZARD_LEVEL : s.Level;
    FillBox(dc, AsRect(s.Box), Mix(RGB(255, 255, 255), colour, level + 1, MAX_HAZARD_LEVEL + 1));
}

// The shaft from the foot to the tip; pennants (50 kn), feathers (10 kn) and a half feather
// (5 kn) from the tip on the shaft's left; a calm is a circle at the foot; the gust's figure
// right of the foot.
void DrawBarb(HDC dc, const SideShape& s) {
    UsePen(dc, BARB, 1);
    const int fx = s.From.X, fy = s.From.Y, tx = s.To.X, ty = s.To.Y;
    if (s.WindSpeedKnots == 0 || (fx == tx && fy == ty)) {
        const int r = Scaled(4);
        UseBrush(dc, SKY);
        Ellipse(dc, fx - r, fy - r, fx + r + 1, fy + r + 1);
    } else {
        constexpr int MOST_LINES = 12;
        POINT points[2 * MOST_LINES];
        DWORD counts[MOST_LINES];
        int lines = 0;
        points[0] = {fx, fy};
        points[1] = {tx, ty};
        counts[lines++] = 2;
        const double dx = tx - fx, dy = ty - fy;
        const double length = std::sqrt(dx * dx + dy * dy);
        const double ux = dx / length, uy = dy / length;  // along the shaft, foot to tip
        const double px = uy, py = -ux;                   // to its left
        const double feather = Scaled(8), step = Scaled(4);
        const auto at = [&](double along, double out) {
            return POINT{fx + static_cast<LONG>(ux * along + px * out),
                         fy + static_cast<LONG>(uy * along + py * out)};
        };
        double along = length;
        UseBrush(dc, BARB);
        for (int p = 0; p < s.Pennants; p++) {
            const POINT triangle[3] = {at(along, 0), at(along - step, feather), at(along - 2 * step, 0)};
            Polygon(dc, triangle, 3);
            along -= 2 * step + 1;
        }
        if (s.FullFeathers == 0 && s.Pennants == 0) along -= step;  // a lone half feather stands off the tip
        for (int f = 0; f < s.FullFeathers + s.HalfFeathers && lines < MOST_LINES; f++) {
            const double reach = f < s.FullFeathers ? feather : feather / 2;
            points[2 * lines] = at(along, 0);
            points[2 * lines + 1] = at(along + reach / 3, reach);
            counts[lines++] = 2;
            along -= step;
        }
        PolyPolyline(dc, points, counts, static_cast<DWORD>(lines));
    }
    if (s.WindGustKnots > 0) {
        char gust[16];
        std::snprintf(gust, sizeof gust, "G%u", static_cast<unsigned>(s.WindGustKnots));
        const int text = SidePane.Layout.TextHeight;
        const RECT box = {fx + Scaled(8), fy - text / 2, s.Box.Right, fy - text / 2 + text};
        Text(dc, gust, box, TA_LEFT);
    }
}

void CaptionText(const SideShape& s, char* out, size_t size) {
    switch (s.Caption) {
        case CAPTION_QNH:
            std::snprintf(out, size, "Q%.1f", s.Qnh / 16.0);
            break;
        case CAPTION_GROUND:
            std::snprintf(out, size, "%d ft", static_cast<int>(s.AltitudeFeet));
            break;
        case CAPTION_SURFACE_VISIBILITY:
            std::snprintf(out, size, "%.1f sm", s.RangeHundredthsMile / 100.0);
            break;
        case CAPTION_SURFACE_TEMPERATURE:
            std::snprintf(out, size, "%d/%d C", static_cast<int>(s.TemperatureC),
                          static_cast<int>(s.DewPointC));
            break;
        case CAPTION_SURFACE_WIND:
            if (s.WindGustKnots > 0)
                std::snprintf(out, size, "%03u/%uG%u", static_cast<unsigned>(s.WindDirectionDegrees),
                              static_cast<unsigned>(s.WindSpeedKnots),
                              static_cast<unsigned>(s.WindGustKnots));
            else
                std::snprintf(out, size, "%03u/%u", static_cast<unsigned>(s.WindDirectionDegrees),
                              static_cast<unsigned>(s.WindSpeedKnots));
            break;
        default:
            std::snprintf(out, size, "%s", "");
            break;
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
            UsePen(dc, RGB(80, 80, 80), 1);
            Line(dc, s.From.X, s.From.Y, s.To.X + 1, s.To.Y);
            break;
        case SHAPE_SCALE_LABEL:
            std::snprintf(text, sizeof text, "%d", static_cast<int>(s.AltitudeFeet));
            Text(dc, text, box, TA_RIGHT);
            break;
        case SHAPE_HAZE_BAND:
            FillBox(dc, box, Mix(SKY, HAZE, s.HazeDensity, 255));
            break;
        case SHAPE_WIND_BAND:
            FillBox(dc, box, WIND_BAND);
            UsePen(dc, WIND_EDGE, 1);
            Line(dc, box.left, box.top, box.right, box.top);
            break;
        case SHAPE_CLOUD_BAND:
            DrawCloud(dc, s);
            break;
        case SHAPE_PRECIPITATION:
            DrawPrecipitation(dc, s);
            break;
        case SHAPE_ICING_MARK:
            DrawMark(dc, s, ICING);
            break;
        case SHAPE_TURBULENCE_MARK:
            DrawMark(dc, s, TURBULENCE);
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
            CaptionText(s, text, sizeof text);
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
        ReleasePens();
        PensDpi = SidePane.Size.Dpi;
    }
    // Nothing is known selected: the first use of each sets it.
    State = {CLR_INVALID, CLR_INVALID, CLR_INVALID, nullptr, 0xFFFFFFFF};
    SetBkMode(dc, TRANSPARENT);
    SelectObject(dc, GetStockObject(DC_BRUSH));
    FillBox(dc, all, GetSysColor(COLOR_WINDOW));
    SelectTextFont(dc);
    const SideViewLayout& layout = SidePane.Layout;
    const bool weather = layout.Plot.Right > layout.Plot.Left;
    if (weather) {
        FillBox(dc, AsRect(layout.Plot), SKY);
        const RECT ground = {layout.Plot.Left, layout.Plot.Bottom, layout.Plot.Right,
                             layout.Plot.Bottom + Scaled(2)};
        FillBox(dc, ground, GROUND);
    }
    bool profilesDrawn = false;
    for (int32_t i = 0; i < layout.Count; i++) {
        const SideShape& s = layout.Shapes[i];
        // The temperature lines lie over the bands and under the barbs and the caption.
        if (!profilesDrawn && (s.Kind == SHAPE_WIND_BARB || s.Kind == SHAPE_CAPTION)) {
            if (kinds & (1u << SHAPE_TEMPERATURE_POINT)) DrawProfile(dc, SHAPE_TEMPERATURE_POINT, DAY);
            if (kinds & (1u << SHAPE_DEW_POINT_POINT)) DrawProfile(dc, SHAPE_DEW_POINT_POINT, DEW);
            profilesDrawn = true;
        }
        if (kinds & (1u << s.Kind)) DrawShape(dc, s);
    }
    SideRect key;
    if (focused && SideViewKeyBox(&key)) {
        RECT box = AsRect(key);
        InflateRect(&box, 2, 2);
        SetTextColor(dc, TEXT);
        SetBkColor(dc, RGB(255, 255, 255));
        DrawFocusRect(dc, &box);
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
    if (dc != nullptr && width > 0 && height > 0) {
        const bool focused = GetFocus() == window;
        const bool timed = PaintTimesWanted();
        LARGE_INTEGER start = {}, drawn = {}, shown = {};
        if (timed) QueryPerformanceCounter(&start);
        HDC memory = CreateCompatibleDC(dc);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
        HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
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
        SelectObject(memory, oldBitmap);
        DeleteObject(bitmap);
        DeleteDC(memory);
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
            if (SideViewPaneKey(static_cast<int32_t>(wparam), (GetKeyState(VK_SHIFT) & 0x8000) != 0))
                return 0;
            break;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            InvalidateRect(window, nullptr, FALSE);  // the focus mark
            return 0;
        case WM_DESTROY:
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
