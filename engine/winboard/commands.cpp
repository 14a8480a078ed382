// The protocol commands that manage the exchange with a front end and the
// flow of a game: handshake, new game, force, go, ping and the switches.
#include <cstdio>
#include <limits>

#include "engine/core/identity.h"
#include "engine/core/numbers.h"
#include "engine/winboard/output.h"
#include "engine/winboard/winboard.h"

namespace {

// The features around the name: no analysis, no white/black commands, no
// draw offers, no name command, ping answered, no time/otim, normal chess.
constexpr const char* FEATURES_BEFORE_NAME = "analyze=0 colors=0 draw=0 myname=\"";
constexpr const char* FEATURES_AFTER_NAME = "\" name=0 ping=1 time=0 variants=\"normal\" ";
constexpr int FEATURE_LINE_SIZE = 128;

long clampToInt(std::int64_t value) {
    constexpr std::int64_t lowest = std::numeric_limits<int>::min();
    constexpr std::int64_t highest = std::numeric_limits<int>::max();
    return static_cast<long>(value < lowest ? lowest : value > highest ? highest : value);
}

}  // namespace

void WinBoardEngine::cmdProtover(const TokenList& tokens) {
    // Kept in a byte, as the protocol's version numbers are small.
    const auto version = static_cast<std::uint8_t>(readNumber(tokens.tokens[1]));
    if (version != 1 && version != 2) {
        sendError("WinBoard protocol version number not supported", tokens.tokens[1]);
        return;
    }
    char features[FEATURE_LINE_SIZE];
    std::snprintf(features, sizeof features, "%s%s %s%s", FEATURES_BEFORE_NAME, ENGINE_NAME, ENGINE_VERSION,
                  FEATURES_AFTER_NAME);
    sendFeature(features);
    sendFeature("done=1");
}

void WinBoardEngine::cmdXboard(const TokenList&) {
    // From here on every line must reach the front end as it is written.
    std::fflush(stdout);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    xboardMode_ = true;
    thinking_.console = false;
    sendEmptyLine();
}

void WinBoardEngine::cmdNew(const TokenList&) { startNewGame(); }

void WinBoardEngine::startNewGame() {
    engine_.resetThinkingTime();
    renewTable();
    game().resetToStartPosition();
    boardChanged_ = true;
    WinBoardMessages messages;
    engine_.loadBook(messages);
    forceMode_ = false;
    editMode_ = false;
    gameOver_ = false;
    editColour_ = WHITE;
    engineSide_ = BLACK;
    maxDepth_ = MAX_SEARCH_DEPTH;
}

void WinBoardEngine::cmdPing(const TokenList& tokens) { sendPong(clampToInt(readNumber(tokens.tokens[1]))); }

void WinBoardEngine::cmdQuit(const TokenList&) { quit_ = true; }

void WinBoardEngine::cmdForce(const TokenList&) { setForceMode(); }

void WinBoardEngine::cmdGo(const TokenList&) {
    forceMode_ = false;
    engineSide_ = sideToMove();
}

// The result and its comment are not examined; the engine just stops playing.
// engineSide stays, so after an undo the engine still answers.
void WinBoardEngine::cmdResult(const TokenList&) { forceMode_ = true; }

void WinBoardEngine::cmdLevel(const TokenList& tokens) {
    applyLevel(timeControl_, tokens.tokens[1], tokens.tokens[2], tokens.tokens[3]);
}

// 0 lets the search stop before its first iteration.
void WinBoardEngine::cmdSd(const TokenList& tokens) { maxDepth_ = cutTo16Bits(readNumber(tokens.tokens[1])); }

void WinBoardEngine::cmdBk(const TokenList&) { sendEmptyLine(); }

void WinBoardEngine::cmdPost(const TokenList&) { thinking_.post = true; }

void WinBoardEngine::cmdNopost(const TokenList&) { thinking_.post = false; }

// A front end decides about books itself; only a person can switch ours off.
void WinBoardEngine::cmdNobook(const TokenList&) {
    if (!xboardMode_) bookEnabled_ = false;
}

void WinBoardEngine::cmdNothing(const TokenList&) {}

// The main loop hands over once this line is done; the rest of a batch file
// is not run.
void WinBoardEngine::cmdUci(const TokenList&) { uciRequested_ = true; }

void WinBoardEngine::cmdNotImplemented(const TokenList& tokens) {
    sendError("command not implemented", tokens.command());
}
