// Following symbolic links as the whole-file writes do, on POSIX systems.

#include "platform/path_text.h"
#include "platform/per_platform.h"
#include "platform/whole_file.h"

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace rivure {

namespace {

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

// Whether the kernel's rule for links in shared directories (Linux's
// fs.protected_symlinks) lets this process follow the link link, of status
// info: in a sticky directory that anyone may write to (/tmp), only a link
// of the follower's own or of the directory's owner is followed. We follow
// links ourselves, so the kernel never gets to apply it.
bool mayFollow(const std::string& link, const struct stat& info) {
    const uid_t self = ::geteuid();
    if (info.st_uid == self)
        return true;
    const std::string directory = directoryOf(link);
    struct stat holder {};
    if (::stat(directory.empty() ? "." : directory.c_str(), &holder) != 0)
        return false;
    const bool shared = (holder.st_mode & S_ISVTX) != 0 && (holder.st_mode & S_IWOTH) != 0;
    return !shared || holder.st_uid == info.st_uid;
}

} // namespace

bool followLinks(const std::string& path, std::string& finalPath, std::optional<int>& descriptor,
                 int& failure, std::optional<struct stat>& finalStatus, int& linksFollowed) {
    std::string current = path;
    finalStatus.reset();
    for (int links = 0;; ++links) {
        linksFollowed = links;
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
            finalStatus = info;
            return true;
        }
        if (links == MaxSymbolicLinks) {
            failure = ELOOP;
            return false;
        }
        if (!mayFollow(current, info)) {
            failure = ForbiddenLink;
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
        current = !next.empty() && next[0] == '/' ? next : directoryPrefixOf(current) + next;
    }
}

} // namespace rivure
