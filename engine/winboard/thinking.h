// WinBoard's view of a search, after `post`: a thinking line for each new
// best root move ('+' when it beat the window) and one for each pass over the
// root moves ('.'), followed by the pass's two statistics lines; a search of
// several lines (a weakened level's) gives one line per iteration instead. At
// the console a progress line also comes every 2^21 nodes. It never stops a
// search: the WinBoard front end reads no input while it thinks.
#pragma once

#include <cstdint>

#include "board/game.h"
#include "search/listener.h"

class ThinkingOutput final : public SearchListener {
public:
    // The lines are written as moves from the game's current position, the
    // search's root.
    explicit ThinkingOutput(const Game& game) : game_(game) {}

    bool post = false;    // `post` / `nopost`
    bool console = true;  // a person at the console (no `xboard` yet): progress lines too

    bool shouldStop(std::uint64_t) override { return false; }
    void rootMoveImproved(const SearchReport& report) override;
    void passCompleted(const SearchReport& report, const SearchStatistics& statistics) override;
    void iterationCompleted(const SearchReport& report) override;
    void rootMoveStarted(const Move&, int, std::uint32_t) override {}
    void nodesCounted(const SearchStatistics& statistics, std::uint32_t elapsed) override;

private:
    void printThinkingLine(const SearchReport& report, char mark) const;

    const Game& game_;
};
