// The side view's mouse and keys, handed to the pane's logic: the layer under the mouse
// (and when it leaves the pane), clicks, double-clicks and keys.
#include "display/main_window.h"
#include "platform/win32/side_view_internal.h"

namespace side_view_window {

namespace {

bool TrackingMouse = false;

int32_t XOf(LPARAM position) { return static_cast<short>(LOWORD(position)); }
int32_t YOf(LPARAM position) { return static_cast<short>(HIWORD(position)); }

// WM_MOUSELEAVE is asked for once per stay of the mouse in the pane.
void TrackLeave(HWND window) {
    if (TrackingMouse) return;
    TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, window, 0};
    TrackingMouse = TrackMouseEvent(&track) != FALSE;
}

}  // namespace

void MouseMoved(HWND window, LPARAM position) {
    TrackLeave(window);
    if (SideViewPaneHover(XOf(position), YOf(position))) TooltipLayerChanged();
}

void MouseLeft() {
    TrackingMouse = false;
    SideViewPaneMouseLeft();
}

void Clicked(LPARAM position) { SideViewPaneClicked(XOf(position), YOf(position)); }

void DoubleClicked(LPARAM position) { MainWindowSideViewDoubleClicked(XOf(position), YOf(position)); }

bool KeyPressed(WPARAM key) {
    // The main window's: Enter edits the layer's row through the list's own guards.
    return MainWindowSideViewKey(static_cast<int32_t>(key), (GetKeyState(VK_SHIFT) & 0x8000) != 0);
}

}  // namespace side_view_window
