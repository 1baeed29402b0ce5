/*
 * Helpers for the core tests: a catalogue filled from equipment records, and a temporary directory
 * that lives as long as its object.
 */
#include "tests/core/test_files.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

namespace rivure::test {

std::unique_ptr<EquipmentCatalogue> catalogueOf(const std::vector<demo::Record>& records) {
    auto catalogue = std::make_unique<EquipmentCatalogue>();
    const std::string bytes = demo::equipmentBytes(records);
    // Copies no more than the image holds; a longer file is cut off.
    std::memcpy(catalogue->EquipmentImage.data(), bytes.data(),
                std::min(bytes.size(), catalogue->EquipmentImage.size()));
    return catalogue;
}

TempDir::TempDir() {
    // The counter keeps names apart within one run, the clock between runs.
    static std::atomic<int> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    path_ = std::filesystem::temp_directory_path() /
            ("rivure-test-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // With an error code remove_all reports failures without throwing, which in a destructor would
    // end the program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace rivure::test
