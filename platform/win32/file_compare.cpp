/*
 * Tells whether a regular file holds exactly the pieces laid end to end, reading one chunk at a
 * time into the caller's buffer and stopping at the first difference.
 */
#include "platform/file_compare.h"

#include "platform/byte_stream.h"
#include "platform/pieces.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace rivure {

bool fileHolds(const std::string& path, std::span<const std::string_view> pieces,
               std::span<unsigned char> buffer) {
    int ignored = 0;
    const std::unique_ptr<FileStream> file =
        FileStream::open(path, ignored, FileStream::Kind::RegularFile);
    if (!file)
        return false;
    const std::size_t chunk = comparePiece(buffer.size());
    // With a chunk of 0 no piece would ever get shorter and the loop below would not end.
    if (chunk == 0)
        return false;
    for (std::string_view piece : pieces) {
        while (!piece.empty()) {
            const std::size_t count = std::min(chunk, piece.size());
            if (file->read(buffer.first(count)) != count ||
                std::memcmp(buffer.data(), piece.data(), count) != 0)
                return false;
            piece.remove_prefix(count);
        }
    }
    // The file must end where the pieces do, and a read error must not pass for that end.
    return file->get() < 0 && file->readError() == 0;
}

} // namespace rivure
