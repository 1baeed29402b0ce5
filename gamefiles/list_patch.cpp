#include "gamefiles/list_patch.h"

#include "gamefiles/game_locations.h"
#include "platform/byte_stream.h"
#include "platform/file_compare.h"
#include "platform/file_lock.h"
#include "platform/file_lookup.h"
#include "platform/path_text.h"
#include "platform/whole_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <system_error>

namespace rivure {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t ListBytes = 2 * RawListLength;

std::span<unsigned char> writable(char* data, std::size_t size) {
    return {reinterpret_cast<unsigned char*>(data), size};
}

// Reads the regular file at path, of identity's size, whole into a buffer
// that is not zero-filled first. Nothing when it cannot be opened or read, or
// its size is not the size told; result then says why (CannotRead with error
// 0: it changed while it was read).
ReadBuffer<char> readWhole(const std::string& path, std::size_t size, ListLoadResult& result) {
    const std::unique_ptr<FileStream> file =
        FileStream::open(path, result.error, FileStream::Kind::RegularFile);
    if (!file) {
        result.outcome =
            result.error == NotARegularFile ? ListLoad::NotAFile : ListLoad::CannotOpen;
        return {};
    }
    ReadBuffer<char> data(size + 1);
    // One byte more than the size, to see that the file did not grow.
    if (file->read(writable(data.get(), size + 1)) != size || file->readError() != 0) {
        result.outcome = ListLoad::CannotRead;
        result.error = file->readError();
        return {};
    }
    return data;
}

// Refuses to replace a file that is no longer what was read: another program
// changed it since. Its identity tells most changes; its bytes, when given,
// are compared as well, since a file system that keeps times to 2 seconds (FAT)
// cannot tell a change made in the same 2 seconds by its time.
WriteRules rulesFor(const std::string& shownPath, const FileIdentity& expected, CheckMemory& memory,
                    std::optional<std::string_view> bytes = std::nullopt) {
    WriteRules rules;
    // The backup holds a complete copy of the old bytes.
    rules.linked = LinkedTarget::RewriteInPlace;
    rules.beforeReplace = [shownPath, expected, bytes, &memory](const std::string& finalPath,
                                                                std::string& error) {
        const std::optional<FileIdentity> now = identityOf(finalPath);
        const std::string_view pieces[] = {bytes.value_or(std::string_view{})};
        if (now && *now == expected && (!bytes || fileHolds(finalPath, pieces, memory.bytes())))
            return true;
        error = shownPath + " was changed by another program while pgdpatch ran";
        return false;
    };
    return rules;
}

} // namespace

ListLoadResult readGameExecutable(const std::string& gameExePath, GameExecutable& game) {
    ListLoadResult result{ListLoad::CannotOpen, 0, gameExePath, 0};
    const std::optional<std::string> actual = resolvePath(gameExePath);
    if (!actual) {
        result.error = ENOENT;
        return result;
    }
    const std::optional<FileIdentity> identity = identityOf(*actual, result.error);
    if (!identity)
        return result;
    result.size = static_cast<std::int64_t>(identity->size);
    if (!identity->regular) {
        // A directory is told as the system tells it; a device may never end.
        result.error = EISDIR;
        if (!fs::is_directory(*actual))
            result.outcome = ListLoad::NotAFile;
        return result;
    }
    if (identity->size > static_cast<std::uint64_t>(MaxExecutableBytes)) {
        result.outcome = ListLoad::TooLarge;
        return result;
    }

    auto scratch = std::make_unique<GameExecutable>();
    scratch->path = *actual;
    scratch->identity = *identity;
    scratch->size = static_cast<std::size_t>(identity->size);
    scratch->data = readWhole(*actual, scratch->size, result);
    if (!scratch->data)
        return result;
    result.outcome =
        readGameList(
            std::span(reinterpret_cast<const unsigned char*>(scratch->data.get()), scratch->size),
            scratch->raw, scratch->list, scratch->offset)
            .outcome;
    if (result.outcome != ListLoad::Loaded)
        return result;
    game = std::move(*scratch);
    return result;
}

std::string lockPathOf(const std::string& actualExePath) {
    return nameBeside(actualExePath, ".lock");
}

std::unique_ptr<FileLock> lockForPatching(const std::string& gameExePath,
                                          std::chrono::milliseconds wait, std::string& error) {
    const std::string exe = resolvePath(gameExePath).value_or(gameExePath);
    const std::string lockPath = lockPathOf(exe);
    FileLock::Outcome outcome = FileLock::Outcome::Failed;
    int failure = 0;
    std::unique_ptr<FileLock> lock = FileLock::take(lockPath, wait, outcome, failure);
    if (lock)
        // A killed run's copy of the executable goes even when this run
        // writes nothing.
        removeLeftoverTemporariesBeside(exe);
    if (outcome == FileLock::Outcome::Busy)
        error = "another pgdpatch is patching " + exe + "; try again when it has finished";
    else if (!lock)
        error = "cannot lock " + exe + " for patching: cannot make " + lockPath + ": " +
                std::strerror(failure);
    return lock;
}

bool readBackMatches(const std::string& path, const RawList& raw,
                     std::span<const std::string_view> written, CheckMemory& memory) {
    // Every byte read back; the file then holds the bytes written, so the
    // list the editor reads from it is the list it reads from them in memory.
    if (!fileHolds(path, written, memory.bytes()))
        return false;
    MemoryStream bytes(written);
    RawList readBack{};
    std::int32_t offset = 0;
    return readGameList(bytes, readBack, memory.list, offset, memory.bytes()).outcome ==
               ListLoad::Loaded &&
           readBack == raw;
}

std::string unusableBackupReason(const std::string& backupPath, const GameExecutable& game,
                                 CheckMemory& memory) {
    std::error_code failed;
    const fs::file_status status = fs::symlink_status(backupPath, failed);
    if (fs::is_symlink(status))
        return "it is a symbolic link, not a file of its own";
    if (fs::is_directory(status))
        return "it is a directory";
    if (!fs::is_regular_file(status))
        return "it is not a regular file";
    int failure = 0;
    const std::optional<FileIdentity> identity = identityOf(backupPath, failure);
    if (!identity)
        return std::string("it cannot be read: ") + std::strerror(failure);
    if (identity->sameFile(game.identity))
        return "it is the executable itself, under a second name";
    if (identity->size == 0)
        return "it is empty";
    // A patch never changes the executable's size: a copy has it exactly.
    if (identity->size != game.size)
        return "it is " + std::to_string(identity->size) + " bytes, the executable " +
               std::to_string(game.size);
    // Its list is read as the editor reads it, which reads no more of the file
    // than the list's end.
    RawList raw{};
    const ListLoadResult load = readPurchaseList(backupPath, raw, memory.list, memory.bytes());
    if (load.outcome == ListLoad::Loaded)
        return {};
    if ((load.outcome == ListLoad::CannotOpen || load.outcome == ListLoad::CannotRead) &&
        load.error > 0)
        return std::string("it cannot be read: ") + std::strerror(load.error);
    return "it is no game executable: " + listLoadMessage(load);
}

PatchOutcome writeListIntoGame(const GameExecutable& game, const RawList& raw, PatchReport& report,
                               const ReadBackCheck& check) {
    if (game.offset < 0 || static_cast<std::size_t>(game.offset) > game.size ||
        game.size - static_cast<std::size_t>(game.offset) < ListBytes) {
        report.error = game.path + ": the purchase list does not lie inside the file";
        return PatchOutcome::WriteFailed;
    }
    std::string list(ListBytes, '\0');
    putListValues(list, 0, raw);
    const std::string_view original = game.bytes();
    const auto offset = static_cast<std::size_t>(game.offset);
    // The unchanged parts are written from the original bytes.
    const std::string_view changed[] = {original.substr(0, offset), list,
                                        original.substr(offset + ListBytes)};

    report.backupPath = backupPathOf(game.path);
    report.backupMade = false;
    const auto memory = std::make_unique<CheckMemory>();
    const std::optional<std::string> existing = resolvePath(report.backupPath);
    std::error_code statusError;
    if (existing && fs::exists(fs::symlink_status(*existing, statusError))) {
        report.backupPath = *existing;
        const std::string reason = unusableBackupReason(*existing, game, *memory);
        if (!reason.empty()) {
            report.error = "cannot use the backup " + *existing + ": " + reason +
                           "; move it away, and pgdpatch makes a new one";
            return PatchOutcome::BackupUnusable;
        }
    } else {
        std::string error;
        const std::string_view originalPieces[] = {original};
        if (!createFileWholeLike(report.backupPath, original, game.path, error)) {
            report.error = "cannot make the backup: " + error;
            return PatchOutcome::BackupFailed;
        }
        // Read back before the executable is touched: storage that drops
        // writes would leave an empty backup to be trusted later.
        if (!fileHolds(report.backupPath, originalPieces, memory->bytes())) {
            std::remove(report.backupPath.c_str());
            report.error = "cannot make the backup: " + report.backupPath +
                           ", read back, is not a copy of the executable (the disk did not "
                           "keep what was written, or cannot be read)";
            return PatchOutcome::BackupFailed;
        }
        report.backupMade = true;
    }

    std::string error;
    const WriteOutcome written =
        writeFile(game.path, changed, rulesFor(game.path, game.identity, *memory, original), error);
    if (written == WriteOutcome::NotWritten) {
        const std::optional<FileIdentity> now = identityOf(game.path);
        const bool changedByOther = !now || *now != game.identity;
        if (report.backupMade)
            std::remove(report.backupPath.c_str());
        report.backupMade = false;
        report.error = error;
        return changedByOther ? PatchOutcome::Changed : PatchOutcome::WriteFailed;
    }

    const std::optional<FileIdentity> afterWrite = identityOf(game.path);
    if (written == WriteOutcome::Written && afterWrite && check(game.path, raw, changed, *memory))
        return PatchOutcome::Written;

    // Put the original back, unless someone else has changed the file since.
    std::string restoreError = "its state cannot be told";
    const std::string_view originalPieces[] = {original};
    report.restored = afterWrite && writeFile(game.path, originalPieces,
                                              rulesFor(game.path, *afterWrite, *memory),
                                              restoreError) == WriteOutcome::Written;
    // Told only once it is read back.
    if (report.restored && !fileHolds(game.path, originalPieces, memory->bytes())) {
        report.restored = false;
        restoreError = game.path + " does not read back as the original either";
    }
    const std::string what = written == WriteOutcome::Written
                                 ? game.path + ": the list read back is not the list written"
                                 : error;
    report.error = what + (report.restored ? "; the original bytes were put back"
                                           : "; " + restoreError +
                                                 ", so the original was not put back; it is in " +
                                                 report.backupPath);
    return PatchOutcome::CheckFailed;
}

PatchOutcome restoreFromBackup(const std::string& gameExePath, PatchReport& report) {
    // The executable may be missing or damaged: that is what a backup is for.
    const std::string exe = resolvePath(gameExePath).value_or(gameExePath);
    report.backupPath = backupPathOf(exe);
    const std::optional<std::string> found = resolvePath(report.backupPath);
    std::error_code statusError;
    if (!found || !fs::exists(fs::symlink_status(*found, statusError))) {
        report.error = "there is no backup to put back: " + report.backupPath + " does not exist";
        return PatchOutcome::NoBackup;
    }
    report.backupPath = *found;

    const std::optional<FileIdentity> before = identityOf(exe);
    std::string reason;
    const fs::file_status status = fs::symlink_status(*found, statusError);
    if (fs::is_symlink(status))
        reason = "it is a symbolic link, not a file of its own";
    else if (!fs::is_regular_file(status))
        reason = fs::is_directory(status) ? "it is a directory" : "it is not a regular file";
    else if (const std::optional<FileIdentity> id = identityOf(*found);
             id && before && id->sameFile(*before))
        reason = "it is the executable itself, under a second name";
    auto backup = std::make_unique<GameExecutable>();
    if (reason.empty()) {
        const ListLoadResult load = readGameExecutable(*found, *backup);
        if (load.outcome == ListLoad::CannotOpen)
            reason = std::string("it cannot be read: ") + std::strerror(load.error);
        else if (load.outcome != ListLoad::Loaded)
            reason = "it is no game executable: " + listLoadMessage(load);
    }
    // A patch never changes the size: a copy of the executable has its size.
    if (reason.empty() && before && before->regular && before->size != backup->size)
        reason = "it is " + std::to_string(backup->size) + " bytes, the executable " +
                 std::to_string(before->size);
    if (!reason.empty()) {
        report.error = "cannot put back the backup " + *found + ": " + reason;
        return PatchOutcome::BackupUnusable;
    }

    const std::string_view pieces[] = {backup->bytes()};
    const auto memory = std::make_unique<CheckMemory>();
    if (before && before->regular && before->size == backup->size &&
        fileHolds(exe, pieces, memory->bytes()))
        return PatchOutcome::AlreadyRestored;

    std::string error;
    WriteRules rules;
    // The executable's bytes as they are now, for the check before the rename.
    ListLoadResult current{};
    const ReadBuffer<char> now =
        before && before->regular ? readWhole(exe, before->size, current) : ReadBuffer<char>();
    if (before) {
        rules = rulesFor(exe, *before, *memory,
                         now ? std::optional<std::string_view>(std::string_view(
                                   now.get(), static_cast<std::size_t>(before->size)))
                             : std::nullopt);
    } else {
        rules.beforeReplace = [exe](const std::string& finalPath, std::string& failure) {
            if (!identityOf(finalPath))
                return true;
            failure = exe + " was made by another program while pgdpatch ran";
            return false;
        };
    }
    const WriteOutcome written = writeFile(exe, pieces, rules, error);
    if (written == WriteOutcome::NotWritten) {
        const std::optional<FileIdentity> now = identityOf(exe);
        const bool changedByOther =
            now.has_value() != before.has_value() || (now && before && *now != *before);
        report.error = error;
        return changedByOther ? PatchOutcome::Changed : PatchOutcome::WriteFailed;
    }
    if (written != WriteOutcome::Written || !fileHolds(exe, pieces, memory->bytes())) {
        report.error =
            (written == WriteOutcome::Written ? exe + ": the file read back is not the backup"
                                              : error) +
            "; the original is still in " + *found;
        return PatchOutcome::CheckFailed;
    }
    return PatchOutcome::Restored;
}

} // namespace rivure
