/*
 * Holds the behaviour that process-browser objects share: taking in and loading children, status
 * panes, properties, roles, icons and starting. expand asks the back end and hands the result to
 * children_loaded, which drops repeats, sets loaded and announces the new children; a derived
 * class can end its own request the same way. Requests go through link(), which is null without a
 * document and is tested before use, and a result of 0 means success.
 */
#include <document/pxbObject.h>

#include <backend/lxLink_PMX.h>
#include <document/OC_Document.h>
#include <model/bus/Vocabulary.h>
#include <model/core/Attributes.h>
#include <model/core/lxEvent.h>
#include <model/core/sElementCopier.h>
#include <model/core/sValueSetter.h>
#include <model/nodes/lxNode.h>
#include <model/status/StatusPanes.h>
#include <model/text/StringIds.h>
#include <model/text/cResString.h>
#include <model/text/lxFileName.h>

#include <platform/Files.h>

#include <kesto/sElementFactory.h>

#include <cstring>
#include <memory>

namespace {

sElement* make_row(unsigned label, const std::string& code, const std::string& description)
{
    auto* row = new sElement(types::property);
    set_attribute(row, keys::label, cResString(label).get_text());
    set_attribute(row, keys::code, code);
    set_attribute(row, keys::description, description);
    return row;
}

} // namespace

pxbObject::pxbObject()
{
    order = 1;
}

int pxbObject::insert(sElement* child)
{
    // The ids can be inherited only after the insertion has succeeded, because inherit_ids looks
    // for them among the ancestors.
    const int result = CoreObject::insert(child);
    if (result == 0)
        if (auto* object = dynamic_cast<CoreObject*>(child))
            object->inherit_ids();
    return result;
}

int pxbObject::insert_at(sElement* child, int index)
{
    const int result = CoreObject::insert_at(child, index);
    if (result == 0)
        if (auto* object = dynamic_cast<CoreObject*>(child))
            object->inherit_ids();
    return result;
}

lxLink_PMX* pxbObject::link() const
{
    // The link is part of the document; callers borrow it and must not delete it.
    return document ? &document->get_pmx_link() : nullptr;
}

std::string pxbObject::dataset_text(const sKey& key) const
{
    return document ? document->get_dataset_value(key) : std::string();
}

void pxbObject::show_status()
{
    SetStatusPaneText(status_pane::company, dataset_text(keys::company) + " : " +
                                                dataset_text(keys::company_description));
    SetStatusPaneText(status_pane::context,
                      dataset_text(keys::model) + " : " + dataset_text(keys::model_description));
    std::string identity;
    // A process below another process shows its nested id: with "id" 5 and "nested.proc.id" 12 the
    // pane reads 12 there, but 5 below a role. For types other than process and role the text
    // stays empty, which clears what the previous object left in the pane.
    if (is_of_type(types::process)) {
        const sElement* parent = get_parent();
        identity = parent && parent->is_of_type(types::process)
                       ? text_of(this, keys::nested_proc_id)
                       : text_of(this, keys::id);
    } else if (is_of_type(types::role)) {
        identity = text_of(this, keys::id);
    }
    SetStatusPaneText(status_pane::identity, identity);
}

bool pxbObject::is_recently_changed()
{
    return false;
}

void pxbObject::set_main()
{
    if (!document)
        return;
    const sElement* settings = document->get_settings(types::gct, {types::pmx, types::process});
    const std::string main = text_of(settings, keys::main);
    // An empty setting and "0" both give "0"; another text, such as "1" or "yes", gives "1".
    set_attribute(this, keys::main, !main.empty() && main != "0" ? "1" : "0");
}

void pxbObject::publish_new_children()
{
    // The marks are in place before the event goes out, so its subscribers find them set.
    sValueSetter setter(keys::server_object, sValue(1));
    recurse(setter);
    publish_event(types::synchronize_nodes_event);
}

int pxbObject::expand()
{
    if (loaded)
        return get_n_members();
    // The role itself is passed to the request below, so its "main" attribute is brought up to
    // date first.
    if (is_of_type(types::role))
        set_main();
    lxLink_PMX* pmx = link();
    // Counted before the request, so that repeats are looked for only among the members it adds.
    const int before = get_n_members();
    return children_loaded(pmx ? pmx->get_pxb_nodes(this, true) : -1, before);
}

void pxbObject::drop_repeated_members(int first)
{
    // Goes backwards, so that destroying a member does not shift those still to be checked. With
    // first 2 and the ids 1, 2, 2, 3 of one type, index 3 stays, while index 2 equals the kept
    // index 1 and is destroyed. Members below first are not removed, and two equal new members are
    // both kept if no earlier one matches them.
    for (int i = get_n_members() - 1; i >= first; --i) {
        sElement* made = get_member(i);
        for (int j = 0; j < first; ++j) {
            const sElement* kept = get_member(j);
            if (kept->get_type() == made->get_type() &&
                std::strcmp(kept->get_value(keys::id).get_string(),
                            made->get_value(keys::id).get_string()) == 0) {
                // The break must follow, since made no longer exists after this call.
                static_cast<void>(destroy(made));
                break;
            }
        }
    }
}

void pxbObject::append_general_group(sElement* element)
{
    auto* group = new sElement(types::group);
    set_attribute(group, keys::label, cResString(string_ids::General).get_text());
    std::string user_description;
    // pxbFolderObject::get_properties stores this description on the root's object; before that
    // has happened the user row has none.
    if (document)
        if (auto* folder = dynamic_cast<lxNode*>(document->get_pxb_root()))
            user_description = text_of(folder->get_core_object(), keys::user_description);
    // Each code is a dataset key that the loop below turns into its value; the descriptions are
    // looked up here. The system row has no description.
    const struct
    {
        unsigned label;
        sKey code;
        std::string description;
    } rows[] = {
        {string_ids::HostName, keys::system, {}},
        {string_ids::UserName, keys::user, user_description},
        {string_ids::Company, keys::company, dataset_text(keys::company_description)},
        {string_ids::ModelLabel, keys::model, dataset_text(keys::model_description)},
        {string_ids::VersionLabel, keys::version, dataset_text(keys::version_description)},
        {string_ids::OptimizationPhase, keys::optimization_phase,
         dataset_text(keys::phase_description)},
    };
    for (const auto& row : rows)
        static_cast<void>(
            group->insert(make_row(row.label, dataset_text(row.code), row.description)));
    static_cast<void>(element->insert(group));
}

sElement* pxbObject::get_properties()
{
    if (sElement* kept = cached_properties())
        return kept;
    sElement* properties = keep_properties(new sElement(types::properties));
    if (lxLink_PMX* pmx = link())
        static_cast<void>(pmx->get_properties(this, properties));
    // Added after the request so that it follows the back end's groups, and added even when there
    // is no link.
    append_general_group(properties);
    return properties;
}

sElement* pxbObject::get_roles()
{
    // Null tells show_roles that there is nothing to show; a class with roles overrides this.
    return nullptr;
}

void pxbObject::show_roles()
{
    sElement* roles = get_roles();
    if (!roles)
        return;
    set_attribute(roles, keys::caption, text_of(this, keys::description));
    auto event = std::make_unique<sEvent>(types::view_roles);
    sElementFactory plain;
    // The event receives a copy, so the object's own roles element stays where it is and can be
    // shown again.
    sElementCopier copier(event.get(), &plain);
    roles->apply_and_recurse(copier);
    publish(*event);
}

void pxbObject::fetch_icons(sElement* object)
{
    const std::string component = text_of(object, keys::component);
    if (!object || component.empty() || !document)
        return;
    sElement* icons = document->get_settings(types::gct, {types::pmx, types::component_icons});
    // An entry under the component's name means that its icons were fetched before, and no further
    // request is made.
    if (!icons->get_value(sKey(component.c_str())).is_empty())
        return;
    const std::string folder = document->get_cache_directory("component_icons_directory");
    if (folder.empty())
        return;
    // Company "100" and component "abc" give "100_abc", which is also the value stored in the
    // settings at the end.
    const std::string base = dataset_text(keys::company) + "_" + component;
    // The company and the component come from the back end: the name stays inside the folder.
    const std::string name = SafeFileName(lxFileName(base.c_str(), "gif_file", 4).get_path());
    // The object carries the target file to get_icons, so these three attributes must be set
    // before the request.
    set_attribute(object, keys::filename, name);
    set_attribute(object, keys::directory, folder);
    set_attribute(object, keys::pathname, folder + "/" + name);
    lxLink_PMX* pmx = link();
    // Recorded only after success, so that a failed request is repeated the next time.
    if (pmx && pmx->get_icons(object) == 0)
        set_attribute(icons, sKey(component.c_str()), base);
}

bool pxbObject::start_node(sElement* object)
{
    if (!object)
        return false;
    // Such an application takes its role and process ids from the nearest process above it and the
    // support application's id from its direct parent. They have to be on the object before it is
    // passed to start_node; without a process above, the object goes out as it is.
    if (object->is_of_type(types::app_by_support_app))
        if (sElement* process = object->find_parent(types::process)) {
            set_attribute(object, keys::role_id, text_of(process, keys::role_id));
            set_attribute(object, keys::process_id, text_of(process, keys::id));
            set_attribute(object, keys::support_app_id, text_of(object->get_parent(), keys::id));
        }
    lxLink_PMX* pmx = link();
    return pmx && pmx->start_node(object) == 0;
}

int pxbObject::children_loaded(int result, int first)
{
    // Repeats are dropped first, so they are not announced. loaded is set before the event, so a
    // subscriber that calls expand gets the count at once instead of causing a second request.
    // After another result loaded is left alone, and expand can ask again.
    if (result == 0) {
        drop_repeated_members(first);
        loaded = true;
        publish_new_children();
    }
    return get_n_members();
}
