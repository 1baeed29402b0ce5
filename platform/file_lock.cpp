/*
 * Repeats the platform's tryTake until the lock is held, the try fails for good or the wait runs
 * out. Only the retry policy is here; tryTake opens and locks the file, and the destructor lets it
 * go.
 */
#include "platform/file_lock.h"

#include <thread>

namespace rivure {

namespace {

constexpr std::chrono::milliseconds RetryEvery{25};

} // namespace

std::unique_ptr<FileLock> FileLock::take(const std::string& path, std::chrono::milliseconds wait,
                                         Outcome& outcome, int& failure) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        std::intptr_t handle = 0;
        switch (tryTake(path, handle, failure)) {
        case Attempt::Held:
            outcome = Outcome::Held;
            return std::unique_ptr<FileLock>(new FileLock(path, handle));
        case Attempt::Failed:
            outcome = Outcome::Failed;
            return nullptr;
        case Attempt::Again:
            // Goes round at once, past both the deadline check and the sleep.
            continue;
        case Attempt::Busy:
            break;
        }
        // Checked after the try, so a wait of zero still makes one.
        if (std::chrono::steady_clock::now() >= deadline) {
            outcome = Outcome::Busy;
            return nullptr;
        }
        std::this_thread::sleep_for(RetryEvery);
    }
}

} // namespace rivure
