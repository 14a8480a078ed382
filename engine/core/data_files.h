// Where the engine finds its data files, the configuration and the opening
// book: the working directory first, so that a front end's engine-folder
// setting keeps working, then the folders of an installation in order. A
// file found nowhere is opened by its plain name, so the messages about a
// missing file stay those of a program that looks in its working directory
// alone.
#pragma once

#include <array>

#include "engine/core/platform.h"

// The user's folder, the one beside the program and the compiled-in one.
inline constexpr int MAX_DATA_FOLDERS = 3;
inline constexpr int DATA_PATH_SIZE = 4096;
using DataPath = std::array<char, DATA_PATH_SIZE>;

// The data folder of an installation, relative to the program's folder:
// on Windows the program's folder itself (the unpacked archive holds the
// program beside its book and configuration), elsewhere the installed
// layout's share folder. Below the user's configuration folder, its name.
inline constexpr const char* DATA_FOLDER_BESIDE_PROGRAM = SYSTEM_IS_WINDOWS ? "" : "../share/games/kestrove";
inline constexpr char USER_DATA_FOLDER_NAME[] = "kestrove";
// Set, it replaces every folder after the working directory (empty: none).
inline constexpr char DATA_FOLDER_VARIABLE[] = "KESTROVE_DATA_DIR";

class DataFolders {
public:
    // Appends a folder to look in after the working directory; an empty
    // name, one too long for a path, or one beyond the last slot is passed
    // over.
    void add(const char* folder);
    // The path to open for fileName: the name itself when the working
    // directory holds a readable file of that name or no folder holds one,
    // else the first folder's copy. `path` keeps the text.
    const char* locate(const char* fileName, DataPath& path) const;

    int count() const { return count_; }
    const char* folder(int index) const { return folders_[index].data(); }

private:
    std::array<DataPath, MAX_DATA_FOLDERS> folders_{};
    int count_ = 0;
};

// What an installed program learns of its surroundings at start-up; any of
// them may be null (unknown or unset).
struct DataFolderSources {
    const char* dataFolderVariable = nullptr;  // KESTROVE_DATA_DIR
    const char* xdgConfigHome = nullptr;       // XDG_CONFIG_HOME
    const char* home = nullptr;                // HOME
    const char* programPath = nullptr;         // the running executable's path
    const char* compiledInFolder = nullptr;    // PREFIX/share/games/kestrove
    const char* appData = nullptr;             // APPDATA (Windows)
    // Relative to the program's folder; empty for that folder itself.
    const char* folderBesideProgram = DATA_FOLDER_BESIDE_PROGRAM;
};

// The folders after the working directory, in order: the user's
// (%APPDATA%\kestrove when APPDATA is given, as on Windows; else
// $XDG_CONFIG_HOME/kestrove, else ~/.config/kestrove), the one beside the
// program (folderBesideProgram from its folder), the compiled-in one; or
// only KESTROVE_DATA_DIR when that is set.
DataFolders installedDataFolders(const DataFolderSources& sources);

// Reads the sources from the environment (APPDATA on Windows, the XDG
// variables and HOME elsewhere) and the system's record of the program's
// path (argv0 when there is none and argv0 names a path); programPath keeps
// the path.
DataFolderSources dataFolderSourcesOfProcess(const char* argv0, const char* compiledInFolder, DataPath& programPath);
