#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace rivure {

// What tells one file from another and a file from its changed self: its
// device and inode (volume and file index on Windows), its size and the time
// of its last change, to the nanosecond where the system keeps it.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    bool regular = false; // a file of bytes, not a device, pipe or directory

    bool operator==(const FileIdentity&) const = default;
    bool sameFile(const FileIdentity& other) const {
        return device == other.device && inode == other.inode;
    }
};

// The identity of the file path finally names (links followed); nothing when
// it cannot be told, error then holding the system's error code (an errno
// value) that says why.
std::optional<FileIdentity> identityOf(const std::string& path, int& error);
inline std::optional<FileIdentity> identityOf(const std::string& path) {
    int ignored = 0;
    return identityOf(path, ignored);
}

} // namespace rivure
