#pragma once

// Between the shared files of platform/ and each platform's own (posix/,
// win32/): what the one side gives the other. Not for use outside platform/.

#include "platform/whole_file.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace rivure {

// "cannot write PATH: " and the system's words for errorNumber, or reason.
std::string cannotWrite(const std::string& path, int errorNumber);
std::string cannotWrite(const std::string& path, const std::string& reason);

// A name of our own in path's directory. It does not grow with the target's
// name, so a name as long as the file system allows can be written.
std::string temporaryNameBeside(const std::string& path);

// Given by each platform: this process's id, as the system numbers processes.
unsigned long currentProcessId();

// Given by each platform: path opened for reading, as a descriptor of the C
// library (no stdio stream: FileStream does its own buffering), or -1 with
// error set (EISDIR for a directory). With regularOnly it is opened without
// waiting (a named pipe without a writer would hold the open for ever), and
// anything but a regular file is refused with NotARegularFile. length is set
// to a regular file's length where the open tells it without a further call.
int openForReading(const std::string& path, bool regularOnly, int& error,
                   std::optional<std::int64_t>& length);

// Given by each platform: the length of an open file, nothing when it cannot
// be told (a pipe).
std::optional<std::int64_t> fileLength(int descriptor);

// Given by each platform: closes what openForReading opened.
void closeFile(int descriptor);

// Given by each platform: reads up to into.size() bytes of the file from
// offset; returns how many, 0 at the end or on a failure, which sets error.
// position is where the file's own position stands, for a
// file that can only be read in order (a pipe): there only offset == position
// can be read, and position moves on by what was read.
std::size_t readFileAt(int descriptor, std::int64_t offset, std::span<unsigned char> into,
                       std::int64_t& position, int& error);

// Given by posix/ for the platforms that write as POSIX does (the browser's
// file system too): writeFile's work, before anything the platform adds.
WriteOutcome writeFilePosix(const std::string& path, std::span<const std::string_view> pieces,
                            const WriteRules& rules, std::string& error);

// Given by posix/ (links.cpp): the reason given for a link the kernel's rule
// for links in shared directories forbids following.
inline constexpr int ForbiddenLink = -1;

// The file that path finally names, following symbolic links: the last name
// of the chain, which need not exist (a link to a file yet to be made). A
// chain that reaches one of the process's own descriptors stops there. A
// link that mayFollow forbids fails with ForbiddenLink.
bool followLinks(const std::string& path, std::string& finalPath, std::optional<int>& descriptor,
                 int& failure);

} // namespace rivure
