// The writers of the protocol's line forms. Lines a WinBoard front end acts
// on (errors, tellusererror, results, features, moves, pongs, the empty
// acknowledgement) are flushed at once; console-only output (prompts, board,
// time trace, info lines) goes through the ordinary buffering of stdout.
#pragma once

#include "engine/core/messages.h"

// "Error (reason): text"
void sendError(const char* reason, const char* text);
// "tellusererror text": a message meant for the user's eyes.
void sendUserError(const char* text);
// "info: text": a note for the user, console-only output (not flushed).
void sendInfoLine(const char* text);
// "result {comment}", for example "1-0 {White mates}".
void sendResult(const char* result, const char* comment);
// "1/2-1/2 {comment}"
void sendDraw(const char* comment);
void sendFeature(const char* text);
void sendMove(const char* moveText);
void sendPong(long number);
// The empty line that acknowledges `xboard` and answers `bk`.
void sendEmptyLine();

// The core's messages to the user: warnings as tellusererror lines, notes
// as info lines.
class WinBoardMessages final : public UserMessages {
public:
    void tellUser(const char* text) override { sendUserError(text); }
    void informUser(const char* text) override { sendInfoLine(text); }
};
