// The side view's tooltip: one tool over the whole pane whose text is asked for when it
// shows, the hovered layer's row as the pane's logic writes it.
#include "platform/win32/side_view_internal.h"
#include "platform/win32/win32_shell.h"

namespace side_view_window {

namespace {

HWND Tooltip = nullptr;
char TipText[SIDE_VIEW_TIP_CAPACITY];

}  // namespace

void AddTooltip(HWND window) {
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

void TooltipLayerChanged() {
    if (Tooltip == nullptr) return;
    // The tip closes and opens again with the new row after the usual pause.
    SendMessageA(Tooltip, TTM_POP, 0, 0);
    SendMessageA(Tooltip, TTM_UPDATE, 0, 0);
}

bool TooltipAsksText(LPARAM lparam) {
    NMHDR* header = reinterpret_cast<NMHDR*>(lparam);
    if (header == nullptr || header->hwndFrom != Tooltip || header->code != TTN_GETDISPINFOA) return false;
    NMTTDISPINFOA* info = reinterpret_cast<NMTTDISPINFOA*>(lparam);
    SideViewTipText(TipText, sizeof TipText);
    info->lpszText = TipText;
    return true;
}

void TooltipGone() { Tooltip = nullptr; }

}  // namespace side_view_window
