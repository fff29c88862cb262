// The new text goes to "<file>.<process id>.tmp" beside the file it replaces: in the same
// folder, so that putting it in place is a rename within one file system, never a copy,
// and named by the process, so that two saves of the same file never share one.
#include "cli/file_replace.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#endif

namespace {

constexpr size_t PATH_CAPACITY = 4096;
#ifndef _WIN32
static_assert(PATH_MAX <= PATH_CAPACITY, "realpath writes up to PATH_MAX bytes");
#endif

void Explain(char* message, size_t messageSize, const char* what, const char* reason) {
    if (message != nullptr && messageSize > 0) std::snprintf(message, messageSize, "%s: %s", what, reason);
}

void ExplainErrno(char* message, size_t messageSize, const char* what, int error) {
    Explain(message, messageSize, what, std::strerror(error != 0 ? error : EIO));
}

// 0 when every byte reached the file (and with toDisk the disk itself), else the errno.
int WriteAndClose(std::FILE* file, const char* data, size_t size, bool toDisk) {
    errno = 0;
    int error = 0;
    if (std::fwrite(data, 1, size, file) != size || std::fflush(file) != 0) {
        error = errno != 0 ? errno : EIO;
    } else if (toDisk) {
#ifdef _WIN32
        if (_commit(_fileno(file)) != 0) error = errno != 0 ? errno : EIO;
#else
        if (fsync(fileno(file)) != 0) error = errno != 0 ? errno : EIO;
#endif
    }
    errno = 0;
    if (std::fclose(file) != 0 && error == 0) error = errno != 0 ? errno : EIO;
    return error;
}

// A device or a pipe has no old content to keep, and cannot be renamed over: it takes the
// text straight away.
bool WriteInPlace(const char* path, const char* data, size_t size, char* message, size_t messageSize) {
    errno = 0;
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        ExplainErrno(message, messageSize, "cannot create the file", errno);
        return false;
    }
    const int error = WriteAndClose(file, data, size, false);
    if (error != 0) ExplainErrno(message, messageSize, "cannot write the file", error);
    return error == 0;
}

#ifdef _WIN32

// Another program (a virus scanner) that opens the new file as soon as it is closed makes
// the move fail for a moment.
constexpr int REPLACE_TRIES = 10;
constexpr DWORD REPLACE_RETRY_MS = 50;

bool MoveOver(const char* fresh, const char* target, char* message, size_t messageSize) {
    for (int tries = 1;; tries++) {
        if (MoveFileExA(fresh, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
        const DWORD error = GetLastError();
        const bool passing =
            error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION;
        if (!passing || tries == REPLACE_TRIES) {
            char reason[200];
            DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                     error, 0, reason, sizeof reason, nullptr);
            while (n > 0 && (reason[n - 1] == '\r' || reason[n - 1] == '\n' || reason[n - 1] == ' ' ||
                             reason[n - 1] == '.'))
                reason[--n] = 0;
            if (n == 0)
                std::snprintf(reason, sizeof reason, "system error %lu", static_cast<unsigned long>(error));
            Explain(message, messageSize, "cannot replace the file", reason);
            return false;
        }
        Sleep(REPLACE_RETRY_MS);
    }
}

// NUL, CON, a COM port, a pipe: nothing to replace. A device's name stays the device in any
// folder and with any extension, so a new file beside it would be the device too.
bool IsDevice(const char* path) {
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool device = GetFileType(file) != FILE_TYPE_DISK;
    CloseHandle(file);
    return device;
}

#else

// The rename is kept by the folder: flushed too, it survives a power cut. A folder that
// cannot be flushed changes nothing about the file being in place.
void FlushFolderOf(const char* target) {
    char folder[PATH_CAPACITY];
    std::snprintf(folder, sizeof folder, "%s", target);
    char* slash = std::strrchr(folder, '/');
    if (slash == nullptr)
        std::snprintf(folder, sizeof folder, ".");
    else
        slash[slash == folder ? 1 : 0] = 0;
    const int descriptor = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    fsync(descriptor);
    close(descriptor);
}

bool MoveOver(const char* fresh, const char* target, char* message, size_t messageSize) {
    if (std::rename(fresh, target) != 0) {
        ExplainErrno(message, messageSize, "cannot replace the file", errno);
        return false;
    }
    FlushFolderOf(target);
    return true;
}

#endif

}  // namespace

bool ReplaceFileWhole(const char* path, const char* data, size_t size, char* message, size_t messageSize) {
    char target[PATH_CAPACITY];
#ifdef _WIN32
    if (IsDevice(path)) return WriteInPlace(path, data, size, message, messageSize);
    const int copied = std::snprintf(target, sizeof target, "%s", path);
    if (copied < 0 || static_cast<size_t>(copied) >= sizeof target) {
        Explain(message, messageSize, "cannot create the file", "the path is too long");
        return false;
    }
#else
    struct stat old;
    const bool exists = stat(path, &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) return WriteInPlace(path, data, size, message, messageSize);
    if (exists) {
        // Through any links to the file itself: the links stay.
        if (realpath(path, target) == nullptr) {
            ExplainErrno(message, messageSize, "cannot find the file", errno);
            return false;
        }
    } else {
        const int copied = std::snprintf(target, sizeof target, "%s", path);
        if (copied < 0 || static_cast<size_t>(copied) >= sizeof target) {
            Explain(message, messageSize, "cannot create the file", "the path is too long");
            return false;
        }
    }
#endif
    char fresh[PATH_CAPACITY];
#ifdef _WIN32
    const unsigned long process = GetCurrentProcessId();
#else
    const unsigned long process = static_cast<unsigned long>(getpid());
#endif
    const int length = std::snprintf(fresh, sizeof fresh, "%s.%lu.tmp", target, process);
    if (length < 0 || static_cast<size_t>(length) >= sizeof fresh) {
        Explain(message, messageSize, "cannot create the file", "the path is too long");
        return false;
    }
    errno = 0;
    std::FILE* file = std::fopen(fresh, "wb");
    if (file == nullptr) {
        ExplainErrno(message, messageSize, "cannot create the file", errno);
        return false;
    }
#ifndef _WIN32
    // The replaced file's permissions rather than a new file's; the text is kept either way.
    if (exists) fchmod(fileno(file), old.st_mode & 07777);
#endif
    const int error = WriteAndClose(file, data, size, true);
    if (error != 0) {
        std::remove(fresh);
        ExplainErrno(message, messageSize, "cannot write the file", error);
        return false;
    }
    if (!MoveOver(fresh, target, message, messageSize)) {
        std::remove(fresh);
        return false;
    }
    return true;
}
