#include <kesto/sCommandParser.h>

#include "AsciiSpace.h"

#include <string>

sCommandParser::sCommandParser(const char* text) : status(walk(text, nullptr)) {}

int sCommandParser::parse(const char* text)
{
    status = done;
    reset();
    status = walk(text, this);
    finished(status);
    return status;
}

int sCommandParser::walk(const char* text, sCommandParser* receiver)
{
    if (!text)
        return done;
    // Local, so that a receiver may parse again from inside token(). It grows with the word:
    // a long argument is neither cut nor written past its end. UTF-8 needs no decoding here,
    // as no byte of a multibyte character looks like a quote, a separator or a blank.
    std::string word;
    bool quoted = false;
    for (const char* p = text; *p; ++p) {
        char c = *p;
        if (quoted) {
            if (c != '"')
                word += c;
            else if (p[1] == '"')
                word += *++p;
            else
                quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '(' || c == ')' || c == ',') {
            if (receiver)
                receiver->token(word.c_str());
            word.clear();
        } else if (!kesto_ascii::is_space(c)) {
            word += c;
        }
    }
    return quoted ? open_quote : done;
}
