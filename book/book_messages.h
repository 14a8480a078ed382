// What the book's loader tells the user: the lines of the file it passed
// over and its closing count. The book prints nothing itself; the engine's
// core hands each message on to the front end, which writes it in its own
// form.
#pragma once

class BookMessages {
public:
    // One message, without a line end.
    virtual void tell(const char* text) = 0;

protected:
    ~BookMessages() = default;
};
