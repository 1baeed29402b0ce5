// The lock file and file identities on POSIX systems.

#include "platform/file_lock.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rivure {

FileLock::Attempt FileLock::tryTake(const std::string& path, std::intptr_t& handle, int& failure) {
    const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        failure = errno;
        return Attempt::Failed;
    }
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
        // The holder before removes the file as it lets go; a lock on a
        // file no longer of that name holds nothing.
        struct stat opened {};
        struct stat named {};
        if (::fstat(descriptor, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
            opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
            handle = descriptor;
            return Attempt::Held;
        }
        ::close(descriptor);
        return Attempt::Again;
    }
    const int error = errno;
    ::close(descriptor);
    if (error == EWOULDBLOCK || error == EINTR)
        return Attempt::Busy;
    failure = error;
    return Attempt::Failed;
}

FileLock::~FileLock() {
    // Removed while still locked, so no other process can lock it by its old name.
    ::unlink(path_.c_str());
    ::close(static_cast<int>(handle_));
}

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

} // namespace rivure
