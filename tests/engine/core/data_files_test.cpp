// Where the data files are looked for: the order of the installed folders
// an environment yields, and which copy of a file is opened.
#include <gtest/gtest.h>

#include <unistd.h>
#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/data_files.h"

namespace {

const char* const COMPILED_IN = "/usr/share/games/kestrove";
// How this system joins a folder and a name.
const std::string SEPARATOR(1, PATH_SEPARATOR);

std::vector<std::string> folderList(const DataFolders& folders) {
    std::vector<std::string> list;
    for (int i = 0; i < folders.count(); ++i) list.emplace_back(folders.folder(i));
    return list;
}

struct SourcesCase {
    const char* name;
    DataFolderSources sources;
    std::vector<std::string> folders;
};

class InstalledFolders : public testing::TestWithParam<SourcesCase> {};

TEST_P(InstalledFolders, ComeInOrder) {
    const SourcesCase& c = GetParam();
    EXPECT_EQ(folderList(installedDataFolders(c.sources)), c.folders);
}

INSTANTIATE_TEST_SUITE_P(
    Engine, InstalledFolders,
    testing::Values(
        SourcesCase{"UserBesideProgramCompiledIn",
                    {nullptr, "/home/u/.cfg", "/home/u", "/opt/k/games/kestrove", COMPILED_IN},
                    {"/home/u/.cfg/kestrove", "/opt/k/games/../share/games/kestrove", COMPILED_IN}},
        SourcesCase{"HomeWithoutXdg",
                    {nullptr, nullptr, "/home/u", "/usr/games/kestrove", COMPILED_IN},
                    {"/home/u/.config/kestrove", "/usr/games/../share/games/kestrove", COMPILED_IN}},
        // The XDG base directory rules ignore an empty or relative setting.
        SourcesCase{"EmptyXdgFallsBackToHome",
                    {nullptr, "", "/home/u", nullptr, COMPILED_IN},
                    {"/home/u/.config/kestrove", COMPILED_IN}},
        SourcesCase{"RelativeXdgFallsBackToHome",
                    {nullptr, "cfg", "/home/u", nullptr, COMPILED_IN},
                    {"/home/u/.config/kestrove", COMPILED_IN}},
        SourcesCase{"NoUserFolder",
                    {nullptr, nullptr, nullptr, "/usr/games/kestrove", nullptr},
                    {"/usr/games/../share/games/kestrove"}},
        SourcesCase{
            "ProgramInTheRootFolder", {nullptr, nullptr, nullptr, "/kestrove", nullptr}, {"/../share/games/kestrove"}},
        // A program found on the PATH by its bare name has no folder to go by.
        SourcesCase{"ProgramWithoutFolder", {nullptr, nullptr, nullptr, "kestrove", COMPILED_IN}, {COMPILED_IN}},
        SourcesCase{"VariableReplacesTheRest",
                    {"/srv/kestrove", "/home/u/.cfg", "/home/u", "/usr/games/kestrove", COMPILED_IN},
                    {"/srv/kestrove"}},
        SourcesCase{"EmptyVariableLeavesTheWorkingFolderAlone",
                    {"", "/home/u/.cfg", "/home/u", "/usr/games/kestrove", COMPILED_IN},
                    {}},
        SourcesCase{"NothingKnown", {}, {}},
        // Windows: the user's folder below APPDATA (XDG's variables are not
        // read there, and are passed over when APPDATA is given), the data
        // in the program's own folder, nothing compiled in.
        SourcesCase{"AppDataThenTheProgramsOwnFolder",
                    {nullptr, nullptr, nullptr, "/games/kestrove/kestrove.exe", nullptr, "/users/u/appdata", ""},
                    {"/users/u/appdata" + SEPARATOR + "kestrove", "/games/kestrove"}},
        SourcesCase{"AppDataBeforeXdg",
                    {nullptr, "/home/u/.cfg", "/home/u", nullptr, nullptr, "/users/u/appdata", ""},
                    {"/users/u/appdata" + SEPARATOR + "kestrove"}},
        SourcesCase{"ProgramInTheRootFolderBesideItsData",
                    {nullptr, nullptr, nullptr, "/kestrove.exe", nullptr, nullptr, ""},
                    {"/"}},
        SourcesCase{"VariableReplacesAppDataToo",
                    {"/srv/kestrove", nullptr, nullptr, "/games/kestrove.exe", nullptr, "/users/u/appdata", ""},
                    {"/srv/kestrove"}}),
    [](const testing::TestParamInfo<SourcesCase>& param) { return std::string(param.param.name); });

TEST(InstalledFolders, TooLongANameIsPassedOver) {
    const std::string longHome(DATA_PATH_SIZE, 'h');
    DataFolderSources sources;
    sources.home = longHome.c_str();
    sources.compiledInFolder = COMPILED_IN;
    EXPECT_EQ(folderList(installedDataFolders(sources)), std::vector<std::string>{COMPILED_IN});
}

// A working folder and two installed folders, each holding some of the
// files; the test runs inside the working folder.
class Locate : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kestrove-locate-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        for (const char* folder : {"work", "first", "second"}) std::filesystem::create_directory(root_ / folder);
        char previous[PATH_MAX];
        ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
        previous_ = previous;
        ASSERT_EQ(chdir((root_ / "work").c_str()), 0);
        folders_.add((root_ / "first").c_str());
        folders_.add((root_ / "second").c_str());
    }
    void TearDown() override {
        EXPECT_EQ(chdir(previous_.c_str()), 0);
        std::filesystem::remove_all(root_);
    }
    void put(const char* folder, const char* name) { std::ofstream(root_ / folder / name) << "x\n"; }
    std::string locate(const char* name) const {
        DataPath path{};
        return folders_.locate(name, path);
    }
    std::string in(const char* folder, const char* name) const { return (root_ / folder / name).string(); }

    std::filesystem::path root_;
    std::filesystem::path previous_;
    DataFolders folders_;
};

TEST_F(Locate, TheWorkingFolderWins) {
    put("work", "kestrove.ini");
    put("first", "kestrove.ini");
    EXPECT_EQ(locate("kestrove.ini"), "kestrove.ini");
}

TEST_F(Locate, TheFirstFolderHoldingTheFileWins) {
    put("first", "kestrove.ini");
    put("second", "kestrove.ini");
    put("second", "kestrove_openings.txt");
    EXPECT_EQ(locate("kestrove.ini"), in("first", "kestrove.ini"));
    EXPECT_EQ(locate("kestrove_openings.txt"), in("second", "kestrove_openings.txt"));
}

TEST_F(Locate, AFileFoundNowhereKeepsItsPlainName) {
    put("first", "other.txt");
    EXPECT_EQ(locate("kestrove.ini"), "kestrove.ini");
}

// A folder of that name is no file to read.
TEST_F(Locate, AFolderOfTheNameIsPassedOver) {
    std::filesystem::create_directory(root_ / "first" / "kestrove.ini");
    put("second", "kestrove.ini");
    EXPECT_EQ(locate("kestrove.ini"), in("second", "kestrove.ini"));
}

TEST(DataFolders, KeepsNoMoreThanItsSlots) {
    DataFolders folders;
    for (const char* name : {"/a", "", "/b", "/c", "/d"}) folders.add(name);
    EXPECT_EQ(folderList(folders), (std::vector<std::string>{"/a", "/b", "/c"}));
}

}  // namespace
