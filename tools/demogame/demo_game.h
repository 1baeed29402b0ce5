#pragma once

// Made-up game files for tests, benchmarks and the demo installation. Nothing
// here comes from the real game: names, numbers and filler are generated.

#include "gamefiles/raw_list.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace rivure::demo {

// xorshift32: the same files on every machine and every run.
class Random {
  public:
    explicit Random(std::uint32_t seed) : state_(seed == 0 ? 0x9E3779B9u : seed) {}
    std::uint32_t next();
    // A number from 0 to bound - 1; bound is at least 1.
    int below(int bound) { return static_cast<int>(next() % static_cast<std::uint32_t>(bound)); }

  private:
    std::uint32_t state_;
};

struct Record {
    std::string name; // bytes; up to 19 fit the name field with its NUL
    std::uint8_t classCode = 0;
};

// An equipment file: 2 header bytes, then record 1, 2, ... of 50 bytes each.
// The name is copied as bytes without its NUL when it fills 20 bytes or more.
std::string equipmentBytes(const std::vector<Record>& records);

// The raw list of a table given as lists[country][class] = unit numbers, each
// list followed by -1, the rest up to 619 filled with -1 (see packClassLists;
// a list may hold any number of units, 0 among them). Throws when they do not
// fit.
RawList rawListOf(const std::vector<std::vector<std::vector<std::int32_t>>>& lists);

struct ExecutableLayout {
    std::int64_t markerOffset = 760000;
    std::int64_t size = 1024 * 1024;
    std::uint32_t seed = 1;
    bool decoys = true; // near-miss strings ("december", "Decembers", ...) before the marker
};

// A game executable: filler of strings and zero bytes, the marker with a zero
// byte before and after it, 27 gap bytes, then the raw list. size is raised
// to hold the whole list when it is too small.
std::string executableBytes(const RawList& raw, const ExecutableLayout& layout = {});

struct DemoGame {
    std::vector<Record> equipment;
    std::vector<std::vector<std::vector<std::int32_t>>> lists; // [country][class]
    RawList raw() const { return rawListOf(lists); }
};

// About 420 records of made-up equipment with class codes 0 to 17 and
// plausible lists for every country and class, using all 451 slots.
DemoGame makeDemoGame();

// Writes game/Exe/Panzer.exe and game/Dat/Panzequp.eqp (directory and file
// names as given, so a test can use any letter case).
void writeInstallation(const std::filesystem::path& game, const std::string& executable,
                       const std::string& equipment, const std::string& exeDir = "Exe",
                       const std::string& exeName = "Panzer.exe", const std::string& datDir = "Dat",
                       const std::string& eqpName = "Panzequp.eqp");

void writeBytes(const std::filesystem::path& file, const std::string& bytes);
std::string readBytes(const std::filesystem::path& file);

} // namespace rivure::demo
