#include "gamefiles/list_apply.h"

#include "platform/byte_stream.h"
#include "platform/file_lookup.h"

namespace rivure {

namespace {

constexpr const char* NothingChanged = "; nothing was changed";

ApplyResult failed(ApplyOutcome outcome, const std::string& error) {
    return {outcome, error + NothingChanged, {}, {}};
}

// A game executable that cannot be opened is a game file that cannot be
// used; it is told so before the lock beside it is tried.
bool opens(const GamePaths& paths, ApplyResult& result) {
    int failure = 0;
    if (FileStream::open(paths.GameExePath, failure))
        return true;
    result = failed(ApplyOutcome::NoExecutable,
                    loadMessage(ListLoadResult{ListLoad::CannotOpen, failure, paths.GameExePath}));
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
        plan.result = failed(ApplyOutcome::CannotRead, loadMessage(load));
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

ApplyResult applyPlan(const ApplyPlan& plan) {
    ApplyResult result;
    switch (writeListIntoGame(*plan.game, plan.raw, result.report)) {
    case PatchOutcome::Written:
        result.outcome = ApplyOutcome::Applied;
        return result;
    case PatchOutcome::BackupUnusable:
        result.outcome = ApplyOutcome::BackupUnusable;
        break;
    case PatchOutcome::BackupFailed:
        result.outcome = ApplyOutcome::BackupFailed;
        break;
    case PatchOutcome::WriteFailed:
        result.outcome = ApplyOutcome::WriteFailed;
        break;
    case PatchOutcome::Changed:
        result.outcome = ApplyOutcome::Changed;
        break;
    case PatchOutcome::CheckFailed:
        result.outcome =
            result.report.restored ? ApplyOutcome::CheckFailed : ApplyOutcome::CheckFailedLeft;
        result.error = result.report.error;
        return result;
    }
    result.error = result.report.error + NothingChanged;
    return result;
}

ApplyResult restoreGame(const GamePaths& paths, std::chrono::milliseconds lockWait) {
    ApplyResult result;
    if (!opens(paths, result))
        return result;
    const std::unique_ptr<FileLock> lock = lockGame(paths, lockWait, result);
    if (!lock)
        return result;
    result.exePath = resolvePath(paths.GameExePath).value_or(paths.GameExePath);
    switch (restoreFromBackup(paths.GameExePath, result.report)) {
    case RestoreOutcome::Restored:
        result.outcome = ApplyOutcome::Restored;
        return result;
    case RestoreOutcome::AlreadyRestored:
        result.outcome = ApplyOutcome::AlreadyRestored;
        return result;
    case RestoreOutcome::NoBackup:
        result.outcome = ApplyOutcome::NoBackup;
        break;
    case RestoreOutcome::BackupUnusable:
        result.outcome = ApplyOutcome::BackupUnusable;
        break;
    case RestoreOutcome::Changed:
        result.outcome = ApplyOutcome::Changed;
        break;
    case RestoreOutcome::WriteFailed:
        result.outcome = ApplyOutcome::WriteFailed;
        break;
    case RestoreOutcome::CheckFailed:
        result.outcome = ApplyOutcome::CheckFailedLeft;
        result.error = result.report.error;
        return result;
    }
    result.error = result.report.error + NothingChanged;
    return result;
}

} // namespace rivure
