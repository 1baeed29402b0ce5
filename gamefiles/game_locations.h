#pragma once

#include "gamefiles/raw_list.h"
#include "platform/path_text.h"

#include <optional>
#include <string>
#include <string_view>

namespace rivure {

class PurchaseList;

struct GamePaths {
    std::string GameExePath;
    std::string EquipmentPath;
};

// The game's two files for a program installed in a directory directly inside
// the game directory. Only separator divides components, and a byte that ends
// a double-byte character (after a byte for which isLeadByte is true) is never
// one; with no parent directory in ownPath the paths are relative to the
// current directory.
GamePaths deriveGamePaths(std::string_view ownPath, char separator = PathSeparator,
                          LeadByteTest isLeadByte = isAnsiLeadByte);

// The game's two files below the game directory gameDir.
GamePaths gamePathsIn(std::string_view gameDir, char separator = PathSeparator);

// The game's files for a command-line tool: below gameDir when it is given,
// else found from the program's own location. Nothing when the system cannot
// tell that location.
std::optional<GamePaths> locateGame(const std::optional<std::string>& gameDir);

// True when the game directory of paths holds neither the game's Exe nor its
// Dat directory, in any letter case: the program stands in a directory that is
// not inside a game.
bool holdsNoGame(const GamePaths& paths);

// The backup beside the game executable: its own file name, as its directory
// lists it, with ".bak".
std::string backupPathOf(const std::string& actualExePath);

// True, with error saying why, when target names one of the game's files by
// any name or letter case: the executable, the equipment file or the backup
// of the executable beside it. A DRAV file written there would destroy it.
bool isGameFile(const std::string& target, const GamePaths& paths, std::string& error);

// Opens gameExePath, reads its raw list into RawPurchaseList and unpacks it
// into list. On any outcome but Loaded, list is left as it was. The bytes
// looked at are read into buffer when it holds ListRegionBytes.
ListLoadResult readPurchaseList(const std::string& gameExePath, RawList& RawPurchaseList,
                                PurchaseList& list, std::span<unsigned char> buffer = {});
// The same into a list of its own (see readGameList): set on Loaded only.
ListLoadResult readPurchaseList(const std::string& gameExePath, RawList& RawPurchaseList,
                                std::unique_ptr<PurchaseList>& list);

// The start-up load: derives paths from ownPath, then reads the list. True when
// the list was read and unpacked; paths are set in either case. An empty
// ownPath (the system could not tell it) reads nothing.
bool LoadPurchaseList(std::string_view ownPath, GamePaths& paths, RawList& RawPurchaseList,
                      PurchaseList& list);

} // namespace rivure
