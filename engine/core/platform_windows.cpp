// The platform interface (platform.h) on Windows.
#ifdef _WIN32

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>

#include "engine/core/platform.h"

namespace {

// What one ReadFile of standard input may bring: a few protocol lines at a
// time, well below the size a console refuses to read at once.
constexpr DWORD INPUT_BLOCK_SIZE = 4096;
// A file index and a file time come in two 32-bit halves.
constexpr int HIGH_HALF_SHIFT = 32;
// File times count 100-nanosecond ticks.
constexpr double FILE_TIME_TICKS_PER_SECOND = 1e7;

std::uint64_t ticks(const FILETIME& time) {
    return (std::uint64_t{time.dwHighDateTime} << HIGH_HALF_SHIFT) | time.dwLowDateTime;
}

}  // namespace

void prepareStandardStreams() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}

// A console's Ctrl+C (Windows's interrupt) is ignored, by this program and
// by any it starts.
void ignoreInterruptSignal() { SetConsoleCtrlHandler(nullptr, TRUE); }

// Large pages need a privilege Windows does not give a user's account by
// default: the table takes calloc's memory as it is.
void* allocateLargeZeroed(std::size_t count, std::size_t size) { return std::calloc(count, size); }

bool standardOutputIsTerminal() { return _isatty(_fileno(stdout)) != 0; }

bool standardInputIsFile() {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    return input != nullptr && input != INVALID_HANDLE_VALUE && GetFileType(input) == FILE_TYPE_DISK;
}

// A pipe whose writer is gone, a console's Ctrl+Z and a file's end all end
// the input; a console's read cut short by a Ctrl+C that the program ignores
// is read again.
std::size_t readStandardInput(char* buffer, std::size_t size) {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (input == nullptr || input == INVALID_HANDLE_VALUE) return 0;
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, INPUT_BLOCK_SIZE));
    for (;;) {
        DWORD count = 0;
        if (ReadFile(input, buffer, wanted, &count, nullptr) != 0) return count;
        if (GetLastError() != ERROR_OPERATION_ABORTED) return 0;
    }
}

// The path in the system's ANSI code page, the one the C library's fopen
// reads file names in.
bool findProgramPath(char* path, std::size_t size) {
    if (size == 0) return false;
    const DWORD length = GetModuleFileNameA(nullptr, path, static_cast<DWORD>(size));
    return length > 0 && length < size;
}

// Time in the system's code and in the program's own, as clock() counts on POSIX.
double processorSeconds() {
    FILETIME creation{}, exited{}, kernel{}, user{};
    if (GetProcessTimes(GetCurrentProcess(), &creation, &exited, &kernel, &user) == 0) return 0;
    return static_cast<double>(ticks(kernel) + ticks(user)) / FILE_TIME_TICKS_PER_SECOND;
}

// A folder cannot be opened this way, nor is a device (CON, NUL) a disk file.
bool isReadableFile(const char* path) {
    const HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool isDiskFile = GetFileType(file) == FILE_TYPE_DISK;
    CloseHandle(file);
    return isDiskFile;
}

bool identifyFile(std::FILE* file, FileIdentity& identity) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    BY_HANDLE_FILE_INFORMATION information{};
    if (handle == INVALID_HANDLE_VALUE || GetFileInformationByHandle(handle, &information) == 0) return false;
    identity = {information.dwVolumeSerialNumber,
                (std::uint64_t{information.nFileIndexHigh} << HIGH_HALF_SHIFT) | information.nFileIndexLow};
    return true;
}

#endif
