// make-listing-games DIR: writes made-up installations, one directory each,
// whose listings must come out byte for byte the same on every platform:
// the demo game, names with line-end and control bytes, unit numbers of one
// to five digits and past the catalogue, full and empty class lists, and the
// game's names in upper case.

#include "model/countries.h"
#include "tools/demogame/demo_game.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string_view>

namespace {

using rivure::demo::DemoGame;
using rivure::demo::Record;
using Lists = std::vector<std::vector<std::vector<std::int32_t>>>;

Lists emptyLists() {
    return Lists(rivure::CountryCount, std::vector<std::vector<std::int32_t>>(rivure::ClassCount));
}

void write(const std::filesystem::path& game, const std::vector<Record>& equipment,
           const Lists& lists, const rivure::demo::ExecutableLayout& layout = {}) {
    rivure::demo::writeInstallation(
        game, rivure::demo::executableBytes(rivure::demo::rawListOf(lists), layout),
        rivure::demo::equipmentBytes(equipment));
}

void oddNames(const std::filesystem::path& game) {
    std::vector<Record> equipment = {
        {"Plain 1 Rifles", 0},       {"Line\nFeed", 0},
        {"Carriage\rReturn", 1},     {"Both\r\nEnds", 1},
        {"Ctrl-Z \x1A here", 2},     {"High \x80\x9F\xA0\xFF", 3},
        {"Tab\there %d %s", 4},      {"Exactly19Characters", 5},
        {"TwentyCharactersLong", 6}, // no NUL: the class code byte follows
        {"Back\\slash/slash", 7},
    };
    for (int i = static_cast<int>(equipment.size()); i < 120; ++i)
        equipment.push_back({"Unit " + std::to_string(i + 1), static_cast<std::uint8_t>(i % 11)});
    Lists lists = emptyLists();
    lists[0][0] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    lists[1][1] = {120, 99, 100, 101, 9, 10};
    lists[2][2] = {1000, 9999, 10000, 32767}; // past the catalogue: no names
    lists[13][11] = {7, 7, 7};
    write(game, equipment, lists);
}

void fullLists(const std::filesystem::path& game) {
    std::vector<Record> equipment;
    for (int i = 0; i < 498; ++i)
        equipment.push_back(
            {std::string("R").append(std::to_string(i + 1)).append(" of the catalogue"),
             static_cast<std::uint8_t>(i % 18)});
    Lists lists = emptyLists();
    int unit = 1;
    for (int k = 0; k < 9; ++k) // 9 lists of 48 and one of 19: all 451 slots
        for (int e = 0; e < 48; ++e)
            lists[k][k].push_back(unit++ % 498 + 1);
    for (int e = 0; e < 19; ++e)
        lists[13][0].push_back(e + 1);
    write(game, equipment, lists,
          {.markerOffset = 790000, .size = 791300, .seed = 7, .decoys = true});
}

void noUnits(const std::filesystem::path& game) {
    write(game, {{"Lonely 1 Rifles", 0}}, emptyLists(),
          {.markerOffset = 700000, .size = 701300, .seed = 3});
}

void upperCaseNames(const std::filesystem::path& game) {
    const DemoGame demo = rivure::demo::makeDemoGame();
    rivure::demo::writeInstallation(game, rivure::demo::executableBytes(demo.raw(), {.seed = 11}),
                                    rivure::demo::equipmentBytes(demo.equipment), "EXE",
                                    "PANZER.EXE", "DAT", "PANZEQUP.EQP");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 || std::string_view(argv[1]).starts_with("-")) {
        std::fprintf(stderr, "usage: make-listing-games DIR\n");
        return 2;
    }
    try {
        const std::filesystem::path dir = argv[1];
        const DemoGame demo = rivure::demo::makeDemoGame();
        rivure::demo::writeInstallation(dir / "demo", rivure::demo::executableBytes(demo.raw()),
                                        rivure::demo::equipmentBytes(demo.equipment));
        oddNames(dir / "odd-names");
        fullLists(dir / "full-lists");
        noUnits(dir / "no-units");
        upperCaseNames(dir / "upper-case");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make-listing-games: %s\n", error.what());
        return 1;
    }
    return 0;
}
