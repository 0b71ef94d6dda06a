/*
 * Answers five kinds of event for one document and drives the process browser's tree from them.
 * process drops the events of other documents and hands the rest on by type. A history event takes
 * the longest way: from its publisher or context path to a tree node, and from there to a display
 * event that the node or its object publishes. The tree pointer can become null, so it is tested
 * before each use, and the document is looked up again by its stamp when it is needed.
 */
#include <document/pxbController.h>

#include <document/ContextPath.h>
#include <document/OC_Document.h>
#include <document/ObjectCore.h>
#include <document/erpController.h>
#include <document/ServerObjectInserter.h>
#include <document/pxbChangeDateSetter.h>
#include <document/pxbFolderObject.h>
#include <document/pxbHelpObject.h>
#include <document/pxbProcessObject.h>
#include <document/pxbSubApplications.h>
#include <document/userObject.h>
#include <model/bus/Vocabulary.h>
#include <model/bus/sEvent.h>
#include <model/core/Attributes.h>
#include <model/core/CoreObject.h>
#include <model/core/DocumentStamper.h>
#include <model/core/ObjectContainer.h>
#include <model/core/RecursiveMetaLinker.h>
#include <model/core/lxEvent.h>
#include <model/core/sAttributeCopier.h>
#include <model/nodes/cTreeNode.h>
#include <model/nodes/lxFilter.h>
#include <model/nodes/lxNode.h>
#include <model/nodes/lxRefresher.h>
#include <model/nodes/lxTree.h>
#include <model/nodes/pxbNode.h>
#include <model/status/UserNotice.h>
#include <model/text/StringIds.h>
#include <model/text/cResString.h>

#include <platform/Files.h>

#include <cstring>
#include <memory>

namespace {

// The first work-tree node below `element`, depth first, whose "masked" is 1.
cTreeNode* find_masked(sElement* element)
{
    // A child's whole subtree is searched before its next sibling. A null element ends the loop at
    // once, so a tree without a root gives null.
    for (int i = 0; element && i < element->get_n_members(); ++i) {
        sElement* child = element->get_member(i);
        if (child->is_of_type(types::lx_node) &&
            static_cast<long>(child->get_value(keys::masked)) == 1)
            if (auto* node = dynamic_cast<cTreeNode*>(child))
                return node;
        if (cTreeNode* found = find_masked(child))
            return found;
    }
    return nullptr;
}

// Lets a work-tree node's object load its children, unless the node is expanded.
void prepare(sElement* element)
{
    if (!element->is_of_type(types::lx_node))
        return;
    auto* node = dynamic_cast<cTreeNode*>(element);
    if (!node)
        return;
    node->update(0);
    if (!node->is_expanded())
        static_cast<void>(node->on_expanding());
}

} // namespace

pxbController::pxbController(lxTree* work_tree, OC_Document* record)
    : lxSubscriber(record), tree(work_tree)
{
    // process has a branch for each of these types; a new kind of event needs a subscription here
    // as well as a branch there.
    subscribe(types::change_pxb_days_event, nullptr);
    subscribe(types::lx_history_event, nullptr);
    subscribe(types::workitems_menu_event, nullptr);
    subscribe(types::insert_user_children_event, nullptr);
    subscribe(types::set_filter_event, nullptr);
}

Service<pxbController::ListRefresher>& pxbController::list_refresher()
{
    // A static local is built on first use, so the list pane can install its refresher without
    // depending on the initialisation order of globals.
    static Service<ListRefresher> refresher;
    return refresher;
}

OC_Document* pxbController::own_document() const
{
    return ObjectCore::exists() ? ObjectCore::instance().find_document_by_stamp(context.get())
                                : nullptr;
}

void pxbController::process(sEvent& event)
{
    if (!is_same_document(&event))
        return;
    if (event.is_of_type(types::change_pxb_days_event)) {
        if (sElement* root = tree ? tree->get_root() : nullptr) {
            pxbChangeDateSetter setter(types::process_node);
            root->recurse(setter);
        }
    } else if (event.is_of_type(types::workitems_menu_event)) {
        cTreeNode* selected = tree ? tree->get_selected_node() : nullptr;
        if (!selected)
            return;
        // Both commands arrive here as subtypes of the menu event; another menu event has no
        // effect.
        if (event.is_of_type(types::collapse_all_event))
            selected->collapse_all();
        else if (event.is_of_type(types::expand_all_event))
            selected->expand_all();
    } else if (event.is_of_type(types::set_filter_event)) {
        OC_Document* document = own_document();
        const char* key = event.get_value(keys::filtered).get_string();
        if (document && tree && *key)
            static_cast<void>(document->get_filter()->toggle(tree, sKey(key)));
        // The list is refreshed even when the key was empty and no filter was toggled.
        if (const ListRefresher& refresh = list_refresher().get())
            refresh();
    } else if (event.is_of_type(types::insert_user_children_event)) {
        insert_browser_root(event);
    } else if (event.is_of_type(types::lx_history_event)) {
        open_history(event);
    }
}

void pxbController::insert_browser_root(sEvent& event)
{
    OC_Document* document = own_document();
    // The options are searched for "PB" at any position. A document that already has a browser
    // root keeps it.
    if (!std::strstr(event.get_value(keys::user_startup_options).get_string(), "PB") ||
        (document && document->get_pxb_root()))
        return;
    auto* user = dynamic_cast<userObject*>(event.getPublisher());
    // The new folder goes below the publisher, which must therefore be the user object. The test
    // for an existing folder keeps a repeated event from adding a second one.
    if (!user || user->get_member(types::pxb_folder))
        return;
    auto* folder = insert_server_object<pxbFolderObject>(*user, types::pxb_folder,
                                                         [](pxbFolderObject&) {});
    if (!folder)
        return;
    RecursiveMetaLinker linker(nullptr);
    user->recurse(linker);
    folder->sync_in();
}

void pxbController::open_history(sEvent& event)
{
    sPublisher* publisher = event.getPublisher();
    const bool from_refresher = dynamic_cast<lxRefresher*>(publisher) != nullptr;
    const erpController::ListRowTest& is_list_row = erpController::list_row_test().get();
    // Only an interactive event may select or show a node. Events from a refresher or a list row
    // do not count as interactive; while no row test is installed, no publisher is taken for a
    // list row.
    const bool interactive = !from_refresher && !(is_list_row && is_list_row(publisher));
    auto* source_object = dynamic_cast<pxbObject*>(publisher);
    pxbNode* source_node = source_object ? nullptr : dynamic_cast<pxbNode*>(publisher);

    sElement* context = event.get_member(types::context);
    // There are two lookups by path. This one accepts any lxNode and decides whether the item
    // still exists; the later one wants a pxbNode. If the path leads to a node of another kind,
    // the event is left alone without a notice to the user.
    cTreeNode* check = source_node;
    if (!check && context && tree) {
        cTreeNode* found = tree->find_node_by_path(context);
        if (dynamic_cast<lxNode*>(found))
            check = found;
    }
    if (!check) {
        // A refresher's event for an item that has gone passes silently; for other publishers the
        // user is told.
        if (!from_refresher)
            notify_user(cResString(string_ids::TreeItemGone).get_text());
        return;
    }
    pxbNode* node = source_node;
    if (!node && context && tree)
        node = dynamic_cast<pxbNode*>(tree->find_node_by_path(context));
    if (!node)
        return;
    // Brings the node into view for an interactive event, except when the node itself published
    // it.
    const auto show_node = [&] {
        if (interactive && !source_node) {
            open_path(context);
            node->show();
        }
    };
    OC_Document* document = own_document();
    sElement* objects = document ? document->get_container() : nullptr;

    auto* process_node = dynamic_cast<pxbProcess*>(node);
    if (event.is_of_type(types::view_process) && process_node) {
        // The former process must lose its mask before the new one gets it, because find_masked
        // returns just the first masked node. When the same process is opened again, its mask is
        // left in place.
        cTreeNode* masked = tree ? find_masked(tree->get_root()) : nullptr;
        if (masked && masked != node) {
            masked->set_masked(false);
            masked->update(0);
        }
        if (interactive && !node->is_expanded()) {
            open_path(context);
            node->show();
        }
        show_in_process_view(*process_node, interactive);
        // An object and a process node that publish this have fetched the diagram already
        // (the object's activation, the node's open): it is fetched once.
        auto* process = dynamic_cast<pxbProcessObject*>(node->get_core_object());
        if (!source_object && !source_node && process)
            static_cast<void>(process->fetch_diagram());
        // The copy is retyped and published, so the received event keeps its own type. The pointer
        // owns the copy and frees it after publish has returned.
        std::unique_ptr<sElement> copy(lxEvent::create_from(&event));
        if (auto* shown = dynamic_cast<sEvent*>(copy.get())) {
            shown->set_type(types::show_process);
            const sAttributes* object = node->get_core_object();
            set_attribute(shown, keys::pathname,
                          object ? object->get_value(keys::pathname) : sValue(""));
            node->publish(*shown);
        }
    } else if (event.is_of_type(types::view_subapps)) {
        // The list object is the publisher of the display event, so without it nothing is shown
        // and the tree stays as it is.
        auto* list = dynamic_cast<pxbSubApplications*>(resolve_context(objects, context));
        if (!list)
            return;
        show_node();
        lxEvent shown(types::show_subapps);
        DocumentStamper::stamp_with(document, &shown);
        list->publish(shown);
    } else if (event.is_of_type(types::view_help_event)) {
        auto* help = dynamic_cast<pxbHelpObject*>(source_object);
        if (!help)
            help = dynamic_cast<pxbHelpObject*>(resolve_context(objects, context));
        if (!help)
            return;
        // A help object that publishes this from its activation has tried to fetch the text
        // already; one found through the context has not.
        if (!source_object)
            static_cast<void>(help->fetch_help_text());
        show_node();
        const std::string path = help->get_value(keys::pathname).get_string();
        // The result of the fetch is not looked at above; a text that could not be had shows here
        // as an empty path or an absent file, and no display event follows.
        if (path.empty() || !FileExists(path))
            return;
        // The path is set on the received event first, because the loop below copies that event's
        // attributes into the new one.
        static_cast<void>(event.set_value(keys::pathname, sValue(path.c_str())));
        lxEvent shown(types::show_help_event);
        sAttributeCopier copier(&shown);
        event.loop(copier);
        help->publish(shown);
    } else {
        show_node();
    }
}

void pxbController::show_in_process_view(pxbProcess& node, bool select)
{
    node.set_masked(true);
    // The record of the node's object keeps the last process shown as the only child of its
    // gct/process_view.
    std::unique_ptr<sElement> shown(node.make_activation_element());
    auto* object = dynamic_cast<CoreObject*>(node.get_core_object());
    OC_Document* record = object ? object->get_document() : nullptr;
    sElement* setting = record ? record->get_settings(types::gct, {types::process_view}) : nullptr;
    if (setting && shown) {
        if (setting->get_n_members() > 0)
            static_cast<void>(setting->destroy(setting->get_member(0)));
        // A result of 0 means that the setting has taken the element, so the pointer must let go
        // of it. After a failure the pointer still owns the element and frees it.
        if (setting->insert(shown.get()) == 0)
            static_cast<void>(shown.release());
    }
    if (select)
        static_cast<void>(node.select());
    node.update(0);
}

void pxbController::open_path(sElement* context)
{
    sElement* current = tree ? tree->get_root() : nullptr;
    sElement* level = context;
    // Follows the context from first child to first child, one tree level for each. A node must be
    // prepared before its step is sought, since its children may not be loaded until then. For a
    // path of three levels, the loop prepares the root and the first two nodes found, and the call
    // after it prepares the third. A step that is not found leaves current null and ends the walk.
    while (current && level) {
        prepare(current);
        sType type(level->get_value(keys::node_type).get_string());
        // The subtypes of help_node are reduced to help_node itself before the step is sought.
        if (type.is_of_type(types::help_node))
            type = types::help_node;
        current = find_path_step(current, type, level);
        level = level->get_n_members() > 0 ? level->get_member(0) : nullptr;
    }
    if (current)
        prepare(current);
}
