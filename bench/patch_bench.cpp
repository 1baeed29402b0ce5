// Applying a list to the game executable beside its floor: copying the
// executable as a safe write must, into a temporary file beside it with an
// fsync, renamed over it, the directory synced. Both run on the same 1 MB
// generated executable in the same directory, alternately.

#include "gamefiles/game_locations.h"
#include "gamefiles/list_patch.h"
#include "tools/demogame/demo_game.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace rivure;

struct Fixture {
    fs::path directory;
    GamePaths paths;
    RawList lists[2]{}; // applied in turn, so that every run changes the file

    Fixture() {
        const char* base = std::getenv("RIVURE_BENCH_DIR");
        std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/rivure-bench-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a temporary directory");
        directory = pattern;
        const demo::DemoGame game = demo::makeDemoGame();
        lists[0] = game.raw();
        lists[1] = lists[0];
        std::swap(lists[1][0], lists[1][1]);
        demo::writeInstallation(directory, demo::executableBytes(lists[0]),
                                demo::equipmentBytes(game.equipment));
        paths = gamePathsIn(directory.string());
        // The backup exists, as on every run after the first.
        auto exe = std::make_unique<GameExecutable>();
        PatchReport report;
        if (readGameExecutable(paths.GameExePath, *exe).outcome != ListLoad::Loaded ||
            writeListIntoGame(*exe, lists[1], report) != PatchOutcome::Written)
            throw std::runtime_error("the generated game cannot be patched");
    }
    ~Fixture() {
        std::error_code ignored;
        fs::remove_all(directory, ignored);
    }
};

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

// What pgdpatch does with the executable: read it and its list, write the new
// list in (the backup kept), read it back and check it.
void BM_ApplyList(benchmark::State& state) {
    Fixture& f = fixture();
    int turn = 0;
    for (auto _ : state) {
        auto exe = std::make_unique<GameExecutable>();
        PatchReport report;
        if (readGameExecutable(f.paths.GameExePath, *exe).outcome != ListLoad::Loaded ||
            writeListIntoGame(*exe, f.lists[turn], report) != PatchOutcome::Written) {
            state.SkipWithError(report.error.c_str());
            break;
        }
        turn = 1 - turn;
    }
}

// Open, one read of the whole executable into a fresh buffer (pgdpatch keeps
// none between runs), a new file beside it with one write, fsync and close,
// the rename, the directory's fsync.
void BM_ApplyList_Floor(benchmark::State& state) {
    const Fixture& f = fixture();
    const std::string temporary = (f.directory / "Exe" / "floor.tmp").string();
    const std::string directory = (f.directory / "Exe").string();
    const std::string exe = f.paths.GameExePath;
    const auto length = static_cast<std::size_t>(fs::file_size(exe));
    for (auto _ : state) {
        const std::unique_ptr<char[]> buffer(new char[length]);
        const int in = ::open(exe.c_str(), O_RDONLY);
        const ssize_t got = ::read(in, buffer.get(), length);
        ::close(in);
        const int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        const ssize_t put = ::write(out, buffer.get(), length);
        const int synced = ::fsync(out);
        ::close(out);
        const int renamed = ::rename(temporary.c_str(), exe.c_str());
        const int dir = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY);
        const int dirSynced = ::fsync(dir);
        ::close(dir);
        if (got != put || synced != 0 || renamed != 0 || dirSynced != 0) {
            state.SkipWithError("the floor's copy failed");
            break;
        }
    }
}

} // namespace

BENCHMARK(BM_ApplyList)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ApplyList_Floor)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();
