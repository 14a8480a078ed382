// The configuration file's keys and values.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/core/config.h"
#include "engine/core/config_text.h"
#include "engine/winboard/output.h"
#include "search/strength.h"

namespace {

// One configuration text, the settings it must leave behind and the exact messages it must cause.
// An empty output demands silence. The last two fields have defaults, so rows about other keys
// still check that elo and threads stay untouched.
struct ConfigCase {
    const char* name;
    std::string contents;
    std::uint16_t hashSizeMB;
    bool resignEnabled;
    std::string output;
    int elo = FULL_STRENGTH_ELO_SETTING;
    int threads = DEFAULT_THREADS;
};

// The rating limits as text, taken from the constants so that the input lines and expected
// messages below follow a change of the range.
const std::string ELO_MIN = std::to_string(MIN_LEVEL_ELO);
const std::string ELO_MAX = std::to_string(MAX_LEVEL_ELO);

// The whole message for an elo value that is no number, line end included, so that several can be
// joined in the order of their lines. The value is quoted as written: an empty one gives "elo= is
// not a rating".
std::string notARating(const std::string& value) {
    return "tellusererror config file \"kestrove.ini\": elo=" + value + " is not a rating (0 for full strength, or " +
           ELO_MIN + " to " + ELO_MAX + "), ignored\n";
}

class ConfigFile : public testing::TestWithParam<ConfigCase> {};
// Test lists and failures show the case by its name, not its bytes.
void PrintTo(const ConfigCase& c, std::ostream* out) { *out << c.name; }

// Each case starts from a fresh Configuration, so a key the text leaves out must show its default:
// the Empty row fixes these at 64 MB and resigning on. The output is compared whole, so a missing,
// additional or reordered message fails the test.
TEST_P(ConfigFile, SetsTheKeys) {
    const ConfigCase& c = GetParam();
    Configuration config;
    EXPECT_EQ(readConfigText(c.contents, config), c.output);
    EXPECT_EQ(config.mainHashSizeMB, c.hashSizeMB);
    EXPECT_EQ(config.resignEnabled, c.resignEnabled);
    EXPECT_EQ(config.elo, c.elo);
    EXPECT_EQ(config.threads, c.threads);
}

// Bad values are treated differently by key. A hash size out of range is refused and the earlier
// one kept, so 16 followed by 70000 stays 16, while elo and threads are clamped to the nearest
// limit. A negative elo or thread count is taken as no number and leaves the earlier value. A
// trailing unit is accepted in "16MB", but "1500x" is no rating. "resign=On" is not ignored: it
// turns resigning off. Several rows set another value first, so that the last line has something
// to change or keep.
INSTANTIATE_TEST_SUITE_P(
    Engine, ConfigFile,
    testing::Values(
        ConfigCase{"Empty", "", 64, true, ""}, ConfigCase{"Sample", "mainHashSizeMB=64\nresign=on\n", 64, true, ""},
        ConfigCase{"HashSize", "mainHashSizeMB=16\n", 16, true, ""},
        ConfigCase{"HashSizeWithUnit", "mainHashSizeMB=16MB\n", 16, true, ""},
        ConfigCase{"BlankBeforeEqualsMakesAnotherKey", "mainHashSizeMB = 16\n", 64, true, ""},
        ConfigCase{"ResignOff", "resign=off\n", 64, false, ""}, ConfigCase{"ResignNo", "resign=no\n", 64, false, ""},
        ConfigCase{"ResignIsCaseSensitive", "resign=On\n", 64, false, ""},
        ConfigCase{"ResignYes", "resign=off\nresign=yes\n", 64, true, ""},
        ConfigCase{"NoCommentSyntax", "#resign=off\nresign off\n", 64, true, ""},
        ConfigCase{"WindowsLineEnds", "mainHashSizeMB=8\r\nresign=no\r\n", 8, false, ""},
        ConfigCase{"LastValueCounts", "mainHashSizeMB=8\nmainHashSizeMB=32\n", 32, true, ""},
        // 0 is passed on: the table counts it as 1 MB.
        ConfigCase{"ZeroIsPassedOn", "mainHashSizeMB=0\n", 0, true, ""},
        ConfigCase{"LargeSizesArePassedOn", "mainHashSizeMB=4096\n", 4096, true, ""},
        ConfigCase{"LargestSize", "mainHashSizeMB=65535\n", 65535, true, ""},
        ConfigCase{"TooLargeIsRefused", "mainHashSizeMB=16\nmainHashSizeMB=70000\n", 16, true,
                   "tellusererror config file \"kestrove.ini\": mainHashSizeMB=70000 is not 0 to 65535, kept 16\n"},
        ConfigCase{"NegativeIsRefused", "mainHashSizeMB=-1\n", 64, true,
                   "tellusererror config file \"kestrove.ini\": mainHashSizeMB=-1 is not 0 to 65535, kept 64\n"},
        ConfigCase{"EloInRange", "elo=" + ELO_MIN + "\n", 64, true, "", MIN_LEVEL_ELO},
        ConfigCase{"EloZeroIsFullStrength", "elo=" + ELO_MAX + "\nelo=0\n", 64, true, "", FULL_STRENGTH_ELO_SETTING},
        ConfigCase{"EloBelowRangeIsClamped", "elo=1\n", 64, true,
                   "tellusererror config file \"kestrove.ini\": elo=1 is outside " + ELO_MIN + " to " + ELO_MAX +
                       ", playing at " + ELO_MIN + "\n",
                   MIN_LEVEL_ELO},
        ConfigCase{"EloAboveRangeIsClamped", "elo=99999999999999999999\n", 64, true,
                   "tellusererror config file \"kestrove.ini\": elo=99999999999999999999 is outside " + ELO_MIN +
                       " to " + ELO_MAX + ", playing at " + ELO_MAX + "\n",
                   MAX_LEVEL_ELO},
        ConfigCase{"EloNotANumberIsIgnored", "elo=" + ELO_MIN + "\nelo=1500x\nelo=-3\nelo=\n", 64, true,
                   notARating("1500x") + notARating("-3") + notARating(""), MIN_LEVEL_ELO},
        ConfigCase{"ThreadsInRange", "threads=4\n", 64, true, "", FULL_STRENGTH_ELO_SETTING, 4},
        ConfigCase{"MostThreads", "threads=256\n", 64, true, "", FULL_STRENGTH_ELO_SETTING, 256},
        ConfigCase{"ThreadsAboveRangeAreClamped", "threads=1000\n", 64, true,
                   "tellusererror config file \"kestrove.ini\": threads=1000 is outside 1 to 256, using 256\n",
                   FULL_STRENGTH_ELO_SETTING, 256},
        ConfigCase{"NoThreadsIsClampedToOne", "threads=4\nthreads=0\n", 64, true,
                   "tellusererror config file \"kestrove.ini\": threads=0 is outside 1 to 256, using 1\n",
                   FULL_STRENGTH_ELO_SETTING, 1},
        ConfigCase{"ThreadsNotANumberAreKept", "threads=2\nthreads=two\nthreads=-2\n", 64, true,
                   "tellusererror config file \"kestrove.ini\": threads=two is not a number of threads (1 to 256), "
                   "kept 2\n"
                   "tellusererror config file \"kestrove.ini\": threads=-2 is not a number of threads (1 to 256), "
                   "kept 2\n",
                   FULL_STRENGTH_ELO_SETTING, 2}),
    [](const testing::TestParamInfo<ConfigCase>& param) { return std::string(param.param.name); });

}  // namespace
