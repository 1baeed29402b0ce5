#pragma once

// Small made-up installations for the window tests.

#include "model/countries.h"
#include "tools/demogame/demo_game.h"

#include <QTemporaryDir>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace rivure::test {

using Lists = std::vector<std::vector<std::vector<std::int32_t>>>;

inline Lists emptyLists() {
    return Lists(CountryCount, std::vector<std::vector<std::int32_t>>(ClassCount));
}

// Units 1 to 10; names are bytes of code page 1252.
inline std::vector<demo::Record> smallCatalogue() {
    return {{"Rifle Team", 0},  {"Ski Team", 0},  {"Panzer IV", 1}, {"Truck", 15},
            {"Opel Blitz", 15}, {"J\xE4ger", 0},  {"Bf 109", 8},    {"\x80uro Gun", 3},
            {"Scout Car", 2},   {"Odd Thing", 12}};
}

// Six units in five lists: 445 slots free.
inline Lists smallLists() {
    Lists lists = emptyLists();
    lists[4][0] = {1, 6}; // Germany, Infantry
    lists[7][11] = {4};   // USSR, Transport
    lists[3][1] = {3};    // Poland, Tank
    lists[1][0] = {1};    // UK, Infantry
    lists[0][2] = {9};    // Norway, Recon
    return lists;
}

// 449 units: Fighter lists of Norway to US full, Yugoslavia's with 16, and
// Germany's Infantry with one; 2 slots free.
inline Lists nearlyFullLists() {
    Lists lists = emptyLists();
    for (int country = 0; country <= 8; ++country)
        lists[country][8] = std::vector<std::int32_t>(48, 7);
    lists[9][8] = std::vector<std::int32_t>(16, 7);
    lists[4][0] = {1};
    return lists;
}

// A game directory with the editor's own directory RIVURE/ inside.
class Installation {
  public:
    Installation() { std::filesystem::create_directories(game() / "RIVURE"); }

    std::filesystem::path game() const { return dir_.path().toStdString(); }
    std::string ownPath() const { return (game() / "RIVURE" / "rivure").string(); }
    std::filesystem::path exe() const { return game() / "Exe" / "Panzer.exe"; }
    std::filesystem::path equipment() const { return game() / "Dat" / "Panzequp.eqp"; }

    void write(const Lists& lists, const std::string& equipmentBytes) const {
        demo::writeInstallation(game(), demo::executableBytes(demo::rawListOf(lists)),
                                equipmentBytes);
    }
    void write(const Lists& lists = smallLists()) const {
        write(lists, demo::equipmentBytes(smallCatalogue()));
    }

    // One file, its directory made when missing.
    static void put(const std::filesystem::path& file, const std::string& bytes) {
        std::filesystem::create_directories(file.parent_path());
        demo::writeBytes(file, bytes);
    }

  private:
    QTemporaryDir dir_;
};

} // namespace rivure::test
