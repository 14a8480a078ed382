// WinBoardEngine: the protocol driver and the one long-lived object of the
// program. It owns the game, the searcher and the opening book and runs the
// main loop: each pass checks the position for the end of the game, then
// either lets the engine play or reads one line of input and dispatches it
// as a command, an edit subcommand or a move.
//
// Until `xboard` arrives a person is assumed at the console: the engine
// prompts, prints the board after every change and traces its time budget.
// `uci` hands the game, searcher and book over to the UCI front end
// (engine/uci.h) for the rest of the run.
//
// Operations are spread over files by concept: engine.cpp (construction and
// main loop), dispatcher.cpp (command table), commands.cpp (protocol
// commands), turn.cpp (engine's turn, user moves, end of game), edit.cpp
// (edit mode, undo, remove), diagnostics.cpp (batch, perft).
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "board/draw.h"
#include "board/game.h"
#include "book/opening_book.h"
#include "engine/config.h"
#include "engine/data_files.h"
#include "engine/lineio.h"
#include "engine/timecontrol.h"
#include "engine/tokenizer.h"
#include "search/clock.h"
#include "search/searcher.h"
#include "search/strength.h"

// engineSide_ and editSideToMove_ when no colour is meant.
inline constexpr std::uint8_t NO_SIDE = 2;
inline constexpr std::uint16_t DEFAULT_MAX_DEPTH = 64;
// Batch files running batch files: deeper nesting is refused.
inline constexpr int MAX_BATCH_NESTING = 16;

class WinBoardEngine {
public:
    // Writes "feature done=0", reads the configuration, builds game, searcher
    // and book, and starts a new game (which loads the book). The data files
    // are looked for in the working directory, then in installedFolders.
    WinBoardEngine() : WinBoardEngine(DataFolders{}) {}
    explicit WinBoardEngine(const DataFolders& installedFolders);
    ~WinBoardEngine();
    WinBoardEngine(const WinBoardEngine&) = delete;
    WinBoardEngine& operator=(const WinBoardEngine&) = delete;

    // The main loop; returns after the pass in which `quit` was given, or at
    // the end of standard input.
    void run();

    // One line: a command, an edit subcommand or a move. The line is split
    // in place.
    void handleCommand(char* line);

private:
    // A file as the system knows it, whatever name it was opened by.
    struct FileIdentity {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
    };

    // A command handler gets the line's tokens; the dispatcher has checked
    // their count.
    using Handler = void (WinBoardEngine::*)(const TokenList&);
    enum class Arguments : std::uint8_t { Any, ExactlyOne, ExactlyTwo, ExactlyThree, AtLeastOne };
    struct Command {
        const char* name;
        Arguments arguments;
        Handler handler;
    };
    static const Command commandTable[];
    static bool argumentCountFits(int count, Arguments rule);

    // engine.cpp
    void handlePersonToMove();
    void setForceMode();
    void showBoardIfChanged();
    void runUci();
    Colour sideToMove() const { return game_->current().sideToMove; }

    // dispatcher.cpp
    bool dispatchCommand(const TokenList& tokens);
    void dispatchEditLine(const TokenList& tokens);
    void dispatchNoCommand(const TokenList& tokens);

    // commands.cpp
    void cmdProtover(const TokenList& tokens);
    void cmdXboard(const TokenList& tokens);
    void cmdNew(const TokenList& tokens);
    void cmdPing(const TokenList& tokens);
    void cmdQuit(const TokenList& tokens);
    void cmdForce(const TokenList& tokens);
    void cmdGo(const TokenList& tokens);
    void cmdResult(const TokenList& tokens);
    void cmdLevel(const TokenList& tokens);
    void cmdSd(const TokenList& tokens);
    void cmdBk(const TokenList& tokens);
    void cmdPost(const TokenList& tokens);
    void cmdNopost(const TokenList& tokens);
    void cmdNobook(const TokenList& tokens);
    void cmdNothing(const TokenList& tokens);
    void cmdNotImplemented(const TokenList& tokens);
    void cmdUci(const TokenList& tokens);
    void startNewGame();
    // A fresh, empty table; the user is told when it is smaller than asked for.
    void renewTable();
    void announceReducedTable() const;

    // turn.cpp
    void handleEngineToMove();
    bool playBookMove();
    bool searchAndMove(std::uint32_t startTime);
    void thinkAtLeast(std::uint32_t startTime, std::uint32_t thinkingTime) const;
    bool shouldResign() const;
    std::uint32_t timeBudget();
    void handleUserMove(const char* token, bool& recognized);
    void checkEndOfGame();
    bool isEndOfGame();
    void reportEnd(GameStatus status);
    bool hasOneKingEach() const;

    // edit.cpp
    void cmdEdit(const TokenList& tokens);
    void editCommand(const TokenList& tokens);
    void leaveEditMode();
    void editSquare(const char* token, char letter, Square square);
    void cmdUndo(const TokenList& tokens);
    void cmdRemove(const TokenList& tokens);

    // diagnostics.cpp
    void cmdBatch(const TokenList& tokens);
    void runBatchLines(std::FILE* file, const char* fileName);
    bool isBatchRunning(const FileIdentity& identity) const;
    void cmdPerft(const TokenList& tokens);

    bool quit_ = false;
    bool uciRequested_ = false;  // `uci` arrived: UCI mode for the rest of the run
    bool xboardMode_ = false;
    bool forceMode_ = false;
    bool editMode_ = false;
    bool gameOver_ = false;
    bool bookEnabled_ = true;
    bool resignEnabled_ = true;
    std::uint8_t engineSide_ = BLACK;
    Colour editColour_ = WHITE;
    std::uint8_t editSideToMove_ = NO_SIDE;
    std::uint16_t maxDepth_ = DEFAULT_MAX_DEPTH;
    Clock engineClock_;
    TimeControl timeControl_;
    std::uint32_t remaining_ = 0;
    std::uint16_t movesToGo_ = 0;
    std::uint16_t mainHashSizeMB_ = DEFAULT_HASH_SIZE_MB;
    PlayingStrength strength_;  // from the configuration's elo key
    std::unique_ptr<Searcher> search_;
    std::unique_ptr<Game> game_;
    std::unique_ptr<OpeningBook> book_;

    // The batch files being run, outermost first: a file found among them
    // would run itself without end.
    std::array<FileIdentity, MAX_BATCH_NESTING> batchFiles_{};
    int batchDepth_ = 0;
    TextLine consoleLine_{};
    TextLine fileLine_{};  // configuration and batch files
    DataFolders dataFolders_;
    DataPath dataFilePath_{};  // where the configuration or the book was found
};
