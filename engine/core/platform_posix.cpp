// The platform interface (platform.h) on Linux and other POSIX systems.
#ifndef _WIN32

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <ctime>

#include "engine/core/platform.h"

namespace {

constexpr int STANDARD_INPUT = 0;
constexpr int STANDARD_OUTPUT = 1;
constexpr std::uintptr_t HUGE_PAGE_BYTES = std::uintptr_t{2} << 20;

}  // namespace

// Lines end in "\n" in text and binary mode alike.
void prepareStandardStreams() {}

void ignoreInterruptSignal() { std::signal(SIGINT, SIG_IGN); }

// calloc hands back fresh pages without touching them; the advice covers
// the whole 2 MB pages inside the block and changes none of its bytes.
void* allocateLargeZeroed(std::size_t count, std::size_t size) {
    void* memory = std::calloc(count, size);
#ifdef MADV_HUGEPAGE
    if (memory != nullptr) {
        const auto start = reinterpret_cast<std::uintptr_t>(memory);
        const std::uintptr_t first = (start + HUGE_PAGE_BYTES - 1) & ~(HUGE_PAGE_BYTES - 1);
        const std::uintptr_t last = (start + count * size) & ~(HUGE_PAGE_BYTES - 1);
        if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
#endif
    return memory;
}

bool standardOutputIsTerminal() { return isatty(STANDARD_OUTPUT) == 1; }

// In WebAssembly the input comes from the page, not from a descriptor:
// platform_web.cpp reads it.
#ifndef __EMSCRIPTEN__
bool standardInputIsFile() {
    struct stat status {};
    return fstat(STANDARD_INPUT, &status) == 0 && S_ISREG(status.st_mode);
}

std::size_t readStandardInput(char* buffer, std::size_t size) {
    ssize_t count = 0;
    do {
        count = read(STANDARD_INPUT, buffer, size);
    } while (count < 0 && errno == EINTR);
    return count > 0 ? static_cast<std::size_t>(count) : 0;
}
#endif

bool findProgramPath(char* path, std::size_t size) {
    if (size == 0) return false;
    const ssize_t length = readlink("/proc/self/exe", path, size - 1);
    if (length <= 0) return false;
    path[static_cast<std::size_t>(length)] = '\0';
    return true;
}

double processorSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// A folder of the file's name is passed over like a missing file.
bool isReadableFile(const char* path) {
    struct stat status {};
    return stat(path, &status) == 0 && S_ISREG(status.st_mode) && access(path, R_OK) == 0;
}

bool identifyFile(std::FILE* file, FileIdentity& identity) {
    struct stat status {};
    if (fstat(fileno(file), &status) != 0) return false;
    identity = {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
    return true;
}

#endif
