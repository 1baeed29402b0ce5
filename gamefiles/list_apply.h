#pragma once

#include "gamefiles/game_locations.h"
#include "gamefiles/list_patch.h"
#include "model/list_difference.h"
#include "model/purchase_table.h"
#include "platform/file_lock.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace rivure {

// Putting a purchase list into the game, and taking the game's backup back:
// the steps in the order that keeps the game whole, each step's outcome told,
// nothing printed. A plan says what would change; applying it writes.

enum class ApplyOutcome {
    Ready,           // plan: the changes are known and can be written
    NothingToChange, // plan: the game holds the list already; nothing is written
    Applied,
    Restored,
    AlreadyRestored, // the executable holds the backup's bytes; nothing written
    NoExecutable,    // the executable cannot be opened
    NotLocked,       // another run patches the game, or the lock cannot be made
    CannotRead,      // the executable or its list cannot be read
    DoesNotFit,      // the units do not fit the game's purchase list
    NoBackup,        // restore: there is no backup
    BackupUnusable,  // an existing backup is no copy of a game executable
    BackupFailed,    // the backup could not be made
    WriteFailed,
    Changed,         // another program changed the executable since it was read
    CheckFailed,     // the check after writing failed and the original was put back
    CheckFailedLeft, // the check after writing failed and the file was left as written
};

enum class ApplyMode {
    DryRun, // read only: no lock is taken, nothing is written
    Write,  // the lock is held from before the read until the plan ends
};

// What a plan or an apply came to. error is the user's message when the
// outcome is a failure, ending in "; nothing was changed" where that holds.
struct ApplyResult {
    ApplyOutcome outcome = ApplyOutcome::Ready;
    std::string error;
    PatchReport report;  // after an apply or a restore
    std::string exePath; // restore: the executable as the file system names it
};

struct ApplyPlan {
    ApplyResult result;
    ApplyMode mode = ApplyMode::DryRun;
    std::unique_ptr<FileLock> lock;       // Write: held as long as the plan lives
    std::unique_ptr<GameExecutable> game; // once it was read; its list is the list before
    RawList raw{};                        // the new list as the game holds it
    // Every class list that differs, with the units a write takes away because
    // they stood behind a 0 in the game's list.
    std::vector<ListChange> changes;
};

// How long a run waits for another one that patches the same game.
inline constexpr std::chrono::milliseconds PatchLockWait{2000};

// Reads the game at paths and works out what writing list into it changes. In
// Write mode the lock is taken before the read. result.outcome is Ready,
// NothingToChange or what stopped it (NoExecutable, NotLocked, CannotRead,
// DoesNotFit); game is set once the executable was read.
ApplyPlan planApply(const GamePaths& paths, const PurchaseList& list, ApplyMode mode,
                    std::chrono::milliseconds lockWait = PatchLockWait);

// Writes a Ready plan of Write mode into the game, with its backup and the
// check after the write (see writeListIntoGame).
ApplyResult carryOut(const ApplyPlan& plan);

// Puts the backup of the game's executable back over it, under the lock.
ApplyResult restoreGame(const GamePaths& paths, std::chrono::milliseconds lockWait = PatchLockWait);

} // namespace rivure
