// The new file lies in the same folder as the old one, so that putting it in place is a
// rename within one volume, never a copy; it is named by the process, so that two
// Nimbrel windows saving the same file never write into one new file.
#include "platform/win32/file_replace_win32.h"

#include <cwchar>

namespace {

// Another program (a virus scanner, an editor) that holds the file open makes the move
// fail for a moment.
constexpr int REPLACE_TRIES = 10;
constexpr DWORD REPLACE_RETRY_MS = 50;
constexpr size_t FRESH_PATH_CAPACITY = 1100;
constexpr DWORD WRITE_CHUNK = 0x100000;

// "<path>.<process id>.tmp"; false when it does not fit.
bool FreshPathOf(const wchar_t* path, wchar_t* out, size_t outSize) {
    wchar_t digits[16];
    size_t count = 0;
    DWORD id = GetCurrentProcessId();
    do {
        digits[count++] = static_cast<wchar_t>(L'0' + id % 10);
        id /= 10;
    } while (id != 0);
    const wchar_t suffix[] = L".tmp";
    const size_t length = std::wcslen(path);
    if (length + 1 + count + (sizeof suffix / sizeof suffix[0]) > outSize) return false;
    size_t at = 0;
    std::wmemcpy(out, path, length);
    at += length;
    out[at++] = L'.';
    while (count > 0) out[at++] = digits[--count];
    std::wmemcpy(out + at, suffix, sizeof suffix / sizeof suffix[0]);
    return true;
}

// Writes the whole text into a new file and flushes it to the disk; 0 or the error.
DWORD WriteNewFile(const wchar_t* path, const char* data, size_t size) {
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return GetLastError();
    DWORD error = 0;
    size_t total = 0;
    while (error == 0 && total < size) {
        const DWORD chunk = size - total > WRITE_CHUNK ? WRITE_CHUNK : static_cast<DWORD>(size - total);
        DWORD written = 0;
        if (!WriteFile(file, data + total, chunk, &written, nullptr))
            error = GetLastError();
        else if (written == 0)
            error = ERROR_WRITE_FAULT;
        total += written;
    }
    if (error == 0 && !FlushFileBuffers(file)) error = GetLastError();
    if (!CloseHandle(file) && error == 0) error = GetLastError();
    return error;
}

DWORD MoveOver(const wchar_t* fresh, const wchar_t* path) {
    for (int tries = 1;; tries++) {
        if (MoveFileExW(fresh, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
        const DWORD error = GetLastError();
        const bool passing =
            error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION;
        if (!passing || tries == REPLACE_TRIES) return error;
        Sleep(REPLACE_RETRY_MS);
    }
}

bool Replace(const wchar_t* path, const char* data, size_t size, DWORD* error, ReplaceStep* step) {
    *step = REPLACE_WRITING;
    wchar_t fresh[FRESH_PATH_CAPACITY];
    if (!FreshPathOf(path, fresh, FRESH_PATH_CAPACITY)) {
        *error = ERROR_FILENAME_EXCED_RANGE;
        return false;
    }
    *error = WriteNewFile(fresh, data, size);
    if (*error == 0) {
        *step = REPLACE_MOVING;
        *error = MoveOver(fresh, path);
    }
    if (*error == 0) return true;
    DeleteFileW(fresh);
    return false;
}

}  // namespace

bool ReplaceFileWhole(const wchar_t* path, const char* data, size_t size, DWORD* error, ReplaceStep* step) {
    ReplaceStep ignored;
    return Replace(path, data, size, error, step != nullptr ? step : &ignored);
}
