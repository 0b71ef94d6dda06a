#include <document/TaggedERPReceiver.h>

#include <document/erpFolderObject.h>
#include <document/erpSessionObject.h>
#include <model/bus/Vocabulary.h>
#include <model/core/Attributes.h>
#include <model/core/RecursiveMetaLinker.h>

#include <cstddef>
#include <cstring>
#include <type_traits>

namespace {

// Whether the text is the word, compared byte by byte up to the first that differs: the names
// and values here are short and mostly differ from the words at their first byte.
template <std::size_t N> bool is_word(const char* text, const char (&word)[N])
{
    for (std::size_t i = 0; i < N; ++i)
        if (text[i] != word[i])
            return false;
    return true;
}

} // namespace

// One comparison per tag: every element and every attribute of a menu file passes here.
// The objects this receiver makes take their attributes without the change hook
// (set_new_value): that holds only while no class of theirs overrides it.
template <class Object>
constexpr bool hook_allows_all =
    std::is_same_v<decltype(&Object::signal_attribute_change),
                   int (sAttributes::*)(const sAttribute*, sChangeCode::mode, const sValue*)>;
static_assert(hook_allows_all<erpFolderObject> && hook_allows_all<erpSessionObject>);

TaggedERPReceiver::Tag TaggedERPReceiver::kind_of(const char* name)
{
    if (is_word(name, "MENU"))
        return Tag::menu;
    if (is_word(name, "SESSION"))
        return Tag::session;
    return is_word(name, "atr") ? Tag::atr : Tag::other;
}

void TaggedERPReceiver::set_root(erpObject* object)
{
    root = object;
    current = object;
    tag_counter = -1;
    definitions.clear();
}

int TaggedERPReceiver::signal_parse_start()
{
    ghost_counter = 0;
    return 0;
}

bool TaggedERPReceiver::counted_only(Tag kind, int& answer)
{
    const bool menu_or_session = kind == Tag::menu || kind == Tag::session;
    if (menu_or_session)
        ++tag_counter;
    const bool outside = tag_counter <= 0 || !current;
    answer = outside ? 0 : 1;
    return outside || !menu_or_session;
}

int TaggedERPReceiver::start(Tag kind, int n_attributes, bool bare)
{
    int answer = 0;
    if (counted_only(kind, answer))
        return answer;
    erpObject* object = nullptr;
    if (kind == Tag::menu)
        object = new erpFolderObject();
    else
        object = new erpSessionObject();
    if (n_attributes > 0)
        object->reserve_attrs(n_attributes);
    if (!bare)
        static_cast<void>(object->set_new_value(keys::server_object, sValue(1L)));
    // The definition the object will fall back on, from its parent's: the parent is linked
    // only when it ends.
    sElement* parent_definition =
        current == root ? root->get_post_fallback() : definitions.back();
    sElement* definition = RecursiveMetaLinker::definition_of(
        object->get_type(), current->get_type(), parent_definition);
    if (current->insert(object) != 0) {
        delete object;
        return 1;
    }
    definitions.push(definition);
    current = object;
    return 0;
}

int TaggedERPReceiver::stop(Tag kind)
{
    int answer = 0;
    if (counted_only(kind, answer))
        return answer;
    // The root's end closes the expanded object: nothing after it may land above. An object
    // made here has all its children now.
    if (current == root) {
        current = nullptr;
        return 0;
    }
    // Its attributes are all stored now: linked only after them, so that none of them was
    // stored against its definition.
    current->set_post_fallback(definitions.pop());
    current->fit_members();
    current = current->get_parent();
    return 0;
}

sKey TaggedERPReceiver::key_of(const char* name, bool& repeatable)
{
    repeatable = false;
    if (is_word(name, "CODE"))
        return keys::id;
    if (is_word(name, "DESCRIPTION"))
        return keys::description;
    for (const OtherKey& other : other_keys)
        if (other.name[0] == name[0] && std::strcmp(other.name.c_str(), name) == 0) {
            repeatable = other.repeatable;
            return other.key;
        }
    const sKey key(name);
    repeatable = key == keys::id || key == keys::description || key == keys::server_object ||
                 key == keys::is_ghost_menu;
    other_keys.push_back({name, key, repeatable});
    return key;
}

void TaggedERPReceiver::store(const sKey& key, const char* value)
{
    if (!is_word(value, "ghost")) {
        // An object made by this read is seen by nobody else until the read ends, and its
        // class's hook allows every change; the expanded object is the caller's.
        if (current != root)
            static_cast<void>(current->set_new_value(key, sValue(value)));
        else
            set_attribute(current, key, sValue(value));
        return;
    }
    ++ghost_counter;
    sElement* parent = current->get_parent();
    std::string code = parent ? parent->get_value(keys::id).get_string() : "";
    code += ghost_separator;
    code += std::to_string(ghost_counter);
    set_attribute(current, keys::is_ghost_menu, sValue(1L));
    set_attribute(current, key, sValue(code.c_str()));
}

bool TaggedERPReceiver::append_all(const char* const* attributes, int n)
{
    constexpr int most = 8;
    if (n + 1 > most)
        return false;
    sKey keys_made[most];
    sValue values[most];
    keys_made[0] = keys::server_object;
    values[0] = sValue(1L);
    // expat hands no name twice, and two names other than the repeatable ones never come to
    // one key: then every key is new to the object.
    for (int i = 0; i < n; ++i) {
        const char* name = attributes[2 * i];
        bool repeatable = false;
        if (name[0] == '\0')
            return false;
        keys_made[i + 1] = key_of(name, repeatable);
        if (repeatable)
            return false;
        const char* value = attributes[2 * i + 1];
        values[i + 1] = texts.make(value, std::strlen(value));
    }
    // Made by this read and not linked yet: it has no fallback sets.
    current->append_new(keys_made, values, n + 1);
    return true;
}

int TaggedERPReceiver::signal_pushing(const LifeLine<TagToken>& tag)
{
    const Tag kind = kind_of(tag.get_object()->get_name());
    if (kind != Tag::atr)
        return start(kind, 0);
    if (tag_counter <= 0 || !current)
        return 0;
    const char* attribute_name = tag.get_object()->get_value(keys::name);
    attribute = attribute_name ? attribute_name : "";
    if (!attribute.empty()) {
        bool repeatable = false;
        attribute_key = key_of(attribute.c_str(), repeatable);
    }
    return 0;
}

int TaggedERPReceiver::signal_popping(const LifeLine<TagToken>& tag)
{
    const Tag kind = kind_of(tag.get_object()->get_name());
    if (kind != Tag::atr)
        return stop(kind);
    if (tag_counter <= 0 || !current)
        return 0;
    attribute.clear();
    return 0;
}

int TaggedERPReceiver::signal_data(const LifeLine<DataToken>& data)
{
    if (tag_counter <= 0 || attribute.empty() || !current)
        return 0;
    store(attribute_key, data.get_object()->get_data());
    return 0;
}

void TaggedERPReceiver::element_started(const char* name, const char* const* attributes)
{
    // An element named "atr" names no attribute here: its own attributes follow as usual.
    const Tag kind = kind_of(name);
    if (kind != Tag::atr) {
        // The object takes "server_object", each attribute and, for a "ghost" value, the
        // ghost mark: its list is made that size at once.
        int n_attributes = 0;
        int n_ghosts = 0;
        for (const char* const* a = attributes; a && a[0]; a += 2) {
            ++n_attributes;
            n_ghosts += is_word(a[1], "ghost");
        }
        const sElement* parent = current;
        static_cast<void>(start(kind, 1 + n_attributes + n_ghosts, true));
        if (current != parent) {
            if (n_ghosts == 0 && append_all(attributes, n_attributes))
                return;
            static_cast<void>(current->set_new_value(keys::server_object, sValue(1L)));
        }
    }
    if (tag_counter <= 0 || !current)
        return;
    for (const char* const* a = attributes; a && a[0]; a += 2)
        if (a[0][0] != '\0') {
            bool repeatable = false;
            store(key_of(a[0], repeatable), a[1]);
        }
}

void TaggedERPReceiver::element_ended(const char* name)
{
    const Tag kind = kind_of(name);
    if (kind != Tag::atr)
        static_cast<void>(stop(kind));
}

int TaggedERPReceiver::signal_parse_stop()
{
    // The objects still open, after a parse error or an element nested too deep, are linked
    // now; every other object made by this read was linked when it ended.
    for (sElement* open = current; !definitions.empty(); open = open->get_parent())
        open->set_post_fallback(definitions.pop());
    return 0;
}
