/*
 * Checks that the constants in types and keys carry the exact texts, kinds and identities that the
 * program's stored words need. Hand-written rows pair each text with its constant; one test looks
 * the texts up in the sType and sKey registries, and others walk the same rows to check spelling,
 * kind, totals and type relations. Smaller tables cover words that are both type and key, and
 * near-miss spellings. The registries keep what earlier code put in them, so the lookup test has
 * to run before tests that build types and keys from the same texts. The last test instead reads
 * copies taken before main began.
 */
#include <model/bus/Vocabulary.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

// Copied by VocabularyEarlyUse.cpp while the test program's own globals were initialised.
extern const sType early_dropped_type;
// Holds its own characters, so it keeps what the constant's text was at the moment of copying,
// whatever happened to the constant afterwards. The last test compares it with "dropped".
extern const std::string early_dropped_text;
// The key counterpart of early_dropped_type: keys come from a registry of their own, so types
// being ready early would not show that keys are. The extern is needed because a const at
// namespace scope otherwise has internal linkage.
extern const sKey early_label_key;
// The text of the early key as a separate std::string. Comparing it with the literal "label"
// checks the early value without relying on the state of keys::label when the tests run.
extern const std::string early_label_text;

namespace {

// Used twice in each row, once for the kind the design asks for and once for the kind of constant
// that was passed in. A scoped enum keeps either value from converting silently to a number.
enum class Kind { type, key };
// Short aliases that keep each table row on one line. A row's first column is written by hand and
// takes no part in choosing the constructor; the third column alone does that.
constexpr Kind T = Kind::type;
constexpr Kind K = Kind::key;

// One row of the vocabulary as the design lists it: the kind it gives the text, the text, and the
// constant the code defines for it. Which constructor a row takes tells the kind the code made.
struct Entry
{
    // Overload resolution picks this constructor when the third column is an sType. The row {T,
    // "dropped", types::dropped} gets kind and made_as both Kind::type, type pointing at the
    // constant and key left null. Only the address is kept, so the argument must outlive the row;
    // a temporary sType would leave a dangling pointer.
    Entry(Kind kind, const char* text, const sType& constant)
        : kind(kind), text(text), made_as(Kind::type), type(&constant)
    {
    }
    // Picked when the third column is an sKey, leaving type null. If a word were written as {T,
    // "label", keys::label}, kind would be Kind::type but made_as Kind::key, and
    // expect_text_and_kind would report the difference. As above, the constant must outlive the
    // row.
    Entry(Kind kind, const char* text, const sKey& constant)
        : kind(kind), text(text), made_as(Kind::key), key(&constant)
    {
    }

    // The kind as listed in the design. The tests branch on this one, so following the matching
    // pointer is valid only while it agrees with made_as.
    Kind kind;
    // Points at a string literal, which lives as long as the program, so the row needs no copy.
    // Keys may hold dots that a C++ name cannot: the text "bitmap.mask" belongs to
    // keys::bitmap_mask, so text and constant name are not interchangeable.
    const char* text;
    // Set by the constructor and not by the row, which makes it independent evidence of what the
    // code defines. It also tells which of the two pointers below is set.
    Kind made_as;
    // Exactly one of type and key is non-null in a row: the constructor used sets one, and the
    // default initialiser leaves the other null.
    const sType* type = nullptr; // not owned
    const sKey* key = nullptr;   // not owned
};

// Written from the design's lists, group by group in its order; a text that stands in several
// groups has a row in each. Deliberately not derived from Vocabulary.def.
const Entry entries[] = {
    // Types: Requests for the children and details of an object (14)
    {T, "get_child_nodes_event", types::get_child_nodes_event},
    {T, "get_user_children_event", types::get_user_children_event},
    {T, "get_role_children_event", types::get_role_children_event},
    {T, "get_process_children_event", types::get_process_children_event},
    {T, "get_activity_children_event", types::get_activity_children_event},
    {T, "get_helper_application_children_event", types::get_helper_application_children_event},
    {T, "get_tpd_event", types::get_tpd_event},
    {T, "get_helptext_event", types::get_helptext_event},
    {T, "show_helptext_event", types::show_helptext_event},
    {T, "get_properties_event", types::get_properties_event},
    {T, "prepare_execute_event", types::prepare_execute_event},
    {T, "prepare_view_help_event", types::prepare_view_help_event},
    {T, "expand_support_app_node", types::expand_support_app_node},
    {T, "activate_node_event", types::activate_node_event},
    // Types: Synchronisation and refresh (13)
    {T, "change_pxb_days_event", types::change_pxb_days_event},
    {T, "synchronize_event", types::synchronize_event},
    {T, "synchronize_core_event", types::synchronize_core_event},
    {T, "synchronize_nodes_event", types::synchronize_nodes_event},
    {T, "refresh_event", types::refresh_event},
    {T, "refresh_all_event", types::refresh_all_event},
    {T, "refresh_erp_event", types::refresh_erp_event},
    {T, "refresh_pxb_event", types::refresh_pxb_event},
    {T, "refresh_wf_event", types::refresh_wf_event},
    {T, "refresh_just_opened_doc_event", types::refresh_just_opened_doc_event},
    {T, "repaint_list_event", types::repaint_list_event},
    {T, "insert_user_children_event", types::insert_user_children_event},
    {T, "set_external_code", types::set_external_code},
    // Types: Query types (9)
    {T, "tpd_query", types::tpd_query},
    {T, "start_node_query", types::start_node_query},
    {T, "node_query", types::node_query},
    {T, "icon_query", types::icon_query},
    {T, "helptext_query", types::helptext_query},
    {T, "properties_query", types::properties_query},
    {T, "roles_query", types::roles_query},
    {T, "sub_applications_query", types::sub_applications_query},
    {T, "support_applications_query", types::support_applications_query},
    // Types: Drag and drop (4)
    {T, "drag_xml_event", types::drag_xml_event},
    {T, "dropped", types::dropped},
    {T, "start_drag", types::start_drag},
    {T, "end_drag", types::end_drag},
    // Types: Show and view commands (11)
    {T, "view_help_event", types::view_help_event},
    {T, "show_help_event", types::show_help_event},
    {T, "show_process", types::show_process},
    {T, "view_process", types::view_process},
    {T, "clear_process", types::clear_process},
    {T, "print_process", types::print_process},
    {T, "view_properties", types::view_properties},
    {T, "show_help_on_object_type", types::show_help_on_object_type},
    {T, "view_subapps", types::view_subapps},
    {T, "show_subapps", types::show_subapps},
    {T, "view_roles", types::view_roles},
    // Types: Shortcut, open and start commands (21)
    {T, "create_shortcut_event", types::create_shortcut_event},
    {T, "create_erp_shortcut_event", types::create_erp_shortcut_event},
    {T, "open_erp_shortcut_event", types::open_erp_shortcut_event},
    {T, "open_user", types::open_user},
    {T, "open_role", types::open_role},
    {T, "open_support_application", types::open_support_application},
    {T, "selected_activity", types::selected_activity},
    {T, "start_application", types::start_application},
    {T, "start_manual_activity", types::start_manual_activity},
    {T, "start_file_based_activity", types::start_file_based_activity},
    {T, "execute_something", types::execute_something},
    {T, "execute_workitem_event", types::execute_workitem_event},
    {T, "open_url", types::open_url},
    {T, "open_zl_url", types::open_zl_url},
    {T, "view_onlinehelp", types::view_onlinehelp},
    {T, "open_tree_at", types::open_tree_at},
    {T, "open_pxb_event", types::open_pxb_event},
    {T, "open_workflow_event", types::open_workflow_event},
    {T, "open_erp_event", types::open_erp_event},
    {T, "open_erp_folder_event", types::open_erp_folder_event},
    {T, "open_erp_session_event", types::open_erp_session_event},
    // Types: Tree notifications (13)
    {T, "node_left_click_event", types::node_left_click_event},
    {T, "node_right_click_event", types::node_right_click_event},
    {T, "node_left_double_click_event", types::node_left_double_click_event},
    {T, "node_right_double_click_event", types::node_right_double_click_event},
    {T, "node_expanding_event", types::node_expanding_event},
    {T, "node_collapsing_event", types::node_collapsing_event},
    {T, "node_expanded_event", types::node_expanded_event},
    {T, "node_collapsed_event", types::node_collapsed_event},
    {T, "node_draged_event", types::node_draged_event},
    {T, "node_selecting_event", types::node_selecting_event},
    {T, "node_selected_event", types::node_selected_event},
    {T, "node_deleted_event", types::node_deleted_event},
    {T, "node_returned_event", types::node_returned_event},
    // Types: Other commands and notifications (13)
    {T, "workitems_menu_event", types::workitems_menu_event},
    {T, "collapse_all_event", types::collapse_all_event},
    {T, "expand_all_event", types::expand_all_event},
    {T, "print_tree", types::print_tree},
    {T, "lx_history_event", types::lx_history_event},
    {T, "set_active_mode_event", types::set_active_mode_event},
    {T, "print_helptext_event", types::print_helptext_event},
    {T, "clean_workitem_event", types::clean_workitem_event},
    {T, "loaded_process", types::loaded_process},
    {T, "save_all", types::save_all},
    {T, "sync_attrs", types::sync_attrs},
    {T, "sync_temp_attrs", types::sync_temp_attrs},
    {T, "process_navigation_event", types::process_navigation_event},
    // Types: Tree-node types (24)
    {T, "lx_node", types::lx_node},
    {T, "PXB_node", types::PXB_node},
    {T, "node", types::node},
    {T, "user_node", types::user_node},
    {T, "role_node", types::role_node},
    {T, "process_node", types::process_node},
    {T, "support_app_node", types::support_app_node},
    {T, "application_node", types::application_node},
    {T, "manual_node", types::manual_node},
    {T, "file_based_node", types::file_based_node},
    {T, "url_node", types::url_node},
    {T, "process_url_node", types::process_url_node},
    {T, "pxb_folder_node", types::pxb_folder_node},
    {T, "app_by_support_app_node", types::app_by_support_app_node},
    {T, "general_application_node", types::general_application_node},
    {T, "help_node", types::help_node},
    {T, "model_help_node", types::model_help_node},
    {T, "repository_help_node", types::repository_help_node},
    {T, "AO_document_node", types::AO_document_node},
    {T, "subapplications_node", types::subapplications_node},
    {T, "erp_root_node", types::erp_root_node},
    {T, "erp_node", types::erp_node},
    {T, "erp_folder_node", types::erp_folder_node},
    {T, "erp_session_node", types::erp_session_node},
    // Types: Loading and context (7)
    {T, "state_info", types::state_info},
    {T, "tokens", types::tokens},
    {T, "token", types::token},
    {T, "container", types::container},
    {T, "context", types::context},
    {T, "object_container", types::object_container},
    {T, "object_type", types::object_type},
    // Types: Core-object kinds (25)
    {T, "manual", types::manual},
    {T, "application", types::application},
    {T, "user", types::user},
    {T, "role", types::role},
    {T, "process", types::process},
    {T, "support_app", types::support_app},
    {T, "general_application", types::general_application},
    {T, "file_based", types::file_based},
    {T, "url", types::url},
    {T, "process_url", types::process_url},
    {T, "app_by_support_app", types::app_by_support_app},
    {T, "subapplication", types::subapplication},
    {T, "subapplications", types::subapplications},
    {T, "pxb_folder", types::pxb_folder},
    {T, "pxb_core_object", types::pxb_core_object},
    {T, "erp_core_object", types::erp_core_object},
    {T, "erp_root", types::erp_root},
    {T, "erp_folder", types::erp_folder},
    {T, "erp_session", types::erp_session},
    {T, "help", types::help},
    {T, "model_help", types::model_help},
    {T, "repository_help", types::repository_help},
    {T, "AO_document", types::AO_document},
    {T, "filter", types::filter},
    {T, "activity", types::activity},
    // Types: File kinds (7)
    {T, "text_file", types::text_file},
    {T, "help_file", types::help_file},
    {T, "gif_file", types::gif_file},
    {T, "xml_file", types::xml_file},
    {T, "file", types::file},
    {T, "files", types::files},
    {T, "folders", types::folders},
    // Types: Sessions and data sets (2)
    {T, "session", types::session},
    {T, "dataset", types::dataset},
    // Types: Element types of the settings files, of back-end answers and of the work bar (20)
    {T, "tdn", types::tdn},
    {T, "LX_settings", types::LX_settings},
    {T, "general", types::general},
    {T, "settings", types::settings},
    {T, "mode", types::mode},
    {T, "property", types::property},
    {T, "properties", types::properties},
    {T, "company", types::company},
    {T, "companies", types::companies},
    {T, "roles", types::roles},
    {T, "model", types::model},
    {T, "models", types::models},
    {T, "component", types::component},
    {T, "component_icons", types::component_icons},
    {T, "icon", types::icon},
    {T, "lx_symbol", types::lx_symbol},
    {T, "workbar", types::workbar},
    {T, "group", types::group},
    {T, "shortcut", types::shortcut},
    {T, "external_application", types::external_application},
    // Types: Folder and diagram kinds (4)
    {T, "bitmap", types::bitmap},
    {T, "business_process_diagram", types::business_process_diagram},
    {T, "process_directory", types::process_directory},
    {T, "cache", types::cache},
    // Types: Settings sections of the back ends (3)
    {T, "pmx", types::pmx},
    {T, "pxb_tree", types::pxb_tree},
    {T, "workflow", types::workflow},
    // Types: Roots, connection and layout sections (14)
    {T, "erp", types::erp},
    {T, "run_prog", types::run_prog},
    {T, "item", types::item},
    {T, "TevoConnection", types::TevoConnection},
    {T, "sct", types::sct},
    {T, "gct", types::gct},
    {T, "shortcutbar", types::shortcutbar},
    {T, "navigation_pane", types::navigation_pane},
    {T, "information_pane", types::information_pane},
    {T, "process_view", types::process_view},
    {T, "toolbars", types::toolbars},
    {T, "user_startup_options", types::user_startup_options},
    {T, "lindraldoc", types::lindraldoc},
    {T, "work_tree", types::work_tree},
    // Types: List-pane types (11)
    {T, "list_items", types::list_items},
    {T, "fields", types::fields},
    {T, "list_view", types::list_view},
    {T, "column", types::column},
    {T, "int_field", types::int_field},
    {T, "string_field", types::string_field},
    {T, "pmx_date_field", types::pmx_date_field},
    {T, "wf_date_field", types::wf_date_field},
    {T, "bool_field", types::bool_field},
    {T, "field_type", types::field_type},
    {T, "userdef", types::userdef},
    // Types: Elements (7)
    {T, "header_key", types::header_key},
    {T, "header_value", types::header_value},
    {T, "symbol", types::symbol},
    {T, "transition", types::transition},
    {T, "state", types::state},
    {T, "Description", types::Description},
    {T, "control", types::control},
    // Types: Painters (11)
    {T, "diagram_painter", types::diagram_painter},
    {T, "annotation_painter", types::annotation_painter},
    {T, "symbol_painter", types::symbol_painter},
    {T, "header_painter", types::header_painter},
    {T, "headeritem_painter", types::headeritem_painter},
    {T, "relation_painter", types::relation_painter},
    {T, "activity_painter", types::activity_painter},
    {T, "state_painter", types::state_painter},
    {T, "text_painter", types::text_painter},
    {T, "control_painter", types::control_painter},
    {T, "bitmap_painter", types::bitmap_painter},
    // Types: Diagram objects (21)
    {T, "lx_diagram", types::lx_diagram},
    {T, "lx_annotation", types::lx_annotation},
    {T, "activity", types::activity},
    {T, "lx_symbol", types::lx_symbol},
    {T, "lx_object", types::lx_object},
    {T, "lx_header", types::lx_header},
    {T, "lx_header_item", types::lx_header_item},
    {T, "lx_description", types::lx_description},
    {T, "lx_application", types::lx_application},
    {T, "lx_url", types::lx_url},
    {T, "lx_multimedia", types::lx_multimedia},
    {T, "lx_help_text", types::lx_help_text},
    {T, "lx_tevobool", types::lx_tevobool},
    {T, "lx_property", types::lx_property},
    {T, "lx_support_app", types::lx_support_app},
    {T, "lx_attachment", types::lx_attachment},
    {T, "lx_text", types::lx_text},
    {T, "lx_sub_sessions", types::lx_sub_sessions},
    {T, "lx_external_code", types::lx_external_code},
    {T, "unknown", types::unknown},
    {T, "start_activity", types::start_activity},
    // Keys: Help (1)
    {K, "help_id_properties_dialog", keys::help_id_properties_dialog},
    // Keys: Tree-node state (3)
    {K, "level", keys::level},
    {K, "is_end_node", keys::is_end_node},
    {K, "is_leaf_object", keys::is_leaf_object},
    // Keys: Identity, display and process-model attributes (76)
    {K, "description", keys::description},
    {K, "bitmap.mask", keys::bitmap_mask},
    {K, "id", keys::id},
    {K, "type", keys::type},
    {K, "data", keys::data},
    {K, "url", keys::url},
    {K, "pmx_server_id", keys::pmx_server_id},
    {K, "object_id", keys::object_id},
    {K, "component_gif", keys::component_gif},
    {K, "component_bitmap", keys::component_bitmap},
    {K, "proc.url", keys::proc_url},
    {K, "process_url", keys::process_url},
    {K, "runtime.auth", keys::runtime_auth},
    {K, "user_id", keys::user_id},
    {K, "user_description", keys::user_description},
    {K, "temp_id", keys::temp_id},
    {K, "temp_proc_id", keys::temp_proc_id},
    {K, "query_type", keys::query_type},
    {K, "authorization_type", keys::authorization_type},
    {K, "excluded", keys::excluded},
    {K, "main", keys::main},
    {K, "timestamp", keys::timestamp},
    {K, "authorization_type", keys::authorization_type},
    {K, "proc_vers", keys::proc_vers},
    {K, "support_app_vers", keys::support_app_vers},
    {K, "component", keys::component},
    {K, "changed.date", keys::changed_date},
    {K, "company", keys::company},
    {K, "cm.company", keys::cm_company},
    {K, "model", keys::model},
    {K, "label", keys::label},
    {K, "user", keys::user},
    {K, "document.name", keys::document_name},
    {K, "version", keys::version},
    {K, "optimization.phase", keys::optimization_phase},
    {K, "log_time", keys::log_time},
    {K, "has.subapps", keys::has_subapps},
    {K, "has.support.app", keys::has_support_app},
    {K, "release", keys::release},
    {K, "rid", keys::rid},
    {K, "company.description", keys::company_description},
    {K, "model.description", keys::model_description},
    {K, "version.description", keys::version_description},
    {K, "phase.description", keys::phase_description},
    {K, "change.date", keys::change_date},
    {K, "server_object_id", keys::server_object_id},
    {K, "server_object_type", keys::server_object_type},
    {K, "online", keys::online},
    {K, "attachment.url", keys::attachment_url},
    {K, "online_help_type", keys::online_help_type},
    {K, "online_help_id", keys::online_help_id},
    {K, "online_help_file", keys::online_help_file},
    {K, "activity", keys::activity},
    {K, "activity.type", keys::activity_type},
    {K, "process", keys::process},
    {K, "process.id", keys::process_id},
    {K, "filename", keys::filename},
    {K, "pathname", keys::pathname},
    {K, "pxb_nodes_file", keys::pxb_nodes_file},
    {K, "support_apps_file", keys::support_apps_file},
    {K, "pxb_properties_file", keys::pxb_properties_file},
    {K, "sub_apps_file", keys::sub_apps_file},
    {K, "nested.proc.id", keys::nested_proc_id},
    {K, "complete_filename", keys::complete_filename},
    {K, "role.id", keys::role_id},
    {K, "activity.id", keys::activity_id},
    {K, "process.id", keys::process_id},
    {K, "utility", keys::utility},
    {K, "parent_process_id", keys::parent_process_id},
    {K, "argument", keys::argument},
    {K, "directory", keys::directory},
    {K, "node_type", keys::node_type},
    {K, "object_type", keys::object_type},
    {K, "core_link_type", keys::core_link_type},
    {K, "server_object", keys::server_object},
    {K, "activation_event_type", keys::activation_event_type},
    // Keys: Start-node options (12)
    {K, "start_option", keys::start_option},
    {K, "user.option", keys::user_option},
    {K, "do.find", keys::do_find},
    {K, "browse.record", keys::browse_record},
    {K, "browse.group", keys::browse_group},
    {K, "auto.refresh", keys::auto_refresh},
    {K, "get.defaults", keys::get_defaults},
    {K, "start.text", keys::start_text},
    {K, "start.chart", keys::start_chart},
    {K, "start.job", keys::start_job},
    {K, "rotate.currency", keys::rotate_currency},
    {K, "support.app.id", keys::support_app_id},
    // Keys: Filter switches by object kind (7)
    {K, "manual", keys::manual},
    {K, "support_app", keys::support_app},
    {K, "app_by_support_app", keys::app_by_support_app},
    {K, "file_based", keys::file_based},
    {K, "application", keys::application},
    {K, "general_application", keys::general_application},
    {K, "help", keys::help},
    // Keys: Texts of a process-model object (4)
    {K, "process.help", keys::process_help},
    {K, "model.text.code", keys::model_text_code},
    {K, "text.code", keys::text_code},
    {K, "ao.document", keys::ao_document},
    // Keys: Tree and list state (14)
    {K, "object.selected", keys::object_selected},
    {K, "has_temp_objects", keys::has_temp_objects},
    {K, "selected", keys::selected},
    {K, "expanded", keys::expanded},
    {K, "masked", keys::masked},
    {K, "filtered", keys::filtered},
    {K, "state_masked", keys::state_masked},
    {K, "alive", keys::alive},
    {K, "has_temp_nodes", keys::has_temp_nodes},
    {K, "expanding_mode", keys::expanding_mode},
    {K, "full_mode", keys::full_mode},
    {K, "temporary_object", keys::temporary_object},
    {K, "navigation_tab", keys::navigation_tab},
    {K, "is_selected", keys::is_selected},
    // Keys: Drop kinds (7)
    {K, "dropped_process", keys::dropped_process},
    {K, "dropped_lindraldoc", keys::dropped_lindraldoc},
    {K, "dropped_kvnp", keys::dropped_kvnp},
    {K, "dropped_text", keys::dropped_text},
    {K, "dropped_xml", keys::dropped_xml},
    {K, "dropped_application_shortcut", keys::dropped_application_shortcut},
    {K, "unknown", keys::unknown},
    // Keys: Labels and icons (4)
    {K, "rep_session_codes", keys::rep_session_codes},
    {K, "label", keys::label},
    {K, "label", keys::label},
    {K, "component_icons", keys::component_icons},
    // Keys: Places (13)
    {K, "metafile", keys::metafile},
    {K, "business_process_diagram", keys::business_process_diagram},
    {K, "lindraldoc", keys::lindraldoc},
    {K, "online_help", keys::online_help},
    {K, "pxbfile", keys::pxbfile},
    {K, "help_directory", keys::help_directory},
    {K, "process_directory", keys::process_directory},
    {K, "bitmap_directory", keys::bitmap_directory},
    {K, "cache_directory", keys::cache_directory},
    {K, "component_icons_directory", keys::component_icons_directory},
    {K, "erp_nodes_directory", keys::erp_nodes_directory},
    {K, "pxb_nodes_directory", keys::pxb_nodes_directory},
    {K, "pxb_attributes_directory", keys::pxb_attributes_directory},
    // Keys: Settings keys (9)
    {K, "bitmap", keys::bitmap},
    {K, "enabled", keys::enabled},
    {K, "server", keys::server},
    {K, "port", keys::port},
    {K, "user", keys::user},
    {K, "mode", keys::mode},
    {K, "days", keys::days},
    {K, "password", keys::password},
    {K, "save_password", keys::save_password},
    // Keys: List-pane column keys (11)
    {K, "width", keys::width},
    {K, "field", keys::field},
    {K, "sort_col", keys::sort_col},
    {K, "key", keys::key},
    {K, "t4key", keys::t4key},
    {K, "value", keys::value},
    {K, "lx_type", keys::lx_type},
    {K, "lx_t4type", keys::lx_t4type},
    {K, "notint4", keys::notint4},
    {K, "userdef", keys::userdef},
    {K, "description", keys::description},
    // Keys: Diagram layout keys (13)
    {K, "position.x", keys::position_x},
    {K, "position.y", keys::position_y},
    {K, "size.height", keys::size_height},
    {K, "size.width", keys::size_width},
    {K, "lindral_color", keys::lindral_color},
    {K, "order", keys::order},
    {K, "activity_code", keys::activity_code},
    {K, "border.color", keys::border_color},
    {K, "border.width", keys::border_width},
    {K, "key.string", keys::key_string},
    {K, "key.value", keys::key_value},
    {K, "value.spec.type", keys::value_spec_type},
    {K, "value.spec.atr", keys::value_spec_atr},
    // Keys: Diagram object keys (21)
    {K, "start_mode", keys::start_mode},
    {K, "position.x", keys::position_x},
    {K, "position.y", keys::position_y},
    {K, "column", keys::column},
    {K, "row", keys::row},
    {K, "font.name", keys::font_name},
    {K, "font.size", keys::font_size},
    {K, "font.is_bold", keys::font_is_bold},
    {K, "font.is_italic", keys::font_is_italic},
    {K, "is_framed", keys::is_framed},
    {K, "position.type", keys::position_type},
    {K, "position.side", keys::position_side},
    {K, "link.name", keys::link_name},
    {K, "type.name", keys::type_name},
    {K, "external.code", keys::external_code},
    {K, "header", keys::header},
    {K, "begin.state", keys::begin_state},
    {K, "end.state", keys::end_state},
    {K, "midpoints", keys::midpoints},
    {K, "is_selectable", keys::is_selectable},
    {K, "is_visible", keys::is_visible},
    // Keys: Diagram control keys (9)
    {K, "is_autocreate", keys::is_autocreate},
    {K, "state_id", keys::state_id},
    {K, "control.type", keys::control_type},
    {K, "subprocess", keys::subprocess},
    {K, "program", keys::program},
    {K, "category", keys::category},
    {K, "category.description", keys::category_description},
    {K, "alternative", keys::alternative},
    {K, "painter", keys::painter},
    // Keys: Connection keys (15)
    {K, "twc", keys::twc},
    {K, "tevo_host_name", keys::tevo_host_name},
    {K, "tevo_tse", keys::tevo_tse},
    {K, "tevo_user_name", keys::tevo_user_name},
    {K, "tevo_tshell", keys::tevo_tshell},
    {K, "tevo_command", keys::tevo_command},
    {K, "tw_version", keys::tw_version},
    {K, "tw_filename", keys::tw_filename},
    {K, "twc_filename", keys::twc_filename},
    {K, "twc_clsid", keys::twc_clsid},
    {K, "source", keys::source},
    {K, "sct", keys::sct},
    {K, "sct_path", keys::sct_path},
    {K, "gct", keys::gct},
    {K, "gct_path", keys::gct_path},
    // Keys: Document keys (8)
    {K, "ao.document", keys::ao_document},
    {K, "model.text.code", keys::model_text_code},
    {K, "text.code", keys::text_code},
    {K, "code", keys::code},
    {K, "caption", keys::caption},
    {K, "stamp", keys::stamp},
    {K, "user.startup.options", keys::user_startup_options},
    {K, "date", keys::date},
};

// Words beyond the design's lists that several parts of the program name, spelt as the stored
// files, the back end and the bus spell them.
const Entry further_entries[] = {
    {T, "set_filter_event", types::set_filter_event},
    {T, "activate_tab", types::activate_tab},
    {T, "header_created", types::header_created},
    {T, "header_turned_off", types::header_turned_off},
    {T, "header_turned_on", types::header_turned_on},
    {T, "event_explorer", types::event_explorer},
    {T, "lx_model", types::lx_model},
    {T, "sub_session", types::sub_session},
    {K, "activate_tab_name", keys::activate_tab_name},
    {K, "command_explorer", keys::command_explorer},
    {K, "do_not_launch", keys::do_not_launch},
    {K, "is_authorized", keys::is_authorized},
    {K, "is_concealable", keys::is_concealable},
    {K, "is_dimmed", keys::is_dimmed},
    {K, "is_ghost_menu", keys::is_ghost_menu},
    {K, "lx_object", keys::lx_object},
    {K, "name", keys::name},
    {K, "small_icon", keys::small_icon},
    {K, "system", keys::system},
    {K, "temporary_created_coreobject", keys::temporary_created_coreobject},
    {K, "visible", keys::visible},
};

// Shared by the tests of both tables. It first settles that the row's pointer can be followed,
// then compares the constant with the text in two ways: as characters, and as a type or key made
// afresh from that text. The ASSERT macros return from this function only, so after a bad row the
// calling loop still goes on to the next one.
void expect_text_and_kind(const Entry& e)
{
    // The checks below sit on the same few source lines for hundreds of rows; the trace adds the
    // row's text to a failure message so that the row can be found.
    SCOPED_TRACE(e.text);
    // Must come before any dereference and must be an ASSERT. With kind Kind::type and made_as
    // Kind::key, e.type is null, and the branch below would follow it.
    ASSERT_EQ(e.made_as, e.kind);
    if (e.kind == Kind::type) {
        // An sType that tests as empty has no text worth comparing, so the row ends here instead
        // of adding follow-on failures.
        ASSERT_FALSE(!*e.type);
        // EXPECT_STREQ compares characters. EXPECT_EQ on two const char pointers would compare
        // addresses, and the constant's text need not lie at the address of the literal in the
        // row.
        EXPECT_STREQ(static_cast<const char*>(*e.type), e.text);
        // Other code can make a type from a text it has read, so such a type has to equal the
        // constant. Building one here may also put the text in the registry, which is why the
        // lookup test has to run before this function is used.
        EXPECT_TRUE(*e.type == sType(e.text));
        // The types of the vocabulary are flat. A base on one of them would make is_of_type true
        // for a second type and upset ATypeWithoutBaseIsOnlyOfItsOwnType.
        EXPECT_TRUE(!e.type->get_base());
    } else {
        // Keys are tested for emptiness through their text pointer. A null text ends the row here,
        // before the key is compared with one made from e.text.
        ASSERT_NE(static_cast<const char*>(*e.key), nullptr);
        EXPECT_STREQ(static_cast<const char*>(*e.key), e.text);
        // Equality with a fresh key matters as much as the spelling: a key built from a word at
        // run time must find the same entry as the constant does.
        EXPECT_TRUE(*e.key == sKey(e.text));
    }
}

} // namespace

// Runs first in the file: the other tests build types and keys from these texts themselves.
TEST(VocabularyTest, EveryTextIsRegisteredBeforeAnyCodeAsksForIt)
{
    // Uses only the text and the kind of a row and leaves the constant alone, so that the lookup
    // asks what the registries already hold. GoogleTest runs the tests of a suite in the order of
    // their definition unless shuffling is switched on; after a test that builds sType(e.text), a
    // hit here would prove nothing about the constants.
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.text);
        // The lookup is by text and expects a null result for a word that is not there, as the end
        // of TypeAndKeyOfTheSameTextAreUnrelated also does. Calling the sType or sKey constructor
        // instead could register the word and hide its absence. The key result is cast to a plain
        // pointer so that it can be compared with nullptr. The unbraced if and else are fine
        // around EXPECT macros, which are built to stand there.
        if (e.kind == Kind::type)
            EXPECT_NE(sType::types().xlate(sString(e.text), 0), nullptr);
        else
            EXPECT_NE(static_cast<sString*>(sKey::keys().xlate(sString(e.text), 0)), nullptr);
    }
}

// Walks the design's table in full and then checks its size. The two steps complement each other:
// the row checks cannot notice a row that is absent, and the totals cannot notice a row that is
// wrong.
TEST(VocabularyTest, EveryConstantHasTheTextAndKindOfItsList)
{
    // Counted by the kind the row states, over rows and not over distinct words. The figure is the
    // sum of the numbers in the group headings of the table: 14 + 13 + 9 and so on down to the 21
    // diagram objects gives 254.
    size_t type_rows = 0;
    size_t key_rows = 0;
    // A row that fails inside the helper is still counted, because the helper returns normally to
    // this loop. A spelling mistake therefore does not also show up as a wrong total.
    for (const Entry& e : entries) {
        expect_text_and_kind(e);
        if (e.kind == Kind::type)
            ++type_rows;
        else
            ++key_rows;
    }
    // The design's totals, repeats included: a row lost from the table above shows here.
    EXPECT_EQ(type_rows, 254u);
    // Sum of the key groups, from 1 for help to 8 for document keys. Repeats count each time:
    // "label" adds three, and "authorization_type" and "process.id" each stand twice within the
    // group of 76. Adding or removing a row in the table means changing its heading and this total
    // or the one for types together.
    EXPECT_EQ(key_rows, 227u);
}

// These words get the same checks of text, kind and equality. They live in a table of their own so
// that the totals of the design's table, 254 and 227, and the 252 distinct types further down stay
// unaffected when a word is added here.
TEST(VocabularyTest, EveryFurtherConstantHasTheTextAndKindOfItsList)
{
    for (const Entry& e : further_entries)
        expect_text_and_kind(e);
}

// A word such as "process" names both an object type and an attribute, so both constants must
// exist with the same text and yet come from separate registries. The first part shows this for
// shared words, the second for words that have one side only.
TEST(VocabularyTest, TypeAndKeyOfTheSameTextAreUnrelated)
{
    // The texts that the design makes both a type and a key.
    const struct
    {
        // The expected text for both constants of the row. A shared C++ name is not enough for a
        // place in this table: types::user_startup_options has the text "user_startup_options",
        // while the key of that name has "user.startup.options".
        const char* text;
        // A reference, so the row binds to the constant itself and no copy is made. The text
        // pointers taken in the loop therefore come from the constants.
        const sType& type;
        const sKey& key;
    } cases[] = {
        {"activity", types::activity, keys::activity},
        {"app_by_support_app", types::app_by_support_app, keys::app_by_support_app},
        {"application", types::application, keys::application},
        {"bitmap", types::bitmap, keys::bitmap},
        {"business_process_diagram", types::business_process_diagram,
         keys::business_process_diagram},
        {"column", types::column, keys::column},
        {"company", types::company, keys::company},
        {"component", types::component, keys::component},
        {"component_icons", types::component_icons, keys::component_icons},
        {"file_based", types::file_based, keys::file_based},
        {"gct", types::gct, keys::gct},
        {"general_application", types::general_application, keys::general_application},
        {"help", types::help, keys::help},
        {"lindraldoc", types::lindraldoc, keys::lindraldoc},
        {"manual", types::manual, keys::manual},
        {"mode", types::mode, keys::mode},
        {"model", types::model, keys::model},
        {"object_type", types::object_type, keys::object_type},
        {"process", types::process, keys::process},
        {"process_directory", types::process_directory, keys::process_directory},
        {"process_url", types::process_url, keys::process_url},
        {"sct", types::sct, keys::sct},
        {"support_app", types::support_app, keys::support_app},
        {"unknown", types::unknown, keys::unknown},
        {"url", types::url, keys::url},
        {"user", types::user, keys::user},
        {"userdef", types::userdef, keys::userdef},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The declared pointer type selects the conversion from sType to its text. The pointer is
        // kept in a variable because it is used twice, for the characters and then for the
        // address.
        const char* type_text = c.type;
        const char* key_text = c.key;
        // Both texts are compared with the literal and not with each other, so a failure shows
        // which side is misspelt. Only when both hold does the address check below say something:
        // equal characters at different places.
        EXPECT_STREQ(type_text, c.text);
        EXPECT_STREQ(key_text, c.text);
        // Each registry holds its own copy of the text.
        EXPECT_NE(static_cast<const void*>(type_text), static_cast<const void*>(key_text));
    }

    // Making a type registers no key of its text, and making a key no type. No test here builds
    // "dropped" as a key or "label" as a type.
    EXPECT_EQ(static_cast<sString*>(sKey::keys().xlate(sString("dropped"), 0)), nullptr);
    // This relies on "label" staying out of everything that makes types in this program. Adding it
    // to the type cases of TextsAreComparedExactly, or as a type row in either table, could break
    // the check even though the constants are right. The same holds for "dropped" on the key side.
    EXPECT_EQ(sType::types().xlate(sString("label"), 0), nullptr);
}

// Shows that lookup neither folds case nor trims blanks nor treats a dot as an underscore. Each
// table mixes matching and non-matching spellings, so an equality that always gave true, or always
// false, would fail too.
TEST(VocabularyTest, TextsAreComparedExactly)
{
    const struct
    {
        // The spelling to build a type from. It is deliberately not always the text of the
        // constant beside it: "pxb_node" is set against types::PXB_node and must not match.
        const char* text;
        const sType& constant;
        // The expected result of the comparison. "Description" equals types::Description, but
        // "description" does not, and "dropped " with its trailing blank differs from
        // types::dropped.
        bool same;
    } type_cases[] = {
        {"dropped", types::dropped, true},
        {"Description", types::Description, true},
        {"description", types::Description, false},
        {"PXB_node", types::PXB_node, true},
        {"pxb_node", types::PXB_node, false},
        {"TevoConnection", types::TevoConnection, true},
        {"tevoconnection", types::TevoConnection, false},
        {"dropped ", types::dropped, false},
    };
    // Each pass makes a type from the spelling, including the ones that must not match. Those
    // spellings may then be known to the type registry for the rest of the run, so pick new ones
    // with the absence check on "label" in mind.
    for (const auto& c : type_cases) {
        SCOPED_TRACE(c.text);
        // Comparing two bools with EXPECT_EQ lets one line serve both outcomes. For
        // "tevoconnection" the left side must be false and same is false, so the row passes.
        EXPECT_EQ(sType(c.text) == c.constant, c.same);
    }

    const struct
    {
        // Keys get a table of their own because they have their own registry and equality; exact
        // matching of types says nothing about keys.
        const char* text;
        const sKey& constant;
        // The last two rows show why the text matters and not the C++ name: "position.x" must
        // equal keys::position_x, while "position_x", spelt like the constant, must not.
        bool same;
    } key_cases[] = {
        {"label", keys::label, true},
        {"Label", keys::label, false},
        {"LABEL", keys::label, false},
        {"description", keys::description, true},
        {"DESCRIPTION", keys::description, false},
        {"position.x", keys::position_x, true},
        {"position_x", keys::position_x, false},
    };
    for (const auto& c : key_cases) {
        SCOPED_TRACE(c.text);
        // Builds a key and not a type, so the absence check on "label" as a type is not disturbed
        // by the three spellings of that word in this table.
        EXPECT_EQ(sKey(c.text) == c.constant, c.same);
    }
}

// Compares each distinct type with every other, since a stray base or a shared entry would show
// only between two particular types. The rows come from the design's table alone.
TEST(VocabularyTest, ATypeWithoutBaseIsOnlyOfItsOwnType)
{
    // Identity is judged by the sTypeInfo pointer that an sType converts to, not by text. Two
    // different words that ended up with one entry would thus shrink the list and be caught by the
    // count below.
    std::set<const sTypeInfo*> seen;
    // Keeps the types in table order, which the set of pointers would not do. The vector is
    // complete before the loops below take references into it, so no later growth can invalidate
    // them.
    std::vector<sType> distinct;
    // insert returns a pair whose second part is true only for a pointer not yet in the set, so
    // the second row of a repeated type is skipped. The kind is tested first because e.type is
    // null in key rows. The dereference relies on kind and made_as agreeing, which
    // EveryConstantHasTheTextAndKindOfItsList checks.
    for (const Entry& e : entries)
        if (e.kind == Kind::type && seen.insert(static_cast<const sTypeInfo*>(*e.type)).second)
            distinct.push_back(*e.type);
    // 254 type rows less two repeats: "activity" stands under core-object kinds and diagram
    // objects, "lx_symbol" under settings elements and diagram objects. An ASSERT stops the test
    // here, because comparing pairs from a wrong set would only add confusing failures.
    ASSERT_EQ(distinct.size(), 252u);

    for (const sType& a : distinct) {
        SCOPED_TRACE(static_cast<const char*>(a));
        EXPECT_TRUE(!a.get_base());
        // An empty sType works as a wildcard: every type counts as being of it, even without a
        // base. This is the one exception to the rule in the test's name, and it stays out of the
        // inner loop because the list holds no empty type.
        EXPECT_TRUE(a.is_of_type(sType()));
        // Covers ordered pairs, 252 times 252 or 63,504 in all, since is_of_type need not give the
        // same answer both ways round. For user against role both sides of the comparison must be
        // false; for user against itself both must be true. A failure is recorded only on a
        // mismatch, with b in the message and a in the trace.
        for (const sType& b : distinct)
            if (a.is_of_type(b) != (a == b))
                ADD_FAILURE() << "is_of_type(" << static_cast<const char*>(b) << ") is wrong";
    }
}

// The order in which globals of different source files are initialised is not fixed by the
// language, so a constant built too late would have been copied while still zeroed. The copies
// were made before main, and this test only inspects the result; it does not depend on running
// before or after the others.
TEST(VocabularyTest, ConstantsAreReadyForTheGlobalInitialisersOfOtherFiles)
{
    // Checked apart from the equality below, so that a copy taken from a constant not yet built is
    // reported as empty and not merely as different.
    EXPECT_FALSE(!early_dropped_type);
    // The early copy must still equal the constant as it is now. This would fail if the constant
    // had been given another registry entry after the copy was taken.
    EXPECT_TRUE(early_dropped_type == types::dropped);
    EXPECT_EQ(early_dropped_text, "dropped");
    // Keys are checked by equality and by text, with no separate test for emptiness: the
    // comparison with "label" below would fail for an empty text.
    EXPECT_TRUE(early_label_key == keys::label);
    EXPECT_EQ(early_label_text, "label");
}
