// Monitors, DPI, window moves and the lists' font on Win32.
// windows.h first: the other system headers build on it.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

#include "platform/win32/screen_win32.h"

#include "platform/ui.h"
#include "platform/win32/win32_shell.h"

namespace {

// Newer than Windows XP: not declared for XP, so found by name when the system has them.
using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
using SystemParametersInfoForDpiCall = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
constexpr int METRIC_PADDED_BORDER = 92;  // SM_CXPADDEDBORDER, Vista on; XP answers 0

// Looks an export of user32 up by name and gives nullptr when it is absent, so every caller tests
// the pointer before calling; GetModuleHandleA only finds a module already loaded, which user32
// is, as this file calls its functions directly.
template <typename Call>
Call UserCall(const char* name) {
    HMODULE user = GetModuleHandleA("user32.dll");
    return user ? reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(user, name))) : nullptr;
}

// Falls back to 96 when the screen DC cannot be had or reports no positive LOGPIXELSX, so callers
// never divide by zero.
UINT SystemDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

// The lists' font, made for the DPI of the window they lie in.
struct ListFontState {
    // Owned: deleted when a new font replaces it or on release.
    HFONT Font = nullptr;
};
ListFontState ListFont;

// The font list views take by default (the icon title font), for dpi.
HFONT CreateListFont(UINT dpi) {
    // The DPI-aware call is tried first; without it the system-DPI font is scaled, e.g. lfHeight
    // -12 at a system DPI of 96 becomes MulDiv(-12, 144, 96) = -18 for dpi 144.
    LOGFONTW font = {};
    const auto forDpi = UserCall<SystemParametersInfoForDpiCall>("SystemParametersInfoForDpi");
    bool found = forDpi && forDpi(SPI_GETICONTITLELOGFONT, sizeof font, &font, 0, dpi);
    if (!found && SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof font, &font, 0)) {
        // That is the font at the system DPI.
        font.lfHeight = MulDiv(font.lfHeight, static_cast<int>(dpi), static_cast<int>(SystemDpi()));
        found = true;
    }
    return found ? CreateFontIndirectW(&font) : nullptr;
}

// The out buffer, its capacity and how many entries CollectWorkArea has filled, passed through
// EnumDisplayMonitors' LPARAM.
struct WorkAreaList {
    PlatformRect* Out;
    int Capacity;
    int Count;
};

// A monitor whose info cannot be read is skipped; returning FALSE once the buffer is full stops
// the enumeration.
BOOL CALLBACK CollectWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    auto* list = reinterpret_cast<WorkAreaList*>(data);
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (list->Count < list->Capacity && GetMonitorInfoW(monitor, &info)) {
        const RECT& r = info.rcWork;
        list->Out[list->Count++] = {r.left, r.top, r.right, r.bottom};
    }
    return list->Count < list->Capacity;
}

}  // namespace

UINT WindowDpi(HWND window) {
    const auto forWindow = UserCall<GetDpiForWindowCall>("GetDpiForWindow");
    // A null window or a system without GetDpiForWindow gives 0, and so the system DPI.
    const UINT dpi = forWindow && window ? forWindow(window) : 0;
    return dpi > 0 ? dpi : SystemDpi();
}

bool WorkAreaOfWindow(HWND window, RECT* area) {
    const POINT origin = {0, 0};
    HMONITOR monitor = window ? MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST)
                              : MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (monitor && GetMonitorInfoW(monitor, &info)) {
        *area = info.rcWork;
        return true;
    }
    // With no monitor info, the work area of the primary monitor.
    return SystemParametersInfoW(SPI_GETWORKAREA, 0, area, 0) != 0;
}

// Returns how many work areas were written, at most capacity; when enumeration finds none, the
// primary work area alone, if the system gives one.
int PlatformMonitorWorkAreas(PlatformRect* out, int capacity) {
    if (out == nullptr || capacity <= 0) return 0;
    WorkAreaList list = {out, capacity, 0};
    EnumDisplayMonitors(nullptr, nullptr, CollectWorkArea, reinterpret_cast<LPARAM>(&list));
    RECT primary;
    if (list.Count == 0 && SystemParametersInfoW(SPI_GETWORKAREA, 0, &primary, 0))
        out[list.Count++] = {primary.left, primary.top, primary.right, primary.bottom};
    return list.Count;
}

bool PlatformWindowWorkArea(WindowHandle window, PlatformRect* out) {
    RECT area;
    if (!WorkAreaOfWindow(AsWindow(window), &area)) return false;
    *out = {area.left, area.top, area.right, area.bottom};
    return true;
}

int32_t PlatformWindowDpi(WindowHandle window) { return static_cast<int32_t>(WindowDpi(AsWindow(window))); }

// The padded border adds 0 where the system lacks that metric, leaving caption plus sizing frame.
int32_t PlatformCaptionHeight() {
    return GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYSIZEFRAME) +
           GetSystemMetrics(METRIC_PADDED_BORDER);
}

void PlatformMoveWindow(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height) {
    SetWindowPos(AsWindow(window), nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void PlatformListSetColumnWidth(WindowHandle list, int32_t index, int32_t width) {
    SendMessageA(AsWindow(list), LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(index), MAKELPARAM(width, 0));
}

void PlatformSetListFont(const WindowHandle* lists, int count, int32_t dpi) {
    // A dpi of 0 or less takes the system DPI.
    HFONT font = CreateListFont(dpi > 0 ? static_cast<UINT>(dpi) : SystemDpi());
    if (font == nullptr) return;  // the lists keep the font they have
    // Zero handles are skipped; the new font is set on each list before the old one is deleted, so
    // no list is ever left holding a deleted font.
    for (int i = 0; i < count; i++)
        if (lists[i] != 0) SendMessageA(AsWindow(lists[i]), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    if (ListFont.Font) DeleteObject(ListFont.Font);
    ListFont.Font = font;
}

void PlatformReleaseListFont() {
    if (ListFont.Font) DeleteObject(ListFont.Font);
    // Cleared so that a later PlatformSetListFont does not delete the same font again.
    ListFont.Font = nullptr;
}
