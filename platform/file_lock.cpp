#include "platform/file_lock.h"

#include <cerrno>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace rivure {

namespace {

[[maybe_unused]] constexpr std::chrono::milliseconds RetryEvery{25};

} // namespace

#ifdef _WIN32

std::unique_ptr<FileLock> FileLock::take(const std::string& path, std::chrono::milliseconds wait,
                                         Outcome& outcome, int& failure) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        // Opened without sharing, the file is the lock; it goes when the handle
        // closes, also when the process is killed.
        const HANDLE file =
            CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            outcome = Outcome::Held;
            return std::unique_ptr<FileLock>(
                new FileLock(path, reinterpret_cast<std::intptr_t>(file)));
        }
        const DWORD error = GetLastError();
        // A file about to be deleted cannot be opened either (access denied).
        if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) {
            outcome = Outcome::Failed;
            failure = error == ERROR_PATH_NOT_FOUND ? ENOENT : EIO;
            return nullptr;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            outcome = Outcome::Busy;
            return nullptr;
        }
        std::this_thread::sleep_for(RetryEvery);
    }
}

FileLock::~FileLock() {
    CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

std::optional<FileIdentity> identityOf(const std::string& path, int& error) {
    const HANDLE file = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = ENOENT;
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION info;
    const bool told = GetFileInformationByHandle(file, &info) != 0;
    const bool regular = GetFileType(file) == FILE_TYPE_DISK &&
                         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    CloseHandle(file);
    if (!told) {
        error = EIO;
        return std::nullopt;
    }
    const std::uint64_t written = (std::uint64_t(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                  info.ftLastWriteTime.dwLowDateTime;
    FileIdentity identity;
    identity.device = info.dwVolumeSerialNumber;
    identity.inode = (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    identity.size = (std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    identity.modifiedSeconds = static_cast<std::int64_t>(written / 10000000);
    identity.modifiedNanoseconds = static_cast<std::int64_t>(written % 10000000) * 100;
    identity.regular = regular;
    return identity;
}

#else

#ifdef __EMSCRIPTEN__
// In the browser there is one user in one tab and no other process: the lock
// is always free, and the file system (the page's memory) has no locks to take.
std::unique_ptr<FileLock> FileLock::take(const std::string& path, std::chrono::milliseconds,
                                         Outcome& outcome, int&) {
    outcome = Outcome::Held;
    return std::unique_ptr<FileLock>(new FileLock(path, -1));
}

FileLock::~FileLock() = default;
#else
std::unique_ptr<FileLock> FileLock::take(const std::string& path, std::chrono::milliseconds wait,
                                         Outcome& outcome, int& failure) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const int descriptor =
            ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (descriptor < 0) {
            outcome = Outcome::Failed;
            failure = errno;
            return nullptr;
        }
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
            // The holder before removes the file as it lets go; a lock on a
            // file no longer of that name holds nothing.
            struct stat opened {};
            struct stat named {};
            if (::fstat(descriptor, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
                opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
                outcome = Outcome::Held;
                return std::unique_ptr<FileLock>(new FileLock(path, descriptor));
            }
            ::close(descriptor);
            continue;
        }
        const int error = errno;
        ::close(descriptor);
        if (error != EWOULDBLOCK && error != EINTR) {
            outcome = Outcome::Failed;
            failure = error;
            return nullptr;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            outcome = Outcome::Busy;
            return nullptr;
        }
        std::this_thread::sleep_for(RetryEvery);
    }
}

FileLock::~FileLock() {
    // Removed while still locked, so no other process can lock it by its old name.
    ::unlink(path_.c_str());
    ::close(static_cast<int>(handle_));
}
#endif

std::optional<FileIdentity> identityOf(const std::string& path, int& error) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        error = errno;
        return std::nullopt;
    }
    FileIdentity identity;
    identity.device = static_cast<std::uint64_t>(info.st_dev);
    identity.inode = static_cast<std::uint64_t>(info.st_ino);
    identity.size = static_cast<std::uint64_t>(info.st_size);
    identity.regular = S_ISREG(info.st_mode);
#ifdef __APPLE__
    identity.modifiedSeconds = info.st_mtimespec.tv_sec;
    identity.modifiedNanoseconds = info.st_mtimespec.tv_nsec;
#else
    identity.modifiedSeconds = info.st_mtim.tv_sec;
    identity.modifiedNanoseconds = info.st_mtim.tv_nsec;
#endif
    return identity;
}

#endif

} // namespace rivure
