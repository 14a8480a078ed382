/*
 * Formats each protocol line with printf and, except for the info line, flushes stdout behind it,
 * so a front end reading through a pipe is not left waiting on a buffered answer.
 */
#include "engine/winboard/output.h"

#include <cstdio>

void sendError(const char* reason, const char* text) {
    std::printf("Error (%s): %s\n", reason, text);
    std::fflush(stdout);
}

void sendUserError(const char* text) {
    std::printf("tellusererror %s\n", text);
    std::fflush(stdout);
}

// Without a flush, the note stays buffered until a later writer flushes or the buffer fills.
void sendInfoLine(const char* text) { std::printf("info: %s\n", text); }

void sendResult(const char* result, const char* comment) {
    std::printf("%s {%s}\n", result, comment);
    std::fflush(stdout);
}

void sendDraw(const char* comment) { sendResult("1/2-1/2", comment); }

void sendFeature(const char* text) {
    std::printf("feature %s\n", text);
    std::fflush(stdout);
}

void sendMove(const char* moveText) {
    std::printf("move %s\n", moveText);
    std::fflush(stdout);
}

void sendPong(long number) {
    std::printf("pong %ld\n", number);
    std::fflush(stdout);
}

void sendEmptyLine() {
    std::printf("\n");
    std::fflush(stdout);
}
