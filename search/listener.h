// What a front end may ask of a running search without knowing its insides:
// to be asked now and then whether to stop (at the search's periodic clock
// reading), and to be told of each new best root move and each completed
// iteration. The WinBoard front end uses none of it; a protocol that must
// read input while the engine thinks (UCI) plugs one in.
#pragma once

#include <cstdint>

#include "search/transposition.h"

struct SearchReport {
    int depth = 0;
    int score = 0;  // from the view of the side to move at the root
    Bound bound = EXACT;
    std::uint32_t elapsed = 0;  // centiseconds since the search started
    std::uint64_t nodes = 0;
    std::uint64_t hashUseMilliPercent = 0;
    const char* pv = "";  // " e2e4 e7e5": each move preceded by a space
    int selDepth = 0;     // the deepest ply reached so far, quiescence included
    int line = 0;         // rank of this line when several are searched (1 = best); 0 when one is
};

class SearchListener {
public:
    // Called at every clock reading of the search (every 4,096 nodes); true
    // ends the search as a spent time budget does.
    virtual bool shouldStop(std::uint64_t nodes) = 0;
    // A root move scored above alpha: the new best move heads report.pv.
    virtual void rootMoveImproved(const SearchReport& report) = 0;
    // An iteration finished without being stopped: one call, or one per line
    // (best first) when several lines are searched.
    virtual void iterationCompleted(const SearchReport& report) = 0;
    // The root search starts on its `number`th move (from 1) of the pass.
    virtual void rootMoveStarted(const Move& move, int number, std::uint32_t elapsed) = 0;

protected:
    ~SearchListener() = default;
};
