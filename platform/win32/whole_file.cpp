// Whole-file writes on Windows: a temporary file beside the target, flushed,
// then moved over it with MoveFileEx.

#include "platform/whole_file.h"

#include "platform/path_text.h"
#include "platform/per_platform.h"

#include <cerrno>

#include <windows.h>

namespace rivure {

namespace {

// Folds Windows error codes into the errno values that cannotWrite takes. A file held open by
// another program comes out as EACCES, just like a denied one, and a code not listed becomes EIO.
int errnoOf(DWORD code) {
    switch (code) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    case ERROR_INVALID_NAME:
        return EINVAL;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    default:
        return EIO;
    }
}

// Writes the pieces one after the other from the handle's current position. failure is set only
// when the result is false, and by then earlier bytes may already be written.
bool writeAll(HANDLE file, std::span<const std::string_view> pieces, int& failure) {
    for (const std::string_view piece : pieces) {
        const char* next = piece.data();
        std::size_t left = piece.size();
        while (left > 0) {
            // WriteFile takes a 32-bit count, so a larger piece goes out in steps of at most 1
            // GiB: 2.5 GiB take steps of 1, 1 and 0.5. Casting the whole size would cut off its
            // upper bits.
            const DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
            DWORD written = 0;
            // A write that succeeds with 0 bytes counts as a failure, since left would not shrink
            // and the loop could go on forever.
            if (!WriteFile(file, next, chunk, &written, nullptr) || written == 0) {
                failure = errnoOf(GetLastError());
                return false;
            }
            next += written;
            left -= written;
        }
    }
    return true;
}

// Leftovers of earlier runs: a temporary file still open in a running process
// cannot be deleted (it is opened without FILE_SHARE_DELETE).
void removeLeftoversBeside(const std::string& path) {
    const std::string directory = directoryPrefixOf(path);
    WIN32_FIND_DATAA found;
    // The pattern only narrows the search; isTemporaryName decides what is deleted. The search
    // returns bare names, so the directory has to be put in front again for DeleteFileA.
    const HANDLE search = FindFirstFileA((directory + ".rivure-*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
            isTemporaryName(found.cFileName))
            DeleteFileA((directory + found.cFileName).c_str());
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

// A console, NUL or a pipe: written in place.
bool isDevice(const std::string& path) {
    // A path that cannot be opened, such as a file yet to be made, is no device.
    const HANDLE file = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const DWORD type = GetFileType(file);
    CloseHandle(file);
    return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE;
}

// With create set, an existing target is refused; without it, the target is replaced. Files go
// through a temporary file, so a failed write there ends as NotWritten. TargetChanged comes only
// from a device, which may have taken some of the bytes before the failure.
WriteOutcome writeFileWindows(const std::string& path, std::span<const std::string_view> pieces,
                              const WriteRules& rules, bool create, std::string& error) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, so the tests below ask for exists first; otherwise
    // a missing file would look like a read-only directory.
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    // Devices come first because a temporary file cannot be moved over them. beforeReplace is
    // asked before the device is opened, while nothing has been written.
    if (!create && isDevice(path)) {
        if (rules.beforeReplace && !rules.beforeReplace(path, error))
            return WriteOutcome::NotWritten;
        const HANDLE device =
            CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, 0, nullptr);
        if (device == INVALID_HANDLE_VALUE) {
            error = cannotWrite(path, errnoOf(GetLastError()));
            return WriteOutcome::NotWritten;
        }
        int failure = 0;
        bool written = writeAll(device, pieces, failure);
        // A failing close counts only after a good write, so that the code of the first failure is
        // the one reported.
        if (!CloseHandle(device) && written) {
            written = false;
            failure = errnoOf(GetLastError());
        }
        if (written)
            return WriteOutcome::Written;
        error = cannotWrite(path, failure);
        return WriteOutcome::TargetChanged;
    }
    // An early answer before any work; a file that turns up after this check is caught by the move
    // at the end.
    if (exists && create) {
        error = cannotWrite(path, EEXIST);
        return WriteOutcome::NotWritten;
    }
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        error = cannotWrite(path, EISDIR);
        return WriteOutcome::NotWritten;
    }
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        error = cannotWrite(path, EACCES);
        return WriteOutcome::NotWritten;
    }

    removeLeftoversBeside(path);
    std::string temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    // Only a name already taken leads to another try, up to 100 of them. Any other error ends the
    // write at once.
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = temporaryNameBeside(path);
        // No FILE_SHARE_DELETE: no other run can take it for a leftover.
        file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS &&
            GetLastError() != ERROR_ALREADY_EXISTS) {
            error = cannotWrite(path, errnoOf(GetLastError()));
            return WriteOutcome::NotWritten;
        }
    }
    if (file == INVALID_HANDLE_VALUE) {
        error = cannotWrite(path, EEXIST);
        return WriteOutcome::NotWritten;
    }
    int failure = 0;
    bool written = writeAll(file, pieces, failure);
    // The data must be on the disk before the name moves to it; otherwise a power cut could leave
    // the target's name on a file with missing contents.
    if (written && !FlushFileBuffers(file)) {
        written = false;
        failure = errnoOf(GetLastError());
    }
    // The handle must be closed before the move: the file was opened without sharing, so Windows
    // would refuse to rename it while this handle is open.
    if (!CloseHandle(file) && written) {
        written = false;
        failure = errnoOf(GetLastError());
    }
    std::string reason;
    // Asked as late as possible, with the temporary file complete and the target still untouched.
    // On a refusal the callback's own text becomes the error.
    if (written && rules.beforeReplace && !rules.beforeReplace(path, reason)) {
        DeleteFileA(temporary.c_str());
        error = reason;
        return WriteOutcome::NotWritten;
    }
    // Without MOVEFILE_REPLACE_EXISTING the move fails if the target has appeared in the meantime,
    // so create never overwrites a file.
    if (written &&
        !MoveFileExA(temporary.c_str(), path.c_str(),
                     MOVEFILE_WRITE_THROUGH | (create ? 0 : MOVEFILE_REPLACE_EXISTING))) {
        written = false;
        failure = errnoOf(GetLastError());
    }
    // Failures of writing, flushing, closing and moving all meet here, so that none of them leaves
    // the temporary file behind.
    if (!written) {
        DeleteFileA(temporary.c_str());
        error = cannotWrite(path, failure);
        return WriteOutcome::NotWritten;
    }
    return WriteOutcome::Written;
}

} // namespace

unsigned long currentProcessId() {
    return GetCurrentProcessId();
}

void removeLeftoverTemporariesBeside(const std::string& path) {
    removeLeftoversBeside(path);
}

WriteOutcome writeFile(const std::string& path, std::span<const std::string_view> pieces,
                       const WriteRules& rules, std::string& error) {
    return writeFileWindows(path, pieces, rules, false, error);
}

// Fails if something already exists at path. The unnamed parameter is not used here.
bool createFileWholeLike(const std::string& path, std::string_view bytes, const std::string&,
                         std::string& error) {
    // The new file takes its directory's inherited permissions.
    const std::string_view pieces[] = {bytes};
    return writeFileWindows(path, pieces, WriteRules{}, true, error) == WriteOutcome::Written;
}

} // namespace rivure
