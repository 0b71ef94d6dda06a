/*
 * Rebuilds parts of a document's work tree and then puts the user's view back. A request enters at
 * process, which freezes drawing and notes the selection path; reload_subtree records the expanded
 * nodes, destroys the old children and expands the new ones that match. Matching goes by type, id
 * and level, not by pointer, since the old nodes are gone by then. After a document was opened the
 * start-up options are applied first, which may add or remove roots, and the records come from the
 * saved settings instead.
 */
#include <model/nodes/lxRefresher.h>

#include <model/bus/Vocabulary.h>
#include <model/bus/sEvent.h>
#include <model/core/Attributes.h>
#include <model/core/CoreObject.h>
#include <model/core/DocumentCore.h>
#include <model/core/RecursiveMetaLinker.h>
#include <model/core/lxEvent.h>
#include <model/nodes/cTree.h>
#include <model/nodes/lxNode.h>
#include <model/nodes/lxRefresherHost.h>
#include <model/nodes/lxTree.h>
#include <model/text/StringIds.h>
#include <model/text/cResString.h>

#include <platform/Prompt.h>

#include <kesto/sElementFunction.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

Service<lxRefresherHost*>& refresher_host()
{
    static Service<lxRefresherHost*> service;
    return service;
}

namespace {

using Records = std::vector<std::unique_ptr<sElement>>;

// A plain element with the type and "id" of `element` and the level given.
std::unique_ptr<sElement> record_of(const sElement* element, int level)
{
    auto record = std::make_unique<sElement>(element->get_type());
    set_attribute(record.get(), keys::id, element->get_value(keys::id));
    set_attribute(record.get(), keys::level, sValue(level));
    return record;
}

bool same_node(const sElement* record, const sElement* element)
{
    return record->get_type() == element->get_type() &&
           record->get_value(keys::id) == element->get_value(keys::id);
}

// Records every element whose "expanded" reads as a number other than 0.
class ExpandedStateDetector : public sElementFunction
{
public:
    ExpandedStateDetector(Records& records, int level_offset)
        : records(records), level_offset(level_offset)
    {
    }
    int test(sElement* element) override
    {
        return static_cast<int>(element->get_value(keys::expanded)) != 0;
    }
    void process(sElement* element) override
    {
        // Stores the level the element has in the work tree: a saved element at level 6 of the
        // settings, with an offset of -3, is recorded at level 3, where NodeExpander looks for its
        // counterpart.
        records.push_back(record_of(element, element->get_level() + level_offset));
    }

private:
    Records& records;
    int level_offset;
};

// Expands the recorded nodes and finds the deepest element of the selection path on the way.
// Expanding loads the children, which the traversal visits next, so a recorded chain reopens.
class NodeExpander : public sElementFunction
{
public:
    NodeExpander(const Records& records, const Records& selection_path)
        : records(records), selection_path(selection_path)
    {
    }
    // Does two jobs for an element: it compares it with the selection path, and it answers 1 when
    // a record of the same level, type and id exists, so that process expands it. An element that
    // was selected but not expanded is thus found as well.
    int test(sElement* element) override
    {
        const int level = element->get_level();
        // A path of four entries allows levels 0 to 3, and an entry can be null where the
        // remembered chain of parents ended early. Asking for a deeper level than the last match
        // keeps the first match of a level.
        if (level > found_level && level < static_cast<int>(selection_path.size()) &&
            selection_path[level] && same_node(selection_path[level].get(), element)) {
            found = element;
            found_level = level;
        }
        for (const auto& record : records)
            if (static_cast<int>(record->get_value(keys::level)) == level &&
                same_node(record.get(), element))
                return 1;
        return 0;
    }
    void process(sElement* element) override
    {
        if (auto* node = dynamic_cast<cTreeNode*>(element))
            static_cast<void>(node->expand());
    }
    sElement* get_found() const { return found; }

private:
    const Records& records;
    const Records& selection_path;
    sElement* found = nullptr;
    int found_level = -1;
};

// Destroys the members of each element it reaches, the last first.
class ElementDestroyer : public sElementFunction
{
public:
    void process(sElement* element) override
    {
        for (int i = element->get_n_members() - 1; i >= 0; --i)
            static_cast<void>(element->destroy(element->get_member(i)));
    }
};

// Deletes the cached menu file of each element; a file that is not there is no error.
class erpCacheRemover : public sElementFunction
{
public:
    explicit erpCacheRemover(std::string folder) : folder(std::move(folder)) {}
    int test(sElement*) override { return 1; }
    void process(sElement* element) override
    {
        const char* id = element->get_value(keys::id).get_string();
        if (folder.empty() || !*id)
            return;
        std::error_code ignored;
        std::filesystem::remove(folder + "/" + id + ".txt", ignored);
    }

private:
    std::string folder;
};

CoreObject* object_of(sElement* node)
{
    auto* lx = dynamic_cast<lxNode*>(node);
    return lx ? lx->get_core() : nullptr;
}

// The first "%s" of the text replaced by the list.
std::string with_list(const char* text, const std::string& list)
{
    std::string out(text);
    const std::size_t at = out.find("%s");
    if (at != std::string::npos)
        out.replace(at, 2, list);
    return out;
}

void show_notice(const std::string& text)
{
    static_cast<void>(Prompt::Message("", text, Prompt::Icon::warning).DoModal());
}

bool is_selected(const sElement* element)
{
    return static_cast<long>(element->get_value(keys::selected)) == 1;
}

// The member whose "selected" is 1, searched from the last member backwards, each member before
// its subtree; null when none.
sElement* find_selected(sElement* element)
{
    for (int i = element->get_n_members() - 1; i >= 0; --i) {
        sElement* member = element->get_member(i);
        if (is_selected(member))
            return member;
        if (sElement* found = find_selected(member))
            return found;
    }
    return nullptr;
}

bool has(const std::string& options, const char* part)
{
    return options.find(part) != std::string::npos;
}

} // namespace

lxRefresher::lxRefresher(OC_Document* document) : lxSubscriber(document), document(document)
{
    // The refresh kinds are based on "refresh_event" in the metamodel, so this one subscription
    // hears each of them once; subscribing to them as well would deliver each twice.
    subscribe(types::refresh_event, nullptr);
    // These are the options the next opening compares with. Without a host, a document or a stored
    // element they stay empty, and each part the user's fresh options name then counts as newly
    // granted.
    if (lxRefresherHost* installed = refresher_host().get(); installed && document)
        if (sElement* stored = installed->get_settings(document, types::sct,
                                                       {types::general, types::user_startup_options}))
            current_options = stored->get_value(keys::user_startup_options).get_string();
}

lxRefresher::~lxRefresher() = default;

void lxRefresher::attach_document(OC_Document* record)
{
    document = record;
    DocumentCore* core = document_core().get();
    user_node = core ? core->get_user_node(record) : nullptr;
    pxb_folder_node = core ? core->get_pxb_root(record) : nullptr;
    erp_root_node = core ? core->get_erp_root(record) : nullptr;
}

void lxRefresher::forget_tree()
{
    user_node = nullptr;
    pxb_folder_node = nullptr;
    erp_root_node = nullptr;
}

void lxRefresher::stamp(sElement* event) const
{
    set_attribute(event, keys::stamp, context->get_value(keys::stamp));
}

lxTree* lxRefresher::get_tree() const
{
    auto* node = dynamic_cast<cTreeNode*>(user_node);
    return node ? dynamic_cast<lxTree*>(node->get_tree()) : nullptr;
}

void lxRefresher::process(sEvent& event)
{
    // Fetched anew for each request. The helpers below use host without testing it, so they rely
    // on being reached through here.
    host = refresher_host().get();
    if (!host || !document || !is_same_document(&event))
        return;
    // Offline nothing can be reloaded, and the options in force stay: the roots and the stored
    // options are left as they are until the back end can be asked again.
    if (host->get_connection_state(document) == 0)
        return;

    // No early return may stand between this call and its counterpart at the end: the panes would
    // stay frozen, and the records and path of this request would mix with those of the next.
    host->freeze_redraw(document, true);
    new_options = current_options;
    if (event.is_of_type(types::refresh_just_opened_doc_event)) {
        restore_user();
        restore_saved_state();
    } else {
        lxTree* tree = get_tree();
        // The path must be taken before the selection moves. A reload does not destroy the user
        // node, so the selection waits there, off the nodes about to die; reselect_outside_reload
        // later reads a selection still on it as the sign that no re-expansion found the old one.
        remember_path(tree ? tree->get_selected_node() : nullptr, 0);
        if (tree)
            tree->select_node(dynamic_cast<cTreeNode*>(user_node));
        if (event.is_of_type(types::refresh_all_event))
            reload_all();
        else if (event.is_of_type(types::refresh_pxb_event))
            reload_pxb(true);
        else if (event.is_of_type(types::refresh_erp_event))
            reload_erp(true);
    }
    current_options = new_options;
    expanded_records.clear();
    selection_path.clear();
    host->freeze_redraw(document, false);
}

void lxRefresher::remember_path(sElement* node, int level_offset)
{
    if (!node)
        return;
    // For a node at level 6 and an offset of -3, top is 3: the path gets four entries, filled from
    // the node at index 3 up to its third ancestor at index 0. Ancestors above that are left out.
    const int top = node->get_level() + level_offset;
    if (top < 0)
        return;
    selection_path.clear();
    selection_path.resize(static_cast<std::size_t>(top) + 1);
    sElement* element = node;
    for (int level = top; level >= 0 && element; --level, element = element->get_parent())
        selection_path[level] = record_of(element, level);
}

void lxRefresher::reload_all()
{
    host->clear_query_cache(document);
    reload_pxb(false);
    reload_erp(false);
    reannounce_selection();
}

void lxRefresher::reload_pxb(bool alone)
{
    if (!pxb_folder_node)
        return;
    if (alone)
        host->clear_query_cache(document);
    reset_component_icons();
    reload_subtree(pxb_folder_node, string_ids::ProcessBrowserDescription);
    restore_process_view();
    if (alone)
        reannounce_selection();
}

void lxRefresher::reload_erp(bool alone)
{
    if (!erp_root_node)
        return;
    reload_subtree(erp_root_node, string_ids::ErpRootDescription);
    if (alone)
        reannounce_selection();
}

void lxRefresher::reannounce_selection()
{
    reselect_outside_reload();
    lxTree* tree = get_tree();
    // The node is passed as its own previous one: the selection may be the same as before, but the
    // node has to handle it again after the reload.
    if (cTreeNode* selected = tree ? tree->get_selected_node() : nullptr)
        static_cast<void>(selected->on_sel_changed(selected));
}

// A selection that lay outside the reloaded parts was found by none of their re-expansions: its
// nodes were left as they were, so the remembered path leads to it again from the tree's root.
void lxRefresher::reselect_outside_reload()
{
    lxTree* tree = get_tree();
    // A path of fewer than two entries names nothing below the tree's root, and a selection that
    // has already left the user node was set by reexpand, so it must not be overridden.
    if (!tree || selection_path.size() < 2 ||
        tree->get_selected_node() != dynamic_cast<cTreeNode*>(user_node))
        return;
    sElement* element = tree->get_root();
    cTreeNode* deepest = nullptr;
    // Descends one level per step by type and id. If the path has entries for levels 1 to 4 and
    // nothing matches at level 3, element becomes null, the loop ends and the node of level 2 is
    // selected, provided it is visible; invisible nodes are passed through but not chosen.
    for (std::size_t level = 1; element && level < selection_path.size(); ++level) {
        const sElement* step = selection_path[level].get();
        sElement* next = nullptr;
        for (int i = 0; step && !next && i < element->get_n_members(); ++i)
            if (same_node(step, element->get_member(i)))
                next = element->get_member(i);
        element = next;
        if (auto* node = dynamic_cast<cTreeNode*>(element); node && node->is_visible())
            deepest = node;
    }
    if (deepest)
        tree->select_node(deepest);
}

void lxRefresher::reset_component_icons()
{
    sElement* icons = host->get_settings(document, types::gct, {types::pmx, types::component_icons});
    sElement* parent = icons ? icons->get_parent() : nullptr;
    if (!parent)
        return;
    const int at = [&] {
        for (int i = 0; i < parent->get_n_members(); ++i)
            if (parent->get_member(i) == icons)
                return i;
        return parent->get_n_members();
    }();
    // The empty element keeps the type: the icons are looked up by it, and an untyped one
    // would never be found again and pile up in the saved settings.
    const sType type = icons->get_type();
    static_cast<void>(parent->destroy(icons));
    static_cast<void>(parent->insert_at(new sElement(type), at));
}

// The order of the steps matters. The cache files are found by the ids of the nodes and the
// records are read from their expanded state, so both traversals run while the old children still
// exist. Then the children of the object and those of the node are destroyed separately; the root
// itself stays, so the pointer kept to it remains valid. Only after that can reexpand work on
// newly loaded children.
void lxRefresher::reload_subtree(sElement* root, unsigned label)
{
    CoreObject* object = object_of(root);
    if (object)
        object->set_loaded(false);
    if (root->is_of_type(types::erp_node)) {
        erpCacheRemover remover(host->get_cache_directory(document, keys::erp_nodes_directory));
        root->apply_and_recurse(remover);
    }
    ExpandedStateDetector detector(expanded_records, 0);
    root->apply_and_recurse(detector);
    ElementDestroyer destroyer;
    if (object)
        object->apply(destroyer);
    root->apply(destroyer);
    host->forget_list_element(document);

    reexpand(root);

    if (object)
        object->drop_properties();
    set_attribute(root, keys::description, sValue(cResString(label).get_text()));
    if (auto* node = dynamic_cast<cTreeNode*>(root)) {
        node->set_was_expanded(false);
        node->set_changed();
        node->update(0);
    }
}

void lxRefresher::reexpand(sElement* from)
{
    if (!from)
        return;
    NodeExpander expander(expanded_records, selection_path);
    from->apply_and_recurse(expander);
    lxTree* tree = get_tree();
    // Selects once, after the traversal, and takes the deepest match: when only the first three
    // levels of a longer path came back, the node at the third is selected in place of the lost
    // one.
    if (auto* found = dynamic_cast<cTreeNode*>(expander.get_found()); found && tree)
        tree->select_node(found);
}

void lxRefresher::restore_user()
{
    const std::string id = host->get_user_id(document);
    std::string name = host->get_user_display_name(document, id);
    if (name.empty() && !fallback_made) {
        name = id;
        fallback_made = true;
    }
    if (user_node) {
        set_attribute(user_node, keys::description, sValue(name.c_str()));
        if (auto* node = dynamic_cast<cTreeNode*>(user_node)) {
            node->set_text(name);
            node->set_changed();
            node->update(0);
        }
    }
    // current_options keeps the old options until the end of process, because apply_options needs
    // both sets to tell what was withdrawn and what was granted.
    new_options = host->get_startup_options(document);
    apply_options(true);
}

void lxRefresher::apply_options(bool with_messages)
{
    if (sElement* stored = host->get_settings(document, types::sct,
                                              {types::general, types::user_startup_options}))
        set_attribute(stored, keys::user_startup_options, sValue(new_options.c_str()));

    const std::string erp_item =
        std::string("\t - ") + cResString(string_ids::ErpRootDescription).get_text() + "\n";
    const std::string pxb_item =
        std::string("\t - ") + cResString(string_ids::ProcessBrowserDescription).get_text() + "\n";

    // With "MB PB" in force and "PB" as the new options, erp_removed alone is true and nothing
    // counts as added. With empty options in force and "MB PB" new, nothing is removed and both
    // parts are added.
    const bool erp_removed = has(current_options, "MB") && !has(new_options, "MB");
    const bool pxb_removed = has(current_options, "PB") && !has(new_options, "PB");
    if ((erp_removed || pxb_removed) && with_messages)
        show_notice(with_list(cResString(string_ids::ComponentsWithdrawn).get_text(),
                              (erp_removed ? erp_item : "") + (pxb_removed ? pxb_item : "")));
    if (erp_removed)
        remove_root(erp_root_node);
    if (pxb_removed)
        remove_root(pxb_folder_node);

    const bool erp_added = !has(current_options, "MB") && has(new_options, "MB");
    const bool pxb_added = !has(current_options, "PB") && has(new_options, "PB");
    if (!erp_added && !pxb_added)
        return;
    if (with_messages)
        show_notice(with_list(cResString(string_ids::ComponentsGranted).get_text(),
                              (erp_added ? erp_item : "") + (pxb_added ? pxb_item : "")));
    CoreObject* user = object_of(user_node);
    if (!user)
        return;
    {
        lxEvent insert(types::insert_user_children_event);
        stamp(&insert);
        static_cast<void>(
            insert.set_value(keys::user_startup_options, sValue(new_options.c_str())));
        user->publish(insert);
    }
    // Has to run after the insert event, so that children it added are linked to the metamodel
    // with all that lies under them, and before the synchronize event. The roots are looked up
    // last, as members of the user node, and a root already known is kept.
    RecursiveMetaLinker linker(cTree::metamodel().get());
    for (int i = 0; i < user->get_n_members(); ++i)
        user->get_member(i)->apply_and_recurse(linker);
    user->publish_event(types::synchronize_nodes_event);
    // The roots just made are the ones a later refresh reloads.
    if (!erp_root_node)
        erp_root_node = user_node->get_member(types::erp_root_node);
    if (!pxb_folder_node)
        pxb_folder_node = user_node->get_member(types::pxb_folder_node);
}

void lxRefresher::remove_root(sElement*& root)
{
    if (!root)
        return;
    ElementDestroyer destroyer;
    if (CoreObject* object = object_of(root)) {
        object->apply(destroyer);
        if (sElement* owner = object->get_parent())
            static_cast<void>(owner->destroy(object));
    }
    root->apply(destroyer);
    host->forget_root(document, root);
    // root refers to a member of this refresher, so the node is kept in a local and the member
    // cleared first; nothing that runs during the destruction can reach the dying node through it.
    // The cast below relies on the members of the user node being tree nodes.
    sElement* dying = root;
    root = nullptr;
    if (auto* node = dynamic_cast<cTreeNode*>(user_node); node && dying->get_parent() == user_node)
        node->destroy_node(static_cast<cTreeNode*>(dying));
}

void lxRefresher::restore_saved_state()
{
    sElement* work_tree = host->get_settings(document, types::gct, {types::work_tree});
    sElement* saved = work_tree ? work_tree->get_member(types::user_node) : nullptr;
    if (saved && user_node) {
        // The saved user node lies deeper in its settings tree than the tree's user node in
        // its tree; the offset puts the records on the tree's levels.
        const int offset = user_node->get_level() - saved->get_level();
        ExpandedStateDetector detector(expanded_records, offset);
        saved->apply_and_recurse(detector);
        reset_component_icons();
        // find_selected looks only below the element it is given, so the saved user node is tested
        // on its own first. When nothing is marked, remember_path gets null and leaves the path
        // empty: the nodes are expanded again, but none is selected.
        sElement* selected = is_selected(saved) ? saved : find_selected(saved);
        remember_path(selected, offset);
        reexpand(user_node);
    } else {
        reset_component_icons();
    }
    restore_process_view();
}

void lxRefresher::restore_process_view()
{
    sElement* view = host->get_settings(document, types::gct, {types::process_view});
    sElement* first = view && view->get_n_members() > 0 ? view->get_member(0) : nullptr;
    if (!first || first->get_n_members() == 0)
        return;
    sElement* path = first->get_member(0);
    lxTree* tree = get_tree();
    cTreeNode* node = tree ? tree->find_node_by_path(path) : nullptr;
    // The path of the process shown before leads to no node in the tree now, so a clear event goes
    // out instead of an activation.
    if (!node) {
        lxEvent clear(types::clear_process);
        stamp(&clear);
        publish(clear);
        return;
    }
    auto* lx = dynamic_cast<lxNode*>(node);
    // The caller owns the event reopen_process answers, so the pointer holds it while publish uses
    // it by reference and frees it on return. For a node whose object is not a process the answer
    // is null and nothing is published.
    std::unique_ptr<sAttributes> activation(lx ? host->reopen_process(lx->get_core_object())
                                               : nullptr);
    if (auto* event = dynamic_cast<sEvent*>(activation.get()))
        publish(*event);
}
