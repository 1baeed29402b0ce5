#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace rivure {

// A buffer that a file's bytes are read into, not zero-filled, starting on a
// page boundary: the kernel's copy out of the page cache into a buffer that
// starts a few bytes past a page boundary runs ten times slower on some
// processors (1 MB in 60 µs page-aligned, 700 µs 16 bytes past it, which is
// where the C library puts a large allocation). It takes its memory as any
// allocation does (an aligned allocation of 1 MB is a fresh mapping each time,
// faulted in page by page), and starts at the first page boundary in it.
inline constexpr std::size_t ReadAlignment = 4096;

template <class Byte> class ReadBuffer {
  public:
    ReadBuffer() = default;
    explicit ReadBuffer(std::size_t size) : storage_(new Byte[size + ReadAlignment]) {
        const auto address = reinterpret_cast<std::uintptr_t>(storage_.get());
        start_ = storage_.get() + (ReadAlignment - address % ReadAlignment) % ReadAlignment;
    }
    ReadBuffer(ReadBuffer&& other) noexcept
        : storage_(std::move(other.storage_)), start_(std::exchange(other.start_, nullptr)) {}
    ReadBuffer& operator=(ReadBuffer&& other) noexcept {
        storage_ = std::move(other.storage_);
        start_ = std::exchange(other.start_, nullptr);
        return *this;
    }

    Byte* get() const { return start_; }
    explicit operator bool() const { return start_ != nullptr; }

  private:
    std::unique_ptr<Byte[]> storage_;
    Byte* start_ = nullptr;
};

} // namespace rivure
