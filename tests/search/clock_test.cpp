// The engine's stop-watch through a scripted time source: start, stop and
// the time accumulated over spells; the 32-bit wrap-around of the source;
// and a source set back (as a wall clock may be) neither producing a huge
// elapsed time nor ending a search early.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "board/keys.h"
#include "board/random.h"
#include "movegen/game_end.h"
#include "search/clock.h"
#include "search/searcher.h"
#include "support/position.h"
#include "support/search_limits.h"

namespace {

// The scripted source: each reading returns `now`; with `stepPerRead` the
// time then moves on, and at reading number `setBackAtRead` it goes back by
// `setBack` first.
struct ScriptedTime {
    std::uint32_t now = 0;
    std::uint32_t stepPerRead = 0;
    int reads = 0;
    int setBackAtRead = -1;
    std::uint32_t setBack = 0;
};
ScriptedTime script;

std::uint32_t scriptedTime() {
    if (script.reads++ == script.setBackAtRead) script.now -= script.setBack;
    const std::uint32_t reading = script.now;
    script.now += script.stepPerRead;
    return reading;
}

constexpr std::uint32_t HOUR = 360'000;  // centiseconds

}  // namespace

TEST(Clock, CountsSpellsAcrossStartAndStop) {
    struct Step {
        enum Action { Start, Stop, Read, Reset } action;
        std::uint32_t sourceTime;
        std::uint32_t expected;  // read() afterwards
        bool running;
    };
    const Step steps[] = {
        {Step::Read, 1000, 0, false},          // not started: nothing counted
        {Step::Start, 1000, 0, true},          // a spell begins
        {Step::Read, 1250, 250, true},         // the running spell
        {Step::Start, 1300, 300, true},        // a second start changes nothing
        {Step::Stop, 1400, 400, false},        // the spell ends
        {Step::Read, 9000, 400, false},        // time stopped is not counted
        {Step::Stop, 9100, 400, false},        // nor is a second stop
        {Step::Start, 10'000, 400, true},      // a new spell adds to the count
        {Step::Read, 10'060, 460, true},       // the spells together
        {Step::Reset, 10'100, 0, false},       // all forgotten
        {Step::Start, 0xFFFF'FFF0u, 0, true},  // the source wraps around
        {Step::Read, 0x0000'0010u, 32, true},  // and the count goes on
    };
    script = ScriptedTime{};
    Clock clock(scriptedTime);
    for (const Step& s : steps) {
        script.now = s.sourceTime;
        switch (s.action) {
            case Step::Start: clock.start(); break;
            case Step::Stop: clock.stop(); break;
            case Step::Read: break;
            case Step::Reset: clock.reset(); break;
        }
        EXPECT_EQ(clock.read(), s.expected) << "at source time " << s.sourceTime;
        EXPECT_EQ(clock.running(), s.running) << "at source time " << s.sourceTime;
    }
}

// Set back by an hour during a spell: the step counts nothing, and the time
// after it counts on from there.
TEST(Clock, ASourceSetBackCountsNothingForTheStep) {
    script = ScriptedTime{};
    script.now = 5 * HOUR;
    Clock clock(scriptedTime);
    clock.start();
    script.now += 100;
    EXPECT_EQ(clock.read(), 100u);
    script.now -= HOUR;
    EXPECT_EQ(clock.read(), 100u);
    script.now += 50;
    EXPECT_EQ(clock.read(), 150u);
    script.now += 25;
    clock.stop();
    EXPECT_EQ(clock.read(), 175u);
}

// A search whose clock is set back an hour part way through searches the
// same tree as one whose clock runs evenly: the time limit does not end it.
TEST(Clock, ASourceSetBackDoesNotEndASearch) {
    constexpr int DEPTH = 5;
    constexpr std::uint32_t TIME_LIMIT = 10'000;  // far above the search's scripted readings
    constexpr int SET_BACK_AT_READ = 8;
    const char* const fen = "r1bq1rk1/pp2bppp/2n1pn2/2pp4/2PP4/2N1PN2/PP2BPPP/R1BQ1RK1 w";
    struct Outcome {
        std::uint64_t nodes = 0;
        std::uint32_t elapsed = 0;
        int reads = 0;
    };
    const auto search = [&](std::uint32_t setBack) {
        script = ScriptedTime{};
        script.now = 5 * HOUR;
        script.stepPerRead = 1;
        script.setBackAtRead = SET_BACK_AT_READ;
        script.setBack = setBack;
        seedRandom(1);
        auto game = std::make_unique<Game>();
        Clock clock(scriptedTime);
        TranspositionTable table(1);
        initKeys();
        auto searcher = std::make_unique<Searcher>(*game, table, clock);
        MoveGenerator generator;
        EXPECT_TRUE(setUpPosition(*game, fen));
        searcher->renewTable();
        markEndOfGame(*game, generator);
        clock.start();
        const std::uint32_t start = clock.read();
        searcher->findBestMove(limitsOf(DEPTH, start, TIME_LIMIT));
        Outcome outcome;
        outcome.nodes = searcher->statistics.nodes;
        outcome.elapsed = clock.read() - start;
        outcome.reads = script.reads;
        return outcome;
    };
    const Outcome even = search(0);
    ASSERT_GT(even.reads, SET_BACK_AT_READ);  // the step falls inside the search
    ASSERT_LT(even.elapsed, TIME_LIMIT);
    const Outcome setBack = search(HOUR);
    EXPECT_EQ(setBack.nodes, even.nodes);
    EXPECT_LT(setBack.elapsed, even.elapsed);
}
