#include "gamefiles/game_locations.h"

#include "platform/byte_stream.h"
#include "platform/file_identity.h"
#include "platform/file_lookup.h"
#include "platform/own_path.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

namespace rivure {

namespace {

std::string joinGamePaths(std::string_view prefix, char separator, std::string_view directory,
                          std::string_view file) {
    std::string path(prefix);
    path += directory;
    path += separator;
    path += file;
    return path;
}

GamePaths pathsWithPrefix(std::string_view prefix, char separator) {
    return {joinGamePaths(prefix, separator, "Exe", "Panzer.exe"),
            joinGamePaths(prefix, separator, "Dat", "Panzequp.eqp")};
}

} // namespace

GamePaths deriveGamePaths(std::string_view ownPath, char separator, LeadByteTest isLeadByte) {
    const std::string_view separators(&separator, 1);
    const std::size_t a = lastSeparator(ownPath, separators, isLeadByte);
    const std::string_view directory =
        a == std::string_view::npos ? std::string_view{} : ownPath.substr(0, a);
    const std::size_t b = lastSeparator(directory, separators, isLeadByte);
    const std::string_view prefix =
        b == std::string_view::npos ? std::string_view{} : directory.substr(0, b + 1);
    return pathsWithPrefix(prefix, separator);
}

GamePaths gamePathsIn(std::string_view gameDir, char separator) {
    std::string prefix(gameDir);
    if (!prefix.empty() && prefix.back() != separator)
        prefix += separator;
    return pathsWithPrefix(prefix, separator);
}

std::optional<GamePaths> locateGame(const std::optional<std::string>& gameDir) {
    if (gameDir)
        return gamePathsIn(*gameDir);
    const std::string own = ownProgramPath();
    if (own.empty())
        return std::nullopt;
    return deriveGamePaths(own);
}

bool holdsNoGame(const GamePaths& paths) {
    for (const std::string* file : {&paths.GameExePath, &paths.EquipmentPath}) {
        const std::string directory = std::filesystem::path(*file).parent_path().string();
        std::error_code error;
        if (const std::optional<std::string> found =
                resolvePath(directory.empty() ? "." : directory))
            if (std::filesystem::is_directory(*found, error))
                return false;
    }
    return true;
}

std::string backupPathOf(const std::string& actualExePath) {
    return nameBeside(actualExePath, ".bak");
}

namespace {

// The directory of path as the file system names it, to compare with
// another: "." for a bare name.
std::string directoryPart(const std::string& path) {
    const std::filesystem::path directory = std::filesystem::path(path).parent_path();
    return directory.empty() ? std::string(".") : directory.string();
}

// The name a chain of symbolic links from path finally names, which need not
// exist yet: the file a write to path would make or replace.
std::string finalName(const std::string& path) {
    std::string current = path;
    for (int links = 0; links < 40; ++links) {
        std::error_code failed;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(current, failed)))
            break;
        const std::filesystem::path next = std::filesystem::read_symlink(current, failed);
        if (failed)
            break;
        current = next.is_absolute()
                      ? next.string()
                      : (std::filesystem::path(current).parent_path() / next).string();
    }
    return current;
}

// A file by the name it has in any letter case, and which file it is when
// it exists.
struct FoundFile {
    std::string name;
    std::optional<FileIdentity> identity;
};

// path as it is found, the name as written first (one status call when it
// names a file), then in any letter case.
std::optional<FoundFile> findFile(const std::string& path) {
    if (std::optional<FileIdentity> identity = identityOf(path))
        return FoundFile{path, identity};
    std::optional<std::string> resolved = resolvePath(path);
    if (!resolved)
        return std::nullopt;
    std::optional<FileIdentity> identity = *resolved == path ? std::nullopt : identityOf(*resolved);
    return FoundFile{std::move(*resolved), identity};
}

// The game file that target names by any name or letter case, if any.
std::optional<std::string> gameFileNamed(const std::string& target, const GamePaths& paths) {
    const std::optional<FoundFile> exe = findFile(paths.GameExePath);
    std::vector<FoundFile> gameFiles;
    if (exe) {
        gameFiles.push_back(*exe);
        // The backup in any letter case, whether it exists yet or not: the name
        // pgdpatch would take for it, which is the executable's name as listed
        // with ".bak" (so only a target of that name needs the listing).
        if (equalIgnoringAsciiCase(std::filesystem::path(target).filename().string(),
                                   std::filesystem::path(exe->name).filename().string() + ".bak")) {
            const std::string backup = backupPathOf(exe->name);
            const std::optional<std::string> targetDirectory = resolvePath(directoryPart(target));
            std::error_code failed;
            if (targetDirectory &&
                std::filesystem::equivalent(*targetDirectory, directoryPart(exe->name), failed))
                return resolvePath(backup).value_or(backup);
        }
    }
    if (std::optional<FoundFile> equipment = findFile(paths.EquipmentPath))
        gameFiles.push_back(std::move(*equipment));
    const std::optional<FoundFile> written = findFile(target);
    if (!written || !written->identity)
        return std::nullopt;
    for (const FoundFile& file : gameFiles)
        if (file.identity && file.identity->sameFile(*written->identity))
            return file.name;
    return std::nullopt;
}

} // namespace

bool isGameFile(const std::string& target, const GamePaths& paths, std::string& error) {
    // Judged by the name itself and by the file its links finally name,
    // existing or not (a link to the backup's name before there is a backup).
    std::optional<std::string> file = gameFileNamed(target, paths);
    if (!file) {
        const std::string linked = finalName(target);
        if (linked != target)
            file = gameFileNamed(linked, paths);
    }
    if (!file)
        return false;
    error = "cannot write " + target + ": it is one of the game's files (" + *file +
            "); choose another name";
    return true;
}

namespace {

// Opens gameExePath and reads its list with read(file).
template <typename Read>
ListLoadResult readListOf(const std::string& gameExePath, const Read& read) {
    ListLoadResult result{ListLoad::CannotOpen, 0, gameExePath, 0};
    const std::unique_ptr<FileStream> file =
        FileStream::open(gameExePath, result.error, FileStream::Kind::RegularFile);
    if (!file) {
        if (result.error == NotARegularFile)
            result.outcome = ListLoad::NotAFile;
        return result;
    }
    result = read(*file);
    result.path = gameExePath;
    return result;
}

} // namespace

ListLoadResult readPurchaseList(const std::string& gameExePath, RawList& RawPurchaseList,
                                PurchaseList& list, std::span<unsigned char> buffer) {
    return readListOf(gameExePath, [&](ByteStream& file) {
        std::int32_t offset = 0;
        return readGameList(file, RawPurchaseList, list, offset, buffer);
    });
}

ListLoadResult readPurchaseList(const std::string& gameExePath, RawList& RawPurchaseList,
                                std::unique_ptr<PurchaseList>& list) {
    return readListOf(gameExePath, [&](ByteStream& file) {
        std::int32_t offset = 0;
        return readGameList(file, RawPurchaseList, list, offset);
    });
}

bool LoadPurchaseList(std::string_view ownPath, GamePaths& paths, RawList& RawPurchaseList,
                      PurchaseList& list) {
    paths = deriveGamePaths(ownPath);
    // Without its own path the program cannot tell where the game is; the
    // relative paths would read whatever game the current directory holds.
    if (ownPath.empty())
        return false;
    return readPurchaseList(paths.GameExePath, RawPurchaseList, list).outcome == ListLoad::Loaded;
}

} // namespace rivure
