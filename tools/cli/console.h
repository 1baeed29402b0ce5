#pragma once

// Text for people on standard output and standard error: unit names decoded
// from code page 1252 into the terminal's encoding, control bytes shown
// escaped. Files written stay the bytes they are; only what people read is
// decoded.

#include <cstdio>
#include <string>
#include <string_view>

namespace rivure::cli {

// A unit name of the game's files (code page 1252) as UTF-8, each control
// byte and each byte the code page leaves unassigned shown as \xNN.
std::string shownName(std::string_view cp1252);

// A message: every control byte but the line end shown as \xNN; the rest as
// it is (names in it already shown with shownName).
std::string shownMessage(std::string_view text);

// Writes a message or a summary (UTF-8, from shownMessage) whole: on a
// Windows console through WriteConsoleW, elsewhere as bytes. False when the
// stream cannot be written.
bool writeText(std::FILE* stream, std::string_view utf8);

// True when stream is a terminal (a console on Windows).
bool isTerminal(std::FILE* stream);

// A DRAV file's bytes as shown on a terminal: CR LF as the line end, names
// decoded as shownName does.
std::string shownListing(std::string_view cp1252);

// On Windows, when the console was made for this process alone (a
// double-click or a file dropped on the program), waits for Enter so that
// what was written can be read before the window closes. Elsewhere nothing.
void holdOwnConsole();

} // namespace rivure::cli
