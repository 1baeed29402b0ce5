#pragma once

// Text for people on standard output and standard error. Each piece of a
// message is turned into UTF-8 from where it came from (a unit name from the
// game's code page 1252, a path or a system message from the system's own
// encoding), and the whole text then passes shownMessage on its way out.
// Files written, and pgdlist's listing when redirected, stay the bytes they
// are; only what people read is decoded.

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rivure::cli {

// A unit name of the game's files (code page 1252) as UTF-8, each control
// byte and each byte the code page leaves unassigned shown as \xNN.
std::string shownName(std::string_view cp1252);

// Text of the system (a path, a message that holds paths) as UTF-8: on
// Windows decoded from the ANSI code page; elsewhere as it is, since paths
// there are UTF-8 by custom (bytes that are not are escaped when shown).
std::string systemText(std::string_view text);

// Which characters the reader's screen can show.
enum class Screen {
    Any,            // a terminal, or a file of UTF-8
    WindowsConsole, // the characters of the Basic Multilingual Plane only
};

// The text every message, summary and help text is shown as: valid UTF-8
// stays as it is, line ends too; every byte of a control character (C0, DEL,
// C1), of a sequence that is not UTF-8 and of a character the screen cannot
// show is written as \xNN.
std::string shownMessage(std::string_view utf8, Screen screen = Screen::Any);

// Writes text (UTF-8) as shownMessage shows it, whole: on a Windows console
// through WriteConsoleW, elsewhere as UTF-8 bytes. False when the stream
// cannot be written.
bool writeText(std::FILE* stream, std::string_view utf8);

// Writes bytes as they are, whole (a redirected listing): in binary, so that
// the CR LF of a DRAV file stays one line end, and on Linux and macOS in one
// system call where the system takes them at once. False when the stream
// cannot be written; errno then says why.
bool writeBytes(std::FILE* stream, std::string_view bytes);

// True when stream is a terminal (a console on Windows).
bool isTerminal(std::FILE* stream);

// A DRAV file's bytes as shown on a terminal: CR LF as the line end, names
// decoded as shownName does.
std::string shownListing(std::string_view cp1252);

// Lines of several kinds (warnings), grouped by kind in the order each kind
// first comes, in their order within it; a kind of more than `few` + 1 lines
// shows its first `few`, then "and N more lines like it" (after prefix).
std::vector<std::string> summedUp(const std::vector<std::pair<int, std::string>>& lines,
                                  const std::string& prefix, std::size_t few = 3);

// On Windows, true when the console was made for this process alone (a
// double-click or a file dropped on the program); elsewhere false.
bool inOwnConsole();

// In a console of the process's own, waits for Enter so that what was
// written can be read before the window closes. Elsewhere nothing.
void holdOwnConsole();

} // namespace rivure::cli
