// The program's arguments: what each asks for, and which are refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/command_line.h"

namespace {

// One command line and what parseCommandLine must make of it. A refused row pairs usageError with
// the exact word complained of, and an accepted row has a null badArgument. Depth 0 stands both
// for "no depth given" and for a refusal, so the action has to be compared as well.
struct ArgumentsCase {
    const char* name;
    std::vector<const char*> arguments;  // after the program's name
    ProgramAction action;
    int benchDepth;
    const char* badArgument;
    // It comes last with a default so that most rows can leave it out. Refused rows expect 1 too:
    // "bench 7 257" must give depth 0 and one thread, so nothing read before the bad word stays in
    // the result.
    int benchThreads = 1;
};

class Arguments : public testing::TestWithParam<ArgumentsCase> {};

TEST_P(Arguments, AreRead) {
    const ArgumentsCase& c = GetParam();
    // The parser gets the program's name at index 0, as main would. No null pointer ends this
    // array, so the count passed along is its only bound.
    std::vector<const char*> argv{"kestrove"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const CommandLine line = parseCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.benchDepth, c.benchDepth);
    // EXPECT_STREQ takes two null pointers as equal but null and "" as different, which keeps the
    // refused empty word of BenchEmpty apart from no complaint at all.
    EXPECT_STREQ(line.badArgument, c.badArgument);
    EXPECT_EQ(line.benchThreads, c.benchThreads);
}

// The numeric rows sit on both sides of each limit: depths 1 and 64 pass while 0 and 65 fail, and
// 256 threads pass while 0 and 257 fail. The twenty-digit depth is too large for a 64-bit integer
// and must be refused, not wrapped into range. The first field becomes part of the test's name, so
// it must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Engine, Arguments,
    testing::Values(
        ArgumentsCase{"NoneMeansPlay", {}, ProgramAction::play, 0, nullptr},
        ArgumentsCase{"Help", {"--help"}, ProgramAction::help, 0, nullptr},
        ArgumentsCase{"ShortHelp", {"-h"}, ProgramAction::help, 0, nullptr},
        ArgumentsCase{"Version", {"--version"}, ProgramAction::version, 0, nullptr},
        ArgumentsCase{"ShortVersion", {"-v"}, ProgramAction::version, 0, nullptr},
        ArgumentsCase{"BenchAtItsOwnDepth", {"bench"}, ProgramAction::bench, 0, nullptr},
        ArgumentsCase{"BenchDepth", {"bench", "5"}, ProgramAction::bench, 5, nullptr},
        ArgumentsCase{"ShallowestBench", {"bench", "1"}, ProgramAction::bench, 1, nullptr},
        ArgumentsCase{"DeepestBench", {"bench", "64"}, ProgramAction::bench, 64, nullptr},
        ArgumentsCase{"BenchTooDeep", {"bench", "65"}, ProgramAction::usageError, 0, "65"},
        ArgumentsCase{"BenchZero", {"bench", "0"}, ProgramAction::usageError, 0, "0"},
        ArgumentsCase{
            "BenchHuge", {"bench", "99999999999999999999"}, ProgramAction::usageError, 0, "99999999999999999999"},
        ArgumentsCase{"BenchSigned", {"bench", "+5"}, ProgramAction::usageError, 0, "+5"},
        ArgumentsCase{"BenchEmpty", {"bench", ""}, ProgramAction::usageError, 0, ""},
        ArgumentsCase{"BenchWord", {"bench", "deep"}, ProgramAction::usageError, 0, "deep"},
        ArgumentsCase{"BenchExtra", {"bench", "5", "x"}, ProgramAction::usageError, 0, "x"},
        ArgumentsCase{"BenchThreads", {"bench", "5", "2"}, ProgramAction::bench, 5, nullptr, 2},
        ArgumentsCase{"BenchMostThreads", {"bench", "7", "256"}, ProgramAction::bench, 7, nullptr, 256},
        ArgumentsCase{"BenchTooManyThreads", {"bench", "7", "257"}, ProgramAction::usageError, 0, "257"},
        ArgumentsCase{"BenchNoThreads", {"bench", "7", "0"}, ProgramAction::usageError, 0, "0"},
        ArgumentsCase{"BenchExtraAfterThreads", {"bench", "7", "2", "x"}, ProgramAction::usageError, 0, "x"},
        ArgumentsCase{"Unknown", {"--frobnicate"}, ProgramAction::usageError, 0, "--frobnicate"},
        ArgumentsCase{"CaseMatters", {"BENCH"}, ProgramAction::usageError, 0, "BENCH"},
        ArgumentsCase{"HelpWithExtra", {"--help", "x"}, ProgramAction::usageError, 0, "x"},
        ArgumentsCase{"ProtocolWordIsNoArgument", {"xboard"}, ProgramAction::usageError, 0, "xboard"},
        ArgumentsCase{"EvalOfTheInitialPosition", {"eval"}, ProgramAction::evaluate, 0, nullptr},
        ArgumentsCase{"EvalOfAFen", {"eval", "8/8/8/8/8/5k2/5P2/5K2 b - - 0 60"}, ProgramAction::evaluate, 0, nullptr},
        ArgumentsCase{"EvalCaseMatters", {"EVAL"}, ProgramAction::usageError, 0, "EVAL"}),
    [](const testing::TestParamInfo<ArgumentsCase>& param) { return std::string(param.param.name); });

// The words after `eval` are its position, whatever they are: the FEN
// reader judges them when the program runs.
TEST(EvalArguments, TakeTheRestAsThePosition) {
    // The same kind of position comes as one quoted word and as four separate ones, since a shell
    // may deliver either.
    const std::vector<std::vector<const char*>> cases = {
        {"kestrove", "eval"},
        {"kestrove", "eval", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
        {"kestrove", "eval", "4k3/8/8/8/8/8/8/4K3", "w", "-", "-"},
        {"kestrove", "eval", "badfen"},
    };
    for (const auto& argv : cases) {
        const CommandLine line = parseCommandLine(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(line.action, ProgramAction::evaluate);
        // The program's name and "eval" are not counted: two words give 0 and six give 4. It is an
        // ASSERT because the loop below uses this count to index argv, and a larger one would read
        // past its end.
        ASSERT_EQ(line.fenWordCount, static_cast<int>(argv.size()) - 2);
        for (int i = 0; i < line.fenWordCount; ++i) EXPECT_STREQ(line.fenWords[i], argv[2 + i]);
    }
}

}  // namespace
