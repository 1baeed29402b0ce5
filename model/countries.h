#pragma once

#include "model/list_shape.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace rivure {

// Index order is the order of the class lists in the game's raw list, of the
// blocks in the text file and of the items of the radio groups.
inline constexpr std::array<std::string_view, CountryCount> CountryLabels{
    "Norway", "UK", "Italy",      "Poland",  "Germany", "Belgium",  "France",
    "USSR",   "US", "Yugoslavia", "Rumania", "Hungary", "Bulgaria", "Greece"};

inline constexpr std::array<std::string_view, CountryCount> CountryNames{
    "Norway",       "United Kingdom", "Italy",      "Poland",  "Germany", "Belgium",  "France",
    "Soviet Union", "United States",  "Yugoslavia", "Rumania", "Hungary", "Bulgaria", "Greece"};

inline constexpr std::array<std::string_view, CountryCount> CountryAdjectives{
    "Norwegian", "British",  "Italian",  "Polish",   "German",    "Belgian",   "French",
    "Soviet",    "American", "Yugoslav", "Rumanian", "Hungarian", "Bulgarian", "Greek"};

inline constexpr std::array<std::string_view, ClassCount> ClassLabels{
    "Infantry",    "Tank", "Recon",   "Anti-Tank",   "Artillery",   "Anti-Aircraft",
    "Air Defense", "Fort", "Fighter", "Tac. Bomber", "Lvl. Bomber", "Transport"};

inline constexpr std::array<std::string_view, ClassCount> ClassNames{
    "Infantry",    "Tank",          "Recon",   "Anti-Tank",       "Artillery",    "Anti-Aircraft",
    "Air Defense", "Fortification", "Fighter", "Tactical Bomber", "Level Bomber", "Transport"};

inline constexpr int DefaultCountry = 4; // Germany
inline constexpr int DefaultClass = 0;   // Infantry

// The class-code byte that marks a class's equipment in the equipment file.
// Codes 11 to 14 and above 15 belong to no class.
constexpr std::uint8_t ClassCode(int classIndex) {
    return static_cast<std::uint8_t>(classIndex == 11 ? 15 : classIndex);
}

// The class whose code is code: the one class index with ClassCode(index) ==
// code, or nothing for the codes no class has.
constexpr std::optional<int> classOfCode(std::uint8_t code) {
    for (int classIndex = 0; classIndex < ClassCount; ++classIndex)
        if (ClassCode(classIndex) == code)
            return classIndex;
    return std::nullopt;
}

} // namespace rivure
