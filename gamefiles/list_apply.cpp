#include "gamefiles/list_apply.h"

#include "platform/byte_stream.h"
#include "platform/file_lookup.h"

#include <cerrno>
#include <optional>
#include <utility>

namespace rivure {

namespace {

constexpr const char* NothingChanged = "; nothing was changed";

ApplyResult failed(ApplyOutcome outcome, const std::string& error) {
    return {outcome, error + NothingChanged, {}, {}};
}

// A game executable that cannot be opened is a game file that cannot be
// used; it is told so before the lock beside it is tried. A pipe or a device
// is refused without waiting on it. With missingAllowed (a restore, which
// makes it again) a missing one is no fault where its backup is there.
bool opens(const GamePaths& paths, ApplyResult& result, bool missingAllowed = false) {
    int failure = 0;
    if (FileStream::open(paths.GameExePath, failure, FileStream::Kind::RegularFile))
        return true;
    // resolvePath finds the backup in any letter case; on Windows it gives
    // any path back as it is, so the backup's existence is asked of the file.
    const std::optional<std::string> backup = missingAllowed && failure == ENOENT
                                                  ? resolvePath(backupPathOf(paths.GameExePath))
                                                  : std::nullopt;
    if (backup && identityOf(*backup))
        return true;
    const ListLoad outcome = failure == NotARegularFile ? ListLoad::NotAFile : ListLoad::CannotOpen;
    result = failed(ApplyOutcome::NoExecutable,
                    listLoadMessage(ListLoadResult{outcome, failure, paths.GameExePath}));
    return false;
}

std::unique_ptr<FileLock> lockGame(const GamePaths& paths, std::chrono::milliseconds wait,
                                   ApplyResult& result) {
    std::string error;
    std::unique_ptr<FileLock> lock = lockForPatching(paths.GameExePath, wait, error);
    if (!lock)
        result = failed(ApplyOutcome::NotLocked, error);
    return lock;
}

// What each outcome of the write of the executable is as an outcome of the
// use case: after a failed check the file is left as written unless the
// original bytes were put back.
constexpr std::pair<PatchOutcome, ApplyOutcome> FromPatch[] = {
    {PatchOutcome::Written, ApplyOutcome::Applied},
    {PatchOutcome::Restored, ApplyOutcome::Restored},
    {PatchOutcome::AlreadyRestored, ApplyOutcome::AlreadyRestored},
    {PatchOutcome::NoBackup, ApplyOutcome::NoBackup},
    {PatchOutcome::BackupUnusable, ApplyOutcome::BackupUnusable},
    {PatchOutcome::BackupFailed, ApplyOutcome::BackupFailed},
    {PatchOutcome::WriteFailed, ApplyOutcome::WriteFailed},
    {PatchOutcome::Changed, ApplyOutcome::Changed},
    {PatchOutcome::CheckFailed, ApplyOutcome::CheckFailed},
};

ApplyOutcome translated(PatchOutcome outcome, const PatchReport& report) {
    if (outcome == PatchOutcome::CheckFailed && !report.restored)
        return ApplyOutcome::CheckFailedLeft;
    for (const auto& [from, to] : FromPatch)
        if (from == outcome)
            return to;
    return ApplyOutcome::WriteFailed;
}

// result with outcome and the user's message of its report: after a failed
// check the file was written, after any other failure nothing changed.
ApplyResult told(ApplyOutcome outcome, ApplyResult& result) {
    result.outcome = outcome;
    switch (outcome) {
    case ApplyOutcome::Applied:
    case ApplyOutcome::Restored:
    case ApplyOutcome::AlreadyRestored:
        break;
    case ApplyOutcome::CheckFailed:
    case ApplyOutcome::CheckFailedLeft:
        result.error = result.report.error;
        break;
    default:
        result.error = result.report.error + NothingChanged;
    }
    return std::move(result);
}

} // namespace

ApplyPlan planApply(const GamePaths& paths, const PurchaseList& list, ApplyMode mode,
                    std::chrono::milliseconds lockWait) {
    ApplyPlan plan;
    plan.mode = mode;
    if (!opens(paths, plan.result))
        return plan;
    if (mode == ApplyMode::Write) {
        plan.lock = lockGame(paths, lockWait, plan.result);
        if (!plan.lock)
            return plan;
    }
    auto game = std::make_unique<GameExecutable>();
    const ListLoadResult load = readGameExecutable(paths.GameExePath, *game);
    if (load.outcome != ListLoad::Loaded) {
        plan.result = failed(ApplyOutcome::CannotRead, listLoadMessage(load));
        return plan;
    }
    plan.game = std::move(game);
    if (!packRawList(list, plan.raw)) {
        plan.result = {
            ApplyOutcome::DoesNotFit, "the units do not fit the game's purchase list", {}, {}};
        return plan;
    }
    plan.changes = changesBetween(plan.game->list, list);
    if (plan.changes.empty()) {
        plan.result.outcome = ApplyOutcome::NothingToChange;
        return plan;
    }
    // A write packs the lists, which drops the units that stood behind a 0.
    plan.changes = withHiddenUnits(plan.changes, plan.game->list);
    plan.result.outcome = ApplyOutcome::Ready;
    return plan;
}

ApplyResult carryOut(const ApplyPlan& plan) {
    ApplyResult result;
    const PatchOutcome outcome = writeListIntoGame(*plan.game, plan.raw, result.report);
    return told(translated(outcome, result.report), result);
}

ApplyResult restoreGame(const GamePaths& paths, std::chrono::milliseconds lockWait) {
    ApplyResult result;
    if (!opens(paths, result, true))
        return result;
    const std::unique_ptr<FileLock> lock = lockGame(paths, lockWait, result);
    if (!lock)
        return result;
    result.exePath = resolvePath(paths.GameExePath).value_or(paths.GameExePath);
    const PatchOutcome outcome = restoreFromBackup(paths.GameExePath, result.report);
    return told(translated(outcome, result.report), result);
}

} // namespace rivure
