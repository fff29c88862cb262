// The one way failures reach the user: a warning box titled "Nimbrel Error".
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/kernel.h"

constexpr size_t ERROR_MESSAGE_CAPACITY = 256;  // 255 characters and the terminator
constexpr int MAX_OPEN_ERROR_BOXES = 4;

// The error boxes open now, each running its own message loop. While one is up no refresh
// moves the focus (it would bring the main window over the box), and a failure whose box
// is still open is not reported again. `ErrorBoxes = ErrorBoxState{}` is the state at start.
struct ErrorBoxState {
    int32_t Open = 0;
    char Messages[MAX_OPEN_ERROR_BOXES][ERROR_MESSAGE_CAPACITY] = {};
    // The link's last failure shown: the same one again is not shown until the link has
    // opened in between (the title says it is not connected meanwhile).
    char LastLinkFailure[ERROR_MESSAGE_CAPACITY] = {};
};
extern ErrorBoxState ErrorBoxes;

// "Error %d reported: %s" for a non-zero code, "Error: %s" for 0; cut to fit out.
void FormatErrorMessage(char* out, size_t outSize, int32_t code, const char* text);

// Shows the box owned by owner, then gives the focus back to the current list unless
// Busy. Nothing is shown while a box with the same message is still open.
void ShowError(WindowHandle owner, int32_t code, const char* text);
