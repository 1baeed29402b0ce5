// Applying a list to the game executable beside its floor: copying the
// executable as a safe write must, into a temporary file beside it with an
// fsync, renamed over it, the directory synced; for the first patch, the same
// beside the durable copy of the backup as well. Candidate and floor run on
// the same 1 MB generated executable in the same directory, interleaved.

#include "bench/bench_directory.h"
#include "gamefiles/game_locations.h"
#include "gamefiles/list_patch.h"
#include "platform/read_buffer.h"
#include "tools/demogame/demo_game.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace rivure;

struct Fixture {
    bench::BenchDirectory scratch;
    GamePaths paths;
    std::string backup;
    std::string exeDirectory;
    std::string floorTemporary; // the floors' new file, beside the executable
    std::size_t exeLength = 0;
    RawList lists[2]{}; // applied in turn, so that every run changes the file

    Fixture() {
#ifdef __GLIBC__
        // Every buffer of a megabyte a fresh mapping, as in the new process of
        // each pgdpatch run: else the C library hands the buffer one run let
        // go back to the next, already faulted in and wherever it lay.
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
        const demo::DemoGame game = demo::makeDemoGame();
        lists[0] = game.raw();
        lists[1] = lists[0];
        std::swap(lists[1][0], lists[1][1]);
        demo::writeInstallation(scratch.path(), demo::executableBytes(lists[0]),
                                demo::equipmentBytes(game.equipment));
        paths = gamePathsIn(scratch.path().string());
        backup = backupPathOf(paths.GameExePath);
        exeDirectory = fs::path(paths.GameExePath).parent_path().string();
        floorTemporary = exeDirectory + "/floor.tmp";
        exeLength = static_cast<std::size_t>(fs::file_size(paths.GameExePath));
        // The backup exists, as on every run after the first.
        auto exe = std::make_unique<GameExecutable>();
        PatchReport report;
        if (readGameExecutable(paths.GameExePath, *exe).outcome != ListLoad::Loaded ||
            writeListIntoGame(*exe, lists[1], report) != PatchOutcome::Written)
            throw std::runtime_error("the generated game cannot be patched");
    }
};

Fixture& fixture() {
    return bench::theFixture<Fixture>();
}

// What pgdpatch does with the executable: read it and its list, write the new
// list in (after checking the backup that exists, or making it), read it back
// and check it.
void applyList(benchmark::State& state, bool firstPatch) {
    Fixture& f = fixture();
    int turn = 0;
    for (auto _ : state) {
        if (firstPatch) {
            state.PauseTiming();
            std::remove(f.backup.c_str());
            state.ResumeTiming();
        }
        auto exe = std::make_unique<GameExecutable>();
        PatchReport report;
        if (readGameExecutable(f.paths.GameExePath, *exe).outcome != ListLoad::Loaded ||
            writeListIntoGame(*exe, f.lists[turn], report) != PatchOutcome::Written ||
            report.backupMade != firstPatch) {
            state.SkipWithError(report.error.c_str());
            break;
        }
        turn = 1 - turn;
    }
}

void BM_ApplyList(benchmark::State& state) {
    applyList(state, false);
}

void BM_ApplyList_FirstPatch(benchmark::State& state) {
    applyList(state, true);
}

// The end of a durable copy into the new file out, named temporary: fsync
// and close, the rename over target, the directory's fsync.
bool finishDurably(int out, const std::string& temporary, const std::string& target,
                   const std::string& directory) {
    const int synced = ::fsync(out);
    ::close(out);
    const int renamed = ::rename(temporary.c_str(), target.c_str());
    const int dir = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY);
    const int dirSynced = ::fsync(dir);
    ::close(dir);
    return synced == 0 && renamed == 0 && dirSynced == 0;
}

// A durable copy of bytes as the file target: a new file beside it with one
// write, then finishDurably.
bool durableCopy(const char* bytes, std::size_t length, const std::string& temporary,
                 const std::string& target, const std::string& directory) {
    const int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    const ssize_t put = ::write(out, bytes, length);
    return finishDurably(out, temporary, target, directory) && put == static_cast<ssize_t>(length);
}

// Open, one read of the whole executable into a fresh buffer (pgdpatch keeps
// none between runs; page-aligned, as pgdpatch reads into), and its durable copy;
// for the first patch the durable copy of the backup before it.
void applyListFloor(benchmark::State& state, bool firstPatch) {
    const Fixture& f = fixture();
    for (auto _ : state) {
        if (firstPatch) {
            state.PauseTiming();
            std::remove(f.backup.c_str());
            state.ResumeTiming();
        }
        const ReadBuffer<char> buffer(f.exeLength);
        const int in = ::open(f.paths.GameExePath.c_str(), O_RDONLY);
        const ssize_t got = ::read(in, buffer.get(), f.exeLength);
        ::close(in);
        if (got != static_cast<ssize_t>(f.exeLength) ||
            (firstPatch &&
             !durableCopy(buffer.get(), f.exeLength, f.floorTemporary, f.backup, f.exeDirectory)) ||
            !durableCopy(buffer.get(), f.exeLength, f.floorTemporary, f.paths.GameExePath,
                         f.exeDirectory)) {
            state.SkipWithError("the floor's copy failed");
            break;
        }
    }
}

void BM_ApplyList_Floor(benchmark::State& state) {
    applyListFloor(state, false);
}

// The floor with the executable's bytes copied by the kernel
// (copy_file_range), not written from the buffer: whether a kernel copy
// would serve pgdpatch better on this file system.
void BM_ApplyList_FloorKernelCopy(benchmark::State& state) {
    const Fixture& f = fixture();
    for (auto _ : state) {
        const ReadBuffer<char> buffer(f.exeLength);
        const int in = ::open(f.paths.GameExePath.c_str(), O_RDONLY);
        const ssize_t got = ::read(in, buffer.get(), f.exeLength);
        const int out = ::open(f.floorTemporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        off_t from = 0;
        std::size_t copied = 0;
        while (copied < f.exeLength) {
            const ssize_t count =
                ::copy_file_range(in, &from, out, nullptr, f.exeLength - copied, 0);
            if (count <= 0)
                break;
            copied += static_cast<std::size_t>(count);
        }
        ::close(in);
        if (!finishDurably(out, f.floorTemporary, f.paths.GameExePath, f.exeDirectory) ||
            got != static_cast<ssize_t>(f.exeLength) || copied != f.exeLength) {
            state.SkipWithError("the floor's kernel copy failed");
            break;
        }
    }
}

void BM_ApplyList_FirstPatch_Floor(benchmark::State& state) {
    applyListFloor(state, true);
}

} // namespace

BENCHMARK(BM_ApplyList)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ApplyList_Floor)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ApplyList_FloorKernelCopy)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ApplyList_FirstPatch)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ApplyList_FirstPatch_Floor)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();
