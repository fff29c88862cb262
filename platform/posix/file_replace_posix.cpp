// Replacing a file whole on Linux (see platform/file_replace.h): a rename within the folder,
// the folder flushed so that the rename survives a power cut.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/file_replace.h"

namespace {

constexpr size_t PATH_CAPACITY = 4096;
static_assert(PATH_MAX <= PATH_CAPACITY, "realpath writes up to PATH_MAX bytes");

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
    if (std::fwrite(data, 1, size, file) != size || std::fflush(file) != 0)
        error = errno != 0 ? errno : EIO;
    else if (toDisk && fsync(fileno(file)) != 0)
        error = errno != 0 ? errno : EIO;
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

// The file to replace: through any links to the file itself, so the links stay.
bool TargetOf(const char* path, bool exists, char (&target)[PATH_CAPACITY], char* message,
              size_t messageSize) {
    if (exists) {
        if (realpath(path, target) != nullptr) return true;
        ExplainErrno(message, messageSize, "cannot find the file", errno);
        return false;
    }
    const int copied = std::snprintf(target, sizeof target, "%s", path);
    if (copied >= 0 && static_cast<size_t>(copied) < sizeof target) return true;
    Explain(message, messageSize, "cannot create the file", "the path is too long");
    return false;
}

}  // namespace

bool PlatformReplaceFileWhole(const char* path, const char* data, size_t size, char* message,
                              size_t messageSize) {
    struct stat old;
    const bool exists = stat(path, &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) return WriteInPlace(path, data, size, message, messageSize);
    char target[PATH_CAPACITY];
    if (!TargetOf(path, exists, target, message, messageSize)) return false;
    char fresh[PATH_CAPACITY];
    const int length =
        std::snprintf(fresh, sizeof fresh, "%s.%lu.tmp", target, static_cast<unsigned long>(getpid()));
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
    // The replaced file's permissions rather than a new file's; the text is kept either way.
    if (exists) fchmod(fileno(file), old.st_mode & 07777);
    const int error = WriteAndClose(file, data, size, true);
    if (error != 0) {
        std::remove(fresh);
        ExplainErrno(message, messageSize, "cannot write the file", error);
        return false;
    }
    if (std::rename(fresh, target) != 0) {
        ExplainErrno(message, messageSize, "cannot replace the file", errno);
        std::remove(fresh);
        return false;
    }
    FlushFolderOf(target);
    return true;
}
