/*
 * Gives tests their inputs, in memory or on disk, and a way to compare purchase lists. Records
 * become file bytes and the bytes a catalogue image; a purchase list is filled unit by unit or
 * read from a game executable, and can be written out again as a list file. Failed reads and
 * writes are reported with EXPECT, so a helper carries on and still returns its value.
 */
#include "tests/support/test_files.h"
#include "dravfile/writer.h"
#include "gamefiles/game_locations.h"
#include "model/purchase_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

namespace rivure::test {

std::unique_ptr<EquipmentCatalogue> catalogueOfBytes(const std::string& bytes) {
    auto catalogue = std::make_unique<EquipmentCatalogue>();
    // Longer input is cut at the size of the image; shorter input overwrites its start and leaves
    // the rest as the constructor made it.
    std::memcpy(catalogue->EquipmentImage.data(), bytes.data(),
                std::min(bytes.size(), catalogue->EquipmentImage.size()));
    return catalogue;
}

std::unique_ptr<EquipmentCatalogue> catalogueOf(const std::vector<demo::Record>& records) {
    return catalogueOfBytes(demo::equipmentBytes(records));
}

std::unique_ptr<PurchaseList> smallList() {
    auto list = std::make_unique<PurchaseList>();
    list->AddUnit(0, 0, 7);
    list->AddUnit(0, 0, 45);
    list->AddUnit(0, 2, 230);
    list->AddUnit(1, 0, 7);
    list->AddUnit(13, 11, 301);
    return list;
}

std::vector<std::int32_t> units(const PurchaseList& list, int country, int classIndex) {
    const auto span = list.ClassListUnits(country, classIndex);
    return {span.begin(), span.end()};
}

std::vector<std::int32_t> entries(const PurchaseList& list, int country, int classIndex,
                                  int count) {
    // Copies slots straight from the table, not by the reading rule. count is not checked and must
    // not exceed the length of a ClassList.
    const ClassList& e = list.PurchaseTable[country][classIndex];
    return {e.begin(), e.begin() + count};
}

std::unique_ptr<PurchaseList> gameListOf(const std::filesystem::path& exe) {
    RawList raw{};
    auto list = std::make_unique<PurchaseList>();
    EXPECT_EQ(readPurchaseList(exe.string(), raw, *list).outcome, ListLoad::Loaded) << exe;
    return list;
}

std::string listFileWithout(const std::filesystem::path& exe,
                            const std::vector<demo::Record>& equipment, int removed,
                            const std::filesystem::path& file) {
    auto list = gameListOf(exe);
    for (int i = 0; i < removed; ++i)
        EXPECT_TRUE(list->RemoveUnit(4, 0, 0));
    std::string error;
    EXPECT_TRUE(writeListFile(file.string(), *list, *catalogueOf(equipment), error)) << error;
    return file.string();
}

void expectSameLists(const PurchaseList& a, const PurchaseList& b, const std::string& what) {
    for (int c = 0; c < CountryCount; ++c)
        for (int k = 0; k < ClassCount; ++k) {
            const auto x = a.ClassListUnits(c, k);
            const auto y = b.ClassListUnits(c, k);
            // With both ends given, lists of different lengths compare unequal instead of one
            // being read past its end.
            EXPECT_TRUE(std::equal(x.begin(), x.end(), y.begin(), y.end()))
                << what << ": country " << c << " class " << k;
        }
    EXPECT_EQ(a.UsedSlots, b.UsedSlots) << what;
}

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    // The clock alone could give two directories the same name within one tick; the counter keeps
    // them apart.
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    path_ = std::filesystem::temp_directory_path() /
            ("rivure-test-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace rivure::test
