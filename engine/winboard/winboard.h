// WinBoardEngine: the front end for the WinBoard protocol (xboard mode) and
// for a person at the console, on the engine core (engine/core/engine.h). It
// runs the main loop: each pass checks the position for the end of the game,
// then either lets the engine play or reads one line of input and dispatches
// it as a command, an edit subcommand or a move. It owns what only this
// protocol knows: the time control, the depth limit, force and edit mode,
// the switches of the exchange and the console display.
//
// Until `xboard` arrives a person is assumed at the console: the engine
// prompts, prints the board after every change and traces its time budget.
// `uci` ends its loop; the program then hands the core to the UCI front end
// (engine/play.h).
//
// Operations are spread over files by concept: winboard.cpp (construction
// and main loop), dispatcher.cpp (command table), commands.cpp (protocol
// commands), turn.cpp (engine's turn, user moves, end of game), edit.cpp
// (edit mode, undo, remove), diagnostics.cpp (batch, perft), thinking.h (the
// thinking output, a listener of the search).
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>

#include "board/draw.h"
#include "board/game.h"
#include "engine/core/engine.h"
#include "engine/core/input_queue.h"
#include "engine/core/lineio.h"
#include "engine/core/platform.h"
#include "engine/winboard/thinking.h"
#include "engine/winboard/timecontrol.h"
#include "engine/winboard/tokenizer.h"

// engineSide_ and editSideToMove_ when no colour is meant.
inline constexpr std::uint8_t NO_SIDE = 2;
// Batch files running batch files: deeper nesting is refused.
inline constexpr int MAX_BATCH_NESTING = 16;

class WinBoardEngine final : private TurnTiming {
public:
    // What the program writes before the core is built: standard input
    // unbuffered and "feature done=0", which asks a front end to wait for
    // the features while the engine starts up.
    static void announceStart();

    // Starts a new game on the core (which loads the book); lines come from `input`.
    WinBoardEngine(Engine& engine, InputQueue& input);
    WinBoardEngine(const WinBoardEngine&) = delete;
    WinBoardEngine& operator=(const WinBoardEngine&) = delete;

    // The main loop; returns after the pass in which `quit` or `uci` was
    // given, or at the end of standard input.
    void run();
    // `uci` ended the loop: the UCI front end takes over.
    bool uciRequested() const { return uciRequested_; }
    // A console prompt was written without its line end.
    bool promptPending() const { return !xboardMode_; }

    // One line: a command, an edit subcommand or a move. The line is split
    // in place.
    void handleCommand(char* line);

private:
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

    // winboard.cpp
    void handlePersonToMove();
    void setForceMode();
    void showBoardIfChanged();
    Colour sideToMove() const { return game().current().sideToMove; }
    Game& game() { return engine_.game(); }
    const Game& game() const { return engine_.game(); }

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
    bool thinkAndMove();
    bool shouldResign() const;
    std::uint32_t timeBudget();
    std::uint32_t timeLimit() override;
    void handleUserMove(const char* token, bool& recognized);
    void checkEndOfGame();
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

    Engine& engine_;
    InputQueue& input_;
    ThinkingOutput thinking_;
    bool quit_ = false;
    bool uciRequested_ = false;  // `uci` arrived: UCI mode for the rest of the run
    bool xboardMode_ = false;
    bool forceMode_ = false;
    bool editMode_ = false;
    bool gameOver_ = false;
    bool bookEnabled_ = true;
    // The console shows the board at the end of a pass that changed it.
    bool boardChanged_ = false;
    std::uint8_t engineSide_ = BLACK;
    Colour editColour_ = WHITE;
    std::uint8_t editSideToMove_ = NO_SIDE;
    std::uint16_t maxDepth_ = MAX_SEARCH_DEPTH;
    TimeControl timeControl_;
    std::uint32_t remaining_ = 0;
    std::uint16_t movesToGo_ = 0;

    // The batch files being run, outermost first: a file found among them
    // would run itself without end.
    std::array<FileIdentity, MAX_BATCH_NESTING> batchFiles_{};
    int batchDepth_ = 0;
    TextLine consoleLine_{};
    TextLine fileLine_{};  // batch files
};
