#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace rivure {

// An exclusive lock between our own processes, held through a lock file: the
// file is made when the lock is taken and removed when it is let go. A process
// that ends lets go of it, however it ends (a killed run leaves at most the
// file, which the next run takes over).
class FileLock {
  public:
    enum class Outcome {
        Held,
        Busy,   // another process held it for the whole wait
        Failed, // the lock file cannot be made; failure tells why
    };

    // Takes the lock of path, waiting up to wait while another process holds it.
    static std::unique_ptr<FileLock> take(const std::string& path, std::chrono::milliseconds wait,
                                          Outcome& outcome, int& failure);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

  private:
    enum class Attempt {
        Held,   // handle is the lock's
        Busy,   // another process holds it
        Again,  // the file went while it was being locked; try at once
        Failed, // failure tells why
    };
    // One try to take the lock of path, on this platform.
    static Attempt tryTake(const std::string& path, std::intptr_t& handle, int& failure);

    FileLock(std::string path, std::intptr_t handle) : path_(std::move(path)), handle_(handle) {}
    std::string path_;
    std::intptr_t handle_;
};

} // namespace rivure
