// Little- and big-endian reads of a table's bytes, and a reader of its
// header that stops at the end of the file instead of reading past it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace syzygy {

inline std::uint32_t readLittle16(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0] | p[1] << 8); }
inline std::uint32_t readLittle32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
inline std::uint32_t readBig32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

// Reads forward from an offset; any read or skip past the end marks the
// reader failed and yields zeros.
class ByteReader {
public:
    ByteReader(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

    bool ok() const { return ok_; }
    std::size_t offset() const { return offset_; }
    bool has(std::uint64_t count) const { return ok_ && count <= size_ - offset_; }

    std::uint32_t byte() { return has(1) ? bytes_[offset_++] : fail(); }
    std::uint32_t little16() {
        if (!has(2)) return fail();
        offset_ += 2;
        return readLittle16(bytes_ + offset_ - 2);
    }
    std::uint32_t little32() {
        if (!has(4)) return fail();
        offset_ += 4;
        return readLittle32(bytes_ + offset_ - 4);
    }
    void skip(std::uint64_t count) {
        if (has(count))
            offset_ += static_cast<std::size_t>(count);
        else
            fail();
    }
    // Moves on to the next multiple of `alignment` (a power of two).
    void align(std::size_t alignment) {
        const std::size_t rest = offset_ & (alignment - 1);
        if (rest != 0) skip(alignment - rest);
    }

private:
    std::uint32_t fail() {
        ok_ = false;
        return 0;
    }

    const std::uint8_t* bytes_;
    std::size_t size_;
    std::size_t offset_ = 0;
    bool ok_ = true;
};

}  // namespace syzygy
