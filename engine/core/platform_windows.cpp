// The platform interface (platform.h) on Windows.
#ifdef _WIN32

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstring>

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

// The handover between the reader thread and the front end: one block of
// bytes, refilled by the thread once the front end has taken all of it.
// Everything is guarded by the lock. The lock and the condition variable are
// plain system objects with static initialisers, so there is nothing to
// destroy at exit while the thread may still wait in ReadFile.
struct InputHandover {
    SRWLOCK lock = SRWLOCK_INIT;
    CONDITION_VARIABLE changed = CONDITION_VARIABLE_INIT;
    char block[INPUT_BLOCK_SIZE] = {};
    std::size_t begin = 0;  // the bytes of block[begin, end) are not taken yet
    std::size_t end = 0;
    bool ended = false;    // standard input has ended or failed
    bool started = false;  // the thread runs (touched by the front end only)
};

InputHandover handover;

class LockedHandover {
public:
    LockedHandover() { AcquireSRWLockExclusive(&handover.lock); }
    ~LockedHandover() { ReleaseSRWLockExclusive(&handover.lock); }
    LockedHandover(const LockedHandover&) = delete;
    LockedHandover& operator=(const LockedHandover&) = delete;
    void wait() { SleepConditionVariableSRW(&handover.changed, &handover.lock, INFINITE, 0); }
    void unlock() { ReleaseSRWLockExclusive(&handover.lock); }
    void relock() { AcquireSRWLockExclusive(&handover.lock); }
};

bool waitingBytes() { return handover.begin != handover.end; }

// The reader thread: blocks in ReadFile while the front end searches or
// works, then hands the block over and waits until it is all taken. A pipe
// whose writer is gone, a console's Ctrl+Z and a file's end all end it.
DWORD WINAPI readStandardInputBlocks(LPVOID) {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    LockedHandover locked;
    for (;;) {
        while (waitingBytes()) locked.wait();
        locked.unlock();
        DWORD count = 0;
        bool read = input != nullptr && input != INVALID_HANDLE_VALUE &&
                    ReadFile(input, handover.block, INPUT_BLOCK_SIZE, &count, nullptr) != 0;
        // A console's read is cut short by a Ctrl+C that the program ignores.
        const bool interrupted = !read && GetLastError() == ERROR_OPERATION_ABORTED;
        locked.relock();
        if (interrupted) continue;
        if (!read || count == 0) {
            handover.ended = true;
            WakeAllConditionVariable(&handover.changed);
            return 0;
        }
        handover.begin = 0;
        handover.end = count;
        WakeAllConditionVariable(&handover.changed);
    }
}

// Standard input belongs to the C library's reader until the UCI front end
// takes over; the thread starts at the first look at the input after that.
void startReader() {
    if (handover.started) return;
    handover.started = true;
    const HANDLE thread = CreateThread(nullptr, 0, readStandardInputBlocks, nullptr, 0, nullptr);
    if (thread != nullptr) {
        CloseHandle(thread);
        return;
    }
    LockedHandover locked;
    handover.ended = true;
}

}  // namespace

void prepareStandardStreams() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}

// A console's Ctrl+C (Windows's interrupt) is ignored, by this program and
// by any it starts.
void ignoreInterruptSignal() { SetConsoleCtrlHandler(nullptr, TRUE); }

bool standardInputWaiting() {
    startReader();
    LockedHandover locked;
    return waitingBytes() || handover.ended;
}

std::size_t readStandardInput(char* buffer, std::size_t size) {
    startReader();
    LockedHandover locked;
    while (!waitingBytes() && !handover.ended) locked.wait();
    const std::size_t count = std::min(size, handover.end - handover.begin);
    std::memcpy(buffer, handover.block + handover.begin, count);
    handover.begin += count;
    if (!waitingBytes()) WakeAllConditionVariable(&handover.changed);
    return count;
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
