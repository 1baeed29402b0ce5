#pragma once

#include "tests/support/process.h"

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace rivure::test {

// A small tmpfs mounted on an existing directory for one test, unmounted when
// it goes out of scope. Mounting needs root (CAP_SYS_ADMIN); when it is
// refused, mounted() is false and reason() says why.
class TmpfsMount {
  public:
    TmpfsMount(const std::filesystem::path& where, const std::string& options);
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& reason() const { return reason_; }
    bool remountReadOnly();

  private:
    std::filesystem::path where_;
    std::string options_;
    bool mounted_ = false;
    std::string reason_;
};

// The fault file system of tests/support/fault_fs.py (FUSE) showing the
// directory backing at where, with its options ("--drop-writes",
// "--coarse-times"), unmounted when it goes out of scope. Without FUSE,
// python3-fusepy or /dev/fuse, mounted() is false and reason() says why.
class FaultFsMount {
  public:
    FaultFsMount(const std::filesystem::path& backing, const std::filesystem::path& where,
                 const std::vector<std::string>& options);
    ~FaultFsMount();
    FaultFsMount(const FaultFsMount&) = delete;
    FaultFsMount& operator=(const FaultFsMount&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& reason() const { return reason_; }
    // Not mounted for want of a package the scripts install (python3-fusepy),
    // not of the machine's FUSE.
    bool toolMissing() const { return toolMissing_; }

  private:
    std::filesystem::path where_;
    int process_ = -1;
    bool toolMissing_ = false;
    bool mounted_ = false;
    std::string reason_;
};

// Fills the file system that holds directory until it has no room left, with
// one file named name.
void fillUp(const std::filesystem::path& directory, const std::string& name);

std::set<std::string> entriesOf(const std::filesystem::path& directory);

} // namespace rivure::test
