#pragma once

#include "gamefiles/raw_list.h"
#include "model/purchase_table.h"

#include <cstdint>
#include <functional>
#include <string>

namespace rivure {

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
// as it was.
ListLoadResult readGameExecutable(const std::string& gameExePath, GameExecutable& game);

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

// Whether the executable at path, read back after the write, holds raw as the
// editor reads it and every byte of bytes.
using ReadBackCheck =
    std::function<bool(const std::string& path, const RawList& raw, const std::string& bytes)>;
bool readBackMatches(const std::string& path, const RawList& raw, const std::string& bytes);

// Writes raw into the list of game's executable; no other byte changes. Before
// that, copies the executable to its backup unless a backup exists (one is
// never replaced). The executable is replaced whole, keeping its permissions,
// then read back with check; when that fails the original bytes are put back.
PatchOutcome writeListIntoGame(const GameExecutable& game, const RawList& raw, PatchReport& report,
                               const ReadBackCheck& check = readBackMatches);

} // namespace rivure
