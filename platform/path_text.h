#pragma once

#include "platform/lead_bytes.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace rivure {

// The separator our paths are written with, and the only one that divides
// the program's own path: on Windows the backslash alone (a '/' there is
// read as part of a name), elsewhere the slash.
#ifdef _WIN32
inline constexpr char PathSeparator = '\\';
// What the system's file functions also take as the end of a directory: the
// slash, and the colon of a drive ("C:name").
inline constexpr std::string_view FileSeparators = "\\/:";
#else
inline constexpr char PathSeparator = '/';
inline constexpr std::string_view FileSeparators = "/";
#endif

// Tells whether a byte begins a double-byte character of the path's code page.
using LeadByteTest = bool (*)(unsigned char);

// Where the last of separators stands in path, or npos. The byte after a lead
// byte belongs to its character and is never a separator.
std::size_t lastSeparator(std::string_view path, std::string_view separators,
                          LeadByteTest isLeadByte = isAnsiLeadByte);

// The directory of path, without its last PathSeparator (a root keeps it:
// "/" of "/name"); empty when path names no directory. For showing and for
// starting a dialog in.
std::string directoryOf(std::string_view path);

// path up to and with its last of FileSeparators: what a file made beside
// path is prefixed with; empty for a bare name.
std::string directoryPrefixOf(std::string_view path);

// directory as the file system holds it, in any letter case, when it is an
// existing directory; empty otherwise.
std::string existingDirectory(const std::string& directory);

// The name of a file of ours beside the file at actualPath: its file name as
// its directory lists it (on a file system that ignores case the path given
// may differ from it in case), then suffix (".bak", ".lock").
std::string nameBeside(const std::string& actualPath, std::string_view suffix);

} // namespace rivure
