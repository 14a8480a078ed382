#include "board/fen.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "board/attack.h"
#include "board/draw.h"
#include "board/geometry.h"

namespace {

constexpr int RANKS = 8;
constexpr int FILES = 8;
constexpr int PAWNS_PER_SIDE = 8;
constexpr int LONGEST_COUNTER_TEXT = 6;
// Pieces of each type a side starts with (none, P, N, B, R, Q, K): more than
// these can only come from promotions.
constexpr int initialCount[7] = {0, 8, 2, 2, 2, 1, 1};

PieceType pieceTypeOf(char letter) {
    switch (std::tolower(static_cast<unsigned char>(letter))) {
        case 'p': return PAWN;
        case 'n': return KNIGHT;
        case 'b': return BISHOP;
        case 'r': return ROOK;
        case 'q': return QUEEN;
        case 'k': return KING;
        default: return NO_PIECE;
    }
}

struct Placement {
    Square square;
    PieceType type;
    Colour colour;
};
constexpr int MAX_PLACEMENTS = RANKS * FILES;

// Ranks from 8 down to 1, files from a to h, as the notation writes them.
// The pieces are only listed here: which slots they get depends on all of
// them, so they are placed once the material is known to be possible.
const char* listPlacement(const char* text, Placement* placements, int& count) {
    count = 0;
    int rank = RANKS;
    int file = 1;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '/') {
            if (file != FILES + 1) return "a rank does not hold eight squares";
            if (--rank < 1) return "more than eight ranks";
            file = 1;
        } else if (*c >= '1' && *c <= '8') {
            file += *c - '0';
            if (file > FILES + 1) return "a rank holds more than eight squares";
        } else {
            const PieceType type = pieceTypeOf(*c);
            if (type == NO_PIECE) return "unknown piece letter";
            if (file > FILES) return "a rank holds more than eight squares";
            const Colour colour = std::isupper(static_cast<unsigned char>(*c)) ? WHITE : BLACK;
            placements[count++] = {squareOf(file, rank), type, colour};
            ++file;
        }
    }
    if (rank != 1 || file != FILES + 1) return "the placement does not describe eight ranks of eight squares";
    return nullptr;
}

// A pawn can never stand on its own first rank nor stay on the last.
bool hasPawnOnAnEdgeRank(const Placement* placements, int count) {
    for (int i = 0; i < count; ++i) {
        const int rank = rankOf(placements[i].square);
        if (placements[i].type == PAWN && (rank == 1 || rank == RANKS)) return true;
    }
    return false;
}

// Each piece beyond the initial set needs a pawn that promoted; then every
// piece finds a slot of the piece list.
const char* checkMaterial(const Placement* placements, int count) {
    if (hasPawnOnAnEdgeRank(placements, count)) return "a pawn on the first or last rank";
    int counts[2][7] = {};
    for (int i = 0; i < count; ++i) ++counts[placements[i].colour][placements[i].type];
    for (const Colour c : SIDES) {
        if (counts[c][KING] != 1) return "each side must have exactly one king";
        if (counts[c][PAWN] > PAWNS_PER_SIDE) return "more than eight pawns";
        int promoted = 0;
        for (int t = KNIGHT; t <= QUEEN; ++t) {
            const int extra = counts[c][t] - initialCount[t];
            if (extra > 0) promoted += extra;
        }
        if (promoted > PAWNS_PER_SIDE - counts[c][PAWN]) return "more promoted pieces than missing pawns";
    }
    return nullptr;
}

const char* readPlacement(const char* text, Board& board) {
    Placement placements[MAX_PLACEMENTS];
    int count = 0;
    if (const char* error = listPlacement(text, placements, count)) return error;
    if (const char* error = checkMaterial(placements, count)) return error;
    board.clear();
    for (int i = 0; i < count; ++i) {
        const Placement& p = placements[i];
        if (!board.putPiece(p.square, p.type, p.colour)) return "more pieces than the piece list holds";
    }
    return nullptr;
}

bool readSide(const char* text, Colour& side) {
    if (std::strcmp(text, "w") == 0) {
        side = WHITE;
    } else if (std::strcmp(text, "b") == 0) {
        side = BLACK;
    } else {
        return false;
    }
    return true;
}

// The side to move as the first word of `text` (words after it are not read);
// white when there is none.
bool readSideWord(const char* text, Colour& side) {
    while (*text == ' ') ++text;
    if (*text == '\0') return true;
    const std::size_t length = std::strcspn(text, " ");
    if (length != 1) return false;
    const char word[2] = {text[0], '\0'};
    return readSide(word, side);
}

// The castling field in any of its forms: standard KQkq, X-FEN (K and Q
// name the outermost rook on that side of the king, a file letter an inner
// one) and Shredder-FEN (a file letter for every rook: HAha). Each right's
// rook is found on the home rank, and the board's castling setup takes the
// kings' and rooks' files.
constexpr char CASTLING_LETTER_ERROR[] = "castling rights other than K, Q, k, q or a rook's file (A-H, a-h), once each";
constexpr char CASTLING_PLACE_ERROR[] = "a castling right without king and rook on their squares";

// The file of the outermost rook of colour c on the home rank beyond the
// king's file in direction `step` (+1 towards h, -1 towards a); 0 for none.
int outermostRookFile(const Board& board, Colour c, int rank, int kingFile, int step) {
    for (int f = step > 0 ? FILES : 1; f != kingFile; f -= step) {
        if (board.holds(squareOf(f, rank), ROOK, c)) return f;
    }
    return 0;
}

const char* readCastling(const char* text, Board& board, std::uint8_t& rights) {
    rights = 0;
    if (std::strcmp(text, "-") == 0) return nullptr;
    // Per right: the castling rook's file (0: none).
    int rookFiles[CASTLING_RIGHTS] = {};
    for (const char* c = text; *c != '\0'; ++c) {
        const bool white = (*c >= 'A' && *c <= 'Z');
        const Colour colour = white ? WHITE : BLACK;
        const char upper = static_cast<char>(white ? *c : *c - 'a' + 'A');
        const int rank = white ? 1 : RANKS;
        if (upper != 'K' && upper != 'Q' && (upper < 'A' || upper > 'H')) return CASTLING_LETTER_ERROR;
        const Square king = board.kingSquare(colour);
        if (king == 0 || rankOf(king) != rank) return CASTLING_PLACE_ERROR;
        const int kingFile = fileOf(king);
        int rookFile = 0;
        bool kingSide = false;
        if (upper == 'K' || upper == 'Q') {
            kingSide = upper == 'K';
            rookFile = outermostRookFile(board, colour, rank, kingFile, kingSide ? 1 : -1);
        } else {
            rookFile = upper - 'A' + 1;
            kingSide = rookFile > kingFile;
            if (!board.holds(squareOf(rookFile, rank), ROOK, colour)) rookFile = 0;
        }
        if (rookFile == 0) return CASTLING_PLACE_ERROR;
        const int index = 2 * colour + (kingSide ? 0 : 1);
        if ((rights & castlingRightAt(index)) != 0) return CASTLING_LETTER_ERROR;
        rights |= castlingRightAt(index);
        rookFiles[index] = rookFile;
    }
    for (const Colour c : SIDES) {
        const int kingSideFile = rookFiles[2 * c];
        const int queenSideFile = rookFiles[2 * c + 1];
        if (kingSideFile == 0 && queenSideFile == 0) continue;
        // A wing without a right keeps its corner: its squares are never read.
        board.castling.place(c, fileOf(board.kingSquare(c)),
                             kingSideFile != 0 ? kingSideFile : CastlingSetup::KING_SIDE_CORNER_FILE,
                             queenSideFile != 0 ? queenSideFile : CastlingSetup::QUEEN_SIDE_CORNER_FILE);
    }
    return nullptr;
}

// The square a pawn of the side not to move has just passed: behind it that
// pawn, in front of it its empty start square.
const char* readEnPassant(const char* text, const Board& board, Colour side, Square& ep) {
    ep = 0;
    if (std::strcmp(text, "-") == 0) return nullptr;
    const int expectedRank = side == WHITE ? 6 : 3;
    if (std::strlen(text) != 2 || text[0] < 'a' || text[0] > 'h' || text[1] - '0' != expectedRank) {
        return "an en-passant square off the rank a double step passes";
    }
    const Square square = squareOf(text[0] - 'a' + 1, expectedRank);
    const Colour mover = opponentOf(side);
    const int push = pawnPush[mover];
    if (!board.isEmpty(square) || !board.isEmpty(square - push) || !board.holds(square + push, PAWN, mover)) {
        return "an en-passant square no double step can have passed";
    }
    ep = square;
    return nullptr;
}

bool readCounter(const char* text, long& value) {
    const std::size_t length = std::strlen(text);
    if (length == 0 || length > LONGEST_COUNTER_TEXT) return false;
    value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (!std::isdigit(static_cast<unsigned char>(*c))) return false;
        value = value * 10 + (*c - '0');
    }
    return true;
}

const char* readCounters(const char* const* fields, int count, FenPosition& position) {
    position.fiftyCounter = 0;
    position.moveNumber = 1;
    if (count == FEN_FIELDS_WITHOUT_COUNTERS) return nullptr;
    long halfMoves = 0;
    long moveNumber = 0;
    if (!readCounter(fields[4], halfMoves) || !readCounter(fields[5], moveNumber)) {
        return "half-move clock and move number must be numbers";
    }
    // A longer count changes nothing the engine plays by: the rule has drawn the game.
    position.fiftyCounter = static_cast<std::uint8_t>(halfMoves < FIFTY_MOVE_PLIES ? halfMoves : FIFTY_MOVE_PLIES);
    position.moveNumber = moveNumber > 0 ? static_cast<std::uint32_t>(moveNumber) : 1;
    return nullptr;
}

}  // namespace

const char* readFen(const char* const* fields, int count, FenPosition& position) {
    if (count != FEN_FIELDS && count != FEN_FIELDS_WITHOUT_COUNTERS) return "a position needs four or six fields";
    if (const char* error = readPlacement(fields[0], position.board)) return error;
    if (!readSide(fields[1], position.sideToMove)) return "the side to move must be w or b";
    Board& board = position.board;
    const Colour waiting = opponentOf(position.sideToMove);
    if (isAttacked(board, board.kingSquare(waiting), position.sideToMove)) return "the side not to move is in check";
    if (const char* error = readCastling(fields[2], board, position.castlingRights)) return error;
    if (const char* error = readEnPassant(fields[3], board, position.sideToMove, position.epSquare)) return error;
    return readCounters(fields, count, position);
}

FenText writeFen(const Game& game, std::uint32_t moveNumber) {
    constexpr char LETTERS[2][8] = {{' ', 'P', 'N', 'B', 'R', 'Q', 'K', ' '}, {' ', 'p', 'n', 'b', 'r', 'q', 'k', ' '}};
    const PlyRecord& ply = game.current();
    FenText text{};
    std::size_t n = 0;
    const auto put = [&](char c) {
        if (n + 1 < text.size()) text[n++] = c;
    };
    writePlacement(
        [&game, &LETTERS](int file, int rank) {
            const SquareRecord& r = game.board.at(squareOf(file, rank));
            return r.colour == WHITE || r.colour == BLACK ? LETTERS[r.colour][r.pieceType] : ' ';
        },
        put);
    put(' ');
    put(ply.sideToMove == WHITE ? 'w' : 'b');
    put(' ');
    const std::size_t castlingStart = n;
    const CastlingSetup& setup = game.board.castling;
    for (int index = 0; index < CASTLING_RIGHTS; ++index) {
        if ((ply.castlingRights & castlingRightAt(index)) == 0) continue;
        // X-FEN: K or Q for the outermost rook on its side, else its file.
        const Colour c = castlingColour(index);
        const int rank = c == WHITE ? 1 : RANKS;
        const bool kingSide = isKingSideCastling(index);
        const int rookFile = fileOf(setup.rookFrom[index]);
        const bool outermost =
            outermostRookFile(game.board, c, rank, fileOf(setup.kingFrom[c]), kingSide ? 1 : -1) == rookFile;
        const char letter = outermost ? (kingSide ? 'K' : 'Q') : static_cast<char>('A' + rookFile - 1);
        put(c == WHITE ? letter : static_cast<char>(letter - 'A' + 'a'));
    }
    if (n == castlingStart) put('-');
    put(' ');
    if (ply.epSquare != 0) {
        put(static_cast<char>('a' + fileOf(ply.epSquare) - 1));
        put(static_cast<char>('0' + rankOf(ply.epSquare)));
    } else {
        put('-');
    }
    std::snprintf(text.data() + n, text.size() - n, " %u %lu", static_cast<unsigned>(ply.fiftyCounter),
                  static_cast<unsigned long>(moveNumber));
    return text;
}

void setUpFromFen(Game& game, const FenPosition& position) {
    game.board = position.board;
    game.setUpFromBoard(position.sideToMove, position.castlingRights, position.epSquare, position.fiftyCounter);
}

const char* setUpFromPlacement(Game& game, const char* placementAndSide) {
    constexpr std::size_t LONGEST_PLACEMENT = 2 * MAX_PLACEMENTS + RANKS;  // a letter or digit per square, slashes
    const char* end = std::strchr(placementAndSide, ' ');
    const std::size_t length =
        end == nullptr ? std::strlen(placementAndSide) : static_cast<std::size_t>(end - placementAndSide);
    if (length > LONGEST_PLACEMENT) return "the placement is too long";
    char field[LONGEST_PLACEMENT + 1];
    std::memcpy(field, placementAndSide, length);
    field[length] = '\0';
    Colour side = WHITE;
    if (end != nullptr && !readSideWord(end + 1, side)) return "the side to move is neither w nor b";
    Placement placements[MAX_PLACEMENTS];
    int count = 0;
    if (const char* error = listPlacement(field, placements, count)) return error;
    game.clearGame();
    for (int i = 0; i < count; ++i) {
        const Placement& p = placements[i];
        if (!game.board.putPiece(p.square, p.type, p.colour)) return "more pieces than the piece list holds";
    }
    game.setUpFromBoard(side);
    return nullptr;
}
