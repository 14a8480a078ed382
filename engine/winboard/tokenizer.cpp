/*
 * Walks the line once with a three-state scanner, overwriting the blank or closing brace that ends
 * a token with a NUL, so the tokens need no storage of their own.
 */
#include "engine/winboard/tokenizer.h"

namespace {

enum class ScanState { BetweenTokens, InWord, InBraces };

}  // namespace

TokenList tokenize(char* line) {
    TokenList list;
    ScanState state = ScanState::BetweenTokens;
    for (char* p = line; *p != '\0' && list.count < MAX_TOKENS; ++p) {
        switch (state) {
            case ScanState::BetweenTokens:
                if (*p == ' ') {
                    *p = '\0';
                } else if (*p == '{') {
                    if (list.count == 0) list.firstIsBraced = true;
                    // The token starts behind the brace, which stays in the line for
                    // quotedCommand() to step back to.
                    list.tokens[list.count++] = p + 1;
                    state = ScanState::InBraces;
                } else {
                    list.tokens[list.count++] = p;
                    state = ScanState::InWord;
                }
                break;
            // A brace inside a word is an ordinary character.
            case ScanState::InWord:
                if (*p == ' ') {
                    *p = '\0';
                    state = ScanState::BetweenTokens;
                }
                break;
            case ScanState::InBraces:
                // An unclosed group runs to the line's end.
                if (*p == '}') {
                    *p = '\0';
                    state = ScanState::BetweenTokens;
                }
                break;
        }
    }
    return list;
}
