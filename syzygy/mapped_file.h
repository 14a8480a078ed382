// A table file mapped read-only into memory. The two platform files
// (mapped_file_posix.cpp, mapped_file_windows.cpp) are the only ones of the
// prober that see the system's headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class MappedFile {
public:
    MappedFile() = default;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    MappedFile(MappedFile&& other) noexcept { takeFrom(other); }
    MappedFile& operator=(MappedFile&& other) noexcept {
        if (this != &other) {
            close();
            takeFrom(other);
        }
        return *this;
    }
    ~MappedFile() { close(); }

    // Maps the whole file; false with the reason in `error` when it cannot
    // (missing, unreadable, empty). Any earlier mapping is released first.
    bool open(const std::string& path, std::string& error);
    void close();

    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    bool isOpen() const { return data_ != nullptr; }

private:
    void takeFrom(MappedFile& other) {
        data_ = other.data_;
        size_ = other.size_;
        handle_ = other.handle_;
        other.data_ = nullptr;
        other.size_ = 0;
        other.handle_ = nullptr;
    }

    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    void* handle_ = nullptr;  // the Windows mapping object; unused on POSIX
};
