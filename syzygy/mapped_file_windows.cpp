// MappedFile on Windows: CreateFileW, CreateFileMappingW, MapViewOfFile.
#ifdef _WIN32

#include <windows.h>

#include <filesystem>

#include "syzygy/mapped_file.h"

namespace {

// Call it right after the failing function: a later system call may overwrite the thread's last
// error.
std::string lastErrorText() { return "Windows error " + std::to_string(GetLastError()); }

}  // namespace

bool MappedFile::open(const std::string& path, std::string& error) {
    close();
    // The path is read as UTF-8 and widened, so names outside the system's code page can be
    // opened.
    const std::wstring widePath = std::filesystem::u8path(path).wstring();
    HANDLE file = CreateFileW(widePath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_RANDOM_ACCESS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = lastErrorText();
        return false;
    }
    LARGE_INTEGER length{};
    if (!GetFileSizeEx(file, &length) || length.QuadPart == 0) {
        error = length.QuadPart == 0 ? "empty file" : lastErrorText();
        CloseHandle(file);
        return false;
    }
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    CloseHandle(file);  // the mapping object keeps the file
    if (mapping == nullptr) {
        error = lastErrorText();
        return false;
    }
    // Zero offset and length view the whole mapping, which the zeros passed to CreateFileMappingW
    // size to the file.
    void* address = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    if (address == nullptr) {
        // The text is taken before CloseHandle, which could change the error code.
        error = lastErrorText();
        CloseHandle(mapping);
        return false;
    }
    data_ = static_cast<const std::uint8_t*>(address);
    size_ = static_cast<std::size_t>(length.QuadPart);
    handle_ = mapping;
    return true;
}

// Releases the view, then the mapping object. Nulling both pointers makes a second call do
// nothing, as for an object that was moved from.
void MappedFile::close() {
    if (data_ != nullptr) UnmapViewOfFile(data_);
    if (handle_ != nullptr) CloseHandle(static_cast<HANDLE>(handle_));
    data_ = nullptr;
    size_ = 0;
    handle_ = nullptr;
}

#endif
