#pragma once

#include <kesto/DataToken.h>
#include <kesto/LifeLine.h>
#include <kesto/TagToken.h>

#include <vector>

class TaggedDataReceiver;

// Cuts tagged text, fed one line at a time, into tag and text tokens, keeps the stack of open
// tags and tells a receiver what opens, closes, is dropped or ignored. A tag may run over several
// lines: it waits as the pending tag. Refers to its receiver; owns the tokens' handles only.
class TaggedDataReader
{
public:
    // The most tags open at once. Real files nest a handful deep (settings, metamodels,
    // diagrams); text nested deeper is damaged or hostile, and a tree that deep would make the
    // recursive walks over it (destruction, writing, copying) run out of stack or take quadratic
    // time. A start tag beyond this depth ends the read: it is not reported, and every later
    // feed() is refused until clear(). Every tag counts, an "atr" tag too: an element tree reads
    // whole up to max_depth - 1 levels when its deepest elements hold attributes.
    static constexpr int max_depth = 1000;

    TaggedDataReader() = default;
    TaggedDataReader(const TaggedDataReader&) = delete;
    TaggedDataReader& operator=(const TaggedDataReader&) = delete;
    // clear().
    virtual ~TaggedDataReader();

    void set_receiver(TaggedDataReceiver* r) { receiver = r; }
    // 0: a stop tag closes only the top of the stack; above 0: the nearest open tag it closes,
    // dropping the ones above it.
    void set_strictness(int s) { strictness = s; }
    int get_strictness() const { return strictness; }

    // Handles one line without its line end: 0 to go on, non-zero to stop (the receiver refused
    // the line or stopped at a stop tag that closes nothing, or a tag nested beyond max_depth
    // came). Without a receiver: 1.
    int feed(const char* line);
    // The same for a line of `size` bytes (its NUL follows them).
    int feed(const char* line, std::size_t size);
    // Empties the stack, drops the pending tag and forgets a tag nested too deep.
    void clear();

    // The number of open tags.
    int get_n_tokens() const { return static_cast<int>(n_open); }
    // The i-th open tag from the bottom; null out of range. The stack holds it.
    TagToken* get_token(int i) const;
    // Whether a tag left incomplete at the end of the last line waits for the next.
    bool has_pending_tag() const { return pending_tag; }
    // Whether the read was ended by a tag nested beyond max_depth: it did not get through.
    bool is_too_deep() const { return too_deep; }

protected:
    // Hands a line of one attribute tag as the writer writes it to the receiver in one call
    // (TaggedDataReceiver::signal_attribute_line): true when the receiver took it, false when
    // the line is of another form or the receiver wants it told tag by tag. [text, end) is the
    // line after its indentation; a NUL follows it.
    bool take_attribute_line(const char* text, const char* end);
    // Closes the innermost open tag for a line that is its stop tag alone, spelt as it opened:
    // true when the line was so, false (nothing told) when it takes the general walk. [text, end)
    // as for take_attribute_line; a tag is open.
    bool take_stop_line(const char* text, const char* end);
    // Opens a tag for a line that is a start tag alone, `<name>` with a name of the bytes of the
    // keys, as the general walk would open it: true, with handle_tag's result, when the line was
    // so; false (nothing told) when it takes the general walk. As take_stop_line otherwise.
    bool take_start_line(const char* text, const char* end, int& result);
    // Reports the complete tag in the slot; non-zero stops the line. A start tag's slot becomes
    // the top of the stack; any other is emptied for the next tag.
    int handle_tag(std::size_t slot);
    int handle_stop_tag(std::size_t slot);
    // Makes sure the slot above the stack holds a token to read the next tag into.
    void fresh_tag();
    // Empties the slot's token for a later tag: one that only the slot holds is kept, as making
    // and deleting a token for each tag would cost more than reading it.
    void recycle(std::size_t slot);

    // The open tags, the innermost last, are the first n_open slots. The slot above them holds
    // the tag being read; the slots beyond, emptied tokens of tags closed before, or null.
    // Tags are read in the slot where they stay open, so that no handle moves or is copied
    // from tag to tag.
    std::vector<LifeLine<TagToken>> tags;
    std::size_t n_open = 0;
    // The slot above the stack holds a tag that continues on the next line.
    bool pending_tag = false;
    int strictness = 0;
    TaggedDataReceiver* receiver = nullptr; // not owned
    bool too_deep = false;                  // a start tag beyond max_depth ended the read
    // The token for texts, reused while only the reader holds it.
    LifeLine<DataToken> spare_text;
};
