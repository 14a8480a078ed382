// Lenient number reading: blanks, sign, digits, saturation.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "engine/core/numbers.h"

namespace {

struct NumberCase {
    const char* text;
    std::int64_t value;
};

class ReadNumber : public testing::TestWithParam<NumberCase> {};
// Test lists and failures show the case by its name, not its bytes.
void PrintTo(const NumberCase& c, std::ostream* out) { *out << c.text; }

TEST_P(ReadNumber, ReadsLeniently) { EXPECT_EQ(readNumber(GetParam().text), GetParam().value); }

constexpr std::int64_t LARGEST = std::numeric_limits<std::int64_t>::max();

INSTANTIATE_TEST_SUITE_P(Engine, ReadNumber,
                         testing::Values(NumberCase{"16", 16}, NumberCase{"  16MB", 16}, NumberCase{"-3", -3},
                                         NumberCase{"+7", 7}, NumberCase{"abc", 0}, NumberCase{"", 0},
                                         NumberCase{"-", 0}, NumberCase{"2:30", 2},
                                         NumberCase{"99999999999999999999999999", LARGEST},
                                         NumberCase{"-99999999999999999999999999", -LARGEST}));

TEST(CutTo16Bits, KeepsTheLowSixteenBits) {
    EXPECT_EQ(cutTo16Bits(65536 + 5), 5);
    EXPECT_EQ(cutTo16Bits(-1), 65535);
}

}  // namespace

namespace {

// The strict reader of option values, `go` limits and the configuration's
// rating: digits alone after at most a '+', saturating; anything else is
// refused and leaves the value as it was.
struct WholeNumberCase {
    const char* text;
    bool accepted;
    std::int64_t value;
};

class ReadWholeNumber : public testing::TestWithParam<WholeNumberCase> {};
void PrintTo(const WholeNumberCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

TEST_P(ReadWholeNumber, AcceptsDigitsAlone) {
    const WholeNumberCase& c = GetParam();
    constexpr std::int64_t UNTOUCHED = -42;
    std::int64_t value = UNTOUCHED;
    EXPECT_EQ(readWholeNumber(c.text, value), c.accepted);
    EXPECT_EQ(value, c.accepted ? c.value : UNTOUCHED);
}

INSTANTIATE_TEST_SUITE_P(
    Engine, ReadWholeNumber,
    testing::Values(WholeNumberCase{"0", true, 0}, WholeNumberCase{"64", true, 64}, WholeNumberCase{"+7", true, 7},
                    WholeNumberCase{"99999999999999999999999999", true, std::numeric_limits<std::int64_t>::max()},
                    WholeNumberCase{"", false, 0}, WholeNumberCase{"+", false, 0}, WholeNumberCase{"-3", false, 0},
                    WholeNumberCase{"1500x", false, 0}, WholeNumberCase{" 5", false, 0},
                    WholeNumberCase{"5 ", false, 0}, WholeNumberCase{"1e3", false, 0},
                    WholeNumberCase{"++1", false, 0}));

}  // namespace
