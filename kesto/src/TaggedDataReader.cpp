#include <kesto/TaggedDataReader.h>

#include <kesto/DataToken.h>
#include <kesto/TagLexer.h>
#include <kesto/TaggedDataReceiver.h>

#include "AsciiSpace.h"
#include "ByteSearch.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

namespace {

// The bytes of the keys the writer writes bare, by byte; a key of any other byte is quoted or
// escaped.
constexpr std::array<bool, 256> key_bytes = [] {
    std::array<bool, 256> bare{};
    for (int c = 0; c < 256; ++c)
        bare[std::size_t(c)] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                               (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' ||
                               c == ':';
    return bare;
}();

bool is_key_byte(char c)
{
    return key_bytes[static_cast<unsigned char>(c)];
}

// skip_ws within [p, end): a line's indentation, spaces eight at a time.
const char* skip_indentation(const char* p, const char* end)
{
    constexpr std::uint64_t spaces = 0x2020202020202020u;
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if (const std::uint64_t differ = word ^ spaces) {
            // The first byte that is no space, in the order of the bytes in memory.
            if constexpr (std::endian::native == std::endian::little)
                p += std::countr_zero(differ) / 8;
            else
                p += std::countl_zero(differ) / 8;
            break;
        }
        p += 8;
    }
    while (p < end && kesto_ascii::is_space(*p))
        ++p;
    return p;
}

} // namespace

TaggedDataReader::~TaggedDataReader()
{
    clear();
}

void TaggedDataReader::clear()
{
    tags.clear();
    n_open = 0;
    pending_tag = false;
    too_deep = false;
}

TagToken* TaggedDataReader::get_token(int i) const
{
    return i >= 0 && i < get_n_tokens() ? tags[std::size_t(i)].get_object() : nullptr;
}

int TaggedDataReader::feed(const char* line)
{
    return feed(line, line ? std::strlen(line) : 0);
}

int TaggedDataReader::feed(const char* line, std::size_t size)
{
    if (!receiver || !line || too_deep)
        return 1;
    if (receiver->signal_line(line, size))
        return 1;
    if (!pending_tag) {
        // Blanks alone tell nothing, and most lines of a settings file are one attribute each:
        // those go to the receiver whole.
        const char* text = skip_indentation(line, line + size);
        if (text == line + size)
            return 0;
        if (n_open < std::size_t(max_depth) && take_attribute_line(text, line + size))
            return 0;
        if (n_open > 0 && take_stop_line(text, line + size))
            return 0;
        int result = 0;
        if (take_start_line(text, line + size, result))
            return result;
    }
    // A text keeps its leading blanks: the walk starts at the line's start.
    const char* p = line;
    bool in_tag = pending_tag;
    for (;;) {
        if (in_tag) {
            TagToken* t = tags[n_open].get_object();
            p = t->parse(p);
            if (!t->is_complete()) {
                pending_tag = true;
                return 0;
            }
            pending_tag = false;
            int result = handle_tag(n_open);
            if (result)
                return result;
        }
        const char* start = skip_ws(p);
        if (*start == '\0')
            return 0;
        if (*start == '<') {
            fresh_tag();
            p = start;
            in_tag = true;
            continue;
        }
        in_tag = false;
        // Inside a value a "%" is the value's own text; elsewhere it starts a comment.
        if (*start == '%' && !receiver->expects_text())
            return 0;
        // The text keeps its leading blanks. The spare token is used in place; one the receiver
        // kept a handle on stays with the receiver as it was.
        if (!spare_text.get_object())
            spare_text.set_object(new DataToken());
        p = spare_text.get_object()->parse(p);
        (void)receiver->signal_data(spare_text);
        if (spare_text.get_object() && spare_text.get_object()->get_refcount() != 1)
            spare_text.set_object(nullptr);
    }
}

bool TaggedDataReader::take_attribute_line(const char* text, const char* end)
{
    // `<atr name="key">value</atr>` and nothing but blanks around it. Anything else (another
    // order or spacing inside the tags, a quoted key, a case the writer does not write, more
    // on the line, a tag that goes on to the next line) takes the general walk.
    static constexpr char opening[] = "<atr name=\"";
    static constexpr char closing[] = "</atr>";
    constexpr std::size_t opening_size = sizeof opening - 1;
    constexpr std::size_t closing_size = sizeof closing - 1;
    const char* p = text;
    // The opening, a key of one byte at least, its quote and ">", the closing.
    if (std::size_t(end - p) < opening_size + 3 + closing_size ||
        std::memcmp(p, opening, opening_size) != 0)
        return false;
    p += opening_size;
    const char* key = p;
    while (is_key_byte(*p))
        ++p;
    // The line's NUL stops the key at the latest, and p[1] is then still within the text.
    if (p == key || p[0] != '"' || p[1] != '>')
        return false;
    const std::string_view key_text(key, std::size_t(p - key));
    const char* value = p + 2;
    const char* tail = end;
    while (tail > value && kesto_ascii::is_space(tail[-1]))
        --tail;
    // The closing ends the line, and the value holds no other tag.
    if (std::size_t(tail - value) < closing_size ||
        std::memcmp(tail - closing_size, closing, closing_size) != 0)
        return false;
    const char* value_end = tail - closing_size;
    if (find_byte(value, value_end, '<'))
        return false;
    // Blanks alone are no text; a "%" where the text would begin is a comment or text, as the
    // receiver wants it after the start tag: that one goes the general way.
    const char* first = value;
    while (first < value_end && kesto_ascii::is_space(*first))
        ++first;
    if (first < value_end && *first == '%')
        return false;
    const std::string_view value_text =
        first == value_end ? std::string_view()
                           : std::string_view(value, std::size_t(value_end - value));
    return receiver->signal_attribute_line(key_text, value_text);
}

namespace {

// The length of the tag name at `name` when the line holds nothing after it but its ">" and
// blanks up to `end`; 0 when it holds more, or no name.
std::size_t bare_tag_name(const char* name, const char* end)
{
    const char* p = name;
    while (is_key_byte(*p))
        ++p;
    // The line's NUL stops the name at the latest.
    if (p == name || *p != '>')
        return 0;
    for (const char* q = p + 1; q < end; ++q)
        if (!kesto_ascii::is_space(*q))
            return 0;
    return std::size_t(p - name);
}

} // namespace

bool TaggedDataReader::take_stop_line(const char* text, const char* end)
{
    // `</name>` spelt as the innermost open tag was, and nothing but blanks after it: that tag
    // closes as the general walk would close it, without a token read for the stop tag. Any
    // other stop tag (another name or spelling, a pair in it, more on the line) takes that walk.
    if (end - text < 4 || text[0] != '<' || text[1] != '/')
        return false;
    const char* name = text + 2;
    const std::size_t n = bare_tag_name(name, end);
    if (n == 0)
        return false;
    const TagToken* top = tags[n_open - 1].get_object();
    if (top->get_name_size() != n || !same_bytes(top->get_name(), name, n))
        return false;
    --n_open;
    if (top->get_code() == 0)
        (void)receiver->signal_popping(tags[n_open]);
    recycle(n_open);
    return true;
}

bool TaggedDataReader::take_start_line(const char* text, const char* end, int& result)
{
    // `<name>` and nothing but blanks after it: the token the general walk reads of it, made
    // without the walk. Any other start tag (pairs in it, another spelling, more on the line)
    // takes that walk.
    if (end - text < 3 || text[0] != '<')
        return false;
    const char* name = text + 1;
    const std::size_t n = bare_tag_name(name, end);
    if (n == 0)
        return false;
    fresh_tag();
    tags[n_open].get_object()->set_start_tag(name, n);
    result = handle_tag(n_open);
    return true;
}

void TaggedDataReader::fresh_tag()
{
    if (tags.size() == n_open)
        tags.emplace_back();
    LifeLine<TagToken>& slot = tags[n_open];
    if (!slot.get_object())
        slot.set_object(new TagToken());
}

void TaggedDataReader::recycle(std::size_t slot)
{
    LifeLine<TagToken>& tag = tags[slot];
    TagToken* t = tag.get_object();
    // Only a token nobody else holds: a receiver that kept a handle keeps its tag as it was.
    if (t && t->get_refcount() == 1)
        t->reset();
    else
        tag.set_object(nullptr);
}

int TaggedDataReader::handle_tag(std::size_t slot)
{
    LifeLine<TagToken>& tag = tags[slot];
    TagToken* t = tag.get_object();
    int result = 0;
    if (t->is_meta_tag()) {
        // Opens and closes nothing.
    } else if ((t->is_start_tag() || t->is_start_and_stop_tag()) && get_n_tokens() >= max_depth) {
        // Checked before the receiver hears of the tag: nothing is opened beyond the limit, and
        // what was read stays with the receiver.
        too_deep = true;
        result = 1;
    } else if (t->is_start_and_stop_tag()) {
        if (receiver->signal_pushing(tag) == 0)
            (void)receiver->signal_popping(tag);
    } else if (t->is_start_tag()) {
        t->set_code(receiver->signal_pushing(tag));
        // The slot becomes the top of the stack, the token staying where it was read.
        ++n_open;
        return 0;
    } else if (t->is_stop_tag()) {
        result = handle_stop_tag(slot);
    }
    // "<>" has neither name nor kind: it opens and closes nothing.
    recycle(slot);
    return result;
}

int TaggedDataReader::handle_stop_tag(std::size_t slot)
{
    const LifeLine<TagToken>& stop = tags[slot];
    int match = -1;
    if (strictness <= 0) {
        if (n_open > 0 && tags[n_open - 1].get_object()->is_opposite(stop.get_object()))
            match = get_n_tokens() - 1;
    } else {
        for (int i = get_n_tokens() - 1; i >= 0 && match < 0; --i)
            if (tags[std::size_t(i)].get_object()->is_opposite(stop.get_object()))
                match = i;
    }
    if (match < 0)
        return receiver->signal_ignoring(stop);
    // Each tag leaves the stack before the receiver hears of it; its slot keeps the emptied
    // token for a later tag.
    while (get_n_tokens() > match + 1) {
        --n_open;
        if (tags[n_open].get_object()->get_code() == 0)
            (void)receiver->signal_dropping(tags[n_open], stop);
        recycle(n_open);
    }
    --n_open;
    if (tags[n_open].get_object()->get_code() == 0)
        (void)receiver->signal_popping(tags[n_open]);
    recycle(n_open);
    return 0;
}
