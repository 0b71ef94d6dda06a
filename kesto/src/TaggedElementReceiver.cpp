#include <kesto/TaggedElementReceiver.h>

#include <kesto/TagLexer.h>
#include <kesto/sAttribute.h>
#include <kesto/sElement.h>
#include <kesto/sElementFactory.h>
#include <kesto/sValue.h>
#include <kesto/sValueTexts.h>

#include "ByteSearch.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <typeinfo>
#include <vector>

namespace {

TranslationTable make_default_translations()
{
    TranslationTable table;
    (void)table.add("amp", "&");
    (void)table.add("lt", "<");
    (void)table.add("gt", ">");
    (void)table.add("quot", "\"");
    (void)table.add("apos", "'");
    return table;
}

// The number of elements in e's subtree, e included, counted no further than limit: the count
// must cost no more than what it guards. Walks without recursion, as the subtree may be deep.
long count_up_to(const sElement* e, long limit)
{
    long n = 0;
    std::vector<const sElement*> todo{e};
    while (!todo.empty() && n < limit) {
        const sElement* next = todo.back();
        todo.pop_back();
        ++n;
        for (int i = next->get_n_members() - 1; i >= 0; --i)
            todo.push_back(next->get_member(i));
    }
    return n;
}

// The bit of a key in a set of 64 (keys are interned: their address tells them apart).
std::uint64_t key_bit(const sKey& key)
{
    const auto address = reinterpret_cast<std::uintptr_t>(static_cast<sString*>(key));
    return std::uint64_t(1) << ((address >> 4 ^ address >> 10) & 63);
}

} // namespace

TranslationTable TaggedElementReceiver::default_translations = make_default_translations();

TaggedElementReceiver::TaggedElementReceiver() = default;

TaggedElementReceiver::TaggedElementReceiver(sElementFactory* factory, sElement* repository,
                                             sElement* container, reader_mode mode,
                                             XMLTranslationTable* translations)
    : repository(repository), container(container), factory(factory), translations(translations),
      mode(mode)
{
}

TaggedElementReceiver::~TaggedElementReceiver()
{
    delete attribute;
    unwind();
    if (owns_repository)
        delete repository;
}

void TaggedElementReceiver::set_factory(sElementFactory* f)
{
    factory = f;
    atr_is_attribute = f && f->is_attribute("atr");
}

void TaggedElementReceiver::set_repository(sElement* r)
{
    if (r == repository)
        return;
    if (owns_repository)
        delete repository;
    owns_repository = 0;
    repository = r;
}

int TaggedElementReceiver::signal_parse_start()
{
    if (!factory)
        return 1;
    atr_is_attribute = factory->is_attribute("atr");
    gathers_runs = typeid(*this) == typeid(TaggedElementReceiver);
    n_run = 0;
    known_keys.fill(KnownKey());
    known_types.fill(KnownType());
    attribute_counts.fill(AttributeCount());
    if (!repository) {
        repository = new sElement(sType("CookieJar"));
        owns_repository = 1;
    }
    delete attribute;
    attribute = nullptr;
    unwind();
    stack.empty();
    stack.append(container ? container : repository);
    held = HeldKeys();
    // A repository the receiver made dies with it: a container must not keep falling back on it.
    if (container && container != repository && !container->get_post_fallback() && !owns_repository)
        container->set_post_fallback(repository);
    text.clear();
    has_text = false;
    value_texts = std::make_unique<sValueTexts>();
    line = 0;
    bytes = 0;
    n_made = 0;
    parse_stop = 0;
    n_rejected = 0;
    incomplete = false;
    return 0;
}

int TaggedElementReceiver::signal_parse_stop()
{
    place_run();
    gathers_runs = false;
    value_texts.reset();
    if (attribute) {
        // Its stop tag never came: its text may be cut.
        delete attribute;
        attribute = nullptr;
        incomplete = true;
    }
    if (stack.get_count() > 1) {
        incomplete = true;
        unwind();
    }
    if (parse_stop)
        return parse_stop;
    if (incomplete)
        return read_incomplete;
    if (n_rejected)
        return read_rejected;
    return read_done;
}

int TaggedElementReceiver::signal_incoming(const char* text_line)
{
    return signal_line(text_line, std::strlen(text_line));
}

int TaggedElementReceiver::signal_line(const char*, std::size_t size)
{
    ++line;
    bytes += long(size) + 1;
    return parse_stop ? 1 : 0;
}

inline bool TaggedElementReceiver::holds_type(std::size_t slot, const char* name,
                                              std::size_t n) const
{
    const KnownType& known = known_types[slot];
    return known.text && known.size == n && same_bytes(known.text, name, n);
}

int TaggedElementReceiver::signal_pushing(const LifeLine<TagToken>& tag)
{
    place_run();
    TagToken* t = tag.get_object();
    // Tags inside an attribute's text open nothing: the attribute waits for its own stop tag.
    // Nor does anything open once the read has been stopped.
    if (!t || attribute || !factory || stack.get_count() == 0 || parse_stop)
        return 1;
    const char* name = t->get_name();
    const std::size_t size = t->get_name_size();
    const std::size_t slot = type_slot_of(name, size);
    // A name whose type this read has learnt was an element's name to the factory then.
    const bool known = holds_type(slot, name, size);
    if (!known) {
        if (factory->is_attribute(name))
            return open_attribute(t) ? 0 : 1;
        if (!factory->is_element(name))
            return 1;
    }
    // A name the writer would not write as it stands (a quoted string in it, or what an
    // unclosed quote swallowed) is not the name that was meant: the element and all after it
    // would be read wrong, and written back so. The read stops here. A name whose type this
    // read has learnt passed that test when the type was learnt.
    if (t->is_name_quoted() || (!known && !is_tag_name(name))) {
        parse_stop = read_stopped;
        return 1;
    }
    return open_element(t, slot, known);
}

bool TaggedElementReceiver::open_attribute(TagToken* tag)
{
    sAttribute* made = factory->create_attribute(tag->get_name());
    if (!made)
        return false;
    if (const char* key = tag->get_value(name_key))
        made->set_key(key);
    if (const char* view = tag->get_value(view_key))
        made->set_view(std::strtol(view, nullptr, 10));
    if (const char* alias = tag->get_value(alias_key))
        made->set_alias(sKey(alias));
    if (const char* type = tag->get_value(type_key))
        made->set_type(sType(type));
    attribute = made;
    text.clear();
    has_text = false;
    return true;
}

std::size_t TaggedElementReceiver::type_slot_of(const char* name, std::size_t n) const
{
    // Names are short: a few of their bytes and their length make the slot.
    if (n == 0)
        return 0;
    const auto byte = [name](std::size_t i) {
        return std::size_t(static_cast<unsigned char>(name[i]));
    };
    return (n * 131 + byte(0) * 31 + byte(n / 2) * 7 + byte(n - 1) * 1031 + byte((n - 1) / 3)) %
           known_types.size();
}

sType TaggedElementReceiver::type_named(const char* name, std::size_t slot, bool known)
{
    KnownType& entry = known_types[slot];
    if (known)
        return entry.type;
    entry.type = sType(name);
    entry.text = entry.type;
    entry.size = std::strlen(entry.text);
    return entry.type;
}

int TaggedElementReceiver::open_element(TagToken* tag, std::size_t type_slot, bool type_known)
{
    const sType type = type_named(tag->get_name(), type_slot, type_known);
    sElement* here = current();
    if (mode == 0) {
        if (sElement* existing = here->get_member(0, type, 1)) {
            stack.append(existing);
            held = HeldKeys();
            return 0;
        }
    }
    if (const char* isa = tag->has_pairs() ? tag->get_value(isa_key) : nullptr)
        (void)sElement::register_type(type, sType(isa));
    sElement* def = locate_default(type);
    const long room = element_room();
    // The element and, in mode 0, the copy of its default's structure.
    if (room < 1 || (def && mode == 0 && count_up_to(def, room + 1) > room)) {
        parse_stop = read_incomplete;
        return 1;
    }
    sElement* made =
        def ? factory->create_element(type, def, mode == 0) : factory->create_element(type);
    if (!made)
        return 1;
    n_made += made->get_n_members() ? count_up_to(made, room + 1) : 1;
    const AttributeCount& known = attribute_count_of(type);
    if (known.type == static_cast<const sTypeInfo*>(type) && known.count > made->get_n_attrs())
        made->reserve_attrs(std::min(known.count, most_attributes_reserved));
    stack.append(made);
    held = HeldKeys();
    if (here->insert(made) != 0) {
        refused.append(made);
        ++n_rejected;
        return 0;
    }
    if (refused.get_count() == 0)
        signal_start_creation(made);
    return 0;
}

TaggedElementReceiver::AttributeCount& TaggedElementReceiver::attribute_count_of(const sType& type)
{
    const auto address = reinterpret_cast<std::uintptr_t>(static_cast<const sTypeInfo*>(type));
    return attribute_counts[(address >> 4 ^ address >> 10) % attribute_counts.size()];
}

long TaggedElementReceiver::element_room() const
{
    return element_allowance + elements_per_byte * bytes - n_made;
}

sElement* TaggedElementReceiver::locate_default(const sType& type)
{
    sElement* here = current();
    if (mode != 0) {
        sElement* defaults = here ? here->get_post_fallback() : repository;
        return defaults ? defaults->get_member(0, type, 1) : nullptr;
    }
    for (sElement* e = here; e; e = e->get_parent())
        if (sElement* found = e->get_member(0, type, 1))
            return found;
    return nullptr;
}

int TaggedElementReceiver::signal_data(const LifeLine<DataToken>& token)
{
    if (!attribute)
        return 0;
    // The lines of a value spread over several lines are joined with CR LF.
    if (has_text && text_line != line)
        text += "\r\n";
    const char* data = token.get_object()->get_data();
    if (std::strchr(data, '&'))
        translate_into(text, data, translations ? *translations : default_translations);
    else
        text += data;
    has_text = true;
    text_line = line;
    return 0;
}

int TaggedElementReceiver::signal_popping(const LifeLine<TagToken>& tag)
{
    place_run();
    if (attribute)
        close_attribute();
    else
        close_element(true);
    return 0;
}

int TaggedElementReceiver::signal_dropping(const LifeLine<TagToken>& open,
                                           const LifeLine<TagToken>& stop)
{
    place_run();
    // An attribute abandoned by an outer stop tag keeps the text read so far, as the abandoned
    // elements keep what they got.
    if (attribute)
        close_attribute();
    else
        close_element(false);
    return 0;
}

int TaggedElementReceiver::signal_ignoring(const LifeLine<TagToken>& stop)
{
    if (strictness)
        return 0;
    parse_stop = read_stopped;
    return 1;
}

bool TaggedElementReceiver::signal_attribute_line(std::string_view key, std::string_view value)
{
    // The states in which signal_pushing would not open an attribute for the tag. While a run
    // waits nothing but its own lines has come since it began (see joins_run), and of those
    // states only a stop tag closing nothing may have changed since.
    if (n_run > 0 ? parse_stop != 0
                  : attribute || !factory || stack.get_count() == 0 || parse_stop ||
                        !atr_is_attribute)
        return false;
    // As open_attribute, signal_data and close_attribute make it: the key from the name pair,
    // the text with its entities undone, no view, alias or type.
    const sKey k = key_of(key);
    sValue v = line_value(value);
    if (joins_run(k)) {
        run_keys[std::size_t(n_run)] = k;
        run_values[std::size_t(n_run)] = std::move(v);
        ++n_run;
        return true;
    }
    place_run();
    place_attribute(new sAttribute(k, std::move(v)));
    return true;
}

inline sValue TaggedElementReceiver::line_value(std::string_view value)
{
    if (!find_byte(value.data(), value.data() + value.size(), '&')) {
        // No text is the empty text, not nil.
        return value_of(value.empty() ? "" : value.data(), value.size());
    }
    translated.clear();
    translate_into(translated, value, translations ? *translations : default_translations);
    return value_of(translated.data(), translated.size());
}

inline bool TaggedElementReceiver::joins_run(const sKey& key)
{
    if (n_run == 0) {
        if (!gathers_runs || stack.get_count() <= 1)
            return false;
        const sElement* here = current();
        // As place_attribute's plain append would take it: a list beyond the size that finds its
        // keys through an index searches it.
        if (here->get_n_attrs() > sAttributes::indexed_size)
            return false;
        // While a run waits its element is as held noted it, the run's keys among its bits.
        note_held(here);
        if (!held.plain || has_fallbacks(here))
            return false;
    } else if (held.count + n_run > sAttributes::indexed_size) {
        // Nothing but the run's own lines comes between a run's start and its placing, and they
        // change no element: the element, its fallbacks and its count are those noted when the
        // run began. The run's attributes count as held.
        return false;
    }
    const std::uint64_t bit = key_bit(key);
    if ((held.bits & bit) != 0)
        return false;
    assert(n_run < longest_run && "a run ends before a plain append would search");
    held.bits |= bit;
    return true;
}

inline void TaggedElementReceiver::place_run()
{
    if (n_run > 0)
        place_run_now();
}

void TaggedElementReceiver::place_run_now()
{
    sElement* here = current();
    // The values are taken over: their slots are left nil for the next run.
    here->append_absent(run_keys.data(), run_values.data(), n_run);
    n_run = 0;
    held.count = here->get_n_attrs();
    held.key_changes = here->key_changes;
}

// In line where an attribute line is read: the call would cost as much as the copy.
#if defined(__GNUC__)
[[gnu::always_inline]]
#endif
inline sValue TaggedElementReceiver::value_of(const char* text, std::size_t size)
{
    if (!value_texts) [[unlikely]]
        make_value_texts();
    return value_texts->make(text, size);
}

// Apart from value_of: a read makes its texts at its start, and value_of then takes no more
// than the few registers of a copy.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
void TaggedElementReceiver::make_value_texts()
{
    value_texts = std::make_unique<sValueTexts>();
}

namespace {

// The longest key whose bytes key_words holds whole.
constexpr std::size_t word_key_size = 16;

// A key of up to 16 bytes as two words that hold all its bytes (loads that overlap where it is
// shorter than the words): with its length, equal words are equal texts. Nothing is read beyond
// the text.
#if defined(__GNUC__)
[[gnu::always_inline]]
#endif
inline void key_words(const char* p, std::size_t n, std::uint64_t (&words)[2])
{
    if (n >= 8) {
        std::memcpy(&words[0], p, 8);
        std::memcpy(&words[1], p + n - 8, 8);
    } else if (n >= 4) {
        std::uint32_t first;
        std::uint32_t last;
        std::memcpy(&first, p, 4);
        std::memcpy(&last, p + n - 4, 4);
        words[0] = first | std::uint64_t(last) << 32;
        words[1] = 0;
    } else {
        std::uint64_t word = 0;
        for (std::size_t i = 0; i < n; ++i)
            word |= std::uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
        words[0] = word;
        words[1] = 0;
    }
}

} // namespace

// In line where an attribute line is read, as value_of.
#if defined(__GNUC__)
[[gnu::always_inline]]
#endif
inline sKey TaggedElementReceiver::key_of(std::string_view text)
{
    const std::size_t n = text.size();
    // Each key has two slots, side by side: a few keys of a file always share one.
    if (n <= word_key_size) {
        std::uint64_t words[2];
        key_words(text.data(), n, words);
        // The top bits of a product depend on every bit of the word.
        const std::uint64_t mixed =
            ((words[0] ^ n) * 0x9E3779B97F4A7C15u) ^ (words[1] * 0xC2B2AE3D27D4EB4Fu);
        const std::size_t slot = std::size_t(mixed >> 54) % known_keys.size();
        const auto same = [&words, n](const KnownKey& known) {
            return known.text && known.size == n && known.words[0] == words[0] &&
                   known.words[1] == words[1];
        };
        if (same(known_keys[slot]))
            return known_keys[slot].key;
        if (same(known_keys[slot ^ 1]))
            return known_keys[slot ^ 1].key;
        return learn_key(slot, text);
    }
    // Longer keys are rare: a slot by their length and a few bytes, compared in full.
    const auto byte = [&text](std::size_t i) {
        return std::size_t(static_cast<unsigned char>(text[i]));
    };
    const std::size_t slot =
        (n * 131 + byte(0) * 31 + byte(n / 2) * 7 + byte(n - 1) * 1031) % known_keys.size();
    const auto same = [&text, n](const KnownKey& known) {
        return known.text && known.size == n && std::memcmp(known.text, text.data(), n) == 0;
    };
    if (same(known_keys[slot]))
        return known_keys[slot].key;
    if (same(known_keys[slot ^ 1]))
        return known_keys[slot ^ 1].key;
    return learn_key(slot, text);
}

// Apart from key_of, which then takes no more than a few registers.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
sKey TaggedElementReceiver::learn_key(std::size_t slot, std::string_view text)
{
    // The new key takes its first slot, the key there moves to the other and the one there goes:
    // the two keys last learnt of a pair of slots stay.
    KnownKey& first = known_keys[slot];
    if (first.text)
        known_keys[slot ^ 1] = first;
    key_text.assign(text);
    first.key = sKey(key_text.c_str());
    first.text = first.key;
    first.size = text.size();
    if (first.size <= word_key_size)
        key_words(first.text, first.size, first.words);
    else
        first.words[0] = first.words[1] = 0;
    return first.key;
}

void TaggedElementReceiver::close_attribute()
{
    sAttribute* a = attribute;
    attribute = nullptr;
    a->set_value(value_of(text.data(), text.size())); // the one copy: the value is moved in
    text.clear();
    has_text = false;
    place_attribute(a);
}

inline void TaggedElementReceiver::note_held(const sElement* e)
{
    if (held.element != e || held.count != e->get_n_attrs() || held.key_changes != e->key_changes)
        learn_held(e);
}

inline bool TaggedElementReceiver::has_fallbacks(const sElement* e) const
{
    if (held.plain)
        return e->get_pre_fallback() || e->get_post_fallback();
    return e->get_pre_attribs() || e->get_post_attribs() || e->get_post_attribs2();
}

void TaggedElementReceiver::place_attribute(sAttribute* a)
{
    if (stack.get_count() <= 1) {
        // Outside any element: read and discarded.
        delete a;
        return;
    }
    sElement* here = current();
    note_held(here);
    // A key the own search below does not find is one add need not search for again.
    bool absent = false;
    if (a->get_view() == 0) {
        // An element without fallback sets, as most elements read are, finds deeply what it
        // holds itself: the own list is searched without the guards of a deep lookup.
        const bool alone = !has_fallbacks(here);
        const std::uint64_t bit = key_bit(a->get_key());
        if (alone && !may_hold(here, bit)) {
            if (held.plain && !a->get_group()) {
                // Nobody to ask, nothing to search: the attribute goes to the end of the list.
                here->append_absent(*a);
                held.bits |= bit;
                held.count = here->get_n_attrs();
                held.key_changes = here->key_changes;
                return;
            }
            absent = true;
        } else if (const sAttribute* known = here->find(a->get_key(), alone ? 0 : 1)) {
            a->set_view(known->get_view());
            a->set_type(known->get_type());
        } else {
            absent = alone;
        }
    }
    if (absent)
        here->add_absent(*a);
    else
        here->add(*a);
    if (a->get_group() != here) {
        delete a;
        ++n_rejected;
        return;
    }
    if (held.element == here && held.count + 1 == here->get_n_attrs() &&
        held.key_changes + 1 == here->key_changes) {
        held.bits |= key_bit(a->get_key());
        held.count = here->get_n_attrs();
        held.key_changes = here->key_changes;
    }
}

void TaggedElementReceiver::learn_held(const sElement* e)
{
    if (held.element != e)
        held.plain = typeid(*e) == typeid(sElement);
    const int count = e->get_n_attrs();
    held.bits = 0;
    if (count <= sAttributes::indexed_size)
        for (int i = 0; i < count; ++i)
            held.bits |= key_bit(e->get_attr(i)->get_key());
    held.element = e;
    held.count = count;
    held.key_changes = e->key_changes;
}

bool TaggedElementReceiver::may_hold(const sElement* e, std::uint64_t bit) const
{
    return e->get_n_attrs() > sAttributes::indexed_size || (held.bits & bit) != 0;
}

void TaggedElementReceiver::close_element(bool stopped)
{
    // The bottom entry is where the read goes, not an element a tag opened.
    if (stack.get_count() <= 1)
        return;
    sElement* e = current();
    // The top of the stack: the stack keeps its room for the next element.
    stack.drop_last();
    held = HeldKeys();
    if (is_refused(e)) {
        refused.remove(e);
        return;
    }
    if (refused.get_count() == 0) {
        if (stopped)
            signal_stop_creation(e);
        e->signal_post_read();
    }
    // Read whole, and synchronised with what it was read with: most elements keep the
    // attributes they hold now, and a tree read holds many small lists. The next element of the
    // type takes room for as many at once, so that its own synchronising does not outgrow it.
    AttributeCount& known = attribute_count_of(e->get_type());
    known.type = e->get_type();
    known.count = e->get_n_attrs();
    e->fit_attrs();
}

void TaggedElementReceiver::unwind()
{
    while (stack.get_count() > 1) {
        sElement* e = current();
        stack.remove(e);
        if (is_refused(e))
            refused.remove(e);
    }
}
