#pragma once

// What the benchmark programs share: a directory of their own for the files
// they write, and their one fixture.

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include <stdlib.h>

namespace rivure::bench {

// A new directory under RIVURE_BENCH_DIR (by default /tmp: name a directory on
// the disk to be measured), removed with everything in it at the end.
class BenchDirectory {
  public:
    BenchDirectory() {
        const char* base = std::getenv("RIVURE_BENCH_DIR");
        std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/rivure-bench-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a temporary directory in " + pattern);
        path_ = pattern;
    }
    ~BenchDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    BenchDirectory(const BenchDirectory&) = delete;
    BenchDirectory& operator=(const BenchDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// The program's one Fixture, made at its first use.
template <class Fixture> Fixture& theFixture() {
    static Fixture instance;
    return instance;
}

} // namespace rivure::bench
