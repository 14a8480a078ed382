// How the core tells the user something that answers no command. Each front
// end writes such a message in its own form.
#pragma once

class UserMessages {
public:
    // A warning: a setting of kestrove.ini refused, a table smaller than
    // asked for (WinBoard's tellusererror).
    virtual void tellUser(const char* text) = 0;
    // A note that warns of nothing the engine could do otherwise: what the
    // opening book read (WinBoard's and the console's "info:" lines).
    virtual void informUser(const char* text) = 0;

protected:
    ~UserMessages() = default;
};
