/*
 * Stands for the signed-on user and lets event handlers supply its children. The first expansion
 * publishes a request, links whatever the handlers inserted and then announces the children so
 * that nodes are made for them. Properties are filled from the stored connection settings on first
 * request.
 */
#include <document/userObject.h>

#include <document/OC_Document.h>
#include <model/bus/Vocabulary.h>
#include <model/core/Attributes.h>
#include <model/core/RecursiveMetaLinker.h>
#include <model/core/lxEvent.h>
#include <model/status/StatusPanes.h>
#include <model/text/StringIds.h>
#include <model/text/cResString.h>

#include <memory>

userObject::userObject()
{
    set_type(types::user);
}

void userObject::show_status()
{
    SetStatusPaneText(status_pane::identity, "");
    SetStatusPaneText(status_pane::company, "");
    SetStatusPaneText(status_pane::context, "");
}

int userObject::expand()
{
    if (loaded)
        return get_n_members();
    // Before the event: its handlers must see the object loaded.
    loaded = true;
    // Stays empty without a document; the event is published all the same.
    std::string options;
    if (document) {
        sElement* setting =
            document->get_settings(types::sct, {types::general, types::user_startup_options});
        options = setting->get_value(keys::user_startup_options).get_string();
    }
    auto event = std::make_unique<lxEvent>(types::insert_user_children_event);
    // Handlers compare the event's document with their own, so the stamp must name this object's
    // document and not merely the active one.
    stamp_with_own_document(event.get());
    set_attribute(event.get(), keys::user_startup_options, sValue(options.c_str()));
    publish(*event);
    event.reset();
    // Handlers must have inserted their children by the time the publishing returns: only those
    // present now are linked, each with its subtree, before their nodes are made.
    RecursiveMetaLinker linker(nullptr);
    for (int i = 0; i < get_n_members(); ++i)
        get_member(i)->apply_and_recurse(linker);
    publish_event(types::synchronize_nodes_event);
    return get_n_members();
}

sElement* userObject::get_properties()
{
    if (sElement* kept = cached_properties())
        return kept;
    // The rows are filled in once, so they show the connection as it was at the first request.
    sElement* properties = keep_properties(new sElement(types::properties));
    auto* group = new sElement(types::group);
    set_attribute(group, keys::label, sValue(cResString(string_ids::General).get_text()));
    static_cast<void>(properties->insert(group));
    sElement* connection =
        document ? document->get_settings(types::sct, {types::erp, types::TevoConnection})
                 : nullptr;
    // Each entry pairs the number of a string resource with the setting shown beside it; the rows
    // appear in this order.
    const struct
    {
        unsigned label;
        sKey key;
        bool with_description;
    } rows[] = {{1354, keys::tevo_host_name, false}, {1355, keys::tevo_user_name, true},
                {1478, keys::tevo_tse, false},       {1479, keys::tevo_tshell, false},
                {1480, keys::tevo_command, false},   {1481, keys::twc, false},
                {1273, keys::tw_version, false}};
    for (const auto& r : rows) {
        auto* row = new sElement(types::property);
        set_attribute(row, keys::label, sValue(cResString(r.label).get_text()));
        // Without a document the rows are still made, with empty values.
        const char* code = connection ? connection->get_value(r.key).get_string() : "";
        set_attribute(row, keys::code, sValue(code));
        if (r.with_description)
            set_attribute(row, keys::description, get_value(keys::description));
        static_cast<void>(group->insert(row));
    }
    return properties;
}

int userObject::insert_ordered(CoreObject* child)
{
    const int n = child->get_order();
    for (int i = 0; i < get_n_members(); ++i) {
        auto* existing = dynamic_cast<CoreObject*>(get_member(i));
        // With children of order 10, 20 and 30, a newcomer of 20 goes to index 1 and one of 40 is
        // appended. This relies on the children being in ascending order already; members that are
        // no core objects are passed over.
        if (existing && existing->get_order() >= n)
            return insert_at(child, i);
    }
    return insert(child);
}
