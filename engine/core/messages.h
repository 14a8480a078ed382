// How the core tells the user something that answers no command: a setting
// of kestrove.ini refused, a table smaller than asked for. Each front end
// writes such a message in its own form (WinBoard's tellusererror).
#pragma once

class UserMessages {
public:
    virtual void tellUser(const char* text) = 0;

protected:
    ~UserMessages() = default;
};
