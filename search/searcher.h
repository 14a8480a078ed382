// The Searcher: iterative deepening with an aspiration window over a
// fail-soft alpha-beta search with null move, check and pawn-to-seventh
// extensions, a quiescence search of captures, a transposition table, killer
// and history ordering. It searches on the game's own records: moves are
// made and taken back on the same Game. It has one role: the search
// threads (threads.h) run one or several, each told what ends it by its stop
// policy (stop_policy.h). It prints nothing: what a front end shows of a
// search (thinking lines, statistics, UCI's info lines) it hears through a
// SearchListener.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "board/game.h"
#include "board/move.h"
#include "eval/evaluator.h"
#include "movegen/generator.h"
#include "search/clock.h"
#include "search/limits.h"
#include "search/listener.h"
#include "search/move_picker.h"
#include "search/perft.h"
#include "search/score.h"
#include "search/statistics.h"
#include "search/stop_policy.h"
#include "search/syzygy_probing.h"
#include "search/tablebases.h"
#include "search/transposition.h"

// Plies the principal-variation table records.
inline constexpr int PV_PLIES = 16;

using PvTable = std::array<std::array<Move, PV_PLIES>, PV_PLIES>;

// Depths a search leaves out of its deepening, so that threads searching
// the same root spread over neighbouring depths instead of racing through
// the same tree: depth d is skipped when (d + phase) / run is odd. A run of 0
// skips nothing; the first depths and the last are never skipped.
struct DepthSkip {
    int run = 0;
    int phase = 0;
    bool skips(int depth, int lastDepth) const;
};

class Searcher {
public:
    // The table is owned apart from the searcher, so that searchers can
    // share one; the position keys are drawn by the owner too (initKeys).
    Searcher(Game& game, TranspositionTable& table, Clock& clock);
    Searcher(const Searcher&) = delete;
    Searcher& operator=(const Searcher&) = delete;

    // Forgets the state of one search: result, history, principal variation,
    // statistics, killers of the current and next game ply. The table stays.
    void clearSearch();
    // clearSearch, then the table emptied anew (TranspositionTable::renew).
    void renewTable();
    const TranspositionTable& table() const { return table_; }
    TranspositionTable& table() { return table_; }

    // Searches the current position within `limits`: its depth, its time
    // (counted from limits.startTime on the searcher's clock), its nodes, the
    // root moves it names (every move when none of them is in the position's
    // list) and its lines (several: each ranked with an exact score and its
    // own line, best first, the listener told of each after each iteration).
    // The result is left in bestMove, rootScore (last completed iteration)
    // and rootEval.
    void findBestMove(const SearchLimits& limits, DepthSkip skip = {});

    // A listener asked at every clock reading and told of the search's
    // progress; null (the default) for none. It does not change what the
    // search visits.
    void setListener(SearchListener* listener) { listener_ = listener; }
    // What ends the search besides its depth; null (the default) for the
    // searcher's own clock and the limits' nodes.
    void setStopPolicy(StopPolicy* policy) { stop_ = policy != nullptr ? policy : &ownStop_; }
    // One ranked root move of a search with several lines: its score and its
    // line, the root move first.
    struct RootLine {
        int score = 0;
        std::array<Move, PV_PLIES> pv{};
    };
    // The lines of the last completed iteration of a search with several
    // lines, best first; none before one completed (or with one line).
    const RootLine* completedLines() const { return completedLines_.data(); }
    int completedLineCount() const { return completedLineCount_; }

    // The tablebases the tree below the root asks (positions with few pieces
    // take their exact result from them); null, the default, for none.
    void setTablebases(const Tablebases* tablebases) { tablebases_ = tablebases; }
    // The Syzygy tables the tree asks, with their settings; none by default.
    void setSyzygy(const SyzygyProbing& probing) {
        syzygy_ = probing;
        syzygyPieces_ = probing.pieceLimit();
    }

    // Paths of exactly `depth` plies from the current position.
    std::uint64_t perft(std::uint16_t depth);
    // The deepest perft the game's records leave room for from here.
    int maxPerftDepth() const;

    Move bestMove{};  // identity bytes; empty (from 0) before a move is known
    std::int16_t rootScore = 0;
    std::int16_t rootEval = 0;
    SearchStatistics statistics;

    // Search internals the tests reach.
    void updatePv(int ply, const Move& m);
    const PvTable& pvTable() const { return pvTable_; }
    std::uint16_t legalRootMoves() const { return legalRootMoves_; }
    // Stores a search result for the current position, as a full-width node
    // does; the entry's depth is what `plyLimit` leaves below `ply`.
    void storeHash(int score, const Move& m, int alpha, int beta, int lowerMateBound, int upperMateBound, int ply,
                   int plyLimit);

private:
    // What the node prologue decided.
    struct NodeSetup {
        int score = -INFINITE_SCORE;
        int plyLimit = 0;  // extended by the node for checks and pawns to the seventh
        bool cont = false;
        bool fullSearch = false;
        Move hashMove{};
        // Bounds the Syzygy tables proved that did not settle the window: the
        // node's score lies within them, whatever its moves say.
        int floor = -INFINITE_SCORE;
        int ceiling = INFINITE_SCORE;
        // The moves the node's list holds.
        MoveSelection selection() const { return fullSearch ? MoveSelection::AllMoves : MoveSelection::Captures; }
    };

    void analyzeRoot();
    // The root's `depth` is the iteration's: its horizon lies that many
    // plies from the root, so it is the ply limit of the tree below.
    void searchIteration(int depth);
    void keepChosenRootMoves(PlyRecord& root);
    void searchLines(int depth);
    void rankRootMoves(PlyRecord& root, int depth, int wanted);
    void insertLine(const Move& m, int score, int wanted);
    bool linesAreSettledMates(int depth) const;
    void rootSearchPass(PlyRecord& root, int depth, int alpha, int beta);
    int rootSearch(int alpha, int beta, int depth);

    // The tree below the root. `plyLimit` is the ply at which the horizon
    // lies, counted from the root like `ply` (not the depth remaining): a
    // node at or beyond it searches captures only, unless in check.
    int treeSearch(int alpha, int beta, int ply, int plyLimit);
    void analyze(PlyRecord& n, int alpha, int beta, int ply, NodeSetup& node);
    bool prepareFullWidth(PlyRecord& n, int ply, Square checker, NodeSetup& node);
    void prepareQuiescence(PlyRecord& n, int alpha, int beta, int ply, NodeSetup& node);
    int searchMove(Move& m, int alpha, int beta, int best, int ply, int plyLimit);
    void tryNullMove(PlyRecord& n, int beta, int ply, NodeSetup& node);
    int nullMoveSearch(int alpha, int beta, int ply, int plyLimit);
    void probeHash(PlyRecord& n, int alpha, int beta, int ply, NodeSetup& node);
    void tryHashMove(int alpha, int beta, int ply, NodeSetup& node);

    // Marks the current record checkmate (in check) or stalemate, scores it
    // and counts it.
    void scoreNoMoves(int ply, int& score);
    bool isDrawByRule(PlyRecord& n, int ply);
    // The node's score from the tablebases; false when they do not know it.
    bool probeTablebases(const PlyRecord& n, int ply, NodeSetup& node);
    // The Syzygy WDL tables at a node just zeroed: an exact result or a bound
    // that settles the window ends the node (and is stored in the table);
    // another bound narrows the node's score.
    void probeSyzygy(PlyRecord& n, int alpha, int beta, int ply, NodeSetup& node);
    bool isWrongBishopDraw() const;
    bool isPawnToSeventh(const PlyRecord* parent) const;
    void computeMateBounds(PlyRecord& n, int iterationDepth, int ply) const;
    bool isTimeUp();
    void clearKillersBelow(int plies);
    void clearPvRow(int ply);
    int evaluate(PlyRecord& n, int alpha, int beta);
    std::uint32_t elapsed() const { return clock_.read() - startTime_; }
    bool mateLimitReached(int score) const;
    SearchReport makeReport(int depth, int score, Bound bound) const;
    void reportNodes();

    Game& game_;
    Board& board_;
    PvTable pvTable_{};
    // Rows that may hold a move: every other row is all empty moves.
    std::array<bool, PV_PLIES> pvRowWritten_{};
    MoveGenerator generator_;
    std::unique_ptr<PerftCache> perftCache_;  // perft's transposition counts, allocated by the first perft
    HistoryTable history_{};                  // cutoffs by from- and to-square, for the move picker
    Evaluator evaluator_;
    TranspositionTable& table_;
    std::uint16_t iterationDepth_ = 0;
    bool stopFlag_ = false;
    Clock& clock_;
    std::uint32_t startTime_ = 0;
    std::uint32_t softTime_ = NO_TIME_LIMIT;
    int mateLimit_ = 0;  // moves; 0 for none
    std::uint16_t legalRootMoves_ = 0;
    SearchListener* listener_ = nullptr;
    ClockStop ownStop_;
    StopPolicy* stop_ = &ownStop_;
    const Tablebases* tablebases_ = nullptr;
    SyzygyProbing syzygy_;
    int syzygyPieces_ = 0;  // the most pieces the tables answer for; 0 for none
    // The root moves the limits chose.
    std::array<Move, MAX_MOVES_PER_POSITION> chosenRootMoves_{};
    int chosenRootMoveCount_ = 0;
    // The lines of the pass in progress when several are ranked, best first,
    // and those of the last pass that was not cut short.
    std::array<RootLine, MAX_SEARCH_LINES> lines_{};
    int lineCount_ = 1;
    int linesFound_ = 0;
    std::array<RootLine, MAX_SEARCH_LINES> completedLines_{};
    int completedLineCount_ = 0;
};
