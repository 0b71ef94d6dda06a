/*
 * Answers one document's events about its ERP menu: a start-up event can build the menu's root
 * below the publishing user, an open event leads to a tree node or a session, and a shortcut event
 * goes straight to a session. process() filters by document and dispatches. Building the menu and
 * starting a shortcut's session each look up the record and its link, and end quietly when there
 * is no link.
 */
#include <document/erpController.h>

#include <backend/lxLink_ERP.h>
#include <model/bus/Vocabulary.h>
#include <model/core/Attributes.h>
#include <model/bus/sEvent.h>
#include <document/ContextPath.h>
#include <document/OC_Document.h>
#include <document/ObjectCore.h>
#include <document/erpObject.h>
#include <document/ServerObjectInserter.h>
#include <document/userObject.h>
#include <model/nodes/cTreeNode.h>
#include <model/nodes/lxNode.h>
#include <model/nodes/lxTree.h>
#include <model/text/StringIds.h>
#include <model/text/cResString.h>

#include <cstring>
#include <utility>

namespace {

bool is_erp_node(const cTreeNode* node)
{
    // A null node gives false, so a failed path lookup needs no check of its own.
    return node && (node->is_of_type(types::erp_node) || node->is_of_type(types::erp_root_node) ||
                    node->is_of_type(types::erp_folder_node) ||
                    node->is_of_type(types::erp_session_node));
}

} // namespace

erpController::erpController(lxTree* work_tree) : erpController(work_tree, nullptr) {}

erpController::erpController(lxTree* work_tree, OC_Document* record)
    : lxSubscriber(record), tree(work_tree)
{
    subscribe(types::insert_user_children_event, nullptr);
    subscribe(types::lx_history_event, nullptr);
    subscribe(types::open_erp_shortcut_event, nullptr);
}

OC_Document* erpController::own_document() const
{
    return ObjectCore::exists() ? ObjectCore::instance().find_document_by_stamp(context.get())
                                : nullptr;
}

Service<erpController::ListRowTest>& erpController::list_row_test()
{
    static Service<ListRowTest> test;
    return test;
}

void erpController::process(sEvent& event)
{
    if (!is_same_document(&event))
        return;
    if (event.is_of_type(types::insert_user_children_event)) {
        // "MB" may stand anywhere in the options. A missing record passes this condition too;
        // build_startup_menu() then stops at its own null check.
        const char* options = event.get_value(keys::user_startup_options).get_string();
        OC_Document* document = own_document();
        if (std::strstr(options, "MB") && !(document && document->get_erp_root()))
            build_startup_menu(event);
    } else if (event.is_of_type(types::open_erp_event)) {
        open_erp_object(event);
    } else if (event.is_of_type(types::open_erp_shortcut_event)) {
        // From a shortcut's settings the value is a text: "1" as much as a stored 1.
        if (number_of(&event, keys::do_not_launch) != 1)
            static_cast<void>(start_session(event.get_value(keys::argument).get_string()));
    }
}

bool erpController::start_session(const std::string& code)
{
    OC_Document* document = own_document();
    lxLink_ERP* link = erpObject::find_link(document);
    // find_link() answers null for a null document, so a link found here also proves that document
    // may be dereferenced below.
    if (!link)
        return false;
    return link->start_session(code, document->get_company());
}

void erpController::build_startup_menu(sEvent& event)
{
    OC_Document* document = own_document();
    lxLink_ERP* link = erpObject::find_link(document);
    if (!document || !link)
        return;
    const std::string folder = document->get_cache_directory(keys::erp_nodes_directory);
    const std::string answer = link->get_startup_menu();
    if (answer.empty())
        return;
    // The answer's last character is not part of the code: "ABC1" gives "ABC". The empty answer
    // has to be ruled out first, or size() - 1 would wrap around.
    const std::string code = answer.substr(0, answer.size() - 1);
    // Stored under the folder and name that erpObject::expand() looks for, so the root's first
    // expansion finds the file. The result can be ignored, as expand() asks again when the file is
    // missing.
    static_cast<void>(link->get_menu_data_file(code, 1, folder, erpObject::menu_file_name(code)));
    auto* user = dynamic_cast<userObject*>(event.getPublisher());
    if (!user || user->get_member(types::erp_root))
        return;
    auto* root = insert_server_object<erpObject>(*user, types::erp_root, [&](erpObject& made) {
        set_attribute(&made, keys::description,
                      sValue(cResString(string_ids::ErpRootDescription).get_text()));
        set_attribute(&made, keys::id, sValue(code.c_str()));
    });
    // Must follow the setting of "id", which sync_in() copies into "activity_code".
    if (root)
        root->sync_in();
}

void erpController::open_erp_object(sEvent& event)
{
    sElement* context = event.get_member(types::context);
    if (!tree || !context)
        return;
    cTreeNode* node = tree->find_node_by_path(context);
    if (!is_erp_node(node))
        return;
    const bool session = event.is_of_type(types::open_erp_session_event);
    // Stays null when the node is no lxNode or shows no ERP object; the node is then still
    // selected, but no session starts.
    auto* core = dynamic_cast<lxNode*>(node) ? dynamic_cast<erpObject*>(
                                                   static_cast<lxNode*>(node)->get_core_object())
                                             : nullptr;
    const ListRowTest& is_list_row = list_row_test().get();
    // An event from a list row starts the session at most and leaves the tree's selection and
    // expansion alone. An empty test counts as no list row.
    if (is_list_row && is_list_row(event.getPublisher())) {
        if (session && core)
            static_cast<void>(core->start_session(core));
        return;
    }
    open_path(context);
    tree->select_node(node);
    if (session && core)
        static_cast<void>(core->start_session(core));
    node->show();
}

void erpController::open_path(sElement* context)
{
    // The context element is the path's first level, below the tree's root.
    sElement* current = tree->get_root();
    // Each round opens current, then steps to the child that level names. For a path A/B the root
    // and A are opened, while B is only reached, since level is null by then.
    sElement* level = context;
    while (current && level) {
        if (current->is_of_type(types::lx_node)) {
            if (auto* node = dynamic_cast<cTreeNode*>(current)) {
                // Done before the step below, so that children added by updating or expanding can
                // be found.
                node->update(0);
                if (!node->is_expanded())
                    static_cast<void>(node->expand());
            }
        }
        current = find_path_step(current, sType(level->get_value(keys::node_type).get_string()),
                                 level);
        // Only the first member is followed: the path is a chain with one element per level.
        level = level->get_n_members() > 0 ? level->get_member(0) : nullptr;
    }
}
