#include "gamefiles/list_patch.h"

#include "gamefiles/list_region.h"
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

bool PackRawList(const PurchaseList& list, RawList& raw) {
    RawList packed;
    packed.fill(-1);
    std::size_t p = 0;
    for (int c = 0; c < CountryCount; ++c)
        for (int k = 0; k < ClassCount; ++k) {
            for (const std::int32_t unit : list.ClassListUnits(c, k)) {
                if (unit > INT16_MAX || p == packed.size())
                    return false;
                packed[p++] = static_cast<std::int16_t>(unit);
            }
            if (p == packed.size())
                return false;
            ++p; // the end value, already -1
        }
    raw = packed;
    return true;
}

bool PutListValues(std::string& bytes, std::int64_t offset, const RawList& raw) {
    constexpr std::int64_t listBytes = 2 * RawListLength;
    if (offset < 0 || offset > static_cast<std::int64_t>(bytes.size()) - listBytes)
        return false;
    for (int i = 0; i < RawListLength; ++i) {
        const auto value = static_cast<std::uint16_t>(raw[i]);
        bytes[static_cast<std::size_t>(offset + 2 * i)] = static_cast<char>(value & 0xFF);
        bytes[static_cast<std::size_t>(offset + 2 * i + 1)] = static_cast<char>(value >> 8);
    }
    return true;
}

ListLoad ReadGameExecutable(const std::string& gameExePath, GameExecutable& game) {
    const std::optional<std::string> actual = resolvePath(gameExePath);
    if (!actual) {
        errno = ENOENT;
        return ListLoad::CannotOpen;
    }
    auto scratch = std::make_unique<GameExecutable>();
    scratch->path = *actual;
    {
        const std::unique_ptr<FileStream> file = FileStream::open(*actual);
        if (!file)
            return ListLoad::CannotOpen;
        const std::optional<std::int64_t> length = file->length();
        if (!length) {
            errno = EIO;
            return ListLoad::CannotOpen;
        }
        scratch->bytes.resize(static_cast<std::size_t>(*length));
        file->seek(0);
        const std::size_t read = file->read(std::span(
            reinterpret_cast<unsigned char*>(scratch->bytes.data()), scratch->bytes.size()));
        if (read != scratch->bytes.size() || file->get() >= 0) {
            errno = EIO;
            return ListLoad::CannotOpen;
        }
    }
    MemoryStream memory(std::span(reinterpret_cast<const unsigned char*>(scratch->bytes.data()),
                                  scratch->bytes.size()));
    scratch->offset = FindListOffset(memory);
    if (scratch->offset == 0)
        return ListLoad::MarkerNotFound;
    if (!ReadListValues(memory, scratch->offset, scratch->raw))
        return ListLoad::Truncated;
    if (!UnpackRawList(scratch->raw, scratch->list))
        return ListLoad::DoesNotFit;
    game = std::move(*scratch);
    return ListLoad::Loaded;
}

std::string backupPathOf(const std::string& actualExePath) {
    // The executable's name as its directory lists it: on a file system that
    // ignores case the path given may differ from it in case.
    const fs::path path(actualExePath);
    const std::string written = path.filename().string();
    std::string name = written;
    std::error_code error;
    const fs::path directory = path.has_parent_path() ? path.parent_path() : fs::path(".");
    for (fs::directory_iterator it(directory, error), end; !error && it != end;
         it.increment(error)) {
        const std::string entry = it->path().filename().string();
        if (entry == written) {
            name = entry;
            break;
        }
        if (equalIgnoringAsciiCase(entry, written))
            name = entry;
    }
    return actualExePath.substr(0, actualExePath.size() - written.size()) + name + ".bak";
}

PatchOutcome WriteListIntoGame(const GameExecutable& game, const RawList& raw,
                               PatchReport& report) {
    std::string changed = game.bytes;
    if (!PutListValues(changed, game.offset, raw)) {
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

    // Read back twice: as the editor reads the list, and every byte.
    RawList readBack{};
    auto readBackList = std::make_unique<PurchaseList>();
    auto check = std::make_unique<GameExecutable>();
    const bool same = ReadPurchaseList(game.path, readBack, *readBackList) == ListLoad::Loaded &&
                      readBack == raw &&
                      ReadGameExecutable(game.path, *check) == ListLoad::Loaded &&
                      check->bytes == changed;
    if (!same) {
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
