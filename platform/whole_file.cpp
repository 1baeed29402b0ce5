#include "platform/whole_file.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace rivure {

namespace {

std::string cannotWrite(const std::string& path, int errorNumber) {
    return "cannot write " + path + ": " + std::strerror(errorNumber);
}

// A name of our own in the target's directory. It does not grow with the
// target's name, so a name as long as the file system allows can be written.
std::string temporaryNameBeside(const std::string& path, int attempt) {
    static std::atomic<unsigned> counter{0};
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
#ifdef _WIN32
    const unsigned long process = GetCurrentProcessId();
#else
    const unsigned long process = static_cast<unsigned long>(getpid());
#endif
    const std::string name = "rivure-" + std::to_string(process) + "-" +
                             std::to_string(static_cast<unsigned long long>(ticks) % 1000000) +
                             "-" + std::to_string(counter++) + "-" + std::to_string(attempt) +
                             ".tmp";
#ifdef _WIN32
    const std::size_t separator = path.find_last_of("\\/:");
#else
    const std::size_t separator = path.rfind('/');
#endif
    return (separator == std::string::npos ? std::string() : path.substr(0, separator + 1)) + name;
}

// A new file opened for binary writing, or nothing with errno set (EEXIST
// when the name is taken).
std::FILE* createNewFile(const std::string& path) {
#ifdef _WIN32
    // msvcrt's fopen ignores "x"; only _open creates exclusively.
    const int descriptor =
        _open(path.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (descriptor < 0)
        return nullptr;
    std::FILE* file = _fdopen(descriptor, "wb");
    if (file == nullptr) {
        const int failure = errno;
        _close(descriptor);
        _unlink(path.c_str());
        errno = failure;
    }
    return file;
#else
    return std::fopen(path.c_str(), "wbx");
#endif
}

bool flushToDisk(std::FILE* file) {
#ifdef _WIN32
    return _commit(_fileno(file)) == 0;
#else
    return fsync(fileno(file)) == 0 ||
           errno == EINVAL; // EINVAL: the file cannot be synced (a pipe, /dev/full)
#endif
}

bool replaceFile(const std::string& from, const std::string& to) {
#ifdef _WIN32
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    // The reason in errno, as the other steps report theirs.
    switch (GetLastError()) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        errno = EACCES;
        break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        errno = ENOENT;
        break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        errno = ENOSPC;
        break;
    default:
        errno = EIO;
    }
    return false;
#else
    return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

// Writes bytes into a new temporary file beside path, checking every write,
// the flush and the close. On failure nothing is left behind and errno-style
// failure tells why.
bool writeTemporaryBeside(const std::string& path, std::string_view bytes, bool keepMode,
                          std::string& temporary, int& failure) {
    std::FILE* file = nullptr;
    for (int attempt = 0; attempt < 100 && file == nullptr; ++attempt) {
        temporary = temporaryNameBeside(path, attempt);
        file = createNewFile(temporary);
        if (file == nullptr && errno != EEXIST) {
            failure = errno;
            return false;
        }
    }
    if (file == nullptr) {
        failure = EEXIST;
        return false;
    }

#ifndef _WIN32
    // A replaced file keeps its permissions.
    struct stat existing {};
    if (keepMode && stat(path.c_str(), &existing) == 0)
        fchmod(fileno(file), existing.st_mode & 07777);
#else
    (void)keepMode;
#endif

    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    written = written && std::fflush(file) == 0 && flushToDisk(file);
    failure = written ? 0 : errno;
    if (std::fclose(file) != 0 && written) {
        written = false;
        failure = errno;
    }
    if (!written) {
        std::remove(temporary.c_str());
        if (failure == 0)
            failure = EIO;
    }
    return written;
}

// Moves from to to unless to exists.
bool moveWithoutReplacing(const std::string& from, const std::string& to, int& failure) {
#ifdef _WIN32
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != 0)
        return true;
    failure = GetLastError() == ERROR_ALREADY_EXISTS || GetLastError() == ERROR_FILE_EXISTS ? EEXIST
                                                                                            : EIO;
    return false;
#else
    if (link(from.c_str(), to.c_str()) == 0) {
        std::remove(from.c_str());
        return true;
    }
    failure = errno;
    if (failure != EPERM && failure != EOPNOTSUPP && failure != ENOSYS)
        return false;
    // A file system without hard links (FAT): check, then rename.
    struct stat existing {};
    if (lstat(to.c_str(), &existing) == 0) {
        failure = EEXIST;
        return false;
    }
    if (std::rename(from.c_str(), to.c_str()) == 0)
        return true;
    failure = errno;
    return false;
#endif
}

} // namespace

bool writeFileWhole(const std::string& path, std::string_view bytes, std::string& error) {
    std::string temporary;
    int failure = 0;
    if (!writeTemporaryBeside(path, bytes, true, temporary, failure)) {
        error = cannotWrite(path, failure);
        return false;
    }
    if (!replaceFile(temporary, path)) {
        failure = errno != 0 ? errno : EIO;
        std::remove(temporary.c_str());
        error = cannotWrite(path, failure);
        return false;
    }
    return true;
}

bool createFileWhole(const std::string& path, std::string_view bytes, std::string& error) {
    std::string temporary;
    int failure = 0;
    if (!writeTemporaryBeside(path, bytes, false, temporary, failure)) {
        error = cannotWrite(path, failure);
        return false;
    }
    if (!moveWithoutReplacing(temporary, path, failure)) {
        std::remove(temporary.c_str());
        error = cannotWrite(path, failure);
        return false;
    }
    return true;
}

} // namespace rivure
