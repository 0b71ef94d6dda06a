#include <kesto/sCommandParser.h>

#include <string>

namespace {

// The blanks of the C locale, tested on the byte's value: a byte of a multibyte character is
// never one of them, whatever the sign of char.
bool is_blank(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace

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
        } else if (!is_blank(static_cast<unsigned char>(c))) {
            word += c;
        }
    }
    return quoted ? open_quote : done;
}
