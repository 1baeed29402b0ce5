#pragma once

#include "gamefiles/raw_list.h"
#include "model/purchase_table.h"
#include "platform/file_identity.h"
#include "platform/read_buffer.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace rivure {

class FileLock;

// The real executable is about 1 MB; anything past this is no game executable
// and is not read.
inline constexpr std::int64_t MaxExecutableBytes = 64 * 1024 * 1024;

// A game executable read whole, with its purchase list found as the editor
// finds it.
struct GameExecutable {
    std::string path; // as the file system holds it, in its own letter case
    ReadBuffer<char> data;
    std::size_t size = 0;
    FileIdentity identity; // of the file as it was read
    std::int32_t offset = 0;
    RawList raw{};
    PurchaseList list;

    std::string_view bytes() const { return {data.get(), size}; }
};

// Reads the whole file and its list. On any outcome but Loaded, game is left
// as it was. A file that is not a regular file (NotAFile) or is larger than
// MaxExecutableBytes (TooLarge) is not read.
ListLoadResult readGameExecutable(const std::string& gameExePath, GameExecutable& game);

// The lock file of the patch runs on the executable at actualExePath.
std::string lockPathOf(const std::string& actualExePath);

// Takes the lock that one patch run holds from before it reads the executable
// until it ends, waiting up to wait for a run that holds it. Nothing, with
// error for the user, when another run held it all that time ("another
// pgdpatch is patching PATH") or the lock file cannot be made.
std::unique_ptr<FileLock> lockForPatching(const std::string& gameExePath,
                                          std::chrono::milliseconds wait, std::string& error);

// What a write of the game's executable came to: a list put into it
// (writeListIntoGame) or its backup put back over it (restoreFromBackup).
enum class PatchOutcome {
    Written,         // the list is in the executable
    Restored,        // the backup's bytes are in the executable
    AlreadyRestored, // restore: the executable holds the backup's bytes; nothing written
    NoBackup,        // restore: nothing written
    BackupUnusable,  // an existing backup is no copy of a game executable; nothing changed
    BackupFailed,    // the backup could not be made; nothing changed
    WriteFailed,     // nothing changed, or (a restore written in place) see error
    Changed,         // another program changed the executable since it was read; nothing written
    CheckFailed,     // the file read back was not what was written; see restored
};

struct PatchReport {
    std::string backupPath;
    bool backupMade = false; // false: the backup existed already and was kept
    bool restored = false;   // after CheckFailed: the original bytes are back
    std::string error;       // for the user, when the outcome is not Written
};

// The memory that the checks of one patch run work in, taken once for the
// run rather than by each check: a file's scan window is read into bytes,
// the compares of a file with bytes in memory read it piece by piece into
// bytes, a list read is unpacked into list.
struct CheckMemory {
    std::span<unsigned char> bytes() { return {buffer.get(), ListRegionBytes}; }

    ReadBuffer<unsigned char> buffer{ListRegionBytes};
    PurchaseList list;
};

// Whether the executable at path, read back after the write, holds every byte
// of written, one piece after the other, and raw as the editor reads it.
using ReadBackCheck =
    std::function<bool(const std::string& path, const RawList& raw,
                       std::span<const std::string_view> written, CheckMemory& memory)>;
bool readBackMatches(const std::string& path, const RawList& raw,
                     std::span<const std::string_view> written, CheckMemory& memory);

// Why the existing file backupPath cannot serve as the backup of game, or
// empty when it can: it must be a regular file, not the executable under
// another name, and a game executable of its own (its list found and read
// whole) of a size near the executable's.
std::string unusableBackupReason(const std::string& backupPath, const GameExecutable& game,
                                 CheckMemory& memory);

// Writes raw into the list of game's executable; no other byte changes. Before
// that, copies the executable to its backup unless a usable backup exists
// (one is never replaced). The executable is replaced whole, keeping its
// permissions (a file with several hard links is rewritten in place, the
// backup being the copy), unless another program changed it since it was
// read; then read back with check; when that fails the original bytes are put
// back, unless it was changed again.
PatchOutcome writeListIntoGame(const GameExecutable& game, const RawList& raw, PatchReport& report,
                               const ReadBackCheck& check = readBackMatches);

// Puts the backup of the executable at gameExePath back over it, with the
// same whole-file write, after checking that the backup is a game executable.
// The backup is kept. report.backupPath names it, report.error says what failed.
// The outcome is Restored, AlreadyRestored or what stopped it (NoBackup,
// BackupUnusable, Changed, WriteFailed, CheckFailed); restored stays false.
PatchOutcome restoreFromBackup(const std::string& gameExePath, PatchReport& report);

} // namespace rivure
