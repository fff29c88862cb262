// Files, the clipboard and the Unicode texts of the window: what keeping and restoring
// weather needs of the system. Every text and path crossing this interface is UTF-8, so
// that a file name outside the ANSI code page travels whole; the Win32 side converts to
// and from UTF-16. The product links win32/files_win32.cpp, the tests a fake.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dialog.h"
#include "platform/kernel.h"

// Room for a full path in UTF-8: MAX_PATH UTF-16 units, three bytes each at most.
constexpr size_t FILE_PATH_CAPACITY = 800;

// The standard Open and Save As dialogs, filtered to "Nimbrel weather (*.nwx)", modal over
// owner and starting in folder (empty: the system's choice). True with the chosen path in
// out; false when the user cancelled or the dialog could not be shown. suggestedName is
// the Save dialog's file name to start with.
bool PlatformChooseOpenFile(WindowHandle owner, const char* title, const char* folder, char* out,
                            size_t outSize);
bool PlatformChooseSaveFile(WindowHandle owner, const char* title, const char* folder,
                            const char* suggestedName, char* out, size_t outSize);

// Reads the whole file into buffer. Returns the bytes read, or -1 when it cannot be opened
// or read (message: why, in words). A file larger than capacity fills it and returns
// capacity: the caller sees that it is too large.
int64_t PlatformReadFile(const char* path, char* buffer, size_t capacity, char* message, size_t messageSize);
// Writes size bytes as the whole new content of the file; false with the reason.
bool PlatformWriteFile(const char* path, const char* data, size_t size, char* message, size_t messageSize);

// Puts the text on the clipboard as Unicode text, owned by owner; false when the
// clipboard could not be had.
bool PlatformSetClipboardText(WindowHandle owner, const char* text);

// A menu item's text (with its '&' and its "\t" shortcut).
void PlatformSetMenuItemText(WindowHandle window, uint32_t id, const char* text);

// Posts a menu command to the window: it runs once the message loop takes it.
void PlatformPostCommand(WindowHandle window, uint32_t id);

// Seconds since 1970-01-01 00:00 UTC, from the system clock.
int64_t PlatformUnixTime();

// ---- Dialogs of Unicode texts (the Open confirmation, Set from METAR) ----------------

// What such a dialog does with its fields. Changed is told of every edit of a field's
// text (also those the program makes). Accept runs on OK: false keeps the dialog open.
struct TextDialogHooks {
    void (*Open)(DialogHandle dialog, void* context);
    void (*Changed)(DialogHandle dialog, int32_t controlId, void* context);
    bool (*Accept)(DialogHandle dialog, void* context);
};

// Runs the named template modally over owner; PLATFORM_DIALOG_OK, PLATFORM_DIALOG_CANCEL
// or PLATFORM_DIALOG_NOT_SHOWN.
int PlatformRunTextDialog(const char* templateName, WindowHandle owner, const TextDialogHooks& hooks,
                          void* context);
void PlatformSetItemText(DialogHandle dialog, int32_t controlId, const char* text);
// Copies the item's text into out (always terminated, cut at a whole character).
void PlatformGetItemText(DialogHandle dialog, int32_t controlId, char* out, size_t outSize);
void PlatformEnableItem(DialogHandle dialog, int32_t controlId, bool enabled);
void PlatformCheckItem(DialogHandle dialog, int32_t controlId, bool checked);
bool PlatformItemChecked(DialogHandle dialog, int32_t controlId);
