/*
 * Words the write errors, makes and recognises temporary names, and gives the whole-file writes a
 * plain true or false. Making and recognising share one prefix and suffix, so leftovers are found
 * again.
 */
#include "platform/whole_file.h"

#include "platform/path_text.h"
#include "platform/per_platform.h"

#include <atomic>
#include <chrono>
#include <cstring>

namespace rivure {

namespace {

constexpr std::string_view TemporaryPrefix = ".rivure-";
constexpr std::string_view TemporarySuffix = ".tmp";

} // namespace

std::string cannotWrite(const std::string& path, int errorNumber) {
    return "cannot write " + path + ": " + std::strerror(errorNumber);
}

std::string cannotWrite(const std::string& path, const std::string& reason) {
    return "cannot write " + path + ": " + reason;
}

std::string temporaryNameBeside(const std::string& path) {
    // Atomic, so that two threads of one process never get the same number at the same tick.
    static std::atomic<unsigned> counter{0};
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    return directoryPrefixOf(path) + std::string(TemporaryPrefix) +
           std::to_string(currentProcessId()) + "-" +
           std::to_string(static_cast<unsigned long long>(ticks) % 1000000000) + "-" +
           std::to_string(counter++) + std::string(TemporarySuffix);
}

bool isTemporaryName(std::string_view name) {
    // More than 8 + 4 = 12 characters: ".rivure-.tmp" itself does not match, and the subtraction
    // below cannot wrap on a short name.
    return name.size() > TemporaryPrefix.size() + TemporarySuffix.size() &&
           name.substr(0, TemporaryPrefix.size()) == TemporaryPrefix &&
           name.substr(name.size() - TemporarySuffix.size()) == TemporarySuffix;
}

bool createFileWhole(const std::string& path, std::string_view bytes, std::string& error) {
    return createFileWholeLike(path, bytes, {}, error);
}

bool writeFileWhole(const std::string& path, std::string_view bytes, std::string& error) {
    const std::string_view pieces[] = {bytes};
    // False also stands for TargetChanged, so after a failure the old content may be gone.
    return writeFile(path, pieces, WriteRules{}, error) == WriteOutcome::Written;
}

} // namespace rivure
