#pragma once

// The lexical layer of the tagged text: white space, the splitting of tag text into items and
// the quoting of pair values. Text is UTF-8; a continuation byte never equals an ASCII
// separator, quote or backslash, so the functions walk bytes and keep every character whole.

#include <cstddef>
#include <iosfwd>
#include <string>

// The first position in `text` that is not white space.
const char* skip_ws(const char* text);

// Splits tag text into items and returns the position in `src` where it stopped: at the stop
// character, or at the end of the text. Each item is NUL-terminated and begins with a mark:
// "|" and one character for a separator or stop (a blank for white space), ">" and the
// characters of a word; an empty item ends the list. Only the first separator after a word
// is kept. "/" is a stop only directly before ">". A quoted string inside a word is copied
// into it without its quotes and with its escapes undone; one left open ends the list.
// `out` holds `out_size` bytes. When the items do not fit, `out` holds the whole items that
// did, ended, and the result is null: the caller must not take that as a parsed tag.
const char* tokenize(char* out, std::size_t out_size, const char* src, const char* separators,
                     const char* stops);
// The same, into a string that grows as needed (never fails).
const char* tokenize(std::string& out, const char* src, const char* separators, const char* stops);

// Told the items of tag text one by one, as tokenize finds them.
class TagItemSink
{
public:
    virtual ~TagItemSink() = default;
    // A word, its quotes undone; `text` lives until the call returns.
    virtual void word(const std::string& text) = 0;
    // A separator or stop (a blank for white space).
    virtual void separator(char c) = 0;
    // The word now being made holds a quoted string (told before the word itself).
    virtual void quoted() {}
};
// The walk of tokenize with the tag reader's lists ("<=" separators, ">/" stops), each item
// handed to the sink as it ends: one pass, no list. `word` is the room words are made in.
const char* tokenize(TagItemSink& sink, std::string& word, const char* src);

// Whether `name`, written bare after "<" or "</", is read back as the same name of a start or
// stop tag: no white space, "<", "=", ">" or double quote in it, no "/" at its start or end (a
// stop tag, a start-and-stop tag) and no "!" at its start (a tag that is skipped). Any other
// byte, "&", "'" and the backslash among them, stands for itself in a tag's name.
bool is_tag_name(const char* name);

// The quoted strings' own copy and length. In a namespace of their own: Qt's core library
// exports a qstrcpy(char*, const char*) of its own, and a program that loads both must not have
// Qt's callers bound to this one.
namespace kesto_quoted {
// `src` points at an opening double quote. Copies the quoted text to `dst` without the quotes
// and with escapes undone, NUL-terminated, and returns the position of the closing quote, or of
// the end of the text when there is none. `dst` needs at most strlen(src) bytes.
const char* qstrcpy(char* dst, const char* src);
// The number of characters qstrcpy would produce (a UTF-8 character and an escape pair count
// one each). Not a byte count: size a buffer for qstrcpy by strlen.
std::size_t qstrlen(const char* src);
} // namespace kesto_quoted

// Writes `text` in double quotes, with the escapes that qstrcpy undoes: \a \b \t \n \f \r,
// \" and \\. A null text writes "".
void print_quoted(std::ostream& out, const char* text);
// The same, appended to `out`.
void append_quoted(std::string& out, const char* text);
// The same, made at `out`, which has room for 2 * n + 2 bytes (n bytes of text, no NUL among
// them); returns the end of what it made.
char* put_quoted(char* out, const char* text, std::size_t n);
