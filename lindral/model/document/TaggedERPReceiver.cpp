/*
 * Turns the parse signals of a menu file into folder and session objects below root. set_root
 * comes first, then the start signal, the tags and data, and the stop signal. Between signals,
 * current is the object being filled and attribute names the open "atr" tag, whose text becomes a
 * value of current. The new objects are linked to the metamodel together at the end.
 */
#include <model/document/TaggedERPReceiver.h>

#include <model/bus/Vocabulary.h>
#include <model/core/RecursiveMetaLinker.h>
#include <model/document/erpFolderObject.h>
#include <model/document/erpSessionObject.h>

#include <cstring>

namespace {

enum class Tag { menu, session, atr, other };

// One comparison per tag: every element and every attribute of a menu file passes here.
Tag kind_of(const char* name)
{
    // The first letter leaves one candidate, so an empty name ends in the default. Letter case
    // matters, and name must not be null.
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

} // namespace

void TaggedERPReceiver::set_root(erpObject* object)
{
    root = object;
    current = object;
    // Starting at -1 makes the outermost menu or session tag raise the counter to 0, where it is
    // ignored, because it stands for root itself.
    tag_counter = -1;
}

int TaggedERPReceiver::signal_parse_start()
{
    ghost_counter = 0;
    // Children that root already has keep their links; only those from this index on are linked at
    // the end.
    first_new_child = root ? root->get_n_members() : 0;
    return 0;
}

int TaggedERPReceiver::signal_pushing(LifeLine<TagToken> tag)
{
    const Tag kind = kind_of(tag.get_object()->get_name());
    // The counter rises on closing tags too, so it is no nesting depth. For a menu holding one
    // session it goes 0, 1 on opening and 2, 3 on closing; once above 0 it stays there for the
    // rest of the parse.
    if (kind == Tag::menu || kind == Tag::session)
        ++tag_counter;
    if (tag_counter <= 0 || !current)
        return 0;
    if (kind == Tag::menu || kind == Tag::session) {
        erpObject* object = nullptr;
        if (kind == Tag::menu)
            object = new erpFolderObject();
        else
            object = new erpSessionObject();
        static_cast<void>(object->set_value(keys::server_object, sValue(1L)));
        if (current->insert(object) != 0) {
            delete object;
            return 1;
        }
        current = object;
    } else if (kind == Tag::atr) {
        static const sKey name_key("name");
        const char* attribute_name = tag.get_object()->get_value(name_key);
        attribute = attribute_name ? attribute_name : "";
        // Interned once per attribute, not once per use.
        if (attribute == "CODE")
            attribute_key = keys::id;
        else if (attribute == "DESCRIPTION")
            attribute_key = keys::description;
        else if (!attribute.empty())
            attribute_key = sKey(attribute.c_str());
    } else {
        return 1;
    }
    return 0;
}

int TaggedERPReceiver::signal_popping(LifeLine<TagToken> tag)
{
    const Tag kind = kind_of(tag.get_object()->get_name());
    if (kind == Tag::menu || kind == Tag::session)
        ++tag_counter;
    if (tag_counter <= 0 || !current)
        return 0;
    if (kind == Tag::menu || kind == Tag::session) {
        // The root's end closes the expanded object: nothing after it may land above.
        current = current == root ? nullptr : current->get_parent();
    } else if (kind == Tag::atr) {
        // An empty name makes signal_data ignore text that stands between attributes.
        attribute.clear();
    } else {
        return 1;
    }
    return 0;
}

int TaggedERPReceiver::signal_data(LifeLine<DataToken> data)
{
    if (tag_counter <= 0 || attribute.empty() || !current)
        return 0;
    const char* value = data.get_object()->get_data();
    if (std::strcmp(value, "ghost") != 0) {
        static_cast<void>(current->set_value(attribute_key, sValue(value)));
        return 0;
    }
    // A ghost gets a made-up code from its parent's id, the separator and a running number: the
    // third ghost of a parse, under parent "A1", gets "A1", the separator and "3". The counter
    // restarts only with a new parse, so ghosts under one parent get different codes.
    ++ghost_counter;
    sElement* parent = current->get_parent();
    std::string code = parent ? parent->get_value(keys::id).get_string() : "";
    code += ghost_separator;
    code += std::to_string(ghost_counter);
    static const sKey ghost_key("is_ghost_menu");
    static_cast<void>(current->set_value(ghost_key, sValue(1L)));
    static_cast<void>(current->set_value(attribute_key, sValue(code.c_str())));
    return 0;
}

int TaggedERPReceiver::signal_parse_stop()
{
    if (!root)
        return 0;
    // One linker serves all new children: the first makes root the start parent, so its siblings
    // are looked up in root's meta element as well. Linking waits until here because it needs each
    // object's parent in place.
    RecursiveMetaLinker linker(nullptr);
    for (int i = first_new_child; i < root->get_n_members(); ++i)
        root->get_member(i)->apply_and_recurse(linker);
    return 0;
}
