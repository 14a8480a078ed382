// The command tokenizer: blanks, braces and the 20-token limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/winboard/tokenizer.h"

namespace {

// Feeds command lines to tokenize and compares the tokens, and the first one as error lines quote
// it, with the expected ones. The two helpers build the long line and its result for the limit of
// 20 tokens, and every row runs through the one test body.
struct TokenCase {
    const char* name;
    std::string line;
    std::vector<std::string> tokens;
    std::string quoted;  // the first token as error lines quote it
};

std::string wordsFrom(int first, int last) {
    std::string text;
    for (int i = first; i <= last; ++i) text += (i == first ? "w" : " w") + std::to_string(i);
    return text;
}

// Nineteen single words and then "w20 w21 w22 w23 w24 w25" as one token, which makes 20.
std::vector<std::string> twentyTokens() {
    std::vector<std::string> tokens;
    for (int i = 1; i <= 19; ++i) tokens.push_back("w" + std::to_string(i));
    tokens.push_back(wordsFrom(20, 25));
    return tokens;
}

class Tokenizer : public testing::TestWithParam<TokenCase> {};
// Test lists and failures show the case by its name, not its bytes.
void PrintTo(const TokenCase& c, std::ostream* out) { *out << c.name; }

TEST_P(Tokenizer, SplitsTheLine) {
    // tokenize takes a writable buffer, and the parameter is const, so the test works on a copy
    // that outlives the list.
    std::string line = GetParam().line;
    const TokenList list = tokenize(line.data());
    std::vector<std::string> tokens;
    for (int i = 0; i < list.count; ++i) tokens.emplace_back(list.tokens[i]);
    EXPECT_EQ(tokens, GetParam().tokens);
    // A line of blanks has no first token to quote.
    if (list.count > 0) {
        EXPECT_EQ(std::string(list.quotedCommand()), GetParam().quoted);
    }
}

// A brace groups words only at the start of a word, so "a{b c" splits at the blank. Empty braces
// give one empty token, not none.
INSTANTIATE_TEST_SUITE_P(
    Engine, Tokenizer,
    testing::Values(TokenCase{"Words", "level 40 5 0", {"level", "40", "5", "0"}, "level"},
                    TokenCase{"BracedComment", "result 1-0 {White mates}", {"result", "1-0", "White mates"}, "result"},
                    TokenCase{"BracedCommand", "{quit}", {"quit"}, "{quit"}, TokenCase{"EmptyBraces", "{}", {""}, "{"},
                    TokenCase{"UnclosedBraceRunsToTheEnd", "a {b c", {"a", "b c"}, "a"},
                    TokenCase{"BraceInsideAWord", "a{b c", {"a{b", "c"}, "a{b"},
                    TokenCase{"LeadingBlanksOfABatchLine", "  foo bar", {"foo", "bar"}, "foo"},
                    TokenCase{"OnlyBlanks", "   ", {}, ""},
                    TokenCase{"TabIsPartOfAWord", "go\t x", {"go\t", "x"}, "go\t"},
                    TokenCase{"TwentiethTokenIsTheRest", wordsFrom(1, 25), twentyTokens(), "w1"}),
    [](const testing::TestParamInfo<TokenCase>& param) { return std::string(param.param.name); });

}  // namespace
