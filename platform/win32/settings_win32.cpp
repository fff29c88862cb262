// The settings files on Win32. Paths are UTF-8 in the program and wide-character at the
// system, so a profile folder named in any script is reached (the ANSI calls turn what the
// code page lacks into '?'). The file is read and written whole by our own text functions
// instead of the private-profile calls: those rewrite the file in place, and a second
// Nimbrel closing meanwhile read it half-written and dropped the other programs' sections.
// A rewrite now goes to a new file beside the old one, which then replaces it, all under a
// lock that every Nimbrel process of the session takes.
#include <shlobj.h>
#include <windows.h>

#include <cstring>

#include "display/settings_text.h"
#include "platform/ui.h"
#include "platform/win32/file_replace_win32.h"

namespace {

const wchar_t* const SETTINGS_LOCK_NAME = L"Local\\Nimbrel.Settings";
// At close a rewrite waits for the others; at start a read waits less and then reads anyway.
constexpr DWORD WRITE_LOCK_WAIT_MS = 5000;
constexpr DWORD READ_LOCK_WAIT_MS = 1000;
constexpr int WIDE_PATH_CAPACITY = MAX_PATH + 16;
// A folder of MAX_PATH UTF-16 units in UTF-8: up to three bytes each.
constexpr int UTF8_PATH_CAPACITY = 3 * MAX_PATH + 1;

bool ToWide(const char* utf8, wchar_t* out, int outSize) {
    return utf8 != nullptr && MultiByteToWideChar(CP_UTF8, 0, utf8, -1, out, outSize) > 0;
}

bool ToUtf8(const wchar_t* wide, char* out, int outSize) {
    return WideCharToMultiByte(CP_UTF8, 0, wide, -1, out, outSize, nullptr, nullptr) > 0;
}

// The lock, owned; nullptr when it could not be had within waitMs.
HANDLE TakeSettingsLock(DWORD waitMs) {
    HANDLE lock = CreateMutexW(nullptr, FALSE, SETTINGS_LOCK_NAME);
    if (lock == nullptr) return nullptr;
    const DWORD result = WaitForSingleObject(lock, waitMs);
    // An owner that ended without releasing it left no half-written file behind: the file
    // is only ever replaced whole.
    if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED) return lock;
    CloseHandle(lock);
    return nullptr;
}

void ReleaseSettingsLock(HANDLE lock) {
    ReleaseMutex(lock);
    CloseHandle(lock);
}

// The whole file into text. True with *length 0 when there is no file; false when it
// exists but cannot be read whole (in use, too large), and then must not be replaced.
bool ReadWholeFile(const wchar_t* path, char* text, size_t capacity, size_t* length) {
    *length = 0;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    LARGE_INTEGER size;
    bool whole = GetFileSizeEx(file, &size) && size.QuadPart >= 0 &&
                 static_cast<unsigned long long>(size.QuadPart) <= capacity;
    size_t total = 0;
    while (whole && total < static_cast<size_t>(size.QuadPart)) {
        DWORD got = 0;
        whole =
            ReadFile(file, text + total, static_cast<DWORD>(size.QuadPart - total), &got, nullptr) && got > 0;
        total += got;
    }
    CloseHandle(file);
    *length = whole ? total : 0;
    return whole;
}

bool CopyDirectory(const wchar_t* directory, char* out, int outSize) {
    char utf8[UTF8_PATH_CAPACITY];
    if (!ToUtf8(directory, utf8, sizeof utf8)) return false;
    size_t n = std::strlen(utf8);
    while (n > 0 && (utf8[n - 1] == '\\' || utf8[n - 1] == '/')) n--;
    if (n == 0 || n >= static_cast<size_t>(outSize)) return false;
    std::memcpy(out, utf8, n);
    out[n] = 0;
    return true;
}

}  // namespace

void PlatformReadProfileString(const char* path, const char* section, const char* key, char* out,
                               int outSize) {
    if (outSize <= 0) return;
    out[0] = 0;
    wchar_t widePath[WIDE_PATH_CAPACITY];
    if (!ToWide(path, widePath, WIDE_PATH_CAPACITY)) return;
    // Once, at start: the text on the stack.
    char text[SETTINGS_TEXT_CAPACITY];
    size_t length = 0;
    HANDLE lock = TakeSettingsLock(READ_LOCK_WAIT_MS);
    const bool read = ReadWholeFile(widePath, text, sizeof text, &length);
    if (lock) ReleaseSettingsLock(lock);
    if (read) ReadSettingValue(text, length, section, key, out, static_cast<size_t>(outSize));
}

bool PlatformWriteProfileString(const char* path, const char* section, const char* key, const char* value) {
    wchar_t widePath[WIDE_PATH_CAPACITY];
    if (!ToWide(path, widePath, WIDE_PATH_CAPACITY)) return false;
    HANDLE lock = TakeSettingsLock(WRITE_LOCK_WAIT_MS);
    if (lock == nullptr) return false;
    // Once, at close: both texts on the stack.
    char old[SETTINGS_TEXT_CAPACITY], merged[SETTINGS_TEXT_CAPACITY];
    size_t oldLength = 0, mergedLength = 0;
    DWORD error = 0;
    const bool written =
        ReadWholeFile(widePath, old, sizeof old, &oldLength) &&
        MergeSettingValue(old, oldLength, section, key, value, merged, sizeof merged, &mergedLength) &&
        ReplaceFileWhole(widePath, merged, mergedLength, &error);
    ReleaseSettingsLock(lock);
    return written;
}

bool PlatformFileExists(const char* path) {
    wchar_t widePath[WIDE_PATH_CAPACITY];
    if (!ToWide(path, widePath, WIDE_PATH_CAPACITY)) return false;
    const DWORD attributes = GetFileAttributesW(widePath);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool PlatformEnsureDirectory(const char* path) {
    wchar_t widePath[WIDE_PATH_CAPACITY];
    if (!ToWide(path, widePath, WIDE_PATH_CAPACITY)) return false;
    if (CreateDirectoryW(widePath, nullptr)) return true;
    const DWORD attributes = GetFileAttributesW(widePath);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool PlatformAppDataDirectory(char* out, int outSize) {
    wchar_t path[MAX_PATH];
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path))) return false;
    return CopyDirectory(path, out, outSize);
}

bool PlatformWindowsDirectory(char* out, int outSize) {
    wchar_t path[MAX_PATH];
    const UINT n = GetWindowsDirectoryW(path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return false;
    return CopyDirectory(path, out, outSize);
}
