#pragma once

#include <kesto/DataToken.h>
#include <kesto/LifeLine.h>
#include <kesto/TagToken.h>
#include <kesto/TaggedDataReader.h>

class TaggedDataReceiver;
struct XML_ParserStruct;

// A receiver that also takes each element whole, as expat hands it: ExpatFileReader then tells
// it the element and its attributes in one call in place of the tokens, which saves building a
// token per attribute. What it makes of them must be what it makes of the tokens.
class ExpatElementReceiver
{
public:
    virtual ~ExpatElementReceiver() = default;
    // The element's name and its attributes as name, value pairs in document order, ended by a
    // null; the texts live only for the call.
    virtual void element_started(const char* name, const char* const* attributes) = 0;
    virtual void element_ended(const char* name) = 0;
};

// Reads an XML file with expat and tells a receiver of the tagged-data family what it holds:
// each element as a start tag, each of its attributes as an "atr" tag (its "name" the attribute's
// name) followed by the value as text, and each end of an element as a stop tag. Character data
// between tags is not reported. Refers to its receiver; the two tokens are reused for every
// callback, so a receiver that keeps a token must copy it.
//
// Elements nest at most TaggedDataReader::max_depth deep (or less, set_max_depth), the root
// counting as the first level: the first element beyond ends the read there, is not reported,
// and is_too_deep() says so afterwards. What came before it stays with the receiver. A tree
// that deep would make the recursive walks over the objects built from it run out of stack.
// A receiver that is an ExpatElementReceiver is told the elements through that interface
// instead of the start, stop, "atr" and text tokens.
class ExpatFileReader : public TaggedDataReader
{
public:
    // The size of the blocks the file is read and parsed in.
    static constexpr int block_size = 65536;

    explicit ExpatFileReader(TaggedDataReceiver* receiver);

    // 1 when the file opened, whether or not it parsed cleanly (a parse error or an element
    // nested too deep ends the read and keeps what the receiver built); 0 when it did not open,
    // and the receiver hears nothing.
    int read(const char* path);
    // After a read that opened its file: true when the file could not be read to its end or is
    // not well-formed XML, so that the receiver heard only part of it.
    bool is_malformed() const { return malformed; }
    // The most elements open at once in the files read from now on: 1 to
    // TaggedDataReader::max_depth (a value outside is taken as the nearer end). For a receiver
    // that builds below a tree already deep, so that the whole tree stays within the limit.
    void set_max_depth(int depth);

    // What expat's callbacks work with; handed to the parser as its user data.
    struct ParseContext
    {
        TaggedDataReceiver* receiver = nullptr;   // not owned
        ExpatElementReceiver* elements = nullptr; // the receiver, when it takes whole elements
        LifeLine<TagToken> tag;
        LifeLine<DataToken> data;
        int depth = 0; // elements open
        int max_depth = TaggedDataReader::max_depth;
        XML_ParserStruct* parser = nullptr; // not owned; stopped by an element nested too deep
        bool too_deep = false;
    };

private:
    ParseContext context;
    bool malformed = false;
    LifeLine<TagToken> tag_token;   // shares its token with context.tag
    LifeLine<DataToken> data_token; // shares its token with context.data
};
