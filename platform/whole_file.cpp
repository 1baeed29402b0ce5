#include "platform/whole_file.h"

#ifdef __EMSCRIPTEN__
#include "platform/download.h"
#endif

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/xattr.h>
#endif
#endif

namespace rivure {

namespace {

constexpr std::string_view TemporaryPrefix = ".rivure-";
constexpr std::string_view TemporarySuffix = ".tmp";

std::string cannotWrite(const std::string& path, int errorNumber) {
    return "cannot write " + path + ": " + std::strerror(errorNumber);
}

#ifdef _WIN32
constexpr const char* Separators = "\\/:";
#else
constexpr const char* Separators = "/";
#endif

// The directory part of path, with its separator; empty for a bare name.
std::string directoryOf(const std::string& path) {
    const std::size_t separator = path.find_last_of(Separators);
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

// A name of our own in path's directory. It does not grow with the target's
// name, so a name as long as the file system allows can be written.
std::string temporaryNameBeside(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
#ifdef _WIN32
    const unsigned long process = GetCurrentProcessId();
#else
    const unsigned long process = static_cast<unsigned long>(getpid());
#endif
    return directoryOf(path) + std::string(TemporaryPrefix) + std::to_string(process) + "-" +
           std::to_string(static_cast<unsigned long long>(ticks) % 1000000000) + "-" +
           std::to_string(counter++) + std::string(TemporarySuffix);
}

#ifndef _WIN32

// ---- POSIX ----------------------------------------------------------------

std::string cannotWrite(const std::string& path, const std::string& reason) {
    return "cannot write " + path + ": " + reason;
}

std::size_t totalSize(std::span<const std::string_view> pieces) {
    std::size_t size = 0;
    for (const std::string_view piece : pieces)
        size += piece.size();
    return size;
}

bool writeAll(int descriptor, std::span<const std::string_view> pieces) {
    for (const std::string_view piece : pieces) {
        const char* next = piece.data();
        std::size_t left = piece.size();
        while (left > 0) {
            const ssize_t written = ::write(descriptor, next, left);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                if (written == 0)
                    errno = EIO;
                return false;
            }
            next += written;
            left -= static_cast<std::size_t>(written);
        }
    }
    return true;
}

bool syncFile(int descriptor) {
    // EINVAL: a file system that cannot sync; there is nothing more to do.
    return ::fsync(descriptor) == 0 || errno == EINVAL;
}

// The directory's entry for a renamed or linked file survives a power loss
// only once the directory itself is synced.
bool syncDirectoryOf(const std::string& path, int& failure) {
    const std::string directory = directoryOf(path);
    const int descriptor =
        ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        failure = errno;
        return false;
    }
    const bool synced = syncFile(descriptor);
    failure = synced ? 0 : errno;
    ::close(descriptor);
    return synced;
}

// The descriptor of this process that name stands for (/dev/stdout,
// /dev/fd/1, /proc/self/fd/1), if it is one of those names.
std::optional<int> ownDescriptorNamed(const std::string& name) {
    if (name == "/dev/stdin")
        return 0;
    if (name == "/dev/stdout")
        return 1;
    if (name == "/dev/stderr")
        return 2;
    for (const std::string_view prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            name.size() > prefix.size() + 9)
            continue;
        int number = 0;
        for (std::size_t i = prefix.size(); i < name.size(); ++i) {
            if (name[i] < '0' || name[i] > '9')
                return std::nullopt;
            number = number * 10 + (name[i] - '0');
        }
        return number;
    }
    return std::nullopt;
}

// The file that path finally names, following symbolic links: the last name
// of the chain, which need not exist (a link to a file yet to be made). A
// chain that reaches one of the process's own descriptors stops there.
bool followLinks(const std::string& path, std::string& finalPath, std::optional<int>& descriptor,
                 int& failure) {
    std::string current = path;
    for (int links = 0;; ++links) {
        if ((descriptor = ownDescriptorNamed(current)))
            return true;
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0) {
            if (errno != ENOENT) {
                failure = errno;
                return false;
            }
            finalPath = current;
            return true;
        }
        if (!S_ISLNK(info.st_mode)) {
            finalPath = current;
            return true;
        }
        if (links == MaxSymbolicLinks) {
            failure = ELOOP;
            return false;
        }
        std::vector<char> target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) +
                                 1);
        ssize_t length = 0;
        for (;;) {
            length = ::readlink(current.c_str(), target.data(), target.size());
            if (length < 0) {
                failure = errno;
                return false;
            }
            if (static_cast<std::size_t>(length) < target.size())
                break;
            if (target.size() > 65536) {
                failure = ENAMETOOLONG;
                return false;
            }
            target.resize(target.size() * 2);
        }
        const std::string next(target.data(), static_cast<std::size_t>(length));
        current = !next.empty() && next[0] == '/' ? next : directoryOf(current) + next;
    }
}

// Takes a leftover temporary file of an earlier run away, when no running
// process holds its lock. Only files of the caller's own are touched (any
// when root).
void removeIfLeftOver(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return;
    struct stat opened {};
    struct stat named {};
    const uid_t self = ::geteuid();
    if (::fstat(descriptor, &opened) == 0 && S_ISREG(opened.st_mode) &&
        (opened.st_uid == self || self == 0) && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
        named.st_ino == opened.st_ino)
        ::unlink(path.c_str());
    ::close(descriptor);
}

void removeLeftoversBeside(const std::string& path) {
    const std::string directory = directoryOf(path);
    DIR* entries = ::opendir(directory.empty() ? "." : directory.c_str());
    if (entries == nullptr)
        return;
    std::vector<std::string> leftovers;
    while (const dirent* entry = ::readdir(entries))
        if (isTemporaryName(entry->d_name))
            leftovers.push_back(directory + entry->d_name);
    ::closedir(entries);
    for (const std::string& leftover : leftovers)
        removeIfLeftOver(leftover);
}

// A temporary file of our own beside path, created, opened for writing and
// locked for as long as it stays open, so that no other run takes it for a
// leftover.
int createTemporaryBeside(const std::string& path, std::string& temporary, int& failure) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = temporaryNameBeside(path);
        const int descriptor =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0) {
            if (errno == EEXIST)
                continue;
            failure = errno;
            return -1;
        }
        struct stat opened {};
        struct stat named {};
        if (::flock(descriptor, LOCK_EX) == 0 && ::fstat(descriptor, &opened) == 0 &&
            ::lstat(temporary.c_str(), &named) == 0 && named.st_ino == opened.st_ino &&
            named.st_dev == opened.st_dev)
            return descriptor;
        // Another run took it for a leftover between its creation and the lock.
        ::close(descriptor);
    }
    failure = EEXIST;
    return -1;
}

// Gives the temporary file the replaced file's owner, group, permission bits
// and access control list. False, with reason set, when one of them cannot
// be kept.
bool keepAttributes(int descriptor, const std::string& finalPath, const struct stat& existing,
                    std::string& reason) {
    struct stat created {};
    if (::fstat(descriptor, &created) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    if (created.st_uid != existing.st_uid || created.st_gid != existing.st_gid) {
        const uid_t owner = ::geteuid() == 0 ? existing.st_uid : static_cast<uid_t>(-1);
        if (::fchown(descriptor, owner, existing.st_gid) != 0) {
            reason = std::string("cannot keep its owner and group: ") + std::strerror(errno);
            return false;
        }
    }
    // After fchown, which clears the set-user-ID and set-group-ID bits.
    if (::fchmod(descriptor, existing.st_mode & 07777) != 0) {
        reason = std::string("cannot keep its permissions: ") + std::strerror(errno);
        return false;
    }
#ifdef __linux__
    static const char* const acl = "system.posix_acl_access";
    const ssize_t size = ::getxattr(finalPath.c_str(), acl, nullptr, 0);
    if (size > 0) {
        std::vector<char> value(static_cast<std::size_t>(size));
        const ssize_t got = ::getxattr(finalPath.c_str(), acl, value.data(), value.size());
        if (got < 0 ||
            ::fsetxattr(descriptor, acl, value.data(), static_cast<std::size_t>(got), 0) != 0) {
            reason = std::string("cannot keep its access control list: ") + std::strerror(errno);
            return false;
        }
    }
#else
    (void)finalPath;
#endif
    return true;
}

// Writes into what is already there: a device, a pipe, or (LinkedTarget::
// RewriteInPlace) a regular file, which is then cut to the new size.
WriteOutcome writeInPlace(const std::string& path, const std::string& finalPath, bool regular,
                          std::span<const std::string_view> pieces, const WriteRules& rules,
                          std::string& error) {
    if (rules.beforeReplace && !rules.beforeReplace(finalPath, error))
        return WriteOutcome::NotWritten;
    // Without a reader a pipe would block the open for ever; O_NONBLOCK makes
    // it fail at once instead (ENXIO).
    const int descriptor = ::open(finalPath.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC |
                                                         (regular ? O_NOFOLLOW : O_NONBLOCK));
    if (descriptor < 0) {
        error = errno == ENXIO ? cannotWrite(path, "it is a pipe that no program reads")
                               : cannotWrite(path, errno);
        return WriteOutcome::NotWritten;
    }
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (!regular && flags >= 0)
        ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    bool written = writeAll(descriptor, pieces);
    if (written && regular)
        written = ::ftruncate(descriptor, static_cast<off_t>(totalSize(pieces))) == 0 &&
                  syncFile(descriptor);
    int failure = written ? 0 : errno;
    if (::close(descriptor) != 0 && written) {
        written = false;
        failure = errno;
    }
    if (written)
        return WriteOutcome::Written;
    error = cannotWrite(path, failure);
    return WriteOutcome::TargetChanged;
}

// Writes the pieces into a temporary file beside finalPath and renames it
// over finalPath (or, with create, links it there, failing if the name is
// taken). existing is finalPath's status when it exists.
WriteOutcome replaceWhole(const std::string& path, const std::string& finalPath,
                          const struct stat* existing, bool create,
                          std::span<const std::string_view> pieces, const WriteRules& rules,
                          std::string& error) {
    removeLeftoversBeside(finalPath);
    std::string temporary;
    int failure = 0;
    const int descriptor = createTemporaryBeside(finalPath, temporary, failure);
    if (descriptor < 0) {
        error = cannotWrite(path, failure);
        return WriteOutcome::NotWritten;
    }
    const auto abandon = [&](const std::string& message) {
        ::unlink(temporary.c_str());
        ::close(descriptor);
        error = message;
        return WriteOutcome::NotWritten;
    };
    std::string reason;
    if (existing != nullptr && !keepAttributes(descriptor, finalPath, *existing, reason))
        return abandon(cannotWrite(path, reason));
    if (!writeAll(descriptor, pieces) || !syncFile(descriptor))
        return abandon(cannotWrite(path, errno));
    if (rules.beforeReplace && !rules.beforeReplace(finalPath, reason))
        return abandon(reason);

    if (create) {
        if (::link(temporary.c_str(), finalPath.c_str()) == 0) {
            ::unlink(temporary.c_str());
        } else {
            failure = errno;
            struct stat taken {};
            if (failure != EPERM && failure != EOPNOTSUPP && failure != ENOSYS && failure != EMLINK)
                return abandon(cannotWrite(path, failure));
            // A file system without hard links (FAT, or the browser's memory,
            // where every link fails with EMLINK): check, then rename.
            if (::lstat(finalPath.c_str(), &taken) == 0)
                return abandon(cannotWrite(path, EEXIST));
            if (::rename(temporary.c_str(), finalPath.c_str()) != 0)
                return abandon(cannotWrite(path, errno));
        }
    } else if (::rename(temporary.c_str(), finalPath.c_str()) != 0) {
        return abandon(cannotWrite(path, errno));
    }
    // The file is in place; the lock on the temporary name goes with the close.
    const bool closed = ::close(descriptor) == 0;
    failure = closed ? 0 : errno;
    if (closed && syncDirectoryOf(finalPath, failure))
        return WriteOutcome::Written;
    error =
        cannotWrite(path, failure) + " (the file was replaced but may not survive a power loss)";
    return WriteOutcome::TargetChanged;
}

WriteOutcome writeFilePosix(const std::string& path, std::span<const std::string_view> pieces,
                            const WriteRules& rules, std::string& error) {
    std::string finalPath;
    std::optional<int> descriptor;
    int failure = 0;
    if (!followLinks(path, finalPath, descriptor, failure)) {
        error = cannotWrite(path, failure);
        return WriteOutcome::NotWritten;
    }
    if (descriptor) {
        // A file the caller opened for us (pgdlist -o /dev/stdout > file): its
        // bytes go where its descriptor writes, appended after >>, as the
        // shell's own redirection would have them.
        if (rules.beforeReplace && !rules.beforeReplace(path, error))
            return WriteOutcome::NotWritten;
        if (writeAll(*descriptor, pieces))
            return WriteOutcome::Written;
        error = cannotWrite(path, errno);
        return WriteOutcome::TargetChanged;
    }
    struct stat named {};
    const bool exists = ::stat(path.c_str(), &named) == 0;
    if (!exists && errno != ENOENT) {
        error = cannotWrite(path, errno);
        return WriteOutcome::NotWritten;
    }
    if (exists && !S_ISREG(named.st_mode)) {
        if (S_ISCHR(named.st_mode) || S_ISFIFO(named.st_mode))
            return writeInPlace(path, path, false, pieces, rules, error);
        error = S_ISDIR(named.st_mode)    ? cannotWrite(path, EISDIR)
                : S_ISBLK(named.st_mode)  ? cannotWrite(path, "it is a block device, not a file")
                : S_ISSOCK(named.st_mode) ? cannotWrite(path, "it is a socket, not a file")
                                          : cannotWrite(path, "it is not a file");
        return WriteOutcome::NotWritten;
    }

    struct stat existing {};
    const bool finalExists = ::lstat(finalPath.c_str(), &existing) == 0;
    if (finalExists != exists ||
        (exists && (existing.st_dev != named.st_dev || existing.st_ino != named.st_ino))) {
        // The links changed while they were followed, or name no file that
        // can be replaced (the kernel's own links of /proc, for example).
        error = cannotWrite(path, "cannot tell which file its links name");
        return WriteOutcome::NotWritten;
    }
    if (!exists)
        return replaceWhole(path, finalPath, nullptr, false, pieces, rules, error);

    if (::faccessat(AT_FDCWD, finalPath.c_str(), W_OK, AT_EACCESS) != 0) {
        error = cannotWrite(path, errno);
        return WriteOutcome::NotWritten;
    }
    if (existing.st_uid != ::geteuid() && ::geteuid() != 0) {
        error = cannotWrite(path, "it belongs to another user, and replacing it would make it "
                                  "yours");
        return WriteOutcome::NotWritten;
    }
    if (existing.st_nlink > 1) {
        if (rules.linked == LinkedTarget::RewriteInPlace)
            return writeInPlace(path, finalPath, true, pieces, rules, error);
        error = cannotWrite(path, "it has " + std::to_string(existing.st_nlink) +
                                      " hard links, and replacing it would leave the others "
                                      "with the old content");
        return WriteOutcome::NotWritten;
    }
    return replaceWhole(path, finalPath, &existing, false, pieces, rules, error);
}

#else

// ---- Windows --------------------------------------------------------------

int errnoOf(DWORD code) {
    switch (code) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    case ERROR_INVALID_NAME:
        return EINVAL;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    default:
        return EIO;
    }
}

bool writeAll(HANDLE file, std::span<const std::string_view> pieces, int& failure) {
    for (const std::string_view piece : pieces) {
        const char* next = piece.data();
        std::size_t left = piece.size();
        while (left > 0) {
            const DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
            DWORD written = 0;
            if (!WriteFile(file, next, chunk, &written, nullptr) || written == 0) {
                failure = errnoOf(GetLastError());
                return false;
            }
            next += written;
            left -= written;
        }
    }
    return true;
}

// Leftovers of earlier runs: a temporary file still open in a running process
// cannot be deleted (it is opened without FILE_SHARE_DELETE).
void removeLeftoversBeside(const std::string& path) {
    const std::string directory = directoryOf(path);
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA((directory + ".rivure-*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
            isTemporaryName(found.cFileName))
            DeleteFileA((directory + found.cFileName).c_str());
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

// A console, NUL or a pipe: written in place.
bool isDevice(const std::string& path) {
    const HANDLE file = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const DWORD type = GetFileType(file);
    CloseHandle(file);
    return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE;
}

WriteOutcome writeFileWindows(const std::string& path, std::span<const std::string_view> pieces,
                              const WriteRules& rules, bool create, std::string& error) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (!create && isDevice(path)) {
        if (rules.beforeReplace && !rules.beforeReplace(path, error))
            return WriteOutcome::NotWritten;
        const HANDLE device =
            CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, 0, nullptr);
        if (device == INVALID_HANDLE_VALUE) {
            error = cannotWrite(path, errnoOf(GetLastError()));
            return WriteOutcome::NotWritten;
        }
        int failure = 0;
        bool written = writeAll(device, pieces, failure);
        if (!CloseHandle(device) && written) {
            written = false;
            failure = errnoOf(GetLastError());
        }
        if (written)
            return WriteOutcome::Written;
        error = cannotWrite(path, failure);
        return WriteOutcome::TargetChanged;
    }
    if (exists && create) {
        error = cannotWrite(path, EEXIST);
        return WriteOutcome::NotWritten;
    }
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        error = cannotWrite(path, EISDIR);
        return WriteOutcome::NotWritten;
    }
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        error = cannotWrite(path, EACCES);
        return WriteOutcome::NotWritten;
    }

    removeLeftoversBeside(path);
    std::string temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = temporaryNameBeside(path);
        // No FILE_SHARE_DELETE: no other run can take it for a leftover.
        file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS &&
            GetLastError() != ERROR_ALREADY_EXISTS) {
            error = cannotWrite(path, errnoOf(GetLastError()));
            return WriteOutcome::NotWritten;
        }
    }
    if (file == INVALID_HANDLE_VALUE) {
        error = cannotWrite(path, EEXIST);
        return WriteOutcome::NotWritten;
    }
    int failure = 0;
    bool written = writeAll(file, pieces, failure);
    if (written && !FlushFileBuffers(file)) {
        written = false;
        failure = errnoOf(GetLastError());
    }
    if (!CloseHandle(file) && written) {
        written = false;
        failure = errnoOf(GetLastError());
    }
    std::string reason;
    if (written && rules.beforeReplace && !rules.beforeReplace(path, reason)) {
        DeleteFileA(temporary.c_str());
        error = reason;
        return WriteOutcome::NotWritten;
    }
    if (written &&
        !MoveFileExA(temporary.c_str(), path.c_str(),
                     MOVEFILE_WRITE_THROUGH | (create ? 0 : MOVEFILE_REPLACE_EXISTING))) {
        written = false;
        failure = errnoOf(GetLastError());
    }
    if (!written) {
        DeleteFileA(temporary.c_str());
        error = cannotWrite(path, failure);
        return WriteOutcome::NotWritten;
    }
    return WriteOutcome::Written;
}

#endif

} // namespace

bool isTemporaryName(std::string_view name) {
    return name.size() > TemporaryPrefix.size() + TemporarySuffix.size() &&
           name.substr(0, TemporaryPrefix.size()) == TemporaryPrefix &&
           name.substr(name.size() - TemporarySuffix.size()) == TemporarySuffix;
}

void removeLeftoverTemporariesBeside(const std::string& path) {
    removeLeftoversBeside(path);
}

WriteOutcome writeFile(const std::string& path, std::span<const std::string_view> pieces,
                       const WriteRules& rules, std::string& error) {
#ifdef _WIN32
    return writeFileWindows(path, pieces, rules, false, error);
#elif defined(__EMSCRIPTEN__)
    // In the browser the file system is the page's memory: the file is
    // written there as anywhere, then handed to the user as a download.
    const WriteOutcome outcome = writeFilePosix(path, pieces, rules, error);
    if (outcome != WriteOutcome::Written || offerAsDownload(path, error))
        return outcome;
    return WriteOutcome::NotWritten;
#else
    return writeFilePosix(path, pieces, rules, error);
#endif
}

bool writeFileWhole(const std::string& path, std::string_view bytes, std::string& error) {
    const std::string_view pieces[] = {bytes};
    return writeFile(path, pieces, WriteRules{}, error) == WriteOutcome::Written;
}

bool createFileWhole(const std::string& path, std::string_view bytes, std::string& error) {
    const std::string_view pieces[] = {bytes};
#ifdef _WIN32
    return writeFileWindows(path, pieces, WriteRules{}, true, error) == WriteOutcome::Written;
#else
    struct stat taken {};
    if (::lstat(path.c_str(), &taken) == 0) {
        error = cannotWrite(path, EEXIST);
        return false;
    }
    return replaceWhole(path, path, nullptr, true, pieces, WriteRules{}, error) ==
           WriteOutcome::Written;
#endif
}

} // namespace rivure
