// The tools against a disk, another user and another program that fail or lie:
// calls of the C library failed by the fault-injection layer, devices and
// pipes in place of game files, links in shared directories, a backup that is
// no copy, locks of killed runs of another user.

#include "tests/support/fault_injection.h"
#include "tests/support/file_system.h"
#include "tests/support/test_files.h"
#include "tools/demogame/demo_game.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace rivure {
namespace {

namespace fs = std::filesystem;

constexpr unsigned Nobody = 65534;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::string eio() {
    return std::strerror(EIO);
}

class InjectedFaults : public ::testing::Test {
  protected:
    void SetUp() override {
        original = demo::executableBytes(demoGame.raw());
        demo::writeInstallation(game.path(), original, demo::equipmentBytes(demoGame.equipment));
        exe = game / "Exe" / "Panzer.exe";
        backup = exe.string() + ".bak";
        equipment = game / "Dat" / "Panzequp.eqp";
    }

    bool needLayer() {
        std::string reason;
        if (test::faultInjectionAvailable(reason))
            return true;
        skipReason = reason;
        return false;
    }

    // The game's list with the first units of Germany's infantry removed.
    std::string fileWithout(int removed, const std::string& name) const {
        return test::listFileWithout(exe, demoGame.equipment, removed, work / name);
    }

    // The executable as a patch with fileWithout(removed) leaves it.
    std::string patchedBytes(int removed) {
        const std::string file = fileWithout(removed, "probe.txt");
        test::TempDir other;
        demo::writeInstallation(other.path(), original, demo::equipmentBytes(demoGame.equipment));
        EXPECT_EQ(run(PGDPATCH_PATH, {"--game", other.path().string(), file}).status, 0);
        return demo::readBytes(other / "Exe" / "Panzer.exe");
    }

    // program runs in the build the layer reaches when a fault is given.
    test::Outcome run(std::string program, const std::vector<std::string>& arguments,
                      const std::optional<test::Fault>& fault = std::nullopt,
                      test::RunOptions options = {}) const {
        if (fault) {
            options.environment = test::faultEnvironment(*fault);
            program = program == PGDPATCH_PATH ? test::InjectablePgdpatch : test::InjectablePgdlist;
        }
        // Run as another user, the program must lie where that user can reach
        // it (a build under /root cannot be entered by others).
        std::string why;
        if (options.asUser)
            program = test::programForUser(program, *options.asUser, why).value_or(program);
        options.timeoutSeconds = 10;
        return test::runProgram(program, arguments, options);
    }

    test::Outcome patch(const std::vector<std::string>& arguments,
                        const std::optional<test::Fault>& fault = std::nullopt,
                        test::RunOptions options = {}) const {
        std::vector<std::string> all{"--game", game.path().string()};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return run(PGDPATCH_PATH, all, fault, std::move(options));
    }

    test::Outcome list(const std::vector<std::string>& arguments,
                       const std::optional<test::Fault>& fault = std::nullopt,
                       test::RunOptions options = {}) const {
        std::vector<std::string> all{"--game", game.path().string()};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return run(PGDLIST_PATH, all, fault, std::move(options));
    }

    std::set<std::string> leftovers() const {
        std::set<std::string> found;
        for (const std::string& name : test::entriesOf(exe.parent_path()))
            if (name.find(".rivure-") == 0)
                found.insert(name);
        return found;
    }

    demo::DemoGame demoGame = demo::makeDemoGame();
    test::TempDir game;
    test::TempDir work;
    std::string original;
    fs::path exe;
    std::string backup;
    fs::path equipment;
    std::string skipReason;
};

#define NEED_LAYER()                                                                               \
    if (!needLayer())                                                                              \
    GTEST_SKIP() << skipReason

#define NEED_ROOT()                                                                                \
    if (::geteuid() != 0)                                                                          \
    GTEST_SKIP() << "needs root to give files to another user"

// The program, or a copy of it, must be one that user can run.
#define NEED_REACHABLE(program, user)                                                              \
    if (std::string why; !test::programForUser(program, user, why))                                \
    GTEST_SKIP() << why

// A backup is a copy of the executable only at its exact size with its list
// whole: one cut short, or one byte longer, is refused by a patch and by
// --restore, and the executable keeps its bytes.
TEST_F(InjectedFaults, ABackupOfAnotherSizeIsRefused) {
    const std::string file = fileWithout(1, "one.txt");
    for (const std::size_t size : {original.size() * 3 / 4, original.size() - 1}) {
        SCOPED_TRACE(size);
        demo::writeBytes(backup, original.substr(0, size));
        const std::string expected = "it is " + std::to_string(size) + " bytes, the executable " +
                                     std::to_string(original.size());
        const test::Outcome patched = patch({file});
        EXPECT_EQ(patched.status, 1);
        EXPECT_TRUE(contains(patched.err, expected)) << patched.err;
        EXPECT_TRUE(demo::readBytes(exe) == original);

        demo::writeBytes(exe,
                         original.substr(0, 900000) + std::string(original.size() - 900000, 'x'));
        const test::Outcome restored = patch({"--restore"});
        EXPECT_EQ(restored.status, 1);
        EXPECT_TRUE(contains(restored.err, expected)) << restored.err;
        EXPECT_EQ(demo::readBytes(backup).size(), size);
        demo::writeBytes(exe, original);
    }
    demo::writeBytes(backup, original + "x");
    EXPECT_EQ(patch({file}).status, 1);
    EXPECT_TRUE(demo::readBytes(exe) == original);
}

// Storage that takes every write and keeps none (a failing stick): the
// backup is read back before the executable is touched, so nothing changes,
// and the run says so.
TEST_F(InjectedFaults, StorageThatDropsWritesLeavesTheGameAsItWas) {
    NEED_LAYER();
    const std::string file = fileWithout(1, "one.txt");
    for (const std::string calls : {"write", "write,fsync"}) {
        SCOPED_TRACE(calls);
        const test::Outcome result =
            patch({file}, test::failing(calls, 1, "DROP", game.path().string(), true));
        EXPECT_EQ(result.status, 3) << result.err;
        EXPECT_TRUE(contains(result.err, "nothing was changed")) << result.err;
        EXPECT_TRUE(demo::readBytes(exe) == original);
        EXPECT_FALSE(fs::exists(backup));
        EXPECT_EQ(leftovers(), std::set<std::string>{});
    }
}

// The same on a FUSE file system that drops every write, with the kernel's
// cache out of the way, as the installed program meets it.
TEST_F(InjectedFaults, AFileSystemThatDropsWritesLeavesTheGameAsItWas) {
    const std::string file = fileWithout(1, "one.txt");
    test::TempDir where;
    const test::FaultFsMount storage(game.path(), where.path(), {"--drop-writes"});
    if (!storage.mounted()) {
        // In CI (RIVURE_REQUIRE_TOOLS=1) the scripts install what it needs.
        const char* required = std::getenv("RIVURE_REQUIRE_TOOLS");
        if (storage.toolMissing() && required != nullptr && std::string(required) == "1")
            FAIL() << storage.reason();
        GTEST_SKIP() << storage.reason();
    }
    const test::Outcome result = run(PGDPATCH_PATH, {"--game", where.path().string(), file});
    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_TRUE(contains(result.err, "nothing was changed")) << result.err;
    EXPECT_TRUE(demo::readBytes(exe) == original);
    EXPECT_FALSE(fs::exists(backup));
    EXPECT_EQ(leftovers(), std::set<std::string>{});
}

// The compare of the executable with what was read, before the rename, reads
// it once more. A read of it that fails leaves the game as it was; a short
// one is read on; a file that another program cuts short while it is
// compared is that program's change, and is kept.
struct CompareFault {
    const char* name;
    const char* error;
    bool every;    // every counted call from the compare's first read on fails
    bool cutShort; // another program cuts the file short at the compare's first read
    int status;
    enum { Patched, Original, CutShort } executable;
};

void PrintTo(const CompareFault& fault, std::ostream* out) {
    *out << fault.name;
}

constexpr std::size_t CutTo = 500000;

const CompareFault CompareFaults[] = {
    {"AShortReadIsReadOn", "SHORT", false, false, 0, CompareFault::Patched},
    {"ACompareThatCannotReadWritesNothing", "EIO", true, false, 3, CompareFault::Original},
    {"AFileCutShortDuringTheCompareIsNotWrittenOver", "EIO", false, true, 3,
     CompareFault::CutShort},
};

class CompareFaultTest : public InjectedFaults, public ::testing::WithParamInterface<CompareFault> {
  protected:
    // The reads and syncs in the executable's directory, as the layer counts them.
    test::Fault counted(long nth, const std::string& error, bool every,
                        const std::string& other = {}) const {
        return test::failing("read,fsync", nth, error, exe.parent_path().string(), every, other);
    }

    // The number of the compare's first read: the first read of the
    // executable after the sync of the temporary file that replaces it.
    long compareRead(const std::string& file) const {
        test::Fault logging = counted(0, "EIO", false);
        logging.log = (work / "calls").string();
        EXPECT_EQ(patch({file}, logging).status, 0);
        demo::writeBytes(exe, original);
        std::ifstream log(logging.log);
        bool synced = false;
        long number = 0;
        std::string call;
        std::string path;
        while (log >> number >> call >> path) {
            if (call == "fsync" && contains(path, ".rivure-"))
                synced = true;
            else if (synced && call == "read" && path == exe.string())
                return number;
        }
        ADD_FAILURE() << "no read of the executable after the temporary file's sync";
        return 0;
    }
};

TEST_P(CompareFaultTest, LeavesTheGameWholeAndSaysSo) {
    NEED_LAYER();
    const CompareFault& fault = GetParam();
    demo::writeBytes(backup, original);
    const std::string patched = patchedBytes(1);
    const std::string file = fileWithout(1, "one.txt");
    const long nth = compareRead(file);
    const std::string other =
        fault.cutShort ? "truncate -s " + std::to_string(CutTo) + " '" + exe.string() + "'" : "";
    const test::Outcome result = patch({file}, counted(nth, fault.error, fault.every, other));
    EXPECT_EQ(result.status, fault.status) << result.err;
    const std::string now = demo::readBytes(exe);
    switch (fault.executable) {
    case CompareFault::Patched:
        EXPECT_TRUE(now == patched);
        break;
    case CompareFault::Original:
        EXPECT_TRUE(now == original);
        EXPECT_TRUE(contains(result.err, "nothing was changed")) << result.err;
        break;
    case CompareFault::CutShort:
        EXPECT_TRUE(now == original.substr(0, CutTo));
        EXPECT_TRUE(contains(result.err, "was changed by another program")) << result.err;
        break;
    }
    EXPECT_TRUE(demo::readBytes(backup) == original);
    EXPECT_EQ(leftovers(), std::set<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Compares, CompareFaultTest, ::testing::ValuesIn(CompareFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// With a good backup in place, writes of the patch that are dropped fail the
// check; the original is written back, read back, and only then reported.
TEST_F(InjectedFaults, APutBackIsReadBackBeforeItIsReported) {
    NEED_LAYER();
    demo::writeBytes(backup, original);
    const test::Outcome result =
        patch({fileWithout(1, "one.txt")},
              test::failing("write", 1, "DROP", (game / "Exe").string(), true));
    EXPECT_NE(result.status, 0);
    EXPECT_NE(result.status, 4) << "the put-back was dropped too: " << result.err;
    EXPECT_FALSE(contains(result.err, "the original bytes were put back")) << result.err;
    EXPECT_TRUE(contains(result.err, "it is in " + backup)) << result.err;
    EXPECT_TRUE(demo::readBytes(backup) == original);
}

// A read error is an error, never the end of the file: each reader names the
// file and the cause.
TEST_F(InjectedFaults, ReadErrorsAreReportedWithTheirCause) {
    NEED_LAYER();
    const std::string file = fileWithout(1, "one.txt");
    struct Case {
        const char* what;
        bool pgdpatch;
        std::string path; // the file whose reads fail
        int status;
        std::string message;
    };
    const Case cases[] = {
        {"equipment file", false, "Panzequp", 1,
         "pgdlist: cannot read " + equipment.string() + ": " + eio()},
        {"game executable", false, "Panzer.exe", 1,
         "pgdlist: cannot read " + exe.string() + ": " + eio()},
        {"game executable, patched", true, "Panzer.exe", 1,
         "pgdpatch: cannot read " + exe.string() + ": " + eio()},
        {"DRAV file", true, "one.txt", 1, "pgdpatch: " + file + ": cannot read it: " + eio()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const test::Fault fault = test::failing("fread,read", 1, "EIO", c.path, true);
        const test::Outcome result =
            c.pgdpatch ? patch({file}, fault) : list({"-o", (work / "out.txt").string()}, fault);
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_TRUE(contains(result.err, c.message)) << result.err;
        EXPECT_TRUE(demo::readBytes(exe) == original);
    }

    demo::writeBytes(backup, original);
    const test::Outcome result = patch({file}, test::failing("fread,read", 1, "EIO", ".bak", true));
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_TRUE(
        contains(result.err, "cannot use the backup " + backup + ": it cannot be read: " + eio()))
        << result.err;
    EXPECT_TRUE(demo::readBytes(exe) == original);

    // An executable that another program cuts short while it is read.
    const test::Outcome cut =
        patch({file}, test::failing("fread,read", 1, "EIO", "Panzer.exe", false,
                                    "truncate -s 900000 '" + exe.string() + "'"));
    EXPECT_EQ(cut.status, 1) << cut.err;
    EXPECT_TRUE(contains(cut.err, "cannot read " + exe.string() + ": it changed while it was read"))
        << cut.err;
}

// An equipment file that is a device gives no catalogue of empty names.
TEST_F(InjectedFaults, AnEquipmentFileThatIsADeviceIsRefused) {
    fs::remove(equipment);
    fs::create_symlink("/dev/zero", equipment);
    const test::Outcome result = list({"-o", (work / "out.txt").string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              "pgdlist: cannot read " + equipment.string() + ": it is not a regular file\n");
    EXPECT_FALSE(fs::exists(work / "out.txt"));
}

// A named pipe in place of a game file: every program says so at once (an
// open of a pipe without a writer would wait for ever).
TEST_F(InjectedFaults, APipeInPlaceOfAGameFileIsRefusedAtOnce) {
    const std::string file = fileWithout(1, "one.txt");
    for (const fs::path& pipe : {exe, equipment}) {
        SCOPED_TRACE(pipe.string());
        const std::string kept = demo::readBytes(pipe);
        fs::remove(pipe);
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
        const std::vector<std::vector<std::string>> runs = {
            {"pgdlist", "-o", (work / "out.txt").string()},
            {"pgdpatch", file},
            {"pgdpatch", "--dry-run", file},
            {"pgdpatch", "--restore"}};
        for (const auto& arguments : runs) {
            SCOPED_TRACE(arguments[1]);
            const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
            const test::Outcome result = arguments[0] == "pgdlist" ? list(rest) : patch(rest);
            EXPECT_NE(result.status, -1) << "it waited on the pipe";
            if (pipe == exe || arguments[0] == "pgdlist") {
                EXPECT_NE(result.status, 0);
                EXPECT_TRUE(contains(result.err, pipe.string() + ": it is not a regular file"))
                    << result.err;
            }
        }
        EXPECT_FALSE(fs::exists(exe.string() + ".lock"));
        fs::remove(pipe);
        demo::writeBytes(pipe, kept);
    }
}

// --restore makes a deleted executable again from its backup.
TEST_F(InjectedFaults, RestoreMakesAMissingExecutableAgain) {
    ASSERT_EQ(patch({fileWithout(1, "one.txt")}).status, 0);
    fs::remove(exe);
    const test::Outcome result = patch({"--restore"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(demo::readBytes(exe) == original);
    EXPECT_TRUE(demo::readBytes(backup) == original);
}

// A root run killed while it held the lock leaves a lock file of root's; the
// game's owner patches on.
TEST_F(InjectedFaults, ALockLeftByAnotherUsersKilledRunDoesNotBlock) {
    NEED_ROOT();
    NEED_REACHABLE(PGDPATCH_PATH, Nobody);
    const std::string file = fileWithout(1, "one.txt");
    const std::string lock = exe.string() + ".lock";
    demo::writeBytes(lock, "");
    ::chmod(lock.c_str(), 0644);
    for (const fs::path& path :
         {game.path(), game / "Exe", game / "Dat", exe, equipment, fs::path(file)})
        ASSERT_EQ(::chown(path.c_str(), Nobody, Nobody), 0);
    ::chmod(work.path().c_str(), 0755);
    ::chmod(game.path().c_str(), 0755);
    test::RunOptions options;
    options.asUser = Nobody;
    const test::Outcome result = patch({file}, std::nullopt, options);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(demo::readBytes(exe) != original);
    EXPECT_FALSE(fs::exists(lock));
}

// Another program changes the executable in place while pgdpatch runs and
// keeps its modification time (as a file system with 2-second times does):
// its bytes are seen, and stay.
TEST_F(InjectedFaults, AChangeThatKeepsTheModificationTimeIsSeen) {
    NEED_LAYER();
    demo::writeBytes(backup, original);
    const std::string reference = (work / "time").string();
    const std::string other = "cp -p '" + exe.string() + "' '" + reference +
                              "' && printf X | dd of='" + exe.string() +
                              "' bs=1 seek=100 conv=notrunc status=none && touch -r '" + reference +
                              "' '" + exe.string() + "'";
    const test::Outcome result = patch({fileWithout(1, "one.txt")},
                                       test::failing("fsync", 1, "EIO", ".rivure-", false, other));
    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_TRUE(contains(result.err, "was changed by another program")) << result.err;
    std::string changed = original;
    changed[100] = 'X';
    EXPECT_TRUE(demo::readBytes(exe) == changed);
}

// The backup is no more open than the executable, and has its owner.
TEST_F(InjectedFaults, TheBackupKeepsTheExecutablesModeAndOwner) {
    NEED_ROOT();
    const std::string file = fileWithout(1, "one.txt");
    struct Case {
        mode_t mode;
        unsigned owner;
    };
    for (const Case c : {Case{0600, Nobody}, Case{0755, 0}, Case{0640, Nobody}}) {
        SCOPED_TRACE(c.mode);
        demo::writeBytes(exe, original);
        fs::remove(backup);
        ASSERT_EQ(::chown(exe.c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(::chmod(exe.c_str(), c.mode), 0);
        ASSERT_EQ(patch({file}).status, 0);
        struct stat made {};
        ASSERT_EQ(::stat(backup.c_str(), &made), 0);
        EXPECT_EQ(made.st_mode & 07777, c.mode);
        EXPECT_EQ(made.st_uid, c.owner);
        EXPECT_EQ(made.st_gid, c.owner);
    }
}

// pgdlist -o through a link to the backup's name, before the backup exists,
// is a write over a game file.
TEST_F(InjectedFaults, ALinkToTheBackupsNameIsAGameFile) {
    for (const std::string& target : {backup, exe.parent_path().string() + "/PANZER.EXE.BAK",
                                      std::string("../Exe/Panzer.exe.bak")}) {
        SCOPED_TRACE(target);
        const fs::path link = target[0] == '.' ? game / "Dat" / "link" : work / "link";
        fs::remove(link);
        fs::create_symlink(target, link);
        const test::Outcome result = list({"-o", link.string()});
        EXPECT_EQ(result.status, 3);
        EXPECT_TRUE(contains(result.err, "it is one of the game's files")) << result.err;
        EXPECT_EQ(test::entriesOf(exe.parent_path()), std::set<std::string>{"Panzer.exe"});
    }
}

// The game was changed, but the summary could not be shown: a status of its
// own and a message, also when the reader of a pipe went away, and the lock
// goes.
TEST_F(InjectedFaults, ASummaryThatCannotBeWrittenAfterAPatchHasAStatusOfItsOwn) {
    struct stat full {};
    const std::string file = fileWithout(1, "one.txt");
    if (::stat("/dev/full", &full) == 0 && S_ISCHR(full.st_mode)) {
        test::RunOptions options;
        options.stdoutPath = "/dev/full";
        const test::Outcome result = patch({file}, std::nullopt, options);
        EXPECT_EQ(result.status, 5) << result.err;
        EXPECT_TRUE(contains(result.err, "cannot write standard output")) << result.err;
        EXPECT_TRUE(contains(result.err, "the game was changed")) << result.err;
        EXPECT_TRUE(demo::readBytes(exe) != original);
        EXPECT_FALSE(fs::exists(exe.string() + ".lock"));
    }

    demo::writeBytes(exe, original);
    fs::remove(backup);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]); // no reader
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(ends[1], 1);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2);
        ::execl(PGDPATCH_PATH, PGDPATCH_PATH, "--game", game.path().c_str(), file.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ends[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    if (WIFEXITED(status)) {
        EXPECT_EQ(WEXITSTATUS(status), 5);
    }
    EXPECT_FALSE(fs::exists(exe.string() + ".lock"));
}

// An ordinary user's own target keeps its set-group-ID bit.
TEST_F(InjectedFaults, ATargetKeepsItsSetGroupIdBit) {
    NEED_ROOT();
    NEED_REACHABLE(PGDLIST_PATH, Nobody);
    const fs::path directory = work / "own";
    fs::create_directory(directory);
    const fs::path target = directory / "list.txt";
    demo::writeBytes(target, "old");
    ::chmod(work.path().c_str(), 0755);
    for (const fs::path& path : {directory, target})
        ASSERT_EQ(::chown(path.c_str(), Nobody, Nobody), 0);
    ASSERT_EQ(::chmod(target.c_str(), 02750), 0);
    test::RunOptions options;
    options.asUser = Nobody;
    const test::Outcome result = list({"-o", target.string()}, std::nullopt, options);
    ASSERT_EQ(result.status, 0) << result.err;
    struct stat now {};
    ASSERT_EQ(::stat(target.c_str(), &now), 0);
    EXPECT_EQ(now.st_mode & 07777, 02750u);
}

// A temporary name that cannot be removed after the backup is linked is not
// left behind in silence.
TEST_F(InjectedFaults, ATemporaryFileThatCannotBeRemovedIsNotLeftInSilence) {
    NEED_LAYER();
    const test::Outcome result =
        patch({fileWithout(1, "one.txt")}, test::failing("unlink", 1, "EIO", ".rivure-", true));
    if (result.status == 0)
        EXPECT_EQ(leftovers(), std::set<std::string>{});
    else
        EXPECT_TRUE(contains(result.err, "temporary")) << result.err;
    for (const std::string& name : leftovers())
        EXPECT_TRUE(contains(result.err, name)) << result.err;
}

// In a sticky directory anyone may write to, a link of another user is not
// followed (as the kernel's protected_symlinks rule has it): root's write
// through it would overwrite any file.
TEST_F(InjectedFaults, AnotherUsersLinkInAStickyDirectoryIsNotFollowed) {
    NEED_ROOT();
    const fs::path shared = work / "shared";
    fs::create_directory(shared);
    ::chmod(shared.c_str(), 01777);
    const fs::path victim = work / "victim";
    demo::writeBytes(victim, "root's file");
    struct Case {
        unsigned linkOwner;
        bool followed;
    };
    for (const Case c : {Case{Nobody, false}, Case{0, true}}) {
        SCOPED_TRACE(c.linkOwner);
        const fs::path link = shared / "link";
        fs::remove(link);
        fs::create_symlink(victim, link);
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
        const test::Outcome result = list({"-o", link.string()});
        if (c.followed) {
            EXPECT_EQ(result.status, 0) << result.err;
            EXPECT_NE(demo::readBytes(victim), "root's file");
        } else {
            EXPECT_EQ(result.status, 3);
            EXPECT_TRUE(contains(result.err, "cannot write " + link.string() + ": ")) << result.err;
            EXPECT_EQ(demo::readBytes(victim), "root's file");
        }
        EXPECT_TRUE(fs::is_symlink(link));
    }
}

} // namespace
} // namespace rivure
