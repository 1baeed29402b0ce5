// The lock file and file identities on Windows.

#include "platform/file_lock.h"
#include "platform/file_identity.h"

#include <cerrno>

#include <windows.h>

namespace rivure {

// handle is set only with Held and failure only with Failed; Busy leaves both as they were.
FileLock::Attempt FileLock::tryTake(const std::string& path, std::intptr_t& handle, int& failure) {
    // Opened without sharing, the file is the lock; it goes when the handle
    // closes, also when the process is killed.
    const HANDLE file =
        CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        handle = reinterpret_cast<std::intptr_t>(file);
        return Attempt::Held;
    }
    const DWORD error = GetLastError();
    // A file about to be deleted cannot be opened either (access denied).
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED)
        return Attempt::Busy;
    // OPEN_ALWAYS makes a missing file, so a path not found means a missing directory on the way
    // to it.
    failure = error == ERROR_PATH_NOT_FOUND ? ENOENT : EIO;
    return Attempt::Failed;
}

// Closing the handle gives up the lock and, through FILE_FLAG_DELETE_ON_CLOSE, removes the file as
// well.
FileLock::~FileLock() {
    CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

// Asks for attributes only and shares everything, so the short look does not get in the way of
// programs using the file. error is set only when nothing is returned.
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
    // Both answers are in by now; closing before told is tested frees the handle on either way
    // out.
    CloseHandle(file);
    if (!told) {
        error = EIO;
        return std::nullopt;
    }
    // A FILETIME counts steps of 100 nanoseconds from the year 1601, and the seconds below keep
    // that starting point.
    const std::uint64_t written = (std::uint64_t(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                  info.ftLastWriteTime.dwLowDateTime;
    FileIdentity identity;
    identity.device = info.dwVolumeSerialNumber;
    identity.inode = (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    identity.size = (std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    // 10000000 steps make a second: 25000003 steps give 2 seconds and 5000003 * 100 = 500000300
    // nanoseconds.
    identity.modifiedSeconds = static_cast<std::int64_t>(written / 10000000);
    identity.modifiedNanoseconds = static_cast<std::int64_t>(written % 10000000) * 100;
    identity.regular = regular;
    return identity;
}

} // namespace rivure
