/*
 * Fills a FileIdentity from a single stat call, so that its fields come from one look at the file.
 */
#include "platform/file_identity.h"

#include <sys/stat.h>

#include <cerrno>

namespace rivure {

std::optional<FileIdentity> identityOf(const std::string& path, int& error) {
    struct stat info {};
    // stat follows symbolic links, so a link has its target's identity, and a dangling one fails
    // with ENOENT. error is written on failure only.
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
    // The same time under the name macOS gives the field.
    identity.modifiedSeconds = info.st_mtimespec.tv_sec;
    identity.modifiedNanoseconds = info.st_mtimespec.tv_nsec;
#else
    identity.modifiedSeconds = info.st_mtim.tv_sec;
    identity.modifiedNanoseconds = info.st_mtim.tv_nsec;
#endif
    return identity;
}

} // namespace rivure
