// The about box on Win32: the box's brush and colours, and the etched panel painted
// through the portable frame geometry.
#include <windows.h>

#include "display/about_box.h"
#include "platform/dialog.h"
#include "platform/win32/dialog_background.h"
#include "platform/win32/win32_shell.h"
#include "resources/dialog_ids.h"

namespace {

// The box's background, held while it is open.
DialogBackground AboutBackground;

struct PanelSurface {
    HDC Context;
    HBRUSH Brushes[3];  // by PanelBrush
};

void FillPanel(void* context, const PanelRect& rect, PanelBrush brush) {
    auto* surface = static_cast<PanelSurface*>(context);
    RECT r = {rect.Left, rect.Top, rect.Right, rect.Bottom};
    if (surface->Brushes[brush]) FillRect(surface->Context, &r, surface->Brushes[brush]);
}

void FramePanel(void* context, const PanelRect& rect, PanelBrush brush) {
    auto* surface = static_cast<PanelSurface*>(context);
    RECT r = {rect.Left, rect.Top, rect.Right, rect.Bottom};
    if (surface->Brushes[brush]) FrameRect(surface->Context, &r, surface->Brushes[brush]);
}

void PaintPanel(WPARAM controlId, const DRAWITEMSTRUCT* item, HBRUSH fill) {
    if (!item || (controlId & 0xFFFF) != IDC_ABOUT_PANEL || !(item->itemAction & ODA_DRAWENTIRE)) return;
    // The frame brushes take the colours of this moment.
    PanelSurface surface = {item->hDC,
                            {fill, CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW)),
                             CreateSolidBrush(GetSysColor(COLOR_BTNHIGHLIGHT))}};
    const RECT& r = item->rcItem;
    DrawFramedPanel(controlId, true, {r.left, r.top, r.right, r.bottom}, {FillPanel, FramePanel, &surface});
    DeleteObject(surface.Brushes[PANEL_BRUSH_SHADOW]);
    DeleteObject(surface.Brushes[PANEL_BRUSH_HIGHLIGHT]);
}

}  // namespace

INT_PTR CALLBACK AboutDialogProc(HWND box, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG: {
            DialogBackgroundCreate(AboutBackground);
            SetWindowTextA(box, "Nimbrel");
            // The panel covers the whole box: keep it beneath the texts and the button,
            // and let it paint only around them.
            HWND panel = GetDlgItem(box, IDC_ABOUT_PANEL);
            if (panel) {
                SetWindowLongPtrA(panel, GWL_STYLE, GetWindowLongPtrA(panel, GWL_STYLE) | WS_CLIPSIBLINGS);
                SetWindowPos(panel, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            }
            return TRUE;
        }
        case WM_COMMAND:
            // Escape and the close box send IDCANCEL: the box stays open.
            if (LOWORD(wparam) != IDOK) return FALSE;
            // The caller gives the focus back to the current list once the box has ended.
            DialogBackgroundDelete(AboutBackground);
            EndDialog(box, 1);
            return TRUE;
        case WM_CTLCOLORSTATIC:
            return DialogBackgroundStaticColours(AboutBackground, box, reinterpret_cast<HDC>(wparam));
        case WM_DRAWITEM:
            PaintPanel(wparam, reinterpret_cast<const DRAWITEMSTRUCT*>(lparam), AboutBackground.Brush);
            return FALSE;
        case WM_SYSCOLORCHANGE:
            DialogBackgroundCreate(AboutBackground);
            return FALSE;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            BeginPaint(box, &paint);
            EndPaint(box, &paint);
            return FALSE;
        }
        case WM_DESTROY:
            DialogBackgroundDelete(AboutBackground);
            return FALSE;
        default:
            return FALSE;
    }
}

void PlatformRunAboutBox(WindowHandle owner) {
    DialogBoxParamA(ProgramInstance, "AboutBox", AsWindow(owner), AboutDialogProc, 0);
}
