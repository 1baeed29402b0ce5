// The core operations beside their floors: what the same work costs when it
// is nothing but the system calls and memory passes it cannot do without.
// A benchmark named X_Floor is the floor of the benchmark X.

#include "bench/bench_directory.h"
#include "dravfile/writer.h"
#include "gamefiles/equipment.h"
#include "gamefiles/game_locations.h"
#include "gamefiles/raw_list.h"
#include "model/countries.h"
#include "model/purchase_table.h"
#include "tools/demogame/demo_game.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace rivure;

// The marker late in the scan window: the scan reads almost all of it.
constexpr std::int64_t LateMarker = 799000;

struct Fixture {
    bench::BenchDirectory scratch;
    fs::path directory = scratch.path();
    GamePaths paths;
    std::string exportPath;
    std::string floorPath;
    std::string exportBytes;
    PurchaseList list;
    EquipmentCatalogue catalogue;

    Fixture() {
        const demo::DemoGame game = demo::makeDemoGame();
        demo::ExecutableLayout layout;
        layout.markerOffset = LateMarker;
        std::string equipment = demo::equipmentBytes(game.equipment);
        equipment.resize(EquipmentImageSize, '\0');
        demo::writeInstallation(directory, demo::executableBytes(game.raw(), layout), equipment);
        paths = gamePathsIn(directory.string());
        exportPath = (directory / "drav.txt").string();
        floorPath = (directory / "floor.txt").string();

        RawList raw{};
        if (readPurchaseList(paths.GameExePath, raw, list).outcome != ListLoad::Loaded ||
            loadEquipmentFile(paths.EquipmentPath, catalogue).outcome != EquipmentLoad::Loaded ||
            list.UsedSlots != TotalSlots)
            throw std::runtime_error("the generated game does not load");
        exportBytes = listTextBytes(list, catalogue);
    }
};

Fixture& fixture() {
    return bench::theFixture<Fixture>();
}

int openOrThrow(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot open " + path);
    return fd;
}

void BM_PurchaseListLoad(benchmark::State& state) {
    const Fixture& f = fixture();
    RawList raw{};
    auto list = std::make_unique<PurchaseList>();
    for (auto _ : state) {
        const ListLoad outcome = readPurchaseList(f.paths.GameExePath, raw, *list).outcome;
        benchmark::DoNotOptimize(outcome);
        benchmark::DoNotOptimize(list->UsedSlots);
    }
}

// Open, one read of the bytes from the start of the scan window to the end of
// the list into a fresh buffer (the load keeps none between calls), a memchr
// walk over the window to the marker, close.
void BM_PurchaseListLoad_Floor(benchmark::State& state) {
    const Fixture& f = fixture();
    const std::size_t listEnd = LateMarker + sizeof ListMarker + MarkerGap + 2 * RawListLength;
    const std::size_t length = listEnd - ScanStart;
    for (auto _ : state) {
        const std::unique_ptr<unsigned char[]> buffer(new unsigned char[length]);
        const int fd = openOrThrow(f.paths.GameExePath, O_RDONLY);
        const ssize_t got = ::pread(fd, buffer.get(), length, ScanStart);
        ::close(fd);
        const unsigned char* at = buffer.get();
        const unsigned char* const windowEnd = buffer.get() + (ScanEnd - ScanStart);
        while ((at = static_cast<const unsigned char*>(std::memchr(at, 'D', windowEnd - at))) &&
               std::memcmp(at, ListMarker, sizeof ListMarker) != 0)
            ++at;
        benchmark::DoNotOptimize(got);
        benchmark::DoNotOptimize(at);
    }
}

void BM_EquipmentLoad(benchmark::State& state) {
    const Fixture& f = fixture();
    auto catalogue = std::make_unique<EquipmentCatalogue>();
    for (auto _ : state) {
        const EquipmentLoadResult result = loadEquipmentFile(f.paths.EquipmentPath, *catalogue);
        benchmark::DoNotOptimize(result);
        benchmark::ClobberMemory();
    }
}

void BM_EquipmentLoad_Floor(benchmark::State& state) {
    const Fixture& f = fixture();
    std::vector<unsigned char> buffer(EquipmentImageSize);
    for (auto _ : state) {
        const int fd = openOrThrow(f.paths.EquipmentPath, O_RDONLY);
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        ::close(fd);
        benchmark::DoNotOptimize(got);
        benchmark::ClobberMemory();
    }
}

// The available list of every class: the unit numbers and each row's text,
// handed on one by one as the list box takes them.
void BM_FillAvailableRows(benchmark::State& state) {
    const Fixture& f = fixture();
    std::array<std::int32_t, AvailUnitEntries> AvailUnit{};
    for (auto _ : state) {
        for (int k = 0; k < ClassCount; ++k) {
            const int count = f.catalogue.unitsOfClass(k, AvailUnit);
            for (int r = 0; r < count; ++r) {
                const std::string row = availableRowText(f.catalogue, AvailUnit[r]);
                benchmark::DoNotOptimize(row.data());
            }
        }
    }
}

// The same rows without a string of their own each: one pass over the
// records per class, the name and number of every match copied into one buffer.
void BM_FillAvailableRows_Floor(benchmark::State& state) {
    const Fixture& f = fixture();
    const EquipmentCatalogue::Image& image = f.catalogue.EquipmentImage;
    std::vector<char> text(64 * 1024);
    for (auto _ : state) {
        for (int k = 0; k < ClassCount; ++k) {
            char* out = text.data();
            for (std::int32_t n = 1; n <= LastRecord; ++n) {
                const std::size_t start = RecordsStart + static_cast<std::size_t>(RecordSize) * n;
                if (image[start] == 0)
                    break;
                if (image[start + ClassCodeOffset] != ClassCode(k))
                    continue;
                const auto* name = reinterpret_cast<const char*>(image.data() + start);
                const std::size_t length = strnlen(name, EquipmentImageSize - start);
                std::memcpy(out, name, length);
                out += length;
                out = std::to_chars(out, out + 16, n).ptr;
            }
            benchmark::DoNotOptimize(text.data());
        }
    }
}

void BM_ClassListUnits(benchmark::State& state) {
    const Fixture& f = fixture();
    for (auto _ : state) {
        long sum = 0;
        for (int c = 0; c < CountryCount; ++c)
            for (int k = 0; k < ClassCount; ++k)
                for (const std::int32_t unit : f.list.ClassListUnits(c, k))
                    sum += unit;
        benchmark::DoNotOptimize(sum);
    }
}

// One pass over every entry of the table.
void BM_ClassListUnits_Floor(benchmark::State& state) {
    const Fixture& f = fixture();
    for (auto _ : state) {
        long sum = 0;
        for (const auto& country : f.list.PurchaseTable)
            for (const ClassList& entries : country)
                for (const std::int32_t entry : entries)
                    sum += entry;
        benchmark::DoNotOptimize(sum);
    }
}

// The export of the full table into its file, whole or not at all.
void BM_WriteListFile(benchmark::State& state) {
    const Fixture& f = fixture();
    for (auto _ : state) {
        std::string error;
        const bool written = writeListFile(f.exportPath, f.list, f.catalogue, error);
        if (!written)
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(written);
    }
}

// Create the file, one write of the same bytes, close.
void BM_WriteListFile_Floor(benchmark::State& state) {
    const Fixture& f = fixture();
    for (auto _ : state) {
        ::unlink(f.floorPath.c_str());
        const int fd = openOrThrow(f.floorPath, O_WRONLY | O_CREAT | O_EXCL);
        const ssize_t put = ::write(fd, f.exportBytes.data(), f.exportBytes.size());
        ::close(fd);
        benchmark::DoNotOptimize(put);
    }
}

// The same bytes written whole or not at all at its least, with the same
// durability as the export: a new file beside the target, one write, fsync,
// close, rename over the target, fsync of the directory.
void BM_WriteListFile_FloorSynced(benchmark::State& state) {
    const Fixture& f = fixture();
    const std::string temporary = f.floorPath + ".tmp";
    const std::string directory = f.directory.string();
    for (auto _ : state) {
        const int fd = openOrThrow(temporary, O_WRONLY | O_CREAT | O_EXCL);
        const ssize_t put = ::write(fd, f.exportBytes.data(), f.exportBytes.size());
        const int synced = ::fsync(fd);
        ::close(fd);
        const int renamed = ::rename(temporary.c_str(), f.floorPath.c_str());
        const int dir = openOrThrow(directory, O_RDONLY | O_DIRECTORY);
        const int dirSynced = ::fsync(dir);
        ::close(dir);
        benchmark::DoNotOptimize(put + synced + renamed + dirSynced);
    }
}

// The text alone, in memory: the part of the export that is ours.
void BM_WriteListText(benchmark::State& state) {
    const Fixture& f = fixture();
    for (auto _ : state) {
        TextOutput out;
        WriteListText(out, f.list, f.catalogue);
        benchmark::DoNotOptimize(out.bytes().data());
    }
}

} // namespace

BENCHMARK(BM_PurchaseListLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PurchaseListLoad_Floor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EquipmentLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EquipmentLoad_Floor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillAvailableRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillAvailableRows_Floor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClassListUnits)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClassListUnits_Floor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteListFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteListFile_Floor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteListFile_FloorSynced)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteListText)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
