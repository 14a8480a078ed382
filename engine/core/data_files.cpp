#include "engine/core/data_files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Where XDG_CONFIG_HOME points when unset, below HOME.
constexpr char XDG_DEFAULT_CONFIG_FOLDER[] = ".config";

// Writes folder/name into path; false when it does not fit.
bool joinPath(DataPath& path, const char* folder, const char* name) {
    const int written = std::snprintf(path.data(), path.size(), "%s%c%s", folder, PATH_SEPARATOR, name);
    return written > 0 && written < static_cast<int>(path.size());
}

bool isSet(const char* text) { return text != nullptr && text[0] != '\0'; }

// The last separator of a path; null when there is none.
const char* lastSeparator(const char* path) {
    const char* last = nullptr;
    for (const char* c = path; *c != '\0'; ++c) {
        if (isPathSeparator(*c)) last = c;
    }
    return last;
}

// Windows keeps each user's configuration in APPDATA. XDG base directories
// must be absolute; a relative one is ignored.
void addUserFolder(DataFolders& folders, const DataFolderSources& sources) {
    DataPath folder{};
    if (isSet(sources.appData)) {
        if (joinPath(folder, sources.appData, USER_DATA_FOLDER_NAME)) folders.add(folder.data());
    } else if (isSet(sources.xdgConfigHome) && sources.xdgConfigHome[0] == '/') {
        if (joinPath(folder, sources.xdgConfigHome, USER_DATA_FOLDER_NAME)) folders.add(folder.data());
    } else if (isSet(sources.home)) {
        DataPath configHome{};
        if (joinPath(configHome, sources.home, XDG_DEFAULT_CONFIG_FOLDER) &&
            joinPath(folder, configHome.data(), USER_DATA_FOLDER_NAME)) {
            folders.add(folder.data());
        }
    }
}

// The program's own folder is where its installation's data is found when
// the installation has been moved or unpacked elsewhere.
void addFolderBesideProgram(DataFolders& folders, const char* programPath, const char* besideProgram) {
    if (!isSet(programPath)) return;
    const char* separator = lastSeparator(programPath);
    if (separator == nullptr) return;
    DataPath programFolder{};
    const auto length = static_cast<std::size_t>(separator - programPath);
    if (length >= programFolder.size()) return;
    std::memcpy(programFolder.data(), programPath, length);
    programFolder[length] = '\0';
    if (!isSet(besideProgram)) {
        // A program in the root folder: the root is its folder.
        if (length == 0) programFolder[0] = *separator;
        folders.add(programFolder.data());
        return;
    }
    DataPath folder{};
    if (joinPath(folder, programFolder.data(), besideProgram)) folders.add(folder.data());
}

}  // namespace

void DataFolders::add(const char* folder) {
    if (!isSet(folder) || count_ == MAX_DATA_FOLDERS) return;
    // Room for the slash and a file name is checked when a path is joined.
    DataPath& slot = folders_[count_];
    const int written = std::snprintf(slot.data(), slot.size(), "%s", folder);
    if (written < 0 || written >= static_cast<int>(slot.size())) {
        slot.fill('\0');
        return;
    }
    ++count_;
}

const char* DataFolders::locate(const char* fileName, DataPath& path) const {
    if (!isReadableFile(fileName)) {
        for (int i = 0; i < count_; ++i) {
            if (joinPath(path, folders_[i].data(), fileName) && isReadableFile(path.data())) return path.data();
        }
    }
    std::snprintf(path.data(), path.size(), "%s", fileName);
    return path.data();
}

DataFolders installedDataFolders(const DataFolderSources& sources) {
    DataFolders folders;
    if (sources.dataFolderVariable != nullptr) {
        folders.add(sources.dataFolderVariable);
        return folders;
    }
    addUserFolder(folders, sources);
    addFolderBesideProgram(folders, sources.programPath, sources.folderBesideProgram);
    folders.add(sources.compiledInFolder);
    return folders;
}

DataFolderSources dataFolderSourcesOfProcess(const char* argv0, const char* compiledInFolder, DataPath& programPath) {
    DataFolderSources sources;
    sources.dataFolderVariable = std::getenv(DATA_FOLDER_VARIABLE);
    if (SYSTEM_IS_WINDOWS) {
        sources.appData = std::getenv("APPDATA");
    } else {
        sources.xdgConfigHome = std::getenv("XDG_CONFIG_HOME");
        sources.home = std::getenv("HOME");
    }
    sources.compiledInFolder = compiledInFolder;
    if (findProgramPath(programPath.data(), programPath.size())) {
        sources.programPath = programPath.data();
    } else if (argv0 != nullptr && lastSeparator(argv0) != nullptr) {
        sources.programPath = argv0;
    }
    return sources;
}
