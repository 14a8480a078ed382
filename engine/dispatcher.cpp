// The command table and the dispatch of one input line.
//
//   command   arguments    action
//   protover  1            feature lines, or an error for versions other than 1, 2
//   xboard    any          xboard mode: unbuffered output, no prompts or board
//   new       any          new game: clock, table, position, book, engine plays black
//   ping      1            pong N
//   accepted, rejected 1   nothing
//   quit      any          leave the main loop
//   random, ?, draw, hint, hard, easy, computer   nothing
//   force     any          force mode: the engine plays no side
//   white, black, analyze  not implemented
//   level     3            moves per control, base time, increment
//   st, time, otim 1       not implemented
//   sd        1            depth limit
//   go        any          the engine plays the side to move
//   result    2            force mode
//   edit      any          edit mode
//   bk        any          an empty line
//   undo, remove any       take back one or two plies (force mode only)
//   post, nopost any       thinking output on or off
//   nobook    any          no book for the rest of the run (console only)
//   batch     1 or more    run the lines of a file
//   perft     1 or more    count the move paths to a depth
//   uci       any          UCI mode for the rest of the run (engine/uci.h)
// A line naming no command is tried as a move when it is a single token.
#include <cstring>

#include "engine/engine.h"
#include "engine/output.h"

namespace {

constexpr const char* WRONG_ARGUMENTS = "wrong number of arguments for command";
constexpr const char* UNKNOWN_COMMAND = "unknown command";
constexpr std::size_t SHORTEST_MOVE_TEXT = 4;
constexpr std::size_t LONGEST_MOVE_TEXT = 5;

}  // namespace

const WinBoardEngine::Command WinBoardEngine::commandTable[] = {
    {"protover", Arguments::exactlyOne, &WinBoardEngine::cmdProtover},
    {"xboard", Arguments::any, &WinBoardEngine::cmdXboard},
    {"new", Arguments::any, &WinBoardEngine::cmdNew},
    {"ping", Arguments::exactlyOne, &WinBoardEngine::cmdPing},
    {"accepted", Arguments::exactlyOne, &WinBoardEngine::cmdNothing},
    {"rejected", Arguments::exactlyOne, &WinBoardEngine::cmdNothing},
    {"quit", Arguments::any, &WinBoardEngine::cmdQuit},
    {"random", Arguments::any, &WinBoardEngine::cmdNothing},
    {"force", Arguments::any, &WinBoardEngine::cmdForce},
    {"?", Arguments::any, &WinBoardEngine::cmdNothing},
    {"white", Arguments::any, &WinBoardEngine::cmdNotImplemented},
    {"black", Arguments::any, &WinBoardEngine::cmdNotImplemented},
    {"level", Arguments::exactlyThree, &WinBoardEngine::cmdLevel},
    {"st", Arguments::exactlyOne, &WinBoardEngine::cmdNotImplemented},
    {"time", Arguments::exactlyOne, &WinBoardEngine::cmdNotImplemented},
    {"otim", Arguments::exactlyOne, &WinBoardEngine::cmdNotImplemented},
    {"sd", Arguments::exactlyOne, &WinBoardEngine::cmdSd},
    {"go", Arguments::any, &WinBoardEngine::cmdGo},
    {"draw", Arguments::any, &WinBoardEngine::cmdNothing},
    {"result", Arguments::exactlyTwo, &WinBoardEngine::cmdResult},
    {"edit", Arguments::any, &WinBoardEngine::cmdEdit},
    {"hint", Arguments::any, &WinBoardEngine::cmdNothing},
    {"bk", Arguments::any, &WinBoardEngine::cmdBk},
    {"undo", Arguments::any, &WinBoardEngine::cmdUndo},
    {"remove", Arguments::any, &WinBoardEngine::cmdRemove},
    {"hard", Arguments::any, &WinBoardEngine::cmdNothing},
    {"easy", Arguments::any, &WinBoardEngine::cmdNothing},
    {"post", Arguments::any, &WinBoardEngine::cmdPost},
    {"nopost", Arguments::any, &WinBoardEngine::cmdNopost},
    {"analyze", Arguments::any, &WinBoardEngine::cmdNotImplemented},
    {"computer", Arguments::any, &WinBoardEngine::cmdNothing},
    {"nobook", Arguments::any, &WinBoardEngine::cmdNobook},
    // Without its argument neither can do anything: refused like any other
    // wrong argument count.
    {"batch", Arguments::atLeastOne, &WinBoardEngine::cmdBatch},
    {"perft", Arguments::atLeastOne, &WinBoardEngine::cmdPerft},
    {"uci", Arguments::any, &WinBoardEngine::cmdUci},
};

bool WinBoardEngine::argumentCountFits(int count, Arguments rule) {
    switch (rule) {
    case Arguments::exactlyOne: return count == 1;
    case Arguments::exactlyTwo: return count == 2;
    case Arguments::exactlyThree: return count == 3;
    case Arguments::atLeastOne: return count >= 1;
    case Arguments::any: return true;
    }
    return true;
}

void WinBoardEngine::handleCommand(char* line) {
    if (line == nullptr || *line == '\0') return;
    const TokenList tokens = tokenize(line);
    // A line of blanks (batch files are not trimmed) or one opening with "{}".
    if (tokens.count == 0 || *tokens.command() == '\0') return;
    if (editMode) {
        dispatchEditLine(tokens);
        return;
    }
    if (!dispatchCommand(tokens)) dispatchNoCommand(tokens);
}

bool WinBoardEngine::dispatchCommand(const TokenList& tokens) {
    for (const Command& command : commandTable) {
        if (std::strcmp(tokens.command(), command.name) != 0) continue;
        if (!argumentCountFits(tokens.argumentCount(), command.arguments)) {
            sendError(WRONG_ARGUMENTS, command.name);
        } else {
            (this->*command.handler)(tokens);
        }
        return true;
    }
    return false;
}

void WinBoardEngine::dispatchEditLine(const TokenList& tokens) {
    if (tokens.argumentCount() > 0) {
        sendError("Illegal edit subcommand", tokens.quotedCommand());
        return;
    }
    editCommand(tokens);
    // The console shows the board after every change of the set-up.
    showBoardIfChanged();
}

void WinBoardEngine::dispatchNoCommand(const TokenList& tokens) {
    const std::size_t length = std::strlen(tokens.command());
    if (tokens.argumentCount() == 0 && (length == SHORTEST_MOVE_TEXT || length == LONGEST_MOVE_TEXT)) {
        bool recognized = false;
        handleUserMove(tokens.command(), recognized);
        if (recognized) return;
    }
    sendError(UNKNOWN_COMMAND, tokens.quotedCommand());
}
