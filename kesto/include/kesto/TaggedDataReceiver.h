#pragma once

#include <kesto/DataToken.h>
#include <kesto/LifeLine.h>
#include <kesto/TagToken.h>

#include <cstddef>
#include <string_view>

// What a TaggedDataReader tells while it reads tagged text: what opens, what closes, what is
// dropped or ignored, and the text between tags. Derived receivers build what they need from
// it; the base answers 0 to everything. Tokens come in counted handles: a receiver keeps a token
// alive by keeping a handle. The callbacks take the handles by const reference, not by value, so
// that no count is taken and dropped per token; a receiver that keeps a token copies the handle.
// Overrides must match these signatures exactly (mark them override: the build warns of one
// that hides a callback instead).
class TaggedDataReceiver
{
public:
    // The results of a read (TaggedFileReader::read, signal_parse_stop).
    enum : int {
        read_done = 0,
        // A receiver stopped the read (a stop tag that closes nothing, an element tag whose name
        // would not be written back as it was read); what was read is kept.
        read_stopped = 1,
        // The text ended early: inside a tag, an attribute's text or an open element, or the
        // stream failed or held bytes a line cannot carry, or the reader stopped at a tag nested
        // beyond TaggedDataReader::max_depth. What was read is kept.
        read_incomplete = 2,
        // Read whole, but the tree refused elements or attributes (vetoes); those were deleted.
        read_rejected = 3,
        // The receiver refused to start (an element receiver without a factory).
        read_refused = -1,
        // The file could not be opened.
        read_not_opened = -2
    };

    TaggedDataReceiver() = default;
    TaggedDataReceiver(const TaggedDataReceiver&) = default;
    TaggedDataReceiver& operator=(const TaggedDataReceiver&) = default;
    virtual ~TaggedDataReceiver() = default;

    // 0 lets reading begin; non-zero refuses it.
    virtual int signal_parse_start() { return 0; }
    // Its result is the result of the read.
    virtual int signal_parse_stop() { return 0; }
    // Told of each line before it is handled; non-zero stops reading before the line.
    virtual int signal_incoming(const char* line) { return 0; }
    // The same with the line's length in bytes, which the reader knows: the reader tells each
    // line by this call, whose base tells signal_incoming.
    virtual int signal_line(const char* line, std::size_t size) { return signal_incoming(line); }
    // A start tag opens: 0 means the receiver opened something and wants to hear how the tag
    // ends; non-zero means its end is not reported.
    virtual int signal_pushing(const LifeLine<TagToken>& tag) { return 0; }
    // An opened tag is closed by its stop tag (or at once, for a start-and-stop tag).
    virtual int signal_popping(const LifeLine<TagToken>& tag) { return 0; }
    // An opened tag is abandoned because `stop` closes a tag below it.
    virtual int signal_dropping(const LifeLine<TagToken>& open, const LifeLine<TagToken>& stop)
    {
        return 0;
    }
    // A stop tag that closes no open tag; non-zero stops reading.
    virtual int signal_ignoring(const LifeLine<TagToken>& stop) { return 0; }
    // Text between tags, with its leading blanks, without its line end.
    virtual int signal_data(const LifeLine<DataToken>& text) { return 0; }
    // A line that is one attribute tag as the writer writes it and nothing else but blanks,
    // `<atr name="key">value</atr>`, where its start tag would not be nested beyond
    // TaggedDataReader::max_depth and no tag waits from an earlier line. `key` is the name's
    // text (letters, digits and "_-.:" only); `value` the text between the tags as signal_data
    // would get it, entities not undone, or empty where no text would be told (none, or blanks
    // only). A value whose first non-blank is "%" is not told so. Both view the line and end
    // with the call.
    // True: the receiver took the line as signal_pushing, signal_data and signal_popping would
    // have given it. False (the base): the reader tells the line by those signals (or as the
    // receiver's answers to them make it).
    virtual bool signal_attribute_line(std::string_view key, std::string_view value)
    {
        return false;
    }
    // Non-zero while the receiver collects the text of an open tag (an attribute's value): a
    // "%" where a token would begin is then text, not a comment, so that values beginning with
    // "%" are not lost with the rest of their line.
    virtual int expects_text() { return 0; }
};
