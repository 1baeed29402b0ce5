#pragma once

#include "gamefiles/equipment.h"
#include "tools/demogame/demo_game.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace rivure::test {

// A catalogue whose image holds the equipment file of records.
std::unique_ptr<EquipmentCatalogue> catalogueOf(const std::vector<demo::Record>& records);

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
