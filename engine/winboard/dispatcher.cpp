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
//   uci       any          UCI mode for the rest of the run (engine/uci/uci.h, handed over by engine/play.cpp)
// A line naming no command is tried as a move when it is a single token.
#include <cstring>

#include "engine/winboard/output.h"
#include "engine/winboard/winboard.h"

namespace {

constexpr const char* WRONG_ARGUMENTS = "wrong number of arguments for command";
constexpr const char* UNKNOWN_COMMAND = "unknown command";
constexpr std::size_t SHORTEST_MOVE_TEXT = 4;
constexpr std::size_t LONGEST_MOVE_TEXT = 5;

}  // namespace

const WinBoardEngine::Command WinBoardEngine::commandTable[] = {
    {"protover", Arguments::ExactlyOne, &WinBoardEngine::cmdProtover},
    {"xboard", Arguments::Any, &WinBoardEngine::cmdXboard},
    {"new", Arguments::Any, &WinBoardEngine::cmdNew},
    {"ping", Arguments::ExactlyOne, &WinBoardEngine::cmdPing},
    {"accepted", Arguments::ExactlyOne, &WinBoardEngine::cmdNothing},
    {"rejected", Arguments::ExactlyOne, &WinBoardEngine::cmdNothing},
    {"quit", Arguments::Any, &WinBoardEngine::cmdQuit},
    {"random", Arguments::Any, &WinBoardEngine::cmdNothing},
    {"force", Arguments::Any, &WinBoardEngine::cmdForce},
    {"?", Arguments::Any, &WinBoardEngine::cmdNothing},
    {"white", Arguments::Any, &WinBoardEngine::cmdNotImplemented},
    {"black", Arguments::Any, &WinBoardEngine::cmdNotImplemented},
    {"level", Arguments::ExactlyThree, &WinBoardEngine::cmdLevel},
    {"st", Arguments::ExactlyOne, &WinBoardEngine::cmdNotImplemented},
    {"time", Arguments::ExactlyOne, &WinBoardEngine::cmdNotImplemented},
    {"otim", Arguments::ExactlyOne, &WinBoardEngine::cmdNotImplemented},
    {"sd", Arguments::ExactlyOne, &WinBoardEngine::cmdSd},
    {"go", Arguments::Any, &WinBoardEngine::cmdGo},
    {"draw", Arguments::Any, &WinBoardEngine::cmdNothing},
    {"result", Arguments::ExactlyTwo, &WinBoardEngine::cmdResult},
    {"edit", Arguments::Any, &WinBoardEngine::cmdEdit},
    {"hint", Arguments::Any, &WinBoardEngine::cmdNothing},
    {"bk", Arguments::Any, &WinBoardEngine::cmdBk},
    {"undo", Arguments::Any, &WinBoardEngine::cmdUndo},
    {"remove", Arguments::Any, &WinBoardEngine::cmdRemove},
    {"hard", Arguments::Any, &WinBoardEngine::cmdNothing},
    {"easy", Arguments::Any, &WinBoardEngine::cmdNothing},
    {"post", Arguments::Any, &WinBoardEngine::cmdPost},
    {"nopost", Arguments::Any, &WinBoardEngine::cmdNopost},
    {"analyze", Arguments::Any, &WinBoardEngine::cmdNotImplemented},
    {"computer", Arguments::Any, &WinBoardEngine::cmdNothing},
    {"nobook", Arguments::Any, &WinBoardEngine::cmdNobook},
    // Without its argument neither can do anything: refused like any other
    // wrong argument count.
    {"batch", Arguments::AtLeastOne, &WinBoardEngine::cmdBatch},
    {"perft", Arguments::AtLeastOne, &WinBoardEngine::cmdPerft},
    {"uci", Arguments::Any, &WinBoardEngine::cmdUci},
};

bool WinBoardEngine::argumentCountFits(int count, Arguments rule) {
    switch (rule) {
        case Arguments::ExactlyOne: return count == 1;
        case Arguments::ExactlyTwo: return count == 2;
        case Arguments::ExactlyThree: return count == 3;
        case Arguments::AtLeastOne: return count >= 1;
        case Arguments::Any: return true;
    }
    return true;
}

void WinBoardEngine::handleCommand(char* line) {
    if (line == nullptr || *line == '\0') return;
    const TokenList tokens = tokenize(line);
    // A line of blanks (batch files are not trimmed) or one opening with "{}".
    if (tokens.count == 0 || *tokens.command() == '\0') return;
    if (editMode_) {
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
