#pragma once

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

// Fills the file system that holds directory until it has no room left, with
// one file named name.
void fillUp(const std::filesystem::path& directory, const std::string& name);

std::set<std::string> entriesOf(const std::filesystem::path& directory);

struct Outcome {
    int status = -1; // exit status, or -1 when the program did not exit
    std::string out;
    std::string err;
};

// Runs program with arguments, no shell between; standard output goes to
// stdoutPath when given (which must exist: it is never created), else is
// captured. With fileSizeLimit, the program may write no file larger than that
// (writes beyond fail with EFBIG). With asUser (needs root), the program runs
// as that user and group.
Outcome runProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::optional<std::string>& stdoutPath = std::nullopt,
                   std::optional<long> fileSizeLimit = std::nullopt,
                   std::optional<unsigned> asUser = std::nullopt);

} // namespace rivure::test
