#include "gamefiles/list_patch.h"

#include "gamefiles/game_locations.h"
#include "platform/byte_stream.h"
#include "platform/file_lookup.h"
#include "platform/whole_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>

namespace rivure {

namespace fs = std::filesystem;

ListLoadResult readGameExecutable(const std::string& gameExePath, GameExecutable& game) {
    ListLoadResult result{ListLoad::CannotOpen, 0, gameExePath, 0};
    const std::optional<std::string> actual = resolvePath(gameExePath);
    if (!actual) {
        result.error = ENOENT;
        return result;
    }
    auto scratch = std::make_unique<GameExecutable>();
    scratch->path = *actual;
    {
        const std::unique_ptr<FileStream> file = FileStream::open(*actual, result.error);
        if (!file)
            return result;
        const std::optional<std::int64_t> length = file->length();
        if (!length) {
            result.error = EIO;
            return result;
        }
        result.size = *length;
        scratch->bytes.resize(static_cast<std::size_t>(*length));
        file->seek(0);
        const std::size_t read = file->read(std::span(
            reinterpret_cast<unsigned char*>(scratch->bytes.data()), scratch->bytes.size()));
        if (read != scratch->bytes.size() || file->get() >= 0) {
            result.error = EIO;
            return result;
        }
    }
    MemoryStream memory(std::span(reinterpret_cast<const unsigned char*>(scratch->bytes.data()),
                                  scratch->bytes.size()));
    const ListRead read = readRawList(memory, scratch->raw, scratch->list);
    result.outcome = read.outcome;
    if (read.outcome != ListLoad::Loaded)
        return result;
    scratch->offset = read.offset;
    game = std::move(*scratch);
    return result;
}

std::string backupPathOf(const std::string& actualExePath) {
    // The executable's name as its directory lists it: on a file system that
    // ignores case the path given may differ from it in case.
    const fs::path path(actualExePath);
    const std::string written = path.filename().string();
    const std::string name = listedName(path.parent_path().string(), written).value_or(written);
    return actualExePath.substr(0, actualExePath.size() - written.size()) + name + ".bak";
}

bool readBackMatches(const std::string& path, const RawList& raw, const std::string& bytes) {
    // Read back twice: as the editor reads the list, and every byte.
    RawList readBack{};
    auto readBackList = std::make_unique<PurchaseList>();
    auto check = std::make_unique<GameExecutable>();
    return readPurchaseList(path, readBack, *readBackList).outcome == ListLoad::Loaded &&
           readBack == raw && readGameExecutable(path, *check).outcome == ListLoad::Loaded &&
           check->bytes == bytes;
}

PatchOutcome writeListIntoGame(const GameExecutable& game, const RawList& raw, PatchReport& report,
                               const ReadBackCheck& check) {
    std::string changed = game.bytes;
    if (!putListValues(changed, game.offset, raw)) {
        report.error = game.path + ": the purchase list does not lie inside the file";
        return PatchOutcome::WriteFailed;
    }

    report.backupPath = backupPathOf(game.path);
    report.backupMade = false;
    const std::optional<std::string> existing = resolvePath(report.backupPath);
    std::error_code statusError;
    if (existing && fs::exists(fs::symlink_status(*existing, statusError))) {
        report.backupPath = *existing;
        if (!fs::is_regular_file(fs::status(*existing, statusError))) {
            report.error = "cannot make the backup: " + *existing + " exists and is not a file";
            return PatchOutcome::BackupFailed;
        }
    } else {
        std::string error;
        if (!createFileWhole(report.backupPath, game.bytes, error)) {
            report.error = "cannot make the backup: " + error;
            return PatchOutcome::BackupFailed;
        }
        report.backupMade = true;
    }

    std::string error;
    if (!writeFileWhole(game.path, changed, error)) {
        if (report.backupMade)
            std::remove(report.backupPath.c_str());
        report.backupMade = false;
        report.error = error;
        return PatchOutcome::WriteFailed;
    }

    if (!check(game.path, raw, changed)) {
        std::string restoreError;
        report.restored = writeFileWhole(game.path, game.bytes, restoreError);
        report.error =
            game.path + ": the list read back is not the list written" +
            (report.restored ? "; the original bytes were put back"
                             : "; " + restoreError + "; the original is in " + report.backupPath);
        return PatchOutcome::CheckFailed;
    }
    return PatchOutcome::Written;
}

} // namespace rivure
