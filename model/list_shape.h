#pragma once

namespace rivure {

// The purchase table's shape: a class list for each of 14 countries and 12
// classes. Their names are in countries.h.
inline constexpr int CountryCount = 14;
inline constexpr int ClassCount = 12;

constexpr bool validCountry(int country) {
    return country >= 0 && country < CountryCount;
}
constexpr bool validClass(int classIndex) {
    return classIndex >= 0 && classIndex < ClassCount;
}

} // namespace rivure
