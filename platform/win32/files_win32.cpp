// Files, the clipboard, the file dialogs and the Unicode dialogs over Win32. Paths and
// texts arrive as UTF-8 and go to the system as UTF-16, so that any file name works;
// every call used here exists on Windows XP.
// clang-format off
#include <windows.h>
#include <commdlg.h>
// clang-format on

#include <cstring>
#include <ctime>

#include "platform/files.h"
#include "platform/win32/file_replace_win32.h"
#include "platform/win32/win32_shell.h"

namespace {

// Path buffers count UTF-16 units; a path that needs more fails to widen, and the call reports it
// instead of cutting the path.
constexpr int WIDE_PATH = 1024;
constexpr int WIDE_TEXT = 4096;

// UTF-8 to UTF-16, always terminated; false when it does not fit.
bool Widen(const char* text, wchar_t* out, int outSize) {
    out[0] = 0;
    // No text and empty text both widen to an empty string and count as success, so an absent
    // title or folder is no error.
    if (text == nullptr || text[0] == 0) return true;
    int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, out, outSize);
    // MultiByteToWideChar returns 0 when the result does not fit in outSize units; the buffer may
    // then hold a partial conversion, so it is emptied.
    if (n == 0) {
        out[0] = 0;
        return false;
    }
    return true;
}

// UTF-16 to UTF-8, cut at a whole character to fit.
void Narrow(const wchar_t* text, char* out, size_t outSize) {
    if (outSize == 0) return;
    out[0] = 0;
    if (text == nullptr) return;
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, out, static_cast<int>(outSize), nullptr, nullptr);
    // A positive count means the whole text, terminator included, fit.
    if (n > 0) return;
    // Too long: shorten the text until it fits.
    int length = lstrlenW(text);
    while (length > 0) {
        length--;
        // After the cut, text[length] is the first unit left out; if it is a low surrogate, its
        // high half would end the kept text, so that is dropped too. Example: "ab" followed by a
        // surrogate pair, length 4 becomes 3, text[3] is the low half, so length becomes 2 and
        // only "ab" is converted.
        if (length > 0 && text[length] >= 0xDC00 && text[length] <= 0xDFFF) length--;
        // Converts exactly length units, with no terminator, into one byte less than the buffer,
        // leaving room for the NUL written after it.
        n = WideCharToMultiByte(CP_UTF8, 0, text, length, out, static_cast<int>(outSize) - 1, nullptr,
                                nullptr);
        if (n > 0) {
            out[n] = 0;
            return;
        }
    }
    // Not even one character fits.
    out[0] = 0;
}

// The system's text for error in UTF-8, trailing line ends, blanks and periods removed; "system
// error N" when the system has no text for it.
void SystemMessage(DWORD error, char* message, size_t messageSize) {
    if (message == nullptr || messageSize == 0) return;
    wchar_t text[256] = {};
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                             text, 256, nullptr);
    while (n > 0 &&
           (text[n - 1] == L'\r' || text[n - 1] == L'\n' || text[n - 1] == L' ' || text[n - 1] == L'.'))
        text[--n] = 0;
    if (n == 0) {
        char fallback[32];
        wsprintfA(fallback, "system error %lu", error);
        lstrcpynA(message, fallback, static_cast<int>(messageSize));
        return;
    }
    Narrow(text, message, messageSize);
}

// Pairs of display name and pattern, each ended by NUL; the literal's own terminator adds the
// second NUL that ends the list.
const wchar_t FILTER[] = L"Nimbrel weather (*.nwx)\0*.nwx\0All files (*.*)\0*.*\0";

// Runs the open or save dialog and puts the chosen path in out as UTF-8; false on Cancel, on a
// dialog error, or when the path narrows to nothing.
bool Choose(bool save, WindowHandle owner, const char* title, const char* folder, const char* suggested,
            char* out, size_t outSize) {
    wchar_t path[WIDE_PATH] = {};
    wchar_t directory[WIDE_PATH] = {};
    wchar_t caption[128] = {};
    // A folder or title that does not fit is left out, and the dialog uses its own starting folder
    // or caption.
    if (!Widen(folder, directory, WIDE_PATH)) directory[0] = 0;
    Widen(title, caption, 128);
    // lpstrFile is both the starting name and where the dialog writes its answer, so only a save
    // starts with a name.
    if (save && !Widen(suggested, path, WIDE_PATH)) path[0] = 0;
    OPENFILENAMEW dialog = {};
    // The size of the structure as Windows XP knows it, without the later fields.
    dialog.lStructSize = OPENFILENAME_SIZE_VERSION_400W;
    dialog.hwndOwner = AsWindow(owner);
    dialog.lpstrFilter = FILTER;
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = path;
    dialog.nMaxFile = WIDE_PATH;
    dialog.lpstrInitialDir = directory[0] ? directory : nullptr;
    dialog.lpstrTitle = caption[0] ? caption : nullptr;
    // Added when the user types a name without an extension.
    dialog.lpstrDefExt = L"nwx";
    // OFN_NOCHANGEDIR keeps the process's current folder as it was; a save asks before
    // overwriting, an open accepts only an existing file.
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST |
                   (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    if (!(save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog))) return false;
    Narrow(path, out, outSize);
    return out[0] != 0;
}

}  // namespace

bool PlatformChooseOpenFile(WindowHandle owner, const char* title, const char* folder, char* out,
                            size_t outSize) {
    return Choose(false, owner, title, folder, nullptr, out, outSize);
}

bool PlatformChooseSaveFile(WindowHandle owner, const char* title, const char* folder,
                            const char* suggestedName, char* out, size_t outSize) {
    return Choose(true, owner, title, folder, suggestedName, out, outSize);
}

// Reads at most capacity bytes and returns how many, or -1 with the reason in message; a file
// longer than capacity yields capacity bytes and no error.
int64_t PlatformReadFile(const char* path, char* buffer, size_t capacity, char* message, size_t messageSize) {
    wchar_t wide[WIDE_PATH];
    if (!Widen(path, wide, WIDE_PATH)) {
        lstrcpynA(message, "the path is too long", static_cast<int>(messageSize));
        return -1;
    }
    // Sharing only reading makes the open fail while another handle has the file open for writing.
    HANDLE file = CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        SystemMessage(GetLastError(), message, messageSize);
        return -1;
    }
    size_t total = 0;
    bool failed = false;
    while (total < capacity) {
        // ReadFile takes a DWORD count, so the read goes in pieces of at most 1 MiB.
        DWORD chunk = capacity - total > 0x100000 ? 0x100000 : static_cast<DWORD>(capacity - total);
        DWORD read = 0;
        if (!ReadFile(file, buffer + total, chunk, &read, nullptr)) {
            SystemMessage(GetLastError(), message, messageSize);
            failed = true;
            break;
        }
        // A successful read of 0 bytes is the end of the file.
        if (read == 0) break;
        total += read;
    }
    CloseHandle(file);
    return failed ? -1 : static_cast<int64_t>(total);
}

bool PlatformWriteFile(const char* path, const char* data, size_t size, char* message, size_t messageSize) {
    wchar_t wide[WIDE_PATH];
    if (!Widen(path, wide, WIDE_PATH)) {
        lstrcpynA(message, "the path is too long", static_cast<int>(messageSize));
        return false;
    }
    // Never over the old file itself: a save cut short keeps it.
    DWORD error = 0;
    if (ReplaceFileWhole(wide, data, size, &error)) return true;
    SystemMessage(error, message, messageSize);
    return false;
}

bool PlatformSetClipboardText(WindowHandle owner, const char* text) {
    // With no output buffer the call returns the units needed, terminator included.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text ? text : "", -1, nullptr, 0);
    if (length <= 0) return false;
    // Clipboard data must be movable global memory.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(length) * sizeof(wchar_t));
    if (memory == nullptr) return false;
    wchar_t* wide = static_cast<wchar_t*>(GlobalLock(memory));
    if (wide == nullptr) {
        GlobalFree(memory);
        return false;
    }
    MultiByteToWideChar(CP_UTF8, 0, text ? text : "", -1, wide, length);
    GlobalUnlock(memory);
    // Another program may hold the clipboard open; the memory is still ours then and is freed.
    if (!OpenClipboard(AsWindow(owner))) {
        GlobalFree(memory);
        return false;
    }
    // Clears every format on the clipboard and makes owner its owner, which SetClipboardData
    // needs.
    EmptyClipboard();
    // The system owns the memory once it holds it; Windows makes CF_TEXT from it on demand.
    const bool taken = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    CloseClipboard();
    if (!taken) GlobalFree(memory);
    return taken;
}

// A text longer than 255 units leaves the item unchanged; FALSE makes id a command id, not a
// position.
void PlatformSetMenuItemText(WindowHandle window, uint32_t id, const char* text) {
    wchar_t wide[256];
    if (!Widen(text, wide, 256)) return;
    MENUITEMINFOW item = {};
    item.cbSize = sizeof item;
    item.fMask = MIIM_STRING;
    item.dwTypeData = wide;
    SetMenuItemInfoW(GetMenu(AsWindow(window)), id, FALSE, &item);
}

void PlatformPostCommand(WindowHandle window, uint32_t id) {
    // Posted rather than sent, so the command runs after the current message is done; a zero high
    // word in wParam and lParam 0 mark it as coming from a menu.
    PostMessageW(AsWindow(window), WM_COMMAND, static_cast<WPARAM>(id), 0);
}

// Seconds since the Unix epoch, from the C runtime's clock.
int64_t PlatformUnixTime() { return static_cast<int64_t>(std::time(nullptr)); }

// ---- Dialogs of Unicode texts ------------------------------------------------------

namespace {

// Lives on PlatformRunTextDialog's stack for the whole modal run; the procedure finds it through
// DWLP_USER.
struct RunningTextDialog {
    const TextDialogHooks* Hooks;
    void* Context;
};

INT_PTR CALLBACK TextDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    // Messages before WM_INITDIALOG arrive with DWLP_USER still 0, so running is null then and
    // each branch checks it.
    RunningTextDialog* running = reinterpret_cast<RunningTextDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG:
            SetWindowLongPtrW(dialog, DWLP_USER, lparam);
            running = reinterpret_cast<RunningTextDialog*>(lparam);
            if (running && running->Hooks->Open) running->Hooks->Open(AsHandle(dialog), running->Context);
            return TRUE;
        case WM_COMMAND: {
            const int id = LOWORD(wparam);
            const int code = HIWORD(wparam);
            if (id == IDOK) {
                // An Accept hook that returns false keeps the dialog open, as when a field still
                // needs correcting.
                if (running && running->Hooks->Accept &&
                    !running->Hooks->Accept(AsHandle(dialog), running->Context))
                    return TRUE;
                EndDialog(dialog, PLATFORM_DIALOG_OK);
                return TRUE;
            }
            if (id == IDCANCEL) {
                EndDialog(dialog, PLATFORM_DIALOG_CANCEL);
                return TRUE;
            }
            // Edits and clicks of any other control go to the Changed hook; FALSE still lets the
            // dialog's default handling run.
            if (running && running->Hooks->Changed && (code == EN_CHANGE || code == BN_CLICKED))
                running->Hooks->Changed(AsHandle(dialog), id, running->Context);
            return FALSE;
        }
        default:
            return FALSE;
    }
}

}  // namespace

int PlatformRunTextDialog(const char* templateName, WindowHandle owner, const TextDialogHooks& hooks,
                          void* context) {
    wchar_t name[64];
    // A template name over 63 units is not looked up at all.
    if (!Widen(templateName, name, 64)) return PLATFORM_DIALOG_NOT_SHOWN;
    RunningTextDialog running = {&hooks, context};
    INT_PTR result = DialogBoxParamW(ProgramInstance, name, AsWindow(owner), TextDialogProc,
                                     reinterpret_cast<LPARAM>(&running));
    if (result == PLATFORM_DIALOG_OK) return PLATFORM_DIALOG_OK;
    // DialogBoxParam returns -1 when the dialog could not be created.
    if (result == -1) return PLATFORM_DIALOG_NOT_SHOWN;
    return PLATFORM_DIALOG_CANCEL;
}

void PlatformSetItemText(DialogHandle dialog, int32_t controlId, const char* text) {
    wchar_t wide[WIDE_TEXT];
    // A text that does not fit clears the item rather than showing part of it.
    if (!Widen(text, wide, WIDE_TEXT)) wide[0] = 0;
    SetDlgItemTextW(AsWindow(dialog), controlId, wide);
}

void PlatformGetItemText(DialogHandle dialog, int32_t controlId, char* out, size_t outSize) {
    if (outSize == 0) return;
    wchar_t wide[WIDE_TEXT] = {};
    // Longer texts are cut to WIDE_TEXT - 1 units, then narrowed to fit out.
    GetDlgItemTextW(AsWindow(dialog), controlId, wide, WIDE_TEXT);
    Narrow(wide, out, outSize);
}

void PlatformEnableItem(DialogHandle dialog, int32_t controlId, bool enabled) {
    HWND item = GetDlgItem(AsWindow(dialog), controlId);
    // An id with no control in the dialog is ignored.
    if (item) EnableWindow(item, enabled ? TRUE : FALSE);
}

void PlatformCheckItem(DialogHandle dialog, int32_t controlId, bool checked) {
    CheckDlgButton(AsWindow(dialog), controlId, checked ? BST_CHECKED : BST_UNCHECKED);
}

bool PlatformItemChecked(DialogHandle dialog, int32_t controlId) {
    return IsDlgButtonChecked(AsWindow(dialog), controlId) == BST_CHECKED;
}
