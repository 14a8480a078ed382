// UciEngine: Kestrove under the Universal Chess Interface, a front end on
// the engine core (engine/core/engine.h). The program hands the core over to
// it when `uci` arrives (engine/play.h); from then on it reads every line
// until `quit` or the end of input, and writes nothing of the WinBoard front
// end (no prompts, board, time trace or thinking lines).
//
//   command     action
//   uci         id name, id author, the options, uciok
//   isready     readyok (also while searching)
//   ucinewgame  the initial position and a fresh table
//   setoption   name <option> [value <value>]; names and the words name and
//               value in any case: Hash (1..65535 MB), OwnBook, Clear Hash,
//               Ponder, MultiPV (1..64), Threads (1..256), Move Overhead (0..5000 ms),
//               UCI_LimitStrength, UCI_Elo (the calibrated range; a rating
//               outside it is clamped), UCI_ShowWDL (every info line with a
//               score adds "wdl W D L", engine/uci/wdl.h), UCI_AnalyseMode
//               (no book moves; the search is the same), BookFile (a
//               Polyglot book; empty for the text book), and when built with
//               the tablebase library GaviotaTbPath (folders separated by
//               ";") and GaviotaTbCache (MB)
//   position    startpos | fen <4 or 6 fields>, then optionally moves ...
//   go          wtime btime winc binc movestogo depth nodes movetime mate
//               infinite ponder, searchmoves m1 m2 ..., or perft N (prints
//               "Nodes searched: N")
//   ponderhit   the ponder search becomes the timed search for its clocks
//   stop        ends the search (bestmove follows)
//   quit        ends the program (after the bestmove of a running search)
//   eval        the evaluation of the position term by term
//               (engine/core/explain.h), or "Final evaluation: none (...)"
//               in check or when the game is over
//   d           the board as the console shows it, then "Fen: ...", "Key: "
//               and the position key in hex, "Checkers:" and the squares of
//               the pieces giving check
// Anything else is passed over without an answer, as the protocol asks. A
// position that cannot be set up, an unknown option or a refused value is
// reported as `info string ...` and changes nothing.
//
// Input is one ordered stream, served as if each line were served the moment
// it arrived. While a search runs, its clock reading looks at the lines
// waiting (engine/core/input_queue.h) up to the next `go`: `isready` is
// answered at once, `stop` and `quit` end the search, `ponderhit` starts the
// clock of a ponder search, and any other line (`position`, `setoption` ...)
// keeps its place until the search is over. A `go` and every line after it
// belong to the next search. The end of input ends any search at once: no
// one is left to wait for its answer.
//
// Every `bestmove` names the expected reply as `ponder <move>` when one is
// known: the line's second move, else the table's move after the best one.
//
// Files: uci.cpp (loop, dispatch, options), position.cpp (position), go.cpp
// (go, the search listener, input while thinking, perft), go_limits.h (the
// limits of `go` and the time budget),
// eval_and_board.cpp (eval, d), wdl.h (the odds of UCI_ShowWDL).
#pragma once

#include <array>
#include <cstdint>
#include <limits>

#include "board/fen.h"
#include "board/game.h"
#include "board/notation.h"
#include "engine/core/engine.h"
#include "engine/core/input_queue.h"
#include "engine/uci/go_limits.h"
#include "movegen/generator.h"
#include "search/limits.h"
#include "search/listener.h"
#include "search/strength.h"

// The words of one input line, taken one at a time; blanks and tabs separate
// them. Each word is cut off in place with a NUL.
class WordCursor {
public:
    explicit WordCursor(char* line) : next_(line) {}
    // The next word, or null after the last.
    char* next();
    // The start of the next word, left in place (not cut off); null after the last.
    const char* peek() const;

private:
    char* next_;
};

// Where a UCI position starts from: the initial position, or a FEN's.
struct StartPosition {
    bool initial = true;
    FenPosition fen;
};

class UciEngine final : private SearchListener {
public:
    // The configured table size is the Hash option's default; the engine
    // plays at full strength until the options say otherwise. The position
    // becomes the initial one with a fresh table.
    // Lines come from `input`, where the WinBoard front end left off.
    UciEngine(Engine& engine, InputQueue& input);
    UciEngine(const UciEngine&) = delete;
    UciEngine& operator=(const UciEngine&) = delete;

    // Answers the `uci` that switched the engine over (on a line of its own
    // when a console prompt is pending), then serves lines until `quit` or
    // the end of input.
    void run(bool promptPending);

private:
    using Handler = void (UciEngine::*)(WordCursor&);
    struct Command {
        const char* name;
        Handler handler;
    };
    static const Command commandTable[];

    // uci.cpp
    void handleLine(char* line);
    void cmdUci(WordCursor& words);
    void cmdIsReady(WordCursor& words);
    void cmdUciNewGame(WordCursor& words);
    void cmdSetOption(WordCursor& words);
    void cmdQuit(WordCursor& words);
    void cmdNothing(WordCursor& words);
    void setHashOption(const char* value);
    void setTablebaseCacheOption(const char* value);
    void setThreads();

    // The options a front end can set besides Hash.
    struct SpinOption {
        const char* name;
        std::int64_t defaultValue, min, max;
        std::int64_t UciEngine::*value;
    };
    struct CheckOption {
        const char* name;
        bool defaultValue;
        bool UciEngine::*value;
    };
    static const SpinOption spinOptions[];
    static const CheckOption checkOptions[];
    bool setSpinOrCheckOption(const char* name, const char* value);
    bool setSyzygyOption(const char* name, const char* value);
    void setEloOption(const char* value);
    PlayingStrength playingStrength() const;

    // eval_and_board.cpp
    void cmdEval(WordCursor& words);
    void cmdShowPosition(WordCursor& words);

    // position.cpp
    void cmdPosition(WordCursor& words);
    const char* readStart(WordCursor& words, StartPosition& start, char*& afterStart);
    const char* playMoves(WordCursor& words);
    const char* playMoveText(const char* text);
    void setUpStart(const StartPosition& start);
    void restorePosition(const StartPosition& start, int plies);

    // go.cpp
    void cmdGo(WordCursor& words);
    GoLimits readGoLimits(WordCursor& words);
    void addSearchMove(const char* text);
    void think(const GoLimits& limits, bool mayPlayBook);
    SearchLimits searchLimits(const GoLimits& limits) const;
    bool mustWaitForStop() const;
    void waitForStop();
    void sendBestMove(Move best);
    template <typename Wanted>
    Move findLegalMove(Wanted wanted);
    void perft(std::int64_t depth);
    void serveWaitingLines();
    InputQueue::LineFate serveDuringSearch(char* line);
    bool shouldStop(std::uint64_t nodes) override;
    void rootMoveImproved(const SearchReport& report) override;
    void iterationCompleted(const SearchReport& report) override;
    void rootMoveStarted(const Move& move, int number, std::uint32_t elapsed) override;
    void passCompleted(const SearchReport&, const SearchStatistics&) override {}
    void nodesCounted(const SearchStatistics&, std::uint32_t) override {}
    void sendInfo(const SearchReport& report, bool withHash) const;

    // Castling as this front end writes it (as the king taking its rook under
    // UCI_Chess960) and reads it: in both forms, as some front ends write the
    // king taking its rook even in standard chess.
    CastlingNotation castling() const {
        return {chess960_ ? CastlingForm::KING_TAKES_ROOK : CastlingForm::KING_STEP, true};
    }

    Engine& engine_;
    Game& game_;
    MoveGenerator generator_;
    InputQueue& input_;
    std::string line_;  // the line being served
    StartPosition start_;
    // The moves of the position in place while a new one is tried: identity
    // bytes, replayed when the new one is refused.
    std::array<std::uint32_t, MAX_PLIES> savedMoves_{};
    std::array<char, 64> refusal_{};  // why a move was refused
    std::uint16_t defaultHashMB_;
    bool ownBook_ = true;
    bool ponder_ = false;  // the Ponder option: the front end may ask for ponder searches
    std::int64_t lines_ = 1;
    std::int64_t threads_ = DEFAULT_THREADS;
    std::int64_t moveOverheadMs_ = DEFAULT_MOVE_OVERHEAD_MS;
    bool limitStrength_ = false;
    bool showWdl_ = false;      // the UCI_ShowWDL option
    bool analyseMode_ = false;  // the UCI_AnalyseMode option: no book moves
    bool chess960_ = false;     // the UCI_Chess960 option: castling written as king takes rook
    int wdlMaterial_ = 0;       // the material of the searched position, for the odds
    int elo_ = MAX_LEVEL_ELO;
    std::int64_t tablebaseCacheMB_;
    // The Syzygy options; kestrove.ini gives their defaults, as it gives the path's.
    std::int64_t syzygyProbeDepth_;
    std::int64_t syzygyProbeLimit_;
    bool syzygyFiftyMoveRule_;
    bool quit_ = false;
    // The running search: its limits, what ends it besides its clock.
    GoLimits limits_;
    bool pondering_ = false;  // a ponder search before its ponderhit
    bool stopRequested_ = false;
    bool linesUnseen_ = false;  // lines that waited before this search's `go` are still to be looked at
    // The root moves of `go searchmoves` found legal.
    std::array<Move, MAX_MOVES_PER_POSITION> searchMoves_{};
    int searchMoveCount_ = 0;
};
