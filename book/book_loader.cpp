// Reading the book file: every variation is played out on the game and each
// position it reaches is entered in the table.
#include <cstdio>
#include <cstring>
#include <string>

#include "board/notation.h"
#include "book/opening_book.h"
#include "movegen/game_end.h"

namespace {

// Move i of a line occupies characters 5i to 5i+4.
constexpr int MOVE_COLUMN_WIDTH = 5;
constexpr int SQUARES_TEXT_LENGTH = 4;  // "e2e4": the fifth character is the mark
constexpr char AVOID_MARK = '-';
constexpr char PLAIN_MARK = ' ';
constexpr char COMMENT_MARK = '#';

// Copies the move text at `column` into `text`: up to five characters, a
// fifth "-" (the avoid mark, returned) or blank removed; any other fifth
// character (a promotion letter) stays part of the move.
bool takeMoveText(const char* column, std::array<char, 8>& text) {
    text.fill('\0');
    for (int i = 0; i < MOVE_COLUMN_WIDTH && column[i] != '\0'; ++i) text[i] = column[i];
    const char mark = text[SQUARES_TEXT_LENGTH];
    if (mark == AVOID_MARK || mark == PLAIN_MARK) text[SQUARES_TEXT_LENGTH] = '\0';
    return mark == AVOID_MARK;
}

bool isSkipped(const char* line) { return line[0] == '\0' || line[0] == COMMENT_MARK; }

// Tells `messages` the text `format` makes of `values`, however long.
template <typename... Values>
void tell(BookMessages& messages, const char* format, Values... values) {
    const int length = std::snprintf(nullptr, 0, format, values...);
    if (length < 0) return;
    std::string text(static_cast<std::size_t>(length), '\0');
    std::snprintf(text.data(), text.size() + 1, format, values...);
    messages.tell(text.c_str());
}

}  // namespace

bool OpeningBook::load(const char* fileName, BookMessages& messages) {
    clear();
    if (!hasTable()) return false;
    std::FILE* file = std::fopen(fileName, "r");
    if (file == nullptr) return false;

    game_.resetToStartPosition();
    markEndOfGame(game_, generator_);  // generates the root's move list
    bool isNew = false;
    addPosition(game_.current(), Move{}, nullptr, isNew);

    LoadCounts counts;
    int lineNumber = 0;
    LineEnd end = LineEnd::Read;
    bool tooLong = false;
    while (end == LineEnd::Read) {
        const char* line = readTextLine(file, lineBuffer_, tooLong);
        if (line == nullptr) break;
        ++lineNumber;  // skipped lines count too, so messages point into the file
        if (tooLong) {
            tell(messages, "*** found overlong line no. %d in opening book (more than %d characters), ignored",
                 lineNumber, LINE_BUFFER_SIZE - 1);
            continue;
        }
        if (isSkipped(line)) continue;
        end = loadLine(line, lineNumber, counts, messages);
    }
    std::fclose(file);
    tell(messages, "opening book \"%s\" contains %d variations and %d positions", fileName, counts.variations,
         counts.positions);
    return true;
}

// Plays one variation from the initial position and enters its positions;
// the game is back in the initial position afterwards.
OpeningBook::LineEnd OpeningBook::loadLine(const char* line, int lineNumber, LoadCounts& counts,
                                           BookMessages& messages) {
    const int length = static_cast<int>(std::strlen(line));
    BookEntry* parent = root_;
    int played = 0;
    bool broughtNew = false;
    LineEnd end = LineEnd::Read;
    std::array<char, 8> text{};
    for (int column = 0; column < length; column += MOVE_COLUMN_WIDTH) {
        const bool marked = takeMoveText(line + column, text);
        if (!isLegalMoveText(game_, text.data(), STANDARD_CASTLING)) {
            tell(messages, "*** found illegal move %s in opening book (line %d, column %d)", text.data(), lineNumber,
                 column);
            break;
        }
        // A line of 1,023 characters holds at most 205 moves, well within the
        // game record; the guard keeps that true whatever the buffer becomes.
        if (!game_.hasRoomForPly()) break;
        makeMoveFromText(game_, text.data(), STANDARD_CASTLING);
        ++played;
        PlyRecord& ply = game_.current();
        if (markEndOfGame(game_, generator_)) {
            tell(messages, "found end of game in opening book (line %d, column %d)", lineNumber, column);
            break;
        }
        bool isNew = false;
        BookEntry* entry = addPosition(ply, ply.previous->movePlayed, parent, isNew);
        if (entry == nullptr) {
            end = LineEnd::TableFull;
            break;
        }
        if (marked) entry->avoid = true;
        parent = entry;
        if (isNew) {
            ++counts.positions;
            broughtNew = true;
        }
    }
    if (broughtNew) {
        ++counts.variations;
    } else if (end == LineEnd::Read) {
        // A line cut short by the full table is no duplicate.
        tell(messages, "*** found duplicate line no. %d in opening book: %s", lineNumber, line);
    }
    for (; played > 0; --played) game_.takeBack();
    return end;
}
