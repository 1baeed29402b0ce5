#include "platform/lead_bytes.h"

namespace rivure {

// Paths here are bytes that no double-byte code page splits.
bool isAnsiLeadByte(unsigned char) {
    return false;
}

} // namespace rivure
