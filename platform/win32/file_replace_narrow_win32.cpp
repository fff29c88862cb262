// nimbrel-weather's saves on Windows (platform/file_replace.h): the window's own replace, over a
// path in the system's narrow encoding, with a device written into as it is. A file of its
// own, so that the window's program does not carry it.
#include <windows.h>

#include <cstdio>

#include "platform/file_replace.h"
#include "platform/win32/file_replace_win32.h"

namespace {

// As long as a path the window saves to may be (the new file's name adds to it).
constexpr int MAX_PATH_CHARS = 1024;

// NUL, CON, a COM port, a pipe: nothing to replace. A device's name stays the device in any
// folder and with any extension, so a new file beside it would be the device too.
bool IsDevice(const wchar_t* path) {
    HANDLE file = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool device = GetFileType(file) != FILE_TYPE_DISK;
    CloseHandle(file);
    return device;
}

// A device takes the text straight away; 0 or the error.
DWORD WriteInPlace(const wchar_t* path, const char* data, size_t size) {
    HANDLE file = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return GetLastError();
    DWORD error = 0, written = 0;
    if (size > 0 && (!WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr) || written != size))
        error = GetLastError() != 0 ? GetLastError() : ERROR_WRITE_FAULT;
    CloseHandle(file);
    return error;
}

// "what: the system's text for the error" (its final period and line end left out).
void Explain(char* message, size_t messageSize, const char* what, DWORD error) {
    if (message == nullptr || messageSize == 0) return;
    char reason[200];
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                             reason, sizeof reason, nullptr);
    while (n > 0 &&
           (reason[n - 1] == '\r' || reason[n - 1] == '\n' || reason[n - 1] == ' ' || reason[n - 1] == '.'))
        reason[--n] = 0;
    if (n == 0) std::snprintf(reason, sizeof reason, "system error %lu", static_cast<unsigned long>(error));
    std::snprintf(message, messageSize, "%s: %s", what, reason);
}

}  // namespace

bool PlatformReplaceFileWhole(const char* path, const char* data, size_t size, char* message,
                              size_t messageSize) {
    wchar_t wide[MAX_PATH_CHARS];
    if (MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH_CHARS) <= 0) {
        Explain(message, messageSize, "cannot create the file", ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    DWORD error = 0;
    if (IsDevice(wide)) {
        error = WriteInPlace(wide, data, size);
        if (error != 0) Explain(message, messageSize, "cannot write the file", error);
        return error == 0;
    }
    ReplaceStep step;
    if (ReplaceFileWhole(wide, data, size, &error, &step)) return true;
    Explain(message, messageSize,
            step == REPLACE_MOVING ? "cannot replace the file" : "cannot write the file", error);
    return false;
}
