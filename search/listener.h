// What a front end may ask of a running search without knowing its insides:
// to be asked now and then whether to stop (at the search's periodic clock
// reading), and to be told of its progress: each root move as it is started,
// each new best root move, each root pass and each completed iteration, and
// the count of nodes every so often. The search itself prints nothing; each
// front end shows what it hears in its own form (WinBoard's thinking lines
// and statistics, UCI's info lines), moves in its own notation.
#pragma once

#include <cstdint>

#include "board/move.h"
#include "search/statistics.h"
#include "search/transposition.h"

struct SearchReport {
    int depth = 0;
    int score = 0;  // from the view of the side to move at the root
    Bound bound = EXACT;
    std::uint32_t elapsed = 0;  // centiseconds since the search started
    std::uint64_t nodes = 0;
    std::uint64_t hashUseMilliPercent = 0;
    // The line, root move first: at most 16 moves (PV_PLIES), ending early at
    // an empty cell; null for none. The front end writes it in its notation.
    const Move* pv = nullptr;
    Move bestMove{};           // the search's best move so far (identity bytes)
    int selDepth = 0;          // the deepest ply reached so far, quiescence included
    int line = 0;              // rank of this line when several are searched (1 = best); 0 when one is
    std::uint64_t tbHits = 0;  // positions the tablebases scored
};

class SearchListener {
public:
    // Called at every clock reading of the search (every 4,096 nodes); true
    // ends the search as a spent time budget does.
    virtual bool shouldStop(std::uint64_t nodes) = 0;
    // A root move scored above alpha: the new best move heads report.pv; a
    // score at or above beta is reported as a LOWER_BOUND.
    virtual void rootMoveImproved(const SearchReport& report) = 0;
    // One pass over the root moves of a one-line search ended, the
    // aspiration window's re-search included, or was cut short: report.score
    // is the pass's result.
    virtual void passCompleted(const SearchReport& report, const SearchStatistics& statistics) = 0;
    // An iteration finished without being stopped: one call, or one per line
    // (best first) when several lines are searched.
    virtual void iterationCompleted(const SearchReport& report) = 0;
    // The root search starts on its `number`th move (from 1) of the pass.
    virtual void rootMoveStarted(const Move& move, int number, std::uint32_t elapsed) = 0;
    // Every NODE_REPORT_INTERVAL nodes, with the centiseconds since the start.
    virtual void nodesCounted(const SearchStatistics& statistics, std::uint32_t elapsed) = 0;

protected:
    ~SearchListener() = default;
};
