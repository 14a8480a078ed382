// The few things Kestrove asks of the operating system, behind one small
// interface. platform_posix.cpp (Linux and other POSIX systems) and
// platform_windows.cpp implement it; each compiles to nothing on the other
// kind of system, so the build picks the right one by itself. No other
// source of the engine includes a system header.
//
// Standard input is read by one thread of the engine's own
// (engine/core/input_queue.h), the same on every system: it blocks in
// readStandardInput, and the front ends and the search never wait on the
// system. The front ends get raw bytes and find the lines themselves (a CR
// before a LF is dropped there), so a Windows front end's CR LF reads like LF.
//
// Line ends of the output: on Windows standard input and output are switched
// to binary mode at start-up, so the engine writes exactly the bytes it does
// elsewhere ("\n" ends a line; both protocols and every console accept it)
// and reads without the C library's text-mode translation, which could keep
// back a byte after a CR that the UCI front end's own reads would then miss.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#ifdef _WIN32
inline constexpr bool SYSTEM_IS_WINDOWS = true;
inline constexpr char PATH_SEPARATOR = '\\';
#else
inline constexpr bool SYSTEM_IS_WINDOWS = false;
inline constexpr char PATH_SEPARATOR = '/';
#endif

// Windows names folders with either slash; elsewhere a backslash is an
// ordinary character of a file name.
inline bool isPathSeparator(char c) { return c == '/' || (SYSTEM_IS_WINDOWS && c == '\\'); }

// At the very start: standard input and output in binary mode (Windows); a
// console's interrupt key (SIGINT, Ctrl+C) ignored. XBoard interrupts its
// engines with SIGINT unless they announce sigint=0; Kestrove's features do
// not, and no search can be interrupted anyway, so the signal is ignored.
void prepareStandardStreams();
void ignoreInterruptSignal();

// True when standard output is a terminal: a person reads it as it comes,
// so what waits in its buffer is written before the engine waits for input.
bool standardOutputIsTerminal();
// True when standard input is a file on disk, whose reads never wait: its
// reader can always read on to its end.
bool standardInputIsFile();
// Reads up to `size` bytes of standard input, waiting for at least one;
// 0 at the end of input or on a read error.
std::size_t readStandardInput(char* buffer, std::size_t size);

// The running program's own file, as a path of `size` characters at most
// (with the NUL); false when the system does not tell.
bool findProgramPath(char* path, std::size_t size);

// Zeroed memory for `count` objects of `size` bytes, or null, as std::calloc
// gives it (and std::free releases it), for the transposition table. Linux
// is asked to back it with 2 MB pages where whole ones fit: with 4 KB pages
// nearly every probe of a large table also misses the processor's cache of
// page translations. The advice is a hint only; other systems get calloc's
// memory as it is.
void* allocateLargeZeroed(std::size_t count, std::size_t size);

// The processor time this program has used, in seconds: what the benchmark
// measures, since the machine may be shared. (The C library's clock() gives
// it on POSIX systems but the time since start on Windows.)
double processorSeconds();

// True when `path` names a regular file that can be opened for reading.
bool isReadableFile(const char* path);

// A file as the system knows it, whatever name it was opened by: its device
// (volume) and its number there (inode, file index).
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t number = 0;
    bool operator==(const FileIdentity&) const = default;
};
// The identity of an open file; false (and `identity` untouched) when the
// system does not tell.
bool identifyFile(std::FILE* file, FileIdentity& identity);
