/*
 * Checks how a changed purchase list is planned, written and undone, against a demo installation
 * in a temporary directory. SetUp loads that installation's list into current_ and a copy with one
 * unit less into edited_, so the first gives a plan with nothing to do and the second a plan with
 * one change. planApply in Write mode takes the lock, and the plan it returns keeps it; carryOut
 * then writes what that plan holds, and restoreGame brings the first bytes back. A dry run takes
 * no lock.
 */
#include "gamefiles/list_apply.h"

#include "tests/support/test_files.h"
#include "tools/demogame/demo_game.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>

namespace rivure {
namespace {

namespace fs = std::filesystem;

class ListApplyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const demo::DemoGame demoGame = demo::makeDemoGame();
        original_ = demo::executableBytes(demoGame.raw());
        demo::writeInstallation(dir_.path(), original_, demo::equipmentBytes(demoGame.equipment));
        paths_ = gamePathsIn(dir_.path().string());
        GameExecutable game;
        ASSERT_EQ(readGameExecutable(paths_.GameExePath, game).outcome, ListLoad::Loaded);
        current_ = std::make_unique<PurchaseList>(game.list);
        edited_ = std::make_unique<PurchaseList>(game.list);
        // Country 4 loses one unit, the change a plan for edited_ must report.
        ASSERT_TRUE(edited_->RemoveUnit(4, 0, 0));
    }

    std::string exeBytes() const { return demo::readBytes(paths_.GameExePath); }

    test::TempDir dir_;
    std::string original_;
    GamePaths paths_;
    std::unique_ptr<PurchaseList> current_;
    std::unique_ptr<PurchaseList> edited_;
};

TEST_F(ListApplyTest, TheGamesOwnListIsNothingToChangeAndWritesNothing) {
    for (const ApplyMode mode : {ApplyMode::DryRun, ApplyMode::Write}) {
        const ApplyPlan plan = planApply(paths_, *current_, mode);
        EXPECT_EQ(plan.result.outcome, ApplyOutcome::NothingToChange);
        EXPECT_TRUE(plan.changes.empty());
    }
    // Comparing inside EXPECT_TRUE keeps a failure from printing two whole executables.
    EXPECT_TRUE(exeBytes() == original_);
    EXPECT_FALSE(fs::exists(paths_.GameExePath + ".bak"));
}

TEST_F(ListApplyTest, APlanToldWhatChangesAndItsApplyWritesIt) {
    {
        // The plan lives in a block of its own, so that its lock is surely gone when restoreGame
        // below asks for it.
        const ApplyPlan plan = planApply(paths_, *edited_, ApplyMode::Write);
        ASSERT_EQ(plan.result.outcome, ApplyOutcome::Ready) << plan.result.error;
        ASSERT_EQ(plan.changes.size(), 1u);
        EXPECT_EQ(plan.changes[0].country, 4);
        EXPECT_EQ(plan.changes[0].removed.size(), 1u);
        EXPECT_TRUE(exeBytes() == original_);

        const ApplyResult applied = carryOut(plan);
        ASSERT_EQ(applied.outcome, ApplyOutcome::Applied) << applied.error;
        EXPECT_TRUE(applied.report.backupMade);
        EXPECT_FALSE(exeBytes() == original_);
    }
    EXPECT_EQ(planApply(paths_, *edited_, ApplyMode::DryRun).result.outcome,
              ApplyOutcome::NothingToChange);

    const ApplyResult restored = restoreGame(paths_);
    EXPECT_EQ(restored.outcome, ApplyOutcome::Restored) << restored.error;
    EXPECT_TRUE(exeBytes() == original_);
}

TEST_F(ListApplyTest, AWritePlanHoldsTheLockAndADryRunNeedsNone) {
    const ApplyPlan holder = planApply(paths_, *edited_, ApplyMode::Write);
    ASSERT_EQ(holder.result.outcome, ApplyOutcome::Ready);

    // holder lives to the end of the test, so with a wait of 0 ms this attempt gives up at once
    // instead of waiting for a lock that cannot come free.
    const ApplyPlan second =
        planApply(paths_, *edited_, ApplyMode::Write, std::chrono::milliseconds(0));
    EXPECT_EQ(second.result.outcome, ApplyOutcome::NotLocked);
    EXPECT_EQ(second.game, nullptr);
    EXPECT_EQ(restoreGame(paths_, std::chrono::milliseconds(0)).outcome, ApplyOutcome::NotLocked);
    EXPECT_EQ(planApply(paths_, *edited_, ApplyMode::DryRun).result.outcome, ApplyOutcome::Ready);
}

TEST_F(ListApplyTest, AMissingExecutableIsToldBeforeAnyLock) {
    fs::remove(paths_.GameExePath);
    const ApplyPlan plan = planApply(paths_, *edited_, ApplyMode::Write);
    EXPECT_EQ(plan.result.outcome, ApplyOutcome::NoExecutable);
    EXPECT_NE(plan.result.error.find("; nothing was changed"), std::string::npos);
    EXPECT_EQ(restoreGame(paths_).outcome, ApplyOutcome::NoExecutable);
}

} // namespace
} // namespace rivure
