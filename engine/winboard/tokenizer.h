// Splits a command line into at most 20 tokens, in place. Blanks (spaces
// only) separate word tokens; a brace group is one token, blanks included,
// and may also be the first token ({quit} is the command quit). Once 20
// tokens have begun scanning stops, so the 20th runs to the end of the line.
#pragma once

#include <array>

inline constexpr int MAX_TOKENS = 20;

struct TokenList {
    std::array<char*, MAX_TOKENS> tokens{};
    int count = 0;
    bool firstIsBraced = false;

    int argumentCount() const { return count - 1; }
    const char* command() const { return tokens[0]; }
    // The first token as the user wrote it, with its opening brace when it
    // was braced: the text error lines quote.
    const char* quotedCommand() const { return firstIsBraced ? tokens[0] - 1 : tokens[0]; }
};

// Writes NULs into the line; the tokens point into it.
TokenList tokenize(char* line);
