// The lock file and file identities on POSIX systems.

#include "platform/file_lock.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rivure {

FileLock::Attempt FileLock::tryTake(const std::string& path, std::intptr_t& handle, int& failure) {
    int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    // Another user's lock file, left by a run that was killed (root's, of
    // mode 0644): a lock is taken on a file opened for reading too.
    if (descriptor < 0 && errno == EACCES)
        descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
        failure = errno;
        return Attempt::Failed;
    }
    // Readable by every user whatever the umask, so that a run of anyone who
    // may patch can take it over when this one is killed.
    struct stat made {};
    if (::fstat(descriptor, &made) == 0 && made.st_uid == ::geteuid() &&
        (made.st_mode & 0444) != 0444)
        ::fchmod(descriptor, 0644);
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

} // namespace rivure
