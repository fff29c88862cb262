/*
 * Keeps one solid brush of the system's button-face colour per dialog, made anew by each Create
 * and deleted by Delete, and gives it to static controls along with the matching text colours.
 */
#include "platform/win32/dialog_background.h"

void DialogBackgroundDelete(DialogBackground& background) {
    if (background.Brush) DeleteObject(background.Brush);
    background.Brush = nullptr;
}

void DialogBackgroundCreate(DialogBackground& background) {
    // Deleting first keeps a repeated Create, as on a colour change, from leaking the old brush.
    DialogBackgroundDelete(background);
    background.Brush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
}

INT_PTR DialogBackgroundStaticColours(DialogBackground& background, HWND dialog, HDC context) {
    SetBkColor(context, GetSysColor(COLOR_BTNFACE));
    SetTextColor(context, GetSysColor(COLOR_BTNTEXT));
    if (!background.Brush) return 0;
    UnrealizeObject(background.Brush);
    POINT origin = {0, 0};
    ClientToScreen(dialog, &origin);
    SetBrushOrgEx(context, origin.x, origin.y, nullptr);
    return reinterpret_cast<INT_PTR>(background.Brush);
}
