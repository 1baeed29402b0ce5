#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace rivure {

// Every file we write goes through here, so that the file the user named is
// the file that gets the bytes, whole or not at all:
//
// - a target that does not exist is created, a regular file is replaced whole:
//   the bytes go into a temporary file ".rivure-*.tmp" beside it, every write,
//   the sync and the close are checked, and only then is it renamed over the
//   target; the directory is synced after the rename;
// - a symbolic link is followed to the file it finally names (at most
//   MaxSymbolicLinks links), and that file is replaced, so the link stays;
//   in a sticky directory that anyone may write to, only a link of the
//   caller's own or of the directory's owner is followed, as the kernel's
//   own rule for such directories has it;
// - a character device or a pipe is written in place, without temporary file
//   or rename; a block device, a socket or a directory is refused;
// - a file the caller could not open for writing is refused
//   ("cannot write PATH: Permission denied"), as the shell refuses it;
// - a replaced file keeps its permission bits, its owner and group and its
//   access control list; where they cannot be kept the write is refused
//   (a user replacing a file of another user would become its owner);
// - a file with more than one hard link is refused, unless the caller asks for
//   it to be rewritten in place (see LinkedTarget);
// - temporary files of earlier runs beside the target that no running process
//   holds any more are removed.
//
// Every message names the path as the caller gave it and says what is wrong:
// "cannot write /x/out.txt: No space left on device".

inline constexpr int MaxSymbolicLinks = 40;

// What to do with a regular file that has more than one hard link. Replacing
// it would leave the other names with the old bytes.
enum class LinkedTarget {
    Refuse,
    // Overwrite the file itself. Only for a caller that holds a complete copy
    // of the old bytes safely on disk (the patcher's backup): a failure part
    // way leaves the file partly written.
    RewriteInPlace,
};

struct WriteRules {
    LinkedTarget linked = LinkedTarget::Refuse;
    // Called right before the bytes replace the target (after the temporary
    // file is complete and synced, or before the first byte written in place),
    // with the path of the file that is about to be replaced. Returning false
    // stops the write with nothing changed; the function sets error.
    std::function<bool(const std::string& finalPath, std::string& error)> beforeReplace;
};

enum class WriteOutcome {
    Written,
    NotWritten,    // the target is as it was
    TargetChanged, // written in place and failed part way, or replaced but not
                   // made durable; error says which
};

// Writes the pieces, one after the other, as the file path.
WriteOutcome writeFile(const std::string& path, std::span<const std::string_view> pieces,
                       const WriteRules& rules, std::string& error);

// writeFile with the default rules; true when Written.
bool writeFileWhole(const std::string& path, std::string_view bytes, std::string& error);

// Writes bytes as a new file path, whole or not at all, never replacing
// anything: fails with nothing written when a file (or a link) of that name
// exists or appears while the bytes are written.
bool createFileWhole(const std::string& path, std::string_view bytes, std::string& error);

// createFileWhole, the new file taking the owner, group and permission bits of
// the file attributesOf where this process may give them, and never wider
// permissions than it has (a backup is no more readable than its original).
bool createFileWholeLike(const std::string& path, std::string_view bytes,
                         const std::string& attributesOf, std::string& error);

// Whether name is one of our temporary files.
bool isTemporaryName(std::string_view name);

// Removes the temporary files beside path that earlier runs left and that no
// running process holds. Every write does this beside its target.
void removeLeftoverTemporariesBeside(const std::string& path);

} // namespace rivure
