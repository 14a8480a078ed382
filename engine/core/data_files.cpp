#include "engine/core/data_files.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Where XDG_CONFIG_HOME points when unset, below HOME.
constexpr char XDG_DEFAULT_CONFIG_FOLDER[] = ".config";

// Writes folder/name into path; false when it does not fit.
bool joinPath(DataPath& path, const char* folder, const char* name) {
    const int written = std::snprintf(path.data(), path.size(), "%s/%s", folder, name);
    return written > 0 && written < static_cast<int>(path.size());
}

// A folder of the file's name is passed over like a missing file.
bool isReadableFile(const char* path) {
    struct stat status {};
    return stat(path, &status) == 0 && S_ISREG(status.st_mode) && access(path, R_OK) == 0;
}

bool isSet(const char* text) { return text != nullptr && text[0] != '\0'; }

// XDG base directories must be absolute; a relative one is ignored.
void addUserFolder(DataFolders& folders, const DataFolderSources& sources) {
    DataPath folder{};
    if (isSet(sources.xdgConfigHome) && sources.xdgConfigHome[0] == '/') {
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
void addFolderBesideProgram(DataFolders& folders, const char* programPath) {
    if (!isSet(programPath)) return;
    const char* slash = std::strrchr(programPath, '/');
    if (slash == nullptr) return;
    DataPath programFolder{};
    const auto length = static_cast<std::size_t>(slash - programPath);
    if (length >= programFolder.size()) return;
    std::memcpy(programFolder.data(), programPath, length);
    programFolder[length] = '\0';
    DataPath folder{};
    if (joinPath(folder, programFolder.data(), DATA_FOLDER_BESIDE_PROGRAM)) {
        folders.add(folder.data());
    }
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
    addFolderBesideProgram(folders, sources.programPath);
    folders.add(sources.compiledInFolder);
    return folders;
}

DataFolderSources dataFolderSourcesOfProcess(const char* argv0, const char* compiledInFolder, DataPath& programPath) {
    DataFolderSources sources;
    sources.dataFolderVariable = std::getenv(DATA_FOLDER_VARIABLE);
    sources.xdgConfigHome = std::getenv("XDG_CONFIG_HOME");
    sources.home = std::getenv("HOME");
    sources.compiledInFolder = compiledInFolder;
    const ssize_t length = readlink("/proc/self/exe", programPath.data(), programPath.size() - 1);
    if (length > 0) {
        programPath[static_cast<std::size_t>(length)] = '\0';
        sources.programPath = programPath.data();
    } else if (argv0 != nullptr && std::strchr(argv0, '/') != nullptr) {
        sources.programPath = argv0;
    }
    return sources;
}
