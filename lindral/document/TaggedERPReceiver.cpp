#include <document/TaggedERPReceiver.h>

#include <document/erpFolderObject.h>
#include <document/erpSessionObject.h>
#include <model/bus/Vocabulary.h>
#include <model/core/Attributes.h>
#include <model/core/RecursiveMetaLinker.h>

#include <cstring>
#include <type_traits>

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
    switch (name[0]) {
    case 'M':
        return std::strcmp(name, "MENU") == 0 ? Tag::menu : Tag::other;
    case 'S':
        return std::strcmp(name, "SESSION") == 0 ? Tag::session : Tag::other;
    case 'a':
        return std::strcmp(name, "atr") == 0 ? Tag::atr : Tag::other;
    default:
        return Tag::other;
    }
}

void TaggedERPReceiver::set_root(erpObject* object)
{
    root = object;
    current = object;
    tag_counter = -1;
}

int TaggedERPReceiver::signal_parse_start()
{
    ghost_counter = 0;
    first_new_child = root ? root->get_n_members() : 0;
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

int TaggedERPReceiver::start(Tag kind, int n_attributes)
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
    static_cast<void>(object->set_new_value(keys::server_object, sValue(1L)));
    if (current->insert(object) != 0) {
        delete object;
        return 1;
    }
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
    current->fit_members();
    current = current->get_parent();
    return 0;
}

sKey TaggedERPReceiver::key_of(const char* name)
{
    if (name[0] == 'C' && std::strcmp(name, "CODE") == 0)
        return keys::id;
    if (name[0] == 'D' && std::strcmp(name, "DESCRIPTION") == 0)
        return keys::description;
    for (const auto& [text, key] : other_keys)
        if (text[0] == name[0] && std::strcmp(text.c_str(), name) == 0)
            return key;
    other_keys.emplace_back(name, sKey(name));
    return other_keys.back().second;
}

void TaggedERPReceiver::store(const sKey& key, const char* value)
{
    if (value[0] != 'g' || std::strcmp(value, "ghost") != 0) {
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
    static const sKey ghost_key("is_ghost_menu");
    set_attribute(current, ghost_key, sValue(1L));
    set_attribute(current, key, sValue(code.c_str()));
}

int TaggedERPReceiver::signal_pushing(const LifeLine<TagToken>& tag)
{
    const Tag kind = kind_of(tag.get_object()->get_name());
    if (kind != Tag::atr)
        return start(kind, 0);
    if (tag_counter <= 0 || !current)
        return 0;
    static const sKey name_key("name");
    const char* attribute_name = tag.get_object()->get_value(name_key);
    attribute = attribute_name ? attribute_name : "";
    if (!attribute.empty())
        attribute_key = key_of(attribute.c_str());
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
        int n = 1;
        for (const char* const* a = attributes; a && a[0]; a += 2)
            n += 1 + (a[1][0] == 'g' && std::strcmp(a[1], "ghost") == 0);
        static_cast<void>(start(kind, n));
    }
    for (const char* const* a = attributes; a && a[0]; a += 2)
        if (tag_counter > 0 && current && a[0][0] != '\0')
            store(key_of(a[0]), a[1]);
}

void TaggedERPReceiver::element_ended(const char* name)
{
    const Tag kind = kind_of(name);
    if (kind != Tag::atr)
        static_cast<void>(stop(kind));
}

int TaggedERPReceiver::signal_parse_stop()
{
    if (!root)
        return 0;
    RecursiveMetaLinker linker(nullptr);
    for (int i = first_new_child; i < root->get_n_members(); ++i)
        root->get_member(i)->apply_and_recurse(linker);
    return 0;
}
