#pragma once

#include "gamefiles/equipment.h"
#include "tools/demogame/demo_game.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace rivure {
class PurchaseList;
}

namespace rivure::test {

// A catalogue whose image holds the equipment file of records.
std::unique_ptr<EquipmentCatalogue> catalogueOf(const std::vector<demo::Record>& records);

// A catalogue whose image holds bytes, as many as fit.
std::unique_ptr<EquipmentCatalogue> catalogueOfBytes(const std::string& bytes);

// Norway Infantry 7, 45; Norway Recon 230; United Kingdom Infantry 7;
// Greece Transport 301; every other list empty.
std::unique_ptr<PurchaseList> smallList();

// The units of a class list by the reading rule, and its first count entries.
std::vector<std::int32_t> units(const PurchaseList& list, int country, int classIndex);
std::vector<std::int32_t> entries(const PurchaseList& list, int country, int classIndex, int count);

// The list of the game executable exe as the editor reads it; fails the test
// where it cannot be read.
std::unique_ptr<PurchaseList> gameListOf(const std::filesystem::path& exe);

// Writes file, the DRAV file of the list in the game executable exe with the
// first removed units of Germany's infantry gone, the units named from
// equipment; fails the test where it cannot. Returns file's path.
std::string listFileWithout(const std::filesystem::path& exe,
                            const std::vector<demo::Record>& equipment, int removed,
                            const std::filesystem::path& file);

// Fails the test, naming what and the list, where a and b read differently.
void expectSameLists(const PurchaseList& a, const PurchaseList& b, const std::string& what);

// A fresh, empty directory for one test, removed when it goes out of scope.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

} // namespace rivure::test
