/*
 * Works out a property's id, content and core object mostly from its parent element. Linking
 * searches the children of the parent's core object, so the parent must be linked first, and a
 * failed search clears the old link. Content and opening read the linked value anew at each call.
 * The subclasses replace single steps: where the id comes from, what counts as content, or what
 * opening does.
 */
#include <model/process/lxProperty.h>

#include <model/core/Attributes.h>
#include <model/nodes/CachedCast.h>
#include <model/process/DiagramHost.h>

#include <model/bus/Vocabulary.h>
#include <model/core/CoreObject.h>

#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

namespace {

// Taken by value: a value made for the call is moved into the attribute, not copied again.
void set(sAttributes* a, const sKey& key, sValue value)
{
    set_attribute(a, key, std::move(value));
}

bool holds_number(const sValue& value)
{
    return value.is_long() || value.is_double();
}

CoreObject* parent_core_object(const sElement* element)
{
    auto* parent = class_cast<lxObject>(element->get_parent());
    return parent ? parent->get_core_object() : nullptr;
}

bool starts_with_no_case(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

} // namespace

sValue lxProperty::get_linked_value() const
{
    const sElement* parent = get_parent();
    if (!parent)
        return sValue();
    const std::string name = get_value(keys::link_name).get_string();
    return parent->get_value(sKey(name.c_str()));
}

void lxProperty::sync_in()
{
    lxObject::sync_in();
    const sElement* parent = get_parent();
    if (!parent)
        return;
    const sValue& nested = parent->get_value(keys::nested_proc_id);
    // A property made for its parent holds nothing else yet: its one attribute needs no more room.
    if (get_n_attrs() == 0)
        reserve_attrs(1);
    set_synced(this, keys::id, nested.is_empty() ? parent->get_value(keys::id) : nested);
}

bool lxProperty::has_content()
{
    if (get_linked_value().is_empty())
        return false;
    // Only a long or double can hide the property: 0 does, while 1 or a value of another kind does
    // not.
    const sValue& visible = get_value(keys::is_visible);
    return !holds_number(visible) || static_cast<double>(visible) != 0;
}

bool lxProperty::link_core_object(sElement* context)
{
    static_cast<void>(context);
    const std::string type_name = get_object_type();
    sType type(type_name.c_str());
    if (type.is_of_type(types::help))
        type = types::help;
    CoreObject* parent = parent_core_object(this);
    set_core_object(parent ? dynamic_cast<CoreObject*>(parent->get_member(0, type, 0)) : nullptr);
    return get_core_object() != nullptr;
}

void lxURL::sync_in()
{
    lxObject::sync_in();
    if (const sElement* parent = get_parent())
        set(this, keys::id, parent->get_value(keys::id));
}

void lxMultimedia::open()
{
    const std::string document = get_linked_value().get_string();
    if (!is_document(document))
        return;
    if (DiagramHost* host = diagram_host().get())
        host->open_document(document);
}

bool lxMultimedia::is_document(const std::string& text)
{
    // A path passed to the system ends at its first NUL, so the checks below would judge a shorter
    // name than the text holds.
    if (text.empty() || text.find('\0') != std::string::npos)
        return false;
    if (starts_with_no_case(text, "http://") || starts_with_no_case(text, "https://"))
        return text.find_first_of(" \t\r\n") == std::string::npos;
    if (text.find("://") != std::string::npos || text.find(':') == 0)
        return false;
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path path(text);
    if (!fs::is_regular_file(path, error))
        return false;
    const fs::perms perms = fs::status(path, error).permissions();
    if (error)
        return false;
    // One execute bit, whoever it is for, is enough to refuse: mode 0644 passes, 0654 does not.
    const fs::perms run = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    if ((perms & run) != fs::perms::none)
        return false;
    const std::string extension = path.extension().string();
    // The prefix test alone would also match ".desktops"; the size of 8 makes it an equality test
    // that ignores case.
    return !(extension.size() == 8 && starts_with_no_case(extension, ".desktop"));
}

bool lxTevoBool::has_content()
{
    // Negative odd numbers count too: -3 % 2 is -1, not 0.
    return static_cast<long>(get_linked_value()) % 2 != 0;
}

bool lxSupportApp::link_core_object(sElement* context)
{
    static_cast<void>(context);
    const std::string type_name = get_object_type();
    const sType type(type_name.c_str());
    CoreObject* parent = parent_core_object(this);
    sElement* found = nullptr;
    if (parent) {
        // Indexes count from 0, so 1 asks for the second child; where there is just one, the
        // search below takes it.
        if (type == types::support_app)
            found = parent->get_member(1, type, 0);
        if (!found)
            found = parent->get_member(0, type, 0);
    }
    set_core_object(dynamic_cast<CoreObject*>(found));
    return get_core_object() != nullptr;
}

void lxSupportApp::open()
{
    if (!get_core_object()) {
        if (CoreObject* parent = parent_core_object(this)) {
            // Expanding comes before linking, which searches the parent's children. Neither result
            // is tested, since lxObject::open also handles an object left unlinked.
            static_cast<void>(parent->expand());
            static_cast<void>(link_core_object(nullptr));
        }
    }
    lxObject::open();
}

bool lxSub_Apps::has_content()
{
    return get_member(types::sub_session) != nullptr;
}
