#include "platform/file_lock.h"

namespace rivure {

// In the browser there is one user in one tab and no other process: the lock
// is always free, and the file system (the page's memory) has no locks to take.
FileLock::Attempt FileLock::tryTake(const std::string&, std::intptr_t& handle, int&) {
    handle = -1;
    return Attempt::Held;
}

FileLock::~FileLock() = default;

} // namespace rivure
