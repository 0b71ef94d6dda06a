#include <kesto/TagLexer.h>
#include <kesto/TagToken.h>

#include "AsciiCase.h"

#include <cstring>
#include <ostream>
#include <string>
#include <utility>

// Takes the items of one parse call into the token as tokenize finds them.
class TagToken::ItemReader : public TagItemSink
{
public:
    explicit ItemReader(TagToken& tag) : tag(tag) {}

    void separator(char c) override
    {
        bool continues = first && tag.ended_after_word;
        first = false;
        last_was_word = false;
        if (c == '/' || c == '>') {
            tag.state = complete;
        } else if (c == '=' && tag.state == after_key && !continues) {
            // A separator right after the line end follows a blank, and only the first
            // separator after a word counts, as within a line.
            tag.state = after_equals;
        }
    }
    void quoted() override { word_quoted = true; }
    void word(const std::string& text) override
    {
        first = false;
        last_was_word = true;
        const bool quoted_word = std::exchange(word_quoted, false);
        const char* word = text.c_str();
        switch (tag.state) {
        case expect_name:
            tag.name_quoted = quoted_word;
            if (word[0] == '/') {
                tag.kind = stop;
                tag.name.assign(text, 1);
            } else {
                tag.kind = start;
                tag.name = text;
            }
            tag.state = after_name;
            break;
        case after_name:
        case after_value:
            tag.pending_key = sKey(word);
            tag.state = after_key;
            break;
        case after_key:
            tag.store_pending_key(nullptr, 0);
            tag.pending_key = sKey(word);
            break;
        case after_equals:
            tag.store_pending_key(text.data(), text.size());
            tag.pending_key = sKey();
            tag.state = after_value;
            break;
        default:
            break;
        }
    }

    bool last_was_word = false;

private:
    TagToken& tag;
    bool first = true;
    bool word_quoted = false;
};

namespace {

// The bytes of names and keys that the short way takes: those that are words by themselves.
struct SimpleBytes
{
    bool simple[256] = {};
    constexpr SimpleBytes()
    {
        for (int c = 0; c < 256; ++c)
            simple[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' || c == ':';
    }
};
constexpr SimpleBytes simple_bytes;

bool is_simple(char c)
{
    return simple_bytes.simple[static_cast<unsigned char>(c)];
}

const char* skip_simple(const char* p)
{
    while (is_simple(*p))
        ++p;
    return p;
}

} // namespace

const char* TagToken::parse(const char* text)
{
    // Most tags are as the writer writes them: those are taken in one short walk, to the same
    // token the general walk below makes of them.
    if (state == expect_name && kind == unknown && !ended_after_word && n_pairs == 0 &&
        name.empty() && text[0] == '<') {
        if (const char* end = parse_written_form(text))
            return end;
    }
    // One pass: each item goes into the token as the walk finds it. The room words are made in
    // is kept from call to call (one per thread), so that a tag costs no allocation for it.
    static thread_local std::string word;
    ItemReader reader(*this);
    const char* end = tokenize(reader, word, text);
    const bool last_was_word = reader.last_was_word;
    if (*end == '/') {
        // "</>" is the stop tag without a name, not a start-and-stop tag of no name.
        kind = kind == unknown ? stop : start_and_stop;
        ++end;
    }
    if (*end == '>')
        ++end;
    // A key without "=" has no value; one whose "=" stood at the line end keeps waiting for its
    // value on the next line, but reads as valueless should the tag stop here.
    if (pending_key != sKey()) {
        store_pending_key(nullptr, 0);
        if (state != after_equals)
            pending_key = sKey();
    }
    ended_after_word = state != complete && last_was_word;
    return end;
}

const char* TagToken::parse_written_form(const char* text)
{
    // "<name>", "</name>" or "<name key="value" ...>": names and keys of simple bytes, values
    // without quote or backslash, pairs after one or more blanks, the whole tag on this line.
    // Anything else leaves the token as it was, for the general walk.
    auto other_form = [this]() -> const char* {
        kind = unknown;
        name.clear();
        n_pairs = 0;
        return nullptr;
    };
    const char* p = text + 1;
    kind = *p == '/' ? stop : start;
    if (kind == stop)
        ++p;
    const char* name_end = skip_simple(p);
    if (name_end == p)
        return other_form();
    name.assign(p, std::size_t(name_end - p));
    p = name_end;
    while (kind == start && *p == ' ') {
        while (*p == ' ')
            ++p;
        const char* key_end = skip_simple(p);
        if (key_end == p || key_end[0] != '=' || key_end[1] != '"')
            return other_form();
        const char* value = key_end + 2;
        const char* value_end = std::strpbrk(value, "\"\\");
        if (!value_end)
            return other_form();
        if (*value_end != '"')
            return other_form();
        set_pair(written_key(p, std::size_t(key_end - p)), value, std::size_t(value_end - value));
        p = value_end + 1;
    }
    if (*p != '>')
        return other_form();
    state = complete;
    return p + 1;
}

sKey TagToken::written_key(const char* text, std::size_t n)
{
    // A token is used again for tags of the same kind, which mostly have the same keys in the
    // same places: the key the room of the pair holds from an earlier tag is taken when its
    // text is the same, and the text is interned only otherwise.
    if (n_pairs < attributes.size()) {
        const sKey& earlier = attributes[n_pairs].key;
        const char* known = earlier;
        if (known && std::strncmp(known, text, n) == 0 && known[n] == '\0')
            return earlier;
    }
    key_text.assign(text, n);
    return sKey(key_text.c_str());
}

void TagToken::reset()
{
    name.clear();
    kind = unknown;
    name_quoted = false;
    n_pairs = 0;
    state = expect_name;
    code = 0;
    pending_key = sKey();
    ended_after_word = false;
}

void TagToken::store_pending_key(const char* text, std::size_t n)
{
    if (pending_key != sKey())
        set_pair(pending_key, text, n);
}

void TagToken::write(std::ostream& out)
{
    out << '<';
    if (kind == stop)
        out << '/';
    out << name;
    for (std::size_t i = 0; i < n_pairs; ++i) {
        const Pair& pair = attributes[i];
        const char* key = pair.key;
        const char* value = pair.has_value ? pair.value.c_str() : nullptr;
        out << ' ';
        if (key)
            out << key;
        // Every value is written, also one that begins with "=".
        if (value) {
            if (key)
                out << '=';
            print_quoted(out, value);
        }
    }
    if (kind == start_and_stop)
        out << '/';
    out << '>';
}

void TagToken::add_attribute(const sKey& key, const sValue& value)
{
    add_attribute(key, sValue(value));
}

void TagToken::add_attribute(const sKey& key, sValue&& value)
{
    const char* text = value.get_pointer();
    set_pair(key, text, text ? std::strlen(text) : 0);
}

void TagToken::set_pair(const sKey& key, const char* text, std::size_t n)
{
    int own = index_of(key);
    Pair* pair = nullptr;
    if (own >= 0) {
        pair = &attributes[std::size_t(own)];
    } else {
        if (n_pairs == attributes.size())
            attributes.emplace_back();
        pair = &attributes[n_pairs++];
        pair->key = key;
    }
    pair->has_value = text != nullptr;
    if (text)
        pair->value.assign(text, n);
    else
        pair->value.clear();
}

int TagToken::index_of(const sKey& key) const
{
    for (std::size_t i = 0; i < n_pairs; ++i)
        if (attributes[i].key == key)
            return int(i);
    return -1;
}

const char* TagToken::get_value(const sKey& key) const
{
    int own = index_of(key);
    if (own < 0 || !attributes[std::size_t(own)].has_value)
        return nullptr;
    return attributes[std::size_t(own)].value.c_str();
}

const char* TagToken::get_value(const char* key) const
{
    if (!key)
        return nullptr;
    // A key that was never interned is on no tag; looking it up must not intern it.
    sKey interned = sKey::keys().xlate(key, 0);
    return interned == sKey() ? nullptr : get_value(interned);
}

bool TagToken::is_opposite(const TagToken* other) const
{
    if (!other || kind == other->kind)
        return false;
    // Most stop tags spell the name as their start tag does.
    if (name == other->name || kesto_ascii::equal_ignoring_case(get_name(), other->get_name()))
        return true;
    const TagToken* stop_tag = kind == stop ? this : other;
    return stop_tag->get_name()[0] == '\0';
}
