// The background every dialog of the program paints with: a brush in the button-face
// colour, created when the dialog opens, made anew when the system colours change, and the
// colours of its static texts and locked fields on that brush.
#pragma once

#include <windows.h>

struct DialogBackground {
    HBRUSH Brush = nullptr;
};

// (Re)creates the brush in the current button-face colour.
void DialogBackgroundCreate(DialogBackground& background);
void DialogBackgroundDelete(DialogBackground& background);
// The answer to WM_CTLCOLORSTATIC: button-face background, button-text text, and the
// brush aligned with the dialog's client origin; 0 while there is no brush.
INT_PTR DialogBackgroundStaticColours(DialogBackground& background, HWND dialog, HDC context);
