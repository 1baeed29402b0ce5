/*
 * Tests for lead bytes in the system's ANSI code page.
 */
#include "platform/lead_bytes.h"

#include <windows.h>

namespace rivure {

bool isAnsiLeadByte(unsigned char c) {
    return IsDBCSLeadByte(c) != 0;
}

} // namespace rivure
