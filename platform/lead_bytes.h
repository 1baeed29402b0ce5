#pragma once

namespace rivure {

// True when c is the first byte of a double-byte character in the system's
// ANSI code page (Windows under a double-byte code page such as 932); the
// byte after it belongs to the same character, whatever its value. Always
// false on other platforms, whose paths are single bytes or UTF-8.
bool isAnsiLeadByte(unsigned char c);

} // namespace rivure
