#include "platform/file_compare.h"

#include "platform/byte_stream.h"
#include "platform/read_buffer.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace rivure {

bool fileHolds(const std::string& path, std::span<const std::string_view> pieces) {
    int ignored = 0;
    const std::unique_ptr<FileStream> file =
        FileStream::open(path, ignored, FileStream::Kind::RegularFile);
    if (!file)
        return false;
    constexpr std::size_t Chunk = 64 * 1024;
    const ReadBuffer<unsigned char> buffer(Chunk);
    for (std::string_view piece : pieces) {
        while (!piece.empty()) {
            const std::size_t count = std::min(Chunk, piece.size());
            if (file->read(std::span(buffer.get(), count)) != count ||
                std::memcmp(buffer.get(), piece.data(), count) != 0)
                return false;
            piece.remove_prefix(count);
        }
    }
    return file->get() < 0 && file->readError() == 0;
}

} // namespace rivure
