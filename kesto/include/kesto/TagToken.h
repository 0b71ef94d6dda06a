#pragma once

#include <kesto/Token.h>
#include <kesto/sKey.h>
#include <kesto/sString.h>
#include <kesto/sValue.h>

#include <cstddef>
#include <string>
#include <vector>

// One tag of tagged text: <name key="value" ...>, </name> or <name .../>. A tag may run over
// several lines: parse keeps where it stands between calls, and a line end counts as a blank.
class TagToken : public Token
{
public:
    // Empties the token to the state of a new one (its handles stay), keeping its room.
    void reset();

    // Reads on from `text` (the "<" included on the tag's first line); returns the position
    // after the ">" when the tag is complete, else the end of the text.
    const char* parse(const char* text) override;
    // Writes the tag on one line, every pair value quoted.
    void write(std::ostream& out) override;

    // A null text gives the empty name.
    void set_name(const char* text) { name.assign(text ? text : ""); }
    // The name without "<" and without the "/" of a stop tag; the empty text when none.
    const char* get_name() const { return name.c_str(); }
    // Its length in bytes.
    std::size_t get_name_size() const { return name.size(); }
    // Makes the token, as reset left it, the complete start tag of the n bytes at text without
    // pairs: what parse makes of "<" the name ">" when the name's bytes are all of the simple
    // kind (letters, digits, "_-.:").
    void set_start_tag(const char* text, std::size_t n)
    {
        name.assign(text, n);
        kind = start;
        state = complete;
    }
    // Whether a quoted string stood in the name's word: the writer never writes one there, so
    // the name was not written as it reads.
    bool is_name_quoted() const { return name_quoted; }
    // Sets the pair: a key the tag has already takes the new value in its place.
    void add_attribute(const sKey& key, const sValue& value);
    void add_attribute(const sKey& key, sValue&& value);
    // Whether the tag holds a pair: most tags hold none, and need not be searched.
    bool has_pairs() const { return n_pairs != 0; }
    // The text of the pair's value; null when the tag has no such key or the key has no value.
    const char* get_value(const sKey& key) const;
    const char* get_value(const char* key) const;
    void set_code(int answer) { code = answer; }
    // The receiver's answer when the tag was opened.
    int get_code() const { return code; }

    bool is_complete() const { return state == complete; }
    bool is_meta_tag() const { return get_name()[0] == '!'; }
    bool is_start_tag() const { return kind == start || kind == start_and_stop; }
    bool is_stop_tag() const { return kind == stop || kind == start_and_stop; }
    bool is_start_and_stop_tag() const { return kind == start_and_stop; }
    // Whether one of the two closes the other: they differ in kind and have the same name
    // (ASCII case folded), or the stop tag of the two has no name (it closes any tag).
    bool is_opposite(const TagToken* other) const;

    // kind
    enum : int { unknown = 0, start = 1, stop = 2, start_and_stop = 3 };
    // state: where parsing stands.
    enum : int {
        expect_name = 0,
        after_name = 1,
        after_key = 2,
        after_equals = 3,
        after_value = 4,
        complete = 5
    };

private:
    class ItemReader;

    // A key and its value as the tag gives them.
    struct Pair
    {
        sKey key;
        std::string value;      // kept with its room when the token is used again
        bool has_value = false; // a key without "=" has none
    };

    // The short walk of parse for a tag as the writer writes it: where it ends, or null (the
    // token as it was) for a tag of another form.
    const char* parse_written_form(const char* text);
    // The key of n bytes of text (no NUL among them) for the next pair of the short walk.
    sKey written_key(const char* text, std::size_t n);
    // Sets the pair from n bytes of text; a null text gives the key no value.
    void set_pair(const sKey& key, const char* text, std::size_t n);
    // The pending key, when there is one, takes the text as its value (null: none).
    void store_pending_key(const char* text, std::size_t n);
    // The pair's place in attributes; -1 when the tag has no such key.
    int index_of(const sKey& key) const;

    std::string name; // a std::string, so that a token used again keeps its room
    int kind = unknown;
    bool name_quoted = false;
    // The tag's pairs in the order their keys first came. A plain list: a tag holds a few pairs,
    // and a list of attributes would give each a heap object, a change tick and the lookups of
    // an attribute set.
    // Only the first n_pairs entries are the tag's: the others wait, with their room, for the
    // pairs of the next tag read into this token.
    std::vector<Pair> attributes;
    std::size_t n_pairs = 0;
    int state = expect_name;
    int code = 0;
    // The key waiting for its "=" and value; it may wait over a line end.
    sKey pending_key;
    // The last line ended right after a word: the line end is the blank that closes it.
    bool ended_after_word = false;
    // Where the short walk makes a key's text before interning it, kept for its room.
    std::string key_text;
};
