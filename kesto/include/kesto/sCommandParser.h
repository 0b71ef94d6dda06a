#pragma once

// Splits a command text of the form name(argument, argument) into its words and hands them one
// by one to a derived class. Words of any length are handed over whole.
class sCommandParser
{
public:
    // Parse results: 0 done, 1 the text ended inside a quoted part.
    static constexpr int done = 0;
    static constexpr int open_quote = 1;

    sCommandParser() = default;
    // Only checks the text: a derived class does not exist yet while this runs, so no word can
    // reach it. The status is what parse(text) would give.
    explicit sCommandParser(const char* text);
    sCommandParser(const sCommandParser&) = default;
    sCommandParser& operator=(const sCommandParser&) = default;
    virtual ~sCommandParser() = default;

    // A parse begins.
    virtual void reset() = 0;
    // The next word: the text before a "(", ")" or ",", quotes resolved, blanks dropped.
    virtual void token(const char* word) = 0;
    // The parse is over with this status.
    virtual void finished(int status) = 0;
    // Parses the text (null reads as empty) and returns the status. Characters after the last
    // separator are not a word.
    virtual int parse(const char* text);

    int get_status() const { return status; }

protected:
    int status = done;

private:
    // Walks the text, handing the words to `receiver` when there is one; gives the status.
    static int walk(const char* text, sCommandParser* receiver);
};
