// Edit mode (setting up a position) and taking moves back.
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/winboard/output.h"
#include "engine/winboard/winboard.h"

namespace {

constexpr int MAX_PIECES_PER_SIDE = 16;
constexpr std::size_t PLACEMENT_LENGTH = 3;  // piece letter, file, rank
constexpr char EMPTY_SQUARE_LETTER = '-';
constexpr int REASON_SIZE = 64;

// The letters edit mode places, the most of each a side may have (eight
// pawns, and a piece for every pawn that could have promoted), and the names
// its messages use.
struct EditPiece {
    char letter;
    PieceType type;
    int mostPerSide;
    const char* name;
};
constexpr std::array<EditPiece, 6> editPieces = {{
    {'P', PAWN, 8, "Pawn"},
    {'N', KNIGHT, 10, "Knight"},
    {'B', BISHOP, 10, "Bishop"},
    {'R', ROOK, 10, "Rook"},
    {'Q', QUEEN, 9, "Queen"},
    {'K', KING, 1, "King"},
}};

const EditPiece* findEditPiece(char letter) {
    for (const EditPiece& piece : editPieces) {
        if (piece.letter == letter) return &piece;
    }
    return nullptr;
}

}  // namespace

void WinBoardEngine::cmdEdit(const TokenList&) {
    editMode_ = true;
    editSideToMove_ = sideToMove();
}

void WinBoardEngine::editCommand(const TokenList& tokens) {
    const char* token = tokens.command();
    if (std::strcmp(token, "c") == 0) {
        editColour_ = opponentOf(editColour_);
    } else if (std::strcmp(token, "#") == 0) {
        game().clearGame();
        boardChanged_ = true;
    } else if (std::strcmp(token, ".") == 0) {
        leaveEditMode();
    } else if (std::strlen(token) == PLACEMENT_LENGTH) {
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(token[0])));
        const char file = static_cast<char>(std::tolower(static_cast<unsigned char>(token[1])));
        const char rank = token[2];
        // A malformed placement is ignored without a message.
        if (letter != EMPTY_SQUARE_LETTER && findEditPiece(letter) == nullptr) return;
        if (file < 'a' || file > 'h' || rank < '1' || rank > '8') return;
        editSquare(token, letter, squareOf(file - 'a' + 1, rank - '0'));
    } else {
        sendError("Illegal edit subcommand", tokens.quotedCommand());
    }
}

// The edited board becomes the start of the game, with the side to move of
// the moment `edit` was given. Its keys start from 0 again, so the table's
// entries of the old game would be read as this one's: the table is renewed.
void WinBoardEngine::leaveEditMode() {
    editMode_ = false;
    game().setUpFromBoard(editSideToMove_ <= BLACK ? static_cast<Colour>(editSideToMove_) : WHITE);
    // The set-up was shown as it was edited.
    boardChanged_ = false;
    editSideToMove_ = NO_SIDE;
    renewTable();
}

void WinBoardEngine::editSquare(const char* token, char letter, Square square) {
    Board& board = game().board;
    if (letter == EMPTY_SQUARE_LETTER) {
        if (!board.isEmpty(square)) board.removePiece(square);
        boardChanged_ = true;
        return;
    }
    const EditPiece& piece = *findEditPiece(letter);
    // Both limits are checked before anything on the square is removed.
    if (board.count(editColour_, piece.type) >= piece.mostPerSide) {
        char reason[REASON_SIZE];
        std::snprintf(reason, sizeof reason, "Too many pieces of type '%s' on board", piece.name);
        sendError(reason, token);
        boardChanged_ = false;
        return;
    }
    if (board.pieceLists[editColour_].total >= MAX_PIECES_PER_SIDE) {
        sendError("Each side must not have more than 16 pieces on board", token);
        boardChanged_ = false;
        return;
    }
    const SquareRecord previous = board.at(square);
    if (previous.colour != EMPTY) board.removePiece(square);
    if (!board.putPiece(square, piece.type, editColour_)) {
        // The piece list has fixed slots by type (pawns in their own eight):
        // eight pawns and a second queen, say, leave no slot for the queen.
        // The board stays exactly as it was.
        if (previous.colour != EMPTY) {
            board.restorePiece(square, previous.pieceType, previous.colour, previous.listIndex);
        }
        sendError("No free piece-list slot for this piece", token);
        boardChanged_ = false;
        return;
    }
    boardChanged_ = true;
}

void WinBoardEngine::cmdUndo(const TokenList&) {
    if (!forceMode_) {
        sendError("command only allowed in force mode", "undo");
        return;
    }
    if (game().currentPly == 0) {
        sendError("command meaningless at beginning of game", "undo");
        return;
    }
    game().takeBack();
    boardChanged_ = true;
}

void WinBoardEngine::cmdRemove(const TokenList&) {
    if (!forceMode_) {
        sendError("command only allowed in force mode", "remove");
        return;
    }
    if (game().currentPly < 2) {
        sendError("command meaningless at beginning of game", "remove");
        return;
    }
    game().takeBack();
    game().takeBack();
    boardChanged_ = true;
}
