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
// When set, every paint appends its time to the file it names, and the first paint of a
// picture with weather also draws it a hundred times over to measure one drawing.
const char* const PAINT_TIMES_VARIABLE = "NIMBREL_SIDE_VIEW_TIMES";
constexpr int MEASURED_DRAWINGS = 100;

HWND Tooltip = nullptr;
char TipText[SIDE_VIEW_TIP_CAPACITY];
bool TrackingMouse = false;
bool DrawingMeasured = false;

// The font of the pane's texts, made anew for another height.
HFONT TextFont = nullptr;
int TextFontHeight = 0;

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

void FillBox(HDC dc, const RECT& box, COLORREF colour) {
    SetBkColor(dc, colour);
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &box, nullptr, 0, nullptr);
}

void Line(HDC dc, int x0, int y0, int x1, int y1) {
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

// Selects a pen of the colour and width, deleting the one selected before (made here too).
class PenSpell {
public:
    PenSpell(HDC dc, COLORREF colour, int width, int style = PS_SOLID)
        : Dc(dc), Pen(CreatePen(style, width, colour)), Old(SelectObject(dc, Pen)) {}
    ~PenSpell() {
        SelectObject(Dc, Old);
        DeleteObject(Pen);
    }
    PenSpell(const PenSpell&) = delete;
    PenSpell& operator=(const PenSpell&) = delete;

private:
    HDC Dc;
    HPEN Pen;
    HGDIOBJ Old;
};

void Text(HDC dc, const char* text, RECT box, UINT format, COLORREF colour = TEXT) {
    SetTextColor(dc, colour);
    SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, text, -1, &box, format | DT_SINGLELINE | DT_NOPREFIX);
}

// Cover darkens the band; towering tops (a larger top shape) rise in bumps above its top edge.
void DrawCloud(HDC dc, const SideShape& s) {
    RECT box = AsRect(s.Box);
    const COLORREF fill = Mix(CLOUD_LIGHT, CLOUD_DARK, s.CoverEighths, MAX_COVER_EIGHTHS);
    FillBox(dc, box, fill);
    PenSpell edge(dc, CLOUD_EDGE, 1);
    HBRUSH brush = CreateSolidBrush(fill);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    const int width = box.right - box.left;
    const int height = box.bottom - box.top;
    const int shape = s.TopShape > MAX_TOP_SHAPE ? 0 : s.TopShape;
    if (shape > 0 && width > 8 && height > 4) {
        // Domes along the top, higher for a higher top shape, as deep as a fifth of the band at most.
        const int domes = 3 + shape / 3;
        const int rise = height / 5 * shape / MAX_TOP_SHAPE + 2;
        for (int d = 0; d < domes; d++) {
            const int left = box.left + width * d / domes;
            const int right = box.left + width * (d + 1) / domes;
            Chord(dc, left, box.top - 1, right, box.top + 2 * rise, right, box.top + rise, left,
                  box.top + rise);
        }
    }
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, box.left, box.top, box.right, box.bottom);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
    // The type, as the list shows it, where the band has room for a line of text.
    if (height >= SidePane.Layout.TextHeight && width >= Scaled(24)) {
        char label[8];
        if (s.CloudType > MAX_CLOUD_TYPE)
            std::snprintf(label, sizeof label, "?");
        else
            std::snprintf(label, sizeof label, "%d", s.CloudType);
        RECT inside = {box.left + Scaled(3), box.top, box.right, box.bottom};
        Text(dc, label, inside, DT_LEFT | DT_VCENTER, s.CoverEighths >= 5 ? RGB(255, 255, 255) : TEXT);
    }
}

// Slanted streaks for rain, dots for snow, more of them for a higher rate.
void DrawPrecipitation(HDC dc, const SideShape& s) {
    const bool snow = s.PrecipType == PRECIPITATION_SNOW;
    const bool known = s.PrecipType == PRECIPITATION_RAIN || snow;
    PenSpell pen(dc, known ? (snow ? SNOW : RAIN) : RGB(128, 128, 128), Scaled(1));
    const int spacing =
        Scaled(14 - 2 * (s.Level > MAX_PRECIPITATION_RATE ? MAX_PRECIPITATION_RATE : s.Level));
    const int dash = Scaled(6);
    for (int x = s.Box.Left + spacing / 2; x < s.Box.Right; x += spacing) {
        for (int y = s.Box.Top + ((x / spacing) % 2) * dash; y < s.Box.Bottom; y += 2 * dash) {
            const int end = y + dash < s.Box.Bottom ? y + dash : s.Box.Bottom;
            if (snow) {
                Line(dc, x - 1, y, x + 2, y);
                Line(dc, x, y - 1, x, y + 2);
            } else {
                Line(dc, x, y, x - (end - y) / 3, end);
            }
        }
    }
}

void DrawMark(HDC dc, const SideShape& s, COLORREF colour, const char* letter) {
    RECT box = AsRect(s.Box);
    FillBox(dc, box, colour);
    char label[8];
    std::snprintf(label, sizeof label, "%s%d", letter, s.Level);
    Text(dc, label, box, DT_CENTER | DT_VCENTER, RGB(255, 255, 255));
}

// The shaft from the foot to the tip; pennants (50 kn), feathers (10 kn) and a half feather
// (5 kn) from the tip on the shaft's left; a calm is a circle at the foot.
void DrawBarb(HDC dc, const SideShape& s) {
    PenSpell pen(dc, BARB, Scaled(1) > 1 ? Scaled(1) : 1);
    const int fx = s.From.X, fy = s.From.Y, tx = s.To.X, ty = s.To.Y;
    if (s.WindSpeedKnots == 0 || (fx == tx && fy == ty)) {
        const int r = Scaled(4);
        SelectObject(dc, GetStockObject(NULL_BRUSH));
        Ellipse(dc, fx - r, fy - r, fx + r + 1, fy + r + 1);
    } else {
        Line(dc, fx, fy, tx, ty);
        const double dx = tx - fx, dy = ty - fy;
        double length = dx * dx + dy * dy;
        length = length > 0 ? std::sqrt(length) : 1;
        const double ux = dx / length, uy = dy / length;  // along the shaft, foot to tip
        const double px = uy, py = -ux;                   // to its left
        const double feather = Scaled(8), step = Scaled(4);
        double along = length;
        HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        HGDIOBJ oldBrush = SelectObject(dc, black);
        for (int p = 0; p < s.Pennants; p++) {
            POINT triangle[3] = {{fx + static_cast<LONG>(ux * along), fy + static_cast<LONG>(uy * along)},
                                 {fx + static_cast<LONG>(ux * (along - step) + px * feather),
                                  fy + static_cast<LONG>(uy * (along - step) + py * feather)},
                                 {fx + static_cast<LONG>(ux * (along - 2 * step)),
                                  fy + static_cast<LONG>(uy * (along - 2 * step))}};
            Polygon(dc, triangle, 3);
            along -= 2 * step + 1;
        }
        SelectObject(dc, oldBrush);
        for (int f = 0; f < s.FullFeathers + s.HalfFeathers; f++) {
            const double reach = f < s.FullFeathers ? feather : feather / 2;
            if (f == 0 && s.FullFeathers == 0 && s.Pennants == 0)
                along -= step;  // a lone half feather stands off the tip
            const int x0 = fx + static_cast<int>(ux * along), y0 = fy + static_cast<int>(uy * along);
            Line(dc, x0, y0, x0 + static_cast<int>(px * reach + ux * reach / 3),
                 y0 + static_cast<int>(py * reach + uy * reach / 3));
            along -= step;
        }
    }
    if (s.WindGustKnots > 0) {
        char gust[16];
        std::snprintf(gust, sizeof gust, "G%u", static_cast<unsigned>(s.WindGustKnots));
        const int text = SidePane.Layout.TextHeight;
        RECT box = {fx + Scaled(8), fy - text / 2, s.Box.Right, fy - text / 2 + text};
        Text(dc, gust, box, DT_LEFT | DT_VCENTER);
    }
}

void CaptionText(const SideShape& s, char* out, size_t size) {
    switch (s.Caption) {
        case CAPTION_QNH:
            std::snprintf(out, size, "QNH %.1f mb", s.Qnh / 16.0);
            break;
        case CAPTION_GROUND:
            std::snprintf(out, size, "Ground %d ft", static_cast<int>(s.AltitudeFeet));
            break;
        case CAPTION_SURFACE_VISIBILITY:
            std::snprintf(out, size, "Vis %.2f sm", s.RangeHundredthsMile / 100.0);
            break;
        case CAPTION_SURFACE_TEMPERATURE:
            std::snprintf(out, size, "%d/%d C", static_cast<int>(s.TemperatureC),
                          static_cast<int>(s.DewPointC));
            break;
        case CAPTION_SURFACE_WIND:
            if (s.WindGustKnots > 0)
                std::snprintf(out, size, "%03u/%uG%u kn", static_cast<unsigned>(s.WindDirectionDegrees),
                              static_cast<unsigned>(s.WindSpeedKnots),
                              static_cast<unsigned>(s.WindGustKnots));
            else
                std::snprintf(out, size, "%03u/%u kn", static_cast<unsigned>(s.WindDirectionDegrees),
                              static_cast<unsigned>(s.WindSpeedKnots));
            break;
        default:
            std::snprintf(out, size, "%s", "");
            break;
    }
}

// One polyline through the points of a kind, in the order the layout gives them.
void DrawProfile(HDC dc, SideShapeKind kind, COLORREF colour) {
    PenSpell pen(dc, colour, Scaled(2));
    bool first = true;
    const int r = Scaled(2);
    for (int32_t i = 0; i < SidePane.Layout.Count; i++) {
        const SideShape& s = SidePane.Layout.Shapes[i];
        if (s.Kind != kind) continue;
        if (first)
            MoveToEx(dc, s.From.X, s.From.Y, nullptr);
        else
            LineTo(dc, s.From.X, s.From.Y);
        first = false;
        RECT dot = {s.From.X - r, s.From.Y - r, s.From.X + r + 1, s.From.Y + r + 1};
        FillBox(dc, dot, colour);
        MoveToEx(dc, s.From.X, s.From.Y, nullptr);
    }
}

void DrawShape(HDC dc, const SideShape& s) {
    RECT box = AsRect(s.Box);
    char text[64];
    switch (s.Kind) {
        case SHAPE_SCALE_TICK: {
            PenSpell pen(dc, RGB(80, 80, 80), 1);
            Line(dc, s.From.X, s.From.Y, s.To.X + 1, s.To.Y);
            break;
        }
        case SHAPE_SCALE_LABEL:
            std::snprintf(text, sizeof text, "%d", static_cast<int>(s.AltitudeFeet));
            Text(dc, text, box, DT_RIGHT | DT_VCENTER);
            break;
        case SHAPE_HAZE_BAND:
            FillBox(dc, box, Mix(SKY, HAZE, s.HazeDensity, 255));
            break;
        case SHAPE_WIND_BAND: {
            FillBox(dc, box, WIND_BAND);
            PenSpell pen(dc, WIND_EDGE, 1);
            Line(dc, box.left, box.top, box.right, box.top);
            break;
        }
        case SHAPE_CLOUD_BAND:
            DrawCloud(dc, s);
            break;
        case SHAPE_PRECIPITATION:
            DrawPrecipitation(dc, s);
            break;
        case SHAPE_ICING_MARK:
            DrawMark(dc, s, ICING, "I");
            break;
        case SHAPE_TURBULENCE_MARK:
            DrawMark(dc, s, TURBULENCE, "T");
            break;
        case SHAPE_FREEZING_LEVEL: {
            PenSpell pen(dc, FREEZING, 1, PS_DASH);
            SetBkMode(dc, TRANSPARENT);
            Line(dc, s.From.X, s.From.Y, s.To.X, s.To.Y);
            RECT label = {s.From.X + Scaled(2), s.From.Y - SidePane.Layout.TextHeight, s.To.X, s.From.Y};
            Text(dc, "0 C", label, DT_LEFT | DT_BOTTOM, FREEZING);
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
            Text(dc, text, box, DT_LEFT | DT_VCENTER | DT_END_ELLIPSIS);
            break;
        case SHAPE_NO_WEATHER:
            Text(dc, SidePane.NoWeatherText, box, DT_CENTER | DT_VCENTER | DT_END_ELLIPSIS);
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
    }
    if (TextFont != nullptr) SelectObject(dc, TextFont);
}

// The whole picture into dc, in the layout's order: a later shape lies on top.
void DrawPicture(HDC dc, int width, int height, bool focused) {
    const RECT all = {0, 0, width, height};
    FillBox(dc, all, GetSysColor(COLOR_WINDOW));
    SelectTextFont(dc);
    const SideViewLayout& layout = SidePane.Layout;
    const bool weather = layout.Plot.Right > layout.Plot.Left;
    if (weather) {
        FillBox(dc, AsRect(layout.Plot), SKY);
        PenSpell ground(dc, GROUND, Scaled(2));
        Line(dc, layout.Plot.Left, layout.Plot.Bottom, layout.Plot.Right, layout.Plot.Bottom);
    }
    bool profilesDrawn = false;
    for (int32_t i = 0; i < layout.Count; i++) {
        const SideShape& s = layout.Shapes[i];
        // The temperature lines lie over the bands and under the barbs and the caption.
        if (!profilesDrawn && (s.Kind == SHAPE_WIND_BARB || s.Kind == SHAPE_CAPTION)) {
            DrawProfile(dc, SHAPE_TEMPERATURE_POINT, DAY);
            DrawProfile(dc, SHAPE_DEW_POINT_POINT, DEW);
            profilesDrawn = true;
        }
        DrawShape(dc, s);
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
            if (!DrawingMeasured && SidePane.Layout.Plot.Right > SidePane.Layout.Plot.Left) {
                DrawingMeasured = true;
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
