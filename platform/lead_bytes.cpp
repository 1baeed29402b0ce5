/*
 * Asks Windows whether a byte opens a double-byte character; elsewhere answers no.
 */
#include "platform/lead_bytes.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace rivure {

bool isAnsiLeadByte(unsigned char c) {
#ifdef _WIN32
    return IsDBCSLeadByte(c) != 0;
#else
    (void)c;
    return false;
#endif
}

} // namespace rivure
