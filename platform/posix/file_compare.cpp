// Comparing a file with bytes in memory, in place: the file is mapped, not
// copied out (two such compares of the 1 MB executable cost as much processor
// time as the rest of a patch's own work when read). A page past the end of
// a file that another program cuts short while it is mapped raises SIGBUS;
// the compare catches it and counts the file as not holding the bytes.

#include "platform/file_compare.h"

#include "platform/read_buffer.h"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rivure {

namespace {

std::size_t totalSize(std::span<const std::string_view> pieces) {
    std::size_t size = 0;
    for (const std::string_view piece : pieces)
        size += piece.size();
    return size;
}

// Reads the file from its start in pieces into one buffer and compares (its
// size is checked by the caller).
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

#ifndef __EMSCRIPTEN__

// Where SIGBUS takes a compare under way on this thread back to, and the
// handler that was there before the compare.
thread_local sigjmp_buf* busReturn = nullptr;
struct sigaction beforeCompare {};

void onBus(int, siginfo_t*, void*) {
    if (busReturn != nullptr)
        siglongjmp(*busReturn, 1);
    // Not a compare's fault: the handler before takes it when the faulting
    // access runs again.
    ::sigaction(SIGBUS, &beforeCompare, nullptr);
}

// Whether the mapped file holds the pieces; false when it is cut short under
// the mapping, or the guard cannot be set.
bool mappedHolds(const char* mapping, std::span<const std::string_view> pieces) {
    struct sigaction guard {};
    guard.sa_sigaction = onBus;
    guard.sa_flags = SA_SIGINFO;
    sigemptyset(&guard.sa_mask);
    if (::sigaction(SIGBUS, &guard, &beforeCompare) != 0)
        return false;
    sigjmp_buf back;
    if (sigsetjmp(back, 1) != 0) {
        busReturn = nullptr;
        ::sigaction(SIGBUS, &beforeCompare, nullptr);
        return false;
    }
    busReturn = &back;
    const char* at = mapping;
    bool same = true;
    for (const std::string_view piece : pieces) {
        if (std::memcmp(at, piece.data(), piece.size()) != 0) {
            same = false;
            break;
        }
        at += piece.size();
    }
    busReturn = nullptr;
    ::sigaction(SIGBUS, &beforeCompare, nullptr);
    return same;
}

#endif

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
    bool holds = ofTheSize();
#ifndef __EMSCRIPTEN__
    void* mapping = holds && size > 0 ? ::mmap(nullptr, size, PROT_READ, MAP_SHARED, descriptor, 0)
                                      : MAP_FAILED;
    if (mapping != MAP_FAILED) {
        holds = mappedHolds(static_cast<const char*>(mapping), pieces);
        ::munmap(mapping, size);
    } else
#endif
        holds = holds && readHolds(descriptor, pieces);
    holds = holds && ofTheSize();
    ::close(descriptor);
    return holds;
}

} // namespace rivure
