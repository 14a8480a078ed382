/*
 * Connects the engine to the Gaviota library. Loading sifts the folder setting, starts the library
 * and records the largest material it offers; probing turns a board into the library's arrays and
 * its answer into a value for the side to move; scoring turns that value into a search score. The
 * library's path list is one pointer for the whole program, not one per object. Built without the
 * library, loading and probing fail.
 */
#include "search/tablebases.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "board/draw.h"
#include "board/geometry.h"
#include "search/score.h"

#ifdef KESTROVE_HAVE_GAVIOTA
#include <gtb-probe.h>
#endif

namespace {

constexpr int BYTES_PER_MB = 1 << 20;
// A side's pieces and the library's end mark.
constexpr int PIECE_ARRAY_SIZE = PIECE_SLOTS + 1;
// The library's default compression scheme, whose files end so.
constexpr char TABLE_FILE_SUFFIX[] = ".gtb.cp4";
// The library's cache share for win-draw-loss results, in 128ths; Kestrove
// asks for distances to mate.
constexpr int WDL_CACHE_FRACTION = 32;

// The library builds a table's file name from its folder in a buffer of
// 1024 bytes: longer folders are not handed to it.
constexpr std::size_t LONGEST_FOLDER = 1000;

// One file name ending in the suffix is enough; the file is not opened here, so unreadable tables
// show up only after the library has started.
bool holdsTables(const std::string& folder) {
    if (folder.size() > LONGEST_FOLDER) return false;
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) return false;
    // If the folder cannot be opened, the error code overload yields an end iterator and the loop
    // has nothing to visit.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        const std::size_t suffix = sizeof TABLE_FILE_SUFFIX - 1;
        if (name.size() > suffix && name.compare(name.size() - suffix, suffix, TABLE_FILE_SUFFIX) == 0) return true;
    }
    return false;
}

// The folders of a setting, blanks around each trimmed, empty ones dropped.
std::vector<std::string> splitFolders(const std::string& paths) {
    std::vector<std::string> folders;
    std::size_t start = 0;
    // The bound includes the end of the string, so a text ending in a separator gives one last
    // empty piece, which is dropped, and start then passes the end.
    while (start <= paths.size()) {
        std::size_t end = paths.find(TABLEBASE_PATH_SEPARATOR, start);
        if (end == std::string::npos) end = paths.size();
        std::string folder = paths.substr(start, end - start);
        // For a piece of blanks alone the search returns npos and everything is erased; the next
        // line then gets npos + 1, which wraps to 0, and erases from there harmlessly.
        folder.erase(0, folder.find_first_not_of(" \t"));
        folder.erase(folder.find_last_not_of(" \t") + 1);
        if (!folder.empty()) folders.push_back(folder);
        start = end + 1;
    }
    return folders;
}

#ifdef KESTROVE_HAVE_GAVIOTA
constexpr int RANKS = 8;

// Counts from 0 along each rank: file 5 on rank 2 gives 8 * 1 + 5 - 1 = 12.
int squareIndex(Square s) { return RANKS * (rankOf(s) - 1) + fileOf(s) - 1; }

// The folder list the library reads; it keeps the pointer while tables are loaded.
const char** libraryPaths = nullptr;

// The highest nonempty pair decides: availability 7 (binary 00 01 11) has bits for k = 0 and k =
// 1, giving 4 pieces. Some tables of that size are enough, so a probe within the maximum can still
// fail.
int piecesFromAvailability(unsigned availability) {
    // Bits 2k and 2k+1: tables of 3 + k pieces, some or all of them.
    constexpr int SMALLEST_TABLE = 3;
    int pieces = 0;
    for (int k = 0; k < 3; ++k) {
        if ((availability >> (2 * k) & 3u) != 0) pieces = SMALLEST_TABLE + k;
    }
    return pieces;
}

// Both arrays need PIECE_ARRAY_SIZE entries, as a full side fills every slot and the end mark
// follows. Empty slots hold square 0 and are skipped, so the pieces lie without gaps.
void fillSide(const Board& board, Colour colour, unsigned* squares, unsigned char* pieces) {
    int n = 0;
    // The king first, then the others in slot order.
    for (const Square s : board.pieceLists[colour].slots) {
        if (s == 0) continue;
        squares[n] = static_cast<unsigned>(squareIndex(s));
        pieces[n] = static_cast<unsigned char>(board.at(s).pieceType);  // the library numbers types as Kestrove
        ++n;
    }
    squares[n] = tb_NOSQUARE;
    pieces[n] = tb_NOPIECE;
}
// The cast in fillSide passes piece types on without a conversion table, so differing numbers
// would ask about the wrong material.
static_assert(int{tb_PAWN} == int{PAWN} && int{tb_KING} == int{KING} && int{tb_QUEEN} == int{QUEEN},
              "piece types share their numbers");
#endif

}  // namespace

Tablebases::~Tablebases() { unload(); }

// The old tables go first, even when the new paths turn out to be useless. A true result can come
// with a nonempty problem, when some folders served and others did not.
bool Tablebases::load(const std::string& paths, std::int64_t cacheMB, std::string& problem) {
    unload();
    problem.clear();
    std::vector<std::string> usable;
    std::string unusable;
    for (const std::string& folder : splitFolders(paths)) {
        if (holdsTables(folder)) {
            usable.push_back(folder);
        } else {
            unusable += (unusable.empty() ? "\"" : ", \"") + folder + "\"";
        }
    }
    if (!unusable.empty()) {
        problem = std::string("no Gaviota tables (*") + TABLE_FILE_SUFFIX + " files) in " + unusable;
    }
    if (usable.empty()) return false;
#ifdef KESTROVE_HAVE_GAVIOTA
    libraryPaths = tbpaths_init();
    // Adding a folder may return a new list, so the pointer is replaced each time; unload later
    // hands the last one back.
    for (const std::string& folder : usable) libraryPaths = tbpaths_add(libraryPaths, folder.c_str());
    tb_init(0, tb_CP4, libraryPaths);
    const std::int64_t mb = std::clamp(cacheMB, MIN_TABLEBASE_CACHE_MB, MAX_TABLEBASE_CACHE_MB);
    tbcache_init(static_cast<std::size_t>(mb) * BYTES_PER_MB, WDL_CACHE_FRACTION);
    // Set before the availability check, because unload skips the library's shutdown while this is
    // false.
    libraryStarted_ = true;
    maxPieces_ = piecesFromAvailability(tb_availability());
    if (maxPieces_ == 0) {
        problem = "the Gaviota tables in " + paths + " could not be read";
        unload();
        return false;
    }
    return true;
#else
    (void)cacheMB;
    problem = "this build of Kestrove cannot read tablebases";
    return false;
#endif
}

// May be called repeatedly: without a started library it only zeroes the maximum, which makes
// mayCover refuse every position with its two kings. The path list is released last, after the
// library has finished with it.
void Tablebases::unload() {
    maxPieces_ = 0;
    if (!libraryStarted_) return;
#ifdef KESTROVE_HAVE_GAVIOTA
    tbcache_done();
    tb_done();
    libraryPaths = tbpaths_done(libraryPaths);
#endif
    libraryStarted_ = false;
}

// On failure value is left as the caller passed it, so it may be read only after true. Castling is
// always given as none, which holds for positions mayCover accepts.
bool Tablebases::probe(const Board& board, const PlyRecord& ply, bool mayReadDisk, TablebaseValue& value) const {
#ifdef KESTROVE_HAVE_GAVIOTA
    if (!libraryStarted_) return false;
    unsigned whiteSquares[PIECE_ARRAY_SIZE], blackSquares[PIECE_ARRAY_SIZE];
    unsigned char whitePieces[PIECE_ARRAY_SIZE], blackPieces[PIECE_ARRAY_SIZE];
    fillSide(board, WHITE, whiteSquares, whitePieces);
    fillSide(board, BLACK, blackSquares, blackPieces);
    const unsigned side = ply.sideToMove == WHITE ? tb_WHITE_TO_MOVE : tb_BLACK_TO_MOVE;
    // An epSquare of 0 means none and must become the library's own mark, since squareIndex
    // expects a real square.
    const unsigned ep =
        ply.epSquare != 0 ? static_cast<unsigned>(squareIndex(ply.epSquare)) : static_cast<unsigned>(tb_NOSQUARE);
    unsigned info = tb_UNKNOWN;
    unsigned plies = 0;
    const int found =
        mayReadDisk
            ? tb_probe_hard(side, ep, tb_NOCASTLE, whiteSquares, blackSquares, whitePieces, blackPieces, &info, &plies)
            : tb_probe_soft(side, ep, tb_NOCASTLE, whiteSquares, blackSquares, whitePieces, blackPieces, &info, &plies);
    if (!found) return false;
    if (info == tb_DRAW) {
        value = TablebaseValue{};
        return true;
    }
    // Any answer other than a draw or a mate counts as not known.
    if (info != tb_WMATE && info != tb_BMATE) return false;
    const bool whiteWins = info == tb_WMATE;
    // The library names the winning colour, while the value is for the side to move: with Black to
    // move and tb_BMATE both comparisons are false, so they are equal and the side wins.
    const bool sideWins = whiteWins == (ply.sideToMove == WHITE);
    value.result = sideWins ? TablebaseValue::Result::Win : TablebaseValue::Result::Loss;
    value.matePlies = static_cast<int>(plies);
    return true;
#else
    (void)board;
    (void)ply;
    (void)mayReadDisk;
    (void)value;
    return false;
#endif
}

int tablebaseScore(const TablebaseValue& value, const Board& board, const PlyRecord& ply, int plyFromRoot) {
    if (value.result == TablebaseValue::Result::Draw) return 0;
    const bool pawnless = board.count(WHITE, PAWN) + board.count(BLACK, PAWN) == 0;
    // A mate landing exactly on the limit still counts; only a later one becomes a draw.
    if (pawnless && ply.fiftyCounter + value.matePlies > FIFTY_MOVE_PLIES) return 0;
    // Nearer mates score further from 0: at 3 plies from the root with mate in 6 plies, a win is
    // MATE_SCORE - 9 and a loss its negative, so a winner prefers speed and a loser delay.
    const int mateScore = MATE_SCORE - (plyFromRoot + value.matePlies);
    return value.result == TablebaseValue::Result::Win ? mateScore : -mateScore;
}
