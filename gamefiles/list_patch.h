#pragma once

#include "gamefiles/game_locations.h"
#include "model/purchase_table.h"

#include <cstdint>
#include <string>

namespace rivure {

// The raw list of list: the 168 class lists in order, each its units followed
// by -1, and -1 in every value left over. False, with raw untouched, when the
// units do not fit the 619 values or a unit number does not fit 16 bits.
bool PackRawList(const PurchaseList& list, RawList& raw);

// Puts the 619 values little-endian into bytes from offset on. False, with
// bytes untouched, when the list would not lie wholly inside them.
bool PutListValues(std::string& bytes, std::int64_t offset, const RawList& raw);

// A game executable read whole, with its purchase list found as the editor
// finds it.
struct GameExecutable {
    std::string path; // as the file system holds it, in its own letter case
    std::string bytes;
    std::int32_t offset = 0;
    RawList raw{};
    PurchaseList list;
};

// Reads the whole file and its list. On any outcome but Loaded, game is left
// as it was; on CannotOpen errno tells why.
ListLoad ReadGameExecutable(const std::string& gameExePath, GameExecutable& game);

// The backup beside the game executable: its own file name with ".bak".
std::string backupPathOf(const std::string& actualExePath);

enum class PatchOutcome {
    Written,
    BackupFailed, // nothing changed
    WriteFailed,  // nothing changed
    CheckFailed,  // the file read back was not what was written; see restored
};

struct PatchReport {
    std::string backupPath;
    bool backupMade = false; // false: the backup existed already and was kept
    bool restored = false;   // after CheckFailed: the original bytes are back
    std::string error;       // for the user, when the outcome is not Written
};

// Writes raw into the list of game's executable; no other byte changes. Before
// that, copies the executable to its backup unless a backup exists (one is
// never replaced). The executable is replaced whole, keeping its permissions,
// then read back as the editor reads it and compared with what was meant.
PatchOutcome WriteListIntoGame(const GameExecutable& game, const RawList& raw, PatchReport& report);

} // namespace rivure
