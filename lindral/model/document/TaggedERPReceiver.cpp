#include <model/document/TaggedERPReceiver.h>

#include <model/bus/Vocabulary.h>
#include <model/core/RecursiveMetaLinker.h>
#include <model/document/erpFolderObject.h>
#include <model/document/erpSessionObject.h>

#include <cstring>

namespace {

bool is_menu_or_session(const char* name)
{
    return std::strcmp(name, "MENU") == 0 || std::strcmp(name, "SESSION") == 0;
}

} // namespace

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

int TaggedERPReceiver::signal_pushing(LifeLine<TagToken> tag)
{
    const char* name = tag.get_object()->get_name();
    if (is_menu_or_session(name))
        ++tag_counter;
    if (tag_counter <= 0 || !current)
        return 0;
    if (std::strcmp(name, "MENU") == 0 || std::strcmp(name, "SESSION") == 0) {
        erpObject* object = nullptr;
        if (name[0] == 'M')
            object = new erpFolderObject();
        else
            object = new erpSessionObject();
        static_cast<void>(object->set_value(keys::server_object, sValue(1L)));
        if (current->insert(object) != 0) {
            delete object;
            return 1;
        }
        current = object;
    } else if (std::strcmp(name, "atr") == 0) {
        const char* attribute_name = tag.get_object()->get_value("name");
        attribute = attribute_name ? attribute_name : "";
    } else {
        return 1;
    }
    return 0;
}

int TaggedERPReceiver::signal_popping(LifeLine<TagToken> tag)
{
    const char* name = tag.get_object()->get_name();
    if (is_menu_or_session(name))
        ++tag_counter;
    if (tag_counter <= 0 || !current)
        return 0;
    if (is_menu_or_session(name)) {
        // The root's end closes the expanded object: nothing after it may land above.
        current = current == root ? nullptr : current->get_parent();
    } else if (std::strcmp(name, "atr") == 0) {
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
    if (attribute == "CODE")
        attribute = "id";
    else if (attribute == "DESCRIPTION")
        attribute = "description";
    std::string value = data.get_object()->get_data();
    if (value == "ghost") {
        ++ghost_counter;
        sElement* parent = current->get_parent();
        value = parent ? parent->get_value(keys::id).get_string() : "";
        value += ghost_separator;
        value += std::to_string(ghost_counter);
        static_cast<void>(current->set_value(sKey("is_ghost_menu"), sValue(1L)));
    }
    static_cast<void>(current->set_value(sKey(attribute.c_str()), sValue(value.c_str())));
    return 0;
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
