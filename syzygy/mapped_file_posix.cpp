// MappedFile on Linux and other POSIX systems: open, fstat, mmap.
#ifndef _WIN32

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "syzygy/mapped_file.h"

bool MappedFile::open(const std::string& path, std::string& error) {
    // Releasing first means a failed open leaves the object closed, not holding the previous file.
    close();
    const int descriptor = ::open(path.c_str(), O_RDONLY);
    if (descriptor < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        error = "not a regular file";
        ::close(descriptor);
        return false;
    }
    // mmap refuses a length of zero, so an empty file gets its own message here.
    if (status.st_size == 0) {
        error = "empty file";
        ::close(descriptor);
        return false;
    }
    const auto length = static_cast<std::size_t>(status.st_size);
    void* address = mmap(nullptr, length, PROT_READ, MAP_SHARED, descriptor, 0);
    ::close(descriptor);  // the mapping keeps the file
    // mmap reports failure as MAP_FAILED, which is not null, so a null test would miss it.
    if (address == MAP_FAILED) {
        error = std::strerror(errno);
        return false;
    }
    // Members are set only on success, so isOpen() stays false after each error return.
    data_ = static_cast<const std::uint8_t*>(address);
    size_ = length;
    return true;
}

void MappedFile::close() {
    // munmap needs the mapped length, so size_ is cleared only afterwards. The null test lets the
    // destructor follow an explicit close().
    if (data_ != nullptr) munmap(const_cast<std::uint8_t*>(data_), size_);
    data_ = nullptr;
    size_ = 0;
}

#endif
