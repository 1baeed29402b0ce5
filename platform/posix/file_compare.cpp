// Comparing a file with bytes in memory: read in pieces into one buffer of a
// size that stays in the processor's cache, each piece compared as it comes.
// (A mapping of the file, compared in place, measured no cheaper here: what
// it saves in copying it spends on page faults and on the unmapping.)

#include "platform/file_compare.h"

#include "platform/pieces.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rivure {

namespace {

// Reads the file's first size bytes in whole pieces of the buffer from its
// start, whatever the pieces' lengths, so that every read but the last starts
// on a page of the file.
bool readHolds(int descriptor, std::span<const std::string_view> pieces, std::size_t size,
               std::span<unsigned char> buffer) {
    const std::size_t chunk = comparePiece(buffer.size());
    std::size_t piece = 0;  // the next byte to compare is pieces[piece][within]
    std::size_t within = 0; // (the pieces hold size bytes in all)
    for (std::size_t offset = 0; offset < size;) {
        const ssize_t got = ::pread(descriptor, buffer.data(), std::min(chunk, size - offset),
                                    static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        for (std::size_t done = 0; done < static_cast<std::size_t>(got);) {
            const std::string_view bytes = pieces[piece].substr(within);
            const std::size_t count = std::min(static_cast<std::size_t>(got) - done, bytes.size());
            if (std::memcmp(buffer.data() + done, bytes.data(), count) != 0)
                return false;
            done += count;
            within += count;
            if (within == pieces[piece].size()) {
                ++piece;
                within = 0;
            }
        }
        offset += static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace

bool fileHolds(const std::string& path, std::span<const std::string_view> pieces,
               std::span<unsigned char> buffer) {
    if (buffer.empty())
        return false;
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0)
        return false;
    const std::size_t size = totalSize(pieces);
    // Of the size of the pieces before the compare and after it: a file that
    // grew or shrank meanwhile is not the same.
    const auto ofTheSize = [&] {
        struct stat status {};
        return ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
               static_cast<std::uint64_t>(status.st_size) == size;
    };
    const bool holds = ofTheSize() && readHolds(descriptor, pieces, size, buffer) && ofTheSize();
    ::close(descriptor);
    return holds;
}

} // namespace rivure
