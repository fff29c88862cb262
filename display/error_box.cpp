#include "display/error_box.h"

#include <cstdio>
#include <cstring>

#include "display/shell.h"
#include "display/weather_lists.h"
#include "platform/ui.h"

ErrorBoxState ErrorBoxes;

void FormatErrorMessage(char* out, size_t outSize, int32_t code, const char* text) {
    if (out == nullptr || outSize == 0) return;
    if (outSize > ERROR_MESSAGE_CAPACITY) outSize = ERROR_MESSAGE_CAPACITY;
    if (text == nullptr) text = "";
    // snprintf cuts at outSize - 1 characters and always terminates.
    if (code != 0)
        std::snprintf(out, outSize, "Error %d reported: %s", static_cast<int>(code), text);
    else
        std::snprintf(out, outSize, "Error: %s", text);
}

static bool AlreadyShown(const char* message) {
    for (int32_t i = 0; i < ErrorBoxes.Open && i < MAX_OPEN_ERROR_BOXES; i++)
        if (std::strcmp(ErrorBoxes.Messages[i], message) == 0) return true;
    return false;
}

void ShowError(WindowHandle owner, int32_t code, const char* text) {
    char message[ERROR_MESSAGE_CAPACITY];
    FormatErrorMessage(message, sizeof message, code, text);
    // Ticks run inside the box's own loop and may meet the same failure again.
    if (AlreadyShown(message)) return;

    const int32_t slot = ErrorBoxes.Open;
    if (slot < MAX_OPEN_ERROR_BOXES) std::memcpy(ErrorBoxes.Messages[slot], message, sizeof message);
    ErrorBoxes.Open++;
    PlatformMessageBox(owner, message, "Nimbrel Error", PLATFORM_MB_OK | PLATFORM_MB_ICONEXCLAMATION);
    ErrorBoxes.Open--;
    if (slot < MAX_OPEN_ERROR_BOXES) ErrorBoxes.Messages[slot][0] = 0;

    // The box took the keyboard focus; hand it back to the list the user worked in.
    // Busy is read only now: a refresh may have started during the box's own loop.
    if (!IsListKind(Shell.CurrentList) || Shell.Busy || ErrorBoxes.Open > 0) return;
    FocusListRow(Shell.CurrentList);
}
