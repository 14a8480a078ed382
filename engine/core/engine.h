// Engine: the core that both front ends drive. It owns the game, the
// transposition table, the search threads, the opening book, the clock of
// the engine's thinking time and the playing strength, with the settings
// read from kestrove.ini, and offers the operations a front end needs: set
// up and play moves, think (a book move, or a search at the level's strength
// with its choice and thinking time), count perft, start a new game. It
// hands out the game, never its searchers or its clock.
//
// It knows no protocol. The WinBoard front end (engine/winboard/) and the UCI
// front end (engine/uci/) each parse their own, call these operations and
// show what they hear in their own form: the search's progress through a
// SearchListener, start-up messages through UserMessages.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "board/game.h"
#include "board/move.h"
#include "board/notation.h"
#include "book/opening_book.h"
#include "book/polyglot_book.h"
#include "engine/core/config.h"
#include "engine/core/data_files.h"
#include "engine/core/lineio.h"
#include "engine/core/messages.h"
#include "eval/trace.h"
#include "movegen/generator.h"
#include "movegen/legal_moves.h"
#include "search/clock.h"
#include "search/limits.h"
#include "search/listener.h"
#include "search/strength.h"
#include "search/syzygy_probing.h"
#include "search/tablebases.h"
#include "search/threads.h"
#include "search/transposition.h"

// What a front end asks of one turn's thinking: the search's limits as its
// protocol gives them (the core sets their start time), and whether the
// book may answer (the level decides too).
struct ThinkRequest {
    SearchLimits limits;
    bool mayPlayBook = true;
};

// A time budget reckoned only once the book has no move: a person at the
// console sees the WinBoard clock's budget traced just before the search.
class TurnTiming {
public:
    // The search's time limit, in centiseconds after the turn's start.
    virtual std::uint32_t timeLimit() = 0;

protected:
    ~TurnTiming() = default;
};

struct ThinkResult {
    Move move{};  // identity bytes; empty when the search left no move
    bool fromBook = false;
};

// When the machine gave the table less memory than asked for, says so.
void tellTableReduced(const TranspositionTable& table, UserMessages& messages);

class Engine {
public:
    // Seeds the pseudo-random generator, reads kestrove.ini (where `folders`
    // finds it), then builds the game, the table (drawing the position keys),
    // the searcher and the book. Refused settings and a table or book smaller
    // than asked for are told through `messages`. No game is started: the
    // front end starts one.
    Engine(const DataFolders& folders, UserMessages& messages);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Game& game() { return *game_; }
    const Game& game() const { return *game_; }
    const TranspositionTable& table() const { return *table_; }
    const Configuration& configuration() const { return configuration_; }

    // The engine's thinking time in centiseconds: the clock runs while it
    // thinks and counts perft; a front end starts it again from 0.
    std::uint32_t thinkingTime() const { return clock_.read(); }
    void resetThinkingTime() { clock_.reset(); }

    // The level the engine plays at; full strength unless set.
    const PlayingStrength& strength() const { return strength_; }
    void setStrength(const PlayingStrength& strength) { strength_ = strength; }

    // The search forgotten and the table emptied: keys count from the game's
    // starting position, so a new start makes the old entries meaningless.
    void renewTable();
    // A fresh table of sizeMB megabytes (the table may take less: tableWasReduced).
    void resizeTable(std::uint16_t sizeMB);
    bool tableWasReduced() const { return table_->wasReduced(); }

    // Search threads: the main one and threads - 1 helpers sharing its table
    // (1 to MAX_SEARCH_THREADS; 1 is the plain search). The helpers wait
    // between searches. Fewer run when the system refuses a thread.
    void setThreadCount(int threads) { threads_->setCount(threads); }
    int threadCount() const { return threads_->count(); }

    // The initial position, with a fresh table.
    void setUpStartPosition();
    // Loads the opening book from the data folders; false when it failed.
    // What the book read is told through `messages` as notes.
    bool loadBook(UserMessages& messages);

    // A Polyglot book (.bin) to use in place of the text book; an empty path
    // brings the text book back. A file that cannot serve (missing,
    // unreadable, not whole entries) is told through `messages`, and the
    // engine plays without a book until another is set.
    void setBookFile(const std::string& path, UserMessages& messages);
    bool usesBookFile() const { return usesBookFile_; }

    // The Gaviota tablebases of the folders in `paths` (';' between them;
    // empty for none), with the cache of setTablebaseCache. Folders that do
    // not exist or hold no tables are told through `messages` in one line and
    // left out; the engine plays on with the others, or without tables.
    void setTablebasePath(const std::string& paths, UserMessages& messages);
    // The tablebases' cache in megabytes (MIN_ to MAX_TABLEBASE_CACHE_MB);
    // tables in use are loaded again with it.
    void setTablebaseCache(std::int64_t megabytes, UserMessages& messages);
    const Tablebases& tablebases() const { return tablebases_; }

    // The Syzygy tablebases of the folders in `paths` (':' or ';' between
    // them, ';' only on Windows; empty for none). One message tells how many
    // table files were found, or why none was, and one more line names each
    // folder or file left out with its reason; the engine plays on with the
    // others, or without tables.
    void setSyzygyPath(const std::string& paths, UserMessages& messages);
    // How the search asks them (search/syzygy_probing.h): from which depth,
    // up to how many pieces, with or without the fifty-move rule.
    void setSyzygyOptions(int probeDepth, int probeLimit, bool fiftyMoveRule);
    const SyzygyTables& syzygyTables() const { return syzygy_; }

    // The current position's end-of-game marks (illegal, draw by rule, mate,
    // stalemate) set, its move list generated; true when the game is over.
    bool checkEndOfGame();
    // The evaluation of the current position, term by term, as the table of
    // engine/core/explain.h shows it: null when explained, the trace filled
    // and whiteScore the evaluator's score from white's side; else why there
    // is none (the side to move in check, the game over by the rules).
    const char* explainEvaluation(eval::EvalTrace& trace, int& whiteScore);
    // The legal moves of the current position, in generation order.
    LegalMoveList legalMoves() { return ::legalMoves(*game_, generator_); }
    // The legal move written `text` in coordinate notation, castling read as
    // `notation` says; empty when none is.
    Move findLegalMove(const char* text, CastlingNotation notation);

    // One turn's thinking, on the engine's clock: the book's move when the
    // front end and the level allow one, else a search within the front
    // end's limits narrowed by the level (its time from `timing` when given,
    // else the limits'), the level's choice among its lines and, for a
    // weakened level, its thinking time. The listener hears the search and
    // is asked whether to stop. The game is left in its position: the front
    // end plays the move.
    ThinkResult think(const ThinkRequest& request, SearchListener& listener, TurnTiming* timing = nullptr);
    // During a ponder search (from its listener): the opponent played the
    // move pondered on; the search's budget runs from now.
    void ponderhit() { threads_->ponderhit(); }
    // After a search: the position is lost beyond hope and the settings let
    // the engine resign (a weakened level never does, as the people it
    // stands in for play on to the end against a machine).
    bool searchAdvisesResigning() const;
    // The reply the last search expects to `best`: its line's second move,
    // else the table's move for the position after it; either only when
    // legal there. Empty when none is known.
    Move expectedReply(const Move& best);

    // Paths of exactly `depth` plies from the current position, counted on
    // the engine's clock; the deepest count the game's records leave room for.
    std::uint64_t perft(int depth);
    int maxPerftDepth() const;

private:
    bool tryBookMove(ThinkResult& result);
    void loadTablebases(UserMessages& messages);
    void takeLevelThinkingTime(std::uint32_t budget, std::uint32_t startTime, SearchListener& listener);
    Move findLegalMove(const Move& m);

    DataFolders dataFolders_;
    DataPath dataFilePath_{};  // where the configuration or the book was found
    TextLine fileLine_{};
    Configuration configuration_;
    PlayingStrength strength_;
    Clock clock_;
    // The game is large: built once on the heap, never on the stack.
    std::unique_ptr<Game> game_;
    std::unique_ptr<TranspositionTable> table_;
    std::unique_ptr<SearchThreads> threads_;
    std::unique_ptr<OpeningBook> book_;
    SearchResult lastSearch_;
    MoveGenerator generator_;  // the rules' own: legal moves and the end-of-game test
    // The Polyglot book, when one is set (it replaces the text book then,
    // also when it could not be opened).
    PolyglotBook polyglotBook_;
    bool usesBookFile_ = false;
    Tablebases tablebases_;
    std::string tablebasePath_;
    std::int64_t tablebaseCacheMB_ = DEFAULT_TABLEBASE_CACHE_MB;
    SyzygyTables syzygy_;
    SyzygyProbing syzygyProbing_;
};
