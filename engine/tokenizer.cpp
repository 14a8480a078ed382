/*
 * Splits a line in place into words and braced texts, by a scan with three states. The tokens
 * point into the caller's line, which must outlive them.
 */
#include "engine/tokenizer.h"

namespace {

enum class ScanState { betweenTokens, inWord, inBraces };

}  // namespace

TokenList tokenize(char* line) {
    TokenList list;
    ScanState state = ScanState::betweenTokens;
    for (char* p = line; *p != '\0' && list.count < MAX_TOKENS; ++p) {
        switch (state) {
        case ScanState::betweenTokens:
            if (*p == ' ') {
                *p = '\0';
            } else if (*p == '{') {
                // The brace itself is dropped from the token, so this flag keeps the difference
                // between {x} and x.
                if (list.count == 0) list.firstIsBraced = true;
                list.tokens[list.count++] = p + 1;
                state = ScanState::inBraces;
            } else {
                list.tokens[list.count++] = p;
                state = ScanState::inWord;
            }
            break;
        // A brace within a word is an ordinary character: "a{b c}" gives "a{b" and "c}".
        case ScanState::inWord:
            if (*p == ' ') {
                *p = '\0';
                state = ScanState::betweenTokens;
            }
            break;
        case ScanState::inBraces:
            if (*p == '}') {
                *p = '\0';
                state = ScanState::betweenTokens;
            }
            break;
        }
    }
    return list;
}
