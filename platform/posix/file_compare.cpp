// Comparing a file with bytes in memory: read in pieces into one buffer of a
// size that stays in the processor's cache, each piece compared as it comes.
// (A mapping of the file, compared in place, measured no cheaper here: what
// it saves in copying it spends on page faults and on the unmapping.)

#include "platform/file_compare.h"

#include "platform/pieces.h"
#include "platform/read_buffer.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rivure {

namespace {

bool readHolds(int descriptor, std::span<const std::string_view> pieces) {
    constexpr std::size_t Chunk = 64 * 1024;
    const ReadBuffer<char> buffer(Chunk);
    off_t offset = 0;
    for (std::string_view piece : pieces) {
        while (!piece.empty()) {
            const ssize_t got =
                ::pread(descriptor, buffer.get(), std::min(Chunk, piece.size()), offset);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0 || std::memcmp(buffer.get(), piece.data(), static_cast<std::size_t>(got)))
                return false;
            piece.remove_prefix(static_cast<std::size_t>(got));
            offset += got;
        }
    }
    return true;
}

} // namespace

bool fileHolds(const std::string& path, std::span<const std::string_view> pieces) {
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
    const bool holds = ofTheSize() && readHolds(descriptor, pieces) && ofTheSize();
    ::close(descriptor);
    return holds;
}

} // namespace rivure
