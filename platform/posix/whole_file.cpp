// Whole-file writes on POSIX systems: a temporary file beside the target,
// synced, renamed over it, and the directory synced.

#include "platform/whole_file.h"

#include "platform/descriptor_write.h"
#include "platform/path_text.h"
#include "platform/per_platform.h"
#include "platform/pieces.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/xattr.h>
#endif

namespace rivure {

bool writeToDescriptor(int descriptor, std::span<const std::string_view> pieces) {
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

namespace {

bool syncFile(int descriptor) {
    // EINVAL: a file system that cannot sync; there is nothing more to do.
    return ::fsync(descriptor) == 0 || errno == EINVAL;
}

// The directory's entry for a renamed or linked file survives a power loss
// only once the directory itself is synced: through the descriptor of its
// listing when that is open, else opened by name.
bool syncDirectoryOf(const std::string& path, DIR* listing, int& failure) {
    if (listing != nullptr) {
        const bool synced = syncFile(::dirfd(listing));
        failure = synced ? 0 : errno;
        return synced;
    }
    const std::string directory = directoryPrefixOf(path);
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

// The directory of path, opened for its listing; the caller closes it.
DIR* openDirectoryOf(const std::string& path) {
    const std::string named = directoryPrefixOf(path);
    const char* const directory = named.empty() ? "." : named.c_str();
#ifdef __linux__
    // Looking for our own leftovers is no use of the directory: without
    // O_NOATIME every run would set its access time, one more block written.
    // Only its owner (or root) may ask that; anyone else lists it as before.
    constexpr int Flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    int descriptor = ::open(directory, Flags | O_NOATIME);
    if (descriptor < 0 && errno == EPERM)
        descriptor = ::open(directory, Flags);
    if (descriptor < 0)
        return nullptr;
    DIR* const entries = ::fdopendir(descriptor);
    if (entries == nullptr)
        ::close(descriptor);
    return entries;
#else
    return ::opendir(directory);
#endif
}

// Removes the leftovers listed in entries, the directory of path.
void removeLeftoversListed(const std::string& path, DIR* entries) {
    if (entries == nullptr)
        return;
    const std::string directory = directoryPrefixOf(path);
    std::vector<std::string> leftovers;
    while (const dirent* entry = ::readdir(entries))
        if (isTemporaryName(entry->d_name))
            leftovers.push_back(directory + entry->d_name);
    for (const std::string& leftover : leftovers)
        removeIfLeftOver(leftover);
}

void removeLeftoversBeside(const std::string& path) {
    DIR* const entries = openDirectoryOf(path);
    removeLeftoversListed(path, entries);
    if (entries != nullptr)
        ::closedir(entries);
}

// A temporary file of our own beside path, created, opened for writing and
// locked for as long as it stays open, so that no other run takes it for a
// leftover.
int createTemporaryBeside(const std::string& path, std::string& temporary, struct stat& opened,
                          int& failure) {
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
// and access control list. created is the temporary file's status as it was
// made (no special bits, which a write could clear). False, with reason set,
// when one of them cannot be kept.
bool keepAttributes(int descriptor, const std::string& finalPath, const struct stat& created,
                    const struct stat& existing, std::string& reason) {
    const bool owned = created.st_uid == existing.st_uid && created.st_gid == existing.st_gid;
    if (!owned) {
        const uid_t owner = ::geteuid() == 0 ? existing.st_uid : static_cast<uid_t>(-1);
        if (::fchown(descriptor, owner, existing.st_gid) != 0) {
            reason = std::string("cannot keep its owner and group: ") + std::strerror(errno);
            return false;
        }
    }
    // After fchown, which clears the set-user-ID and set-group-ID bits; not
    // needed when the open already gave the bits.
    if ((!owned || (created.st_mode & 07777) != (existing.st_mode & 07777)) &&
        ::fchmod(descriptor, existing.st_mode & 07777) != 0) {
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

// Gives a new file the owner, group and permission bits of the file like,
// where this process may (root gives both owner and group; another user only
// a group of its own), never wider permissions: without the group the group
// gets no bits. Special bits are not copied. False, with reason set, when
// the permissions cannot be set.
bool takeAttributesOf(int descriptor, const struct stat& created, const struct stat& like,
                      std::string& reason) {
    mode_t mode = like.st_mode & 0777;
    const uid_t owner = ::geteuid() == 0 ? like.st_uid : static_cast<uid_t>(-1);
    if ((created.st_uid != like.st_uid && ::geteuid() == 0) || created.st_gid != like.st_gid)
        if (::fchown(descriptor, owner, like.st_gid) != 0)
            mode &= ~static_cast<mode_t>(0070);
    if (::fchmod(descriptor, mode) != 0) {
        reason = std::string("cannot set its permissions: ") + std::strerror(errno);
        return false;
    }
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
    bool written = writeToDescriptor(descriptor, pieces);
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
                          std::string& error, const struct stat* like = nullptr) {
    // One descriptor of the directory, for its listing and then its sync.
    DIR* const listing = openDirectoryOf(finalPath);
    const auto closeListing = [&] {
        if (listing != nullptr)
            ::closedir(listing);
    };
    removeLeftoversListed(finalPath, listing);
    std::string temporary;
    struct stat created {};
    int failure = 0;
    const int descriptor = createTemporaryBeside(finalPath, temporary, created, failure);
    if (descriptor < 0) {
        closeListing();
        error = cannotWrite(path, failure);
        return WriteOutcome::NotWritten;
    }
    const auto abandon = [&](const std::string& message) {
        ::unlink(temporary.c_str());
        ::close(descriptor);
        closeListing();
        error = message;
        return WriteOutcome::NotWritten;
    };
    std::string reason;
    if (!writeToDescriptor(descriptor, pieces))
        return abandon(cannotWrite(path, errno));
    // After the data: a write by anyone but root clears the set-group-ID bit.
    if (existing != nullptr && !keepAttributes(descriptor, finalPath, created, *existing, reason))
        return abandon(cannotWrite(path, reason));
    if (like != nullptr && !takeAttributesOf(descriptor, created, *like, reason))
        return abandon(cannotWrite(path, reason));
    if (!syncFile(descriptor))
        return abandon(cannotWrite(path, errno));
    if (rules.beforeReplace && !rules.beforeReplace(finalPath, reason))
        return abandon(reason);

    if (create) {
        if (::link(temporary.c_str(), finalPath.c_str()) == 0) {
            if (::unlink(temporary.c_str()) != 0) {
                // A copy under our temporary name would stay behind: the new
                // name goes again, and the user is told of what is left.
                failure = errno;
                ::unlink(finalPath.c_str());
                const bool left = ::unlink(temporary.c_str()) != 0;
                ::close(descriptor);
                closeListing();
                error = cannotWrite(path, std::string("cannot remove its temporary file ") +
                                              temporary + ": " + std::strerror(failure) +
                                              (left ? " (it is left there)" : ""));
                return WriteOutcome::NotWritten;
            }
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
    const bool synced = closed && syncDirectoryOf(finalPath, listing, failure);
    closeListing();
    if (synced)
        return WriteOutcome::Written;
    error =
        cannotWrite(path, failure) + " (the file was replaced but may not survive a power loss)";
    return WriteOutcome::TargetChanged;
}

} // namespace

WriteOutcome writeFilePosix(const std::string& path, std::span<const std::string_view> pieces,
                            const WriteRules& rules, std::string& error) {
    std::string finalPath;
    std::optional<int> descriptor;
    int failure = 0;
    using Status = struct stat;
    std::optional<Status> finalStatus;
    int linksFollowed = 0;
    if (!followLinks(path, finalPath, descriptor, failure, finalStatus, linksFollowed)) {
        error = failure == ForbiddenLink
                    ? cannotWrite(path, "it passes through a link of another user in a "
                                        "directory that anyone may write to; such a link is "
                                        "not followed, as it could name any file")
                    : cannotWrite(path, failure);
        return WriteOutcome::NotWritten;
    }
    if (descriptor) {
        // A file the caller opened for us (pgdlist -o /dev/stdout > file): its
        // bytes go where its descriptor writes, appended after >>, as the
        // shell's own redirection would have them.
        if (rules.beforeReplace && !rules.beforeReplace(path, error))
            return WriteOutcome::NotWritten;
        if (writeToDescriptor(*descriptor, pieces))
            return WriteOutcome::Written;
        error = cannotWrite(path, errno);
        return WriteOutcome::TargetChanged;
    }
    // Without links, the file's own status is what the kernel's following
    // would tell.
    struct stat named = finalStatus.value_or(Status{});
    const bool exists =
        linksFollowed == 0 ? finalStatus.has_value() : ::stat(path.c_str(), &named) == 0;
    if (!exists && linksFollowed > 0 && errno != ENOENT) {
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

    const struct stat existing = finalStatus.value_or(Status{});
    const bool finalExists = finalStatus.has_value();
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

unsigned long currentProcessId() {
    return static_cast<unsigned long>(::getpid());
}

void removeLeftoverTemporariesBeside(const std::string& path) {
    removeLeftoversBeside(path);
}

bool createFileWholeLike(const std::string& path, std::string_view bytes,
                         const std::string& attributesOf, std::string& error) {
    const std::string_view pieces[] = {bytes};
    struct stat taken {};
    if (::lstat(path.c_str(), &taken) == 0) {
        error = cannotWrite(path, EEXIST);
        return false;
    }
    struct stat like {};
    if (!attributesOf.empty() && ::stat(attributesOf.c_str(), &like) != 0) {
        error = cannotWrite(path, errno);
        return false;
    }
    return replaceWhole(path, path, nullptr, true, pieces, WriteRules{}, error,
                        attributesOf.empty() ? nullptr : &like) == WriteOutcome::Written;
}

} // namespace rivure
