#include <kesto/TagLexer.h>
#include <kesto/TagToken.h>

#include "AsciiCase.h"

#include <cstring>
#include <ostream>
#include <string>
#include <utility>

namespace {

const char* const separators = "<=";
const char* const stops = ">/";

} // namespace

const char* TagToken::parse(const char* text)
{
    // The items of one call grow with the text: no tag is too long to read. The buffer is kept
    // from call to call (one per thread), so that a tag costs no allocation for it.
    static thread_local std::string items;
    const char* end = tokenize(items, text, separators, stops);
    bool first = true;
    bool last_was_word = false;
    for (const char* item = items.data(); *item; item += std::strlen(item) + 1) {
        bool continues = first && ended_after_word;
        first = false;
        if (item[0] == '|') {
            last_was_word = false;
            char c = item[1];
            if (c == '/' || c == '>') {
                state = complete;
            } else if (c == '=' && state == after_key && !continues) {
                // A separator right after the line end follows a blank, and only the first
                // separator after a word counts, as within a line.
                state = after_equals;
            }
            continue;
        }
        last_was_word = true;
        const char* word = item + 1;
        switch (state) {
        case expect_name:
            if (word[0] == '/') {
                kind = stop;
                name = word + 1;
            } else {
                kind = start;
                name = word;
            }
            state = after_name;
            break;
        case after_name:
        case after_value:
            pending_key = sKey(word);
            state = after_key;
            break;
        case after_key:
            store_pending_key(sValue());
            pending_key = sKey(word);
            break;
        case after_equals:
            store_pending_key(sValue(word));
            pending_key = sKey();
            state = after_value;
            break;
        default:
            break;
        }
    }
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
        store_pending_key(sValue());
        if (state != after_equals)
            pending_key = sKey();
    }
    ended_after_word = state != complete && last_was_word;
    return end;
}

void TagToken::reset()
{
    name.clear();
    kind = unknown;
    attributes.clear();
    state = expect_name;
    code = 0;
    pending_key = sKey();
    ended_after_word = false;
}

void TagToken::store_pending_key(sValue&& value)
{
    if (pending_key != sKey())
        add_attribute(pending_key, std::move(value));
}

void TagToken::write(std::ostream& out)
{
    out << '<';
    if (kind == stop)
        out << '/';
    out << name;
    for (const Pair& pair : attributes) {
        const char* key = pair.key;
        const char* value = pair.value.get_pointer();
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
    int own = index_of(key);
    if (own >= 0)
        attributes[own].value = std::move(value);
    else
        attributes.push_back(Pair{key, std::move(value)});
}

int TagToken::index_of(const sKey& key) const
{
    for (std::size_t i = 0; i < attributes.size(); ++i)
        if (attributes[i].key == key)
            return int(i);
    return -1;
}

const char* TagToken::get_value(const sKey& key) const
{
    int own = index_of(key);
    return own >= 0 ? attributes[own].value.get_pointer() : nullptr;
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
    if (kesto_ascii::equal_ignoring_case(get_name(), other->get_name()))
        return true;
    const TagToken* stop_tag = kind == stop ? this : other;
    return stop_tag->get_name()[0] == '\0';
}
