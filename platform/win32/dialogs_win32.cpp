// The edit dialogs on Win32: the modal run over the main window, the placement by the
// list that follows the edited one, the field services, the dialog brush and colours.
#include <windows.h>

#include "display/screen_geometry.h"
#include "platform/dialog.h"
#include "platform/win32/dialog_background.h"
#include "platform/win32/screen_win32.h"
#include "platform/win32/win32_shell.h"

namespace {

struct RunningDialog {
    const DialogHooks* Hooks;
    void* Context;
    HWND Owner;
    HWND PlaceBy;
    // Set by the OK button only. DialogBoxParam also returns IDOK when a WM_QUIT ends the
    // dialog's loop (its result starts as IDOK), though nothing was read then.
    bool Accepted;
};

// Only one edit dialog is open at a time.
struct EditDialogState {
    RunningDialog* Active = nullptr;
    DialogBackground Background;
};
EditDialogState EditDialog;

// The template's position counts from the owner's client area; move it by the offset of
// placeBy's client area, and keep the whole dialog inside the work area of the monitor that
// holds the owner (the main window), wherever that monitor lies. Both offsets are in the
// pixels of the window's DPI, as the dialog's own units are.
void PlaceDialog(HWND dialog, HWND owner, HWND placeBy) {
    RECT box;
    if (!GetWindowRect(dialog, &box)) return;
    POINT ownerOrigin = {0, 0};
    POINT placeOrigin = {0, 0};
    if (owner) ClientToScreen(owner, &ownerOrigin);
    if (placeBy && placeBy != owner)
        ClientToScreen(placeBy, &placeOrigin);
    else
        placeOrigin = ownerOrigin;
    int32_t x = box.left + placeOrigin.x - ownerOrigin.x;
    int32_t y = box.top + placeOrigin.y - ownerOrigin.y;
    RECT work;
    if (WorkAreaOfWindow(owner ? owner : dialog, &work))
        KeepInsideArea({work.left, work.top, work.right, work.bottom}, box.right - box.left,
                       box.bottom - box.top, &x, &y);
    SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

INT_PTR CALLBACK EditDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG: {
            RunningDialog* running = reinterpret_cast<RunningDialog*>(lparam);
            EditDialog.Active = running;
            DialogBackgroundCreate(EditDialog.Background);
            if (running) {
                PlaceDialog(dialog, running->Owner, running->PlaceBy);
                if (running->Hooks->Open) running->Hooks->Open(AsHandle(dialog), running->Context);
            }
            return TRUE;
        }
        case WM_COMMAND:
            switch (LOWORD(wparam)) {
                case IDOK: {
                    RunningDialog* running = EditDialog.Active;
                    if (running) {
                        if (running->Hooks->Accept)
                            running->Hooks->Accept(AsHandle(dialog), running->Context);
                        running->Accepted = true;
                    }
                    EndDialog(dialog, PLATFORM_DIALOG_OK);
                    return TRUE;
                }
                case IDCANCEL:
                    DialogBackgroundDelete(EditDialog.Background);
                    EndDialog(dialog, PLATFORM_DIALOG_CANCEL);
                    return TRUE;
                default:
                    return FALSE;
            }
        case WM_CTLCOLORSTATIC:
            return DialogBackgroundStaticColours(EditDialog.Background, dialog,
                                                 reinterpret_cast<HDC>(wparam));
        case WM_SYSCOLORCHANGE:
            if (EditDialog.Background.Brush) DialogBackgroundCreate(EditDialog.Background);
            return FALSE;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            BeginPaint(dialog, &paint);
            EndPaint(dialog, &paint);
            return FALSE;
        }
        case WM_DESTROY:
            DialogBackgroundDelete(EditDialog.Background);
            return FALSE;
        default:
            return FALSE;
    }
}

int PlatformRunDialog(const char* templateName, WindowHandle owner, WindowHandle placeBy,
                      const DialogHooks& hooks, void* context) {
    if (!templateName) return PLATFORM_DIALOG_NOT_SHOWN;
    RunningDialog running = {&hooks, context, AsWindow(owner), AsWindow(placeBy), false};
    INT_PTR result = DialogBoxParamA(ProgramInstance, templateName, AsWindow(owner), EditDialogProc,
                                     reinterpret_cast<LPARAM>(&running));
    EditDialog.Active = nullptr;
    DialogBackgroundDelete(EditDialog.Background);
    // Only the OK button accepts; every other ending, a WM_QUIT or the owner's end
    // included, counts as Cancel.
    if (result == PLATFORM_DIALOG_OK && running.Accepted) return PLATFORM_DIALOG_OK;
    // -1 (no dialog), or 0 for an owner that is no window: nothing was shown.
    if (result == -1) return PLATFORM_DIALOG_NOT_SHOWN;
    return PLATFORM_DIALOG_CANCEL;
}

void PlatformGetFieldText(DialogHandle dialog, int32_t controlId, char* out, int outSize) {
    if (outSize <= 0) return;
    out[0] = 0;
    GetDlgItemTextA(AsWindow(dialog), controlId, out, outSize);
    out[outSize - 1] = 0;
}

void PlatformSetFieldText(DialogHandle dialog, int32_t controlId, const char* text) {
    SetDlgItemTextA(AsWindow(dialog), controlId, text ? text : "");
}

void PlatformLockField(DialogHandle dialog, int32_t controlId) {
    HWND field = GetDlgItem(AsWindow(dialog), controlId);
    if (!field) return;
    SendMessageA(field, EM_SETREADONLY, TRUE, 0);
    EnableWindow(field, FALSE);
}

void PlatformSetCaption(DialogHandle dialog, const char* text) {
    SetWindowTextA(AsWindow(dialog), text ? text : "");
}

void PlatformGetCaption(DialogHandle dialog, char* out, int outSize) {
    if (outSize <= 0) return;
    out[0] = 0;
    GetWindowTextA(AsWindow(dialog), out, outSize);
    out[outSize - 1] = 0;
}
