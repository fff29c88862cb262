// The side view pane's window: its class, its window procedure (each message handed to the
// unit that deals with it) and the calls the pane's logic makes of it.
#include "platform/win32/side_view_win32.h"

#include "platform/win32/screen_win32.h"
#include "platform/win32/side_view_internal.h"
#include "platform/win32/win32_shell.h"

using namespace side_view_window;

namespace {

const char* const SIDE_VIEW_CLASS = "NimbrelSideView";

// The focus mark comes or goes around the keyboard's layer.
void FocusMarkChanged(HWND window, bool focused) {
    SetFocusMark(focused);
    SideRect key;
    if (!SideViewKeyBox(&key)) return;
    RECT box = AsRect(key);
    WidenByReach(&box);
    MarkStale(&box);
    InvalidateRect(window, &box, FALSE);
}

void Destroyed() {
    ReleaseCanvas();
    ReleasePens();
    ReleaseTextFont();
    TooltipGone();  // a child of the pane: destroyed with it
}

LRESULT CALLBACK SideViewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_CREATE:
            AddTooltip(window);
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
            MouseMoved(window, lparam);
            return 0;
        case WM_MOUSELEAVE:
            MouseLeft();
            return 0;
        case WM_NOTIFY:
            if (TooltipAsksText(lparam)) return 0;
            break;
        case WM_LBUTTONDOWN:
            Clicked(lparam);
            return 0;
        case WM_LBUTTONDBLCLK:
            DoubleClicked(lparam);
            return 0;
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTALLKEYS;
        case WM_KEYDOWN:
            if (KeyPressed(wparam)) return 0;
            break;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            FocusMarkChanged(window, message == WM_SETFOCUS);
            return 0;
        case WM_DESTROY:
            Destroyed();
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

// A hidden pane is not painted: shown again, it is painted whole.
void ShowPane(WindowHandle pane, bool shown) {
    HWND window = AsWindow(pane);
    if ((IsWindowVisible(window) != FALSE) == shown) return;
    if (shown) MarkStale(nullptr);
    ShowWindow(window, shown ? SW_SHOWNA : SW_HIDE);
}

void InvalidatePane(WindowHandle pane) {
    MarkStale(nullptr);
    if (IsWindowVisible(AsWindow(pane))) InvalidateRect(AsWindow(pane), nullptr, FALSE);
}

// What a rebuild moved, widened by what a drawing reaches outside the shapes' boxes: a
// refresh's change is painted at once.
void RedrawPane(WindowHandle pane, const SideViewParts& parts) {
    HWND window = AsWindow(pane);
    RECT widened[SIDE_VIEW_MOST_PARTS];
    const int count = parts.Count < SIDE_VIEW_MOST_PARTS ? parts.Count : SIDE_VIEW_MOST_PARTS;
    for (int i = 0; i < count; i++) {
        widened[i] = AsRect(parts.Parts[i]);
        WidenByReach(&widened[i]);
        MarkStale(&widened[i]);
    }
    if (!IsWindowVisible(window) || PaintNow(window)) return;
    for (int i = 0; i < count; i++) InvalidateRect(window, &widened[i], FALSE);
}

void DestroyPane(WindowHandle pane) { DestroyWindow(AsWindow(pane)); }

}  // namespace

bool RegisterSideView() {
    WNDCLASSA paneClass = {};
    // A DC of its own: painting at once after a refresh takes the pane's DC back rather than
    // one from the shared cache.
    paneClass.style = CS_DBLCLKS | CS_OWNDC;
    paneClass.lpfnWndProc = SideViewProc;
    paneClass.hInstance = ProgramInstance;
    paneClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    paneClass.lpszClassName = SIDE_VIEW_CLASS;
    if (RegisterClassA(&paneClass) == 0) return false;
    SidePane.Calls = {CreatePane, PlacePane, ShowPane, InvalidatePane, DestroyPane, RedrawPane};
    return true;
}
