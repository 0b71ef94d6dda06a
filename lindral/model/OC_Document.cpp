#include <model/OC_Document.h>

#include <backend/Installation.h>
#include <backend/Shortcuts.h>
#include <backend/TevoLink.h>
#include <backend/TevoConfig.h>
#include <diagrams/ProcessDoc.h>
#include <model/CoreObject.h>
#include <model/DocumentLinks.h>
#include <model/FrameLink.h>
#include <model/ObjectContainer.h>
#include <model/ObjectCore.h>
#include <model/RecursiveMetaLinker.h>
#include <model/StatusPanes.h>
#include <model/erpController.h>
#include <model/lxEvent.h>
#include <model/lxFilter.h>
#include <model/lxPlace.h>
#include <model/userController.h>
#include <panes/lxNode.h>
#include <panes/lxNodeSynchronizer.h>
#include <panes/lxRefresher.h>
#include <panes/lxTree.h>

#include <kesto/TaggedElementReceiver.h>
#include <kesto/TaggedFileReader.h>
#include <kesto/sElementFactory.h>
#include <kesto/sElementWriter.h>
#include <kesto/sWritableContext.h>

#include <platform/AppProfile.h>
#include <platform/Folders.h>

#include <sstream>
#include <utility>

OC_Document* OC_Document::placing = nullptr;

namespace {

std::string& pending_path()
{
    static std::string path = OC_Document::placeholder_path;
    return path;
}

// Identities are never reused within a run, so a stamp cannot name a later record.
int next_identity = 0;

// One bit per settings kind, for the record of kinds that did not read whole.
unsigned kind_bit(const sType& kind)
{
    if (kind == types::lindraldoc)
        return 1;
    if (kind == types::sct)
        return 2;
    if (kind == types::gct)
        return 4;
    return 0;
}

std::string text_of(const sAttributes* element, const sKey& key)
{
    return element->get_value(key).get_string();
}

void set_text(sAttributes* element, const sKey& key, const std::string& text)
{
    static_cast<void>(element->set_value(key, sValue(text.c_str())));
}

// "<folder>/<name>"; empty when either part is unknown, so that a missing folder never puts a
// file at the root of the file system.
std::string join(const std::string& folder, const std::string& name)
{
    if (folder.empty() || name.empty())
        return {};
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// A part of a file name that comes from outside (a user name, a file name from a document):
// every character that could lead out of the folder becomes "_"; an empty part stays empty.
std::string safe_part(const std::string& part)
{
    return part.empty() ? part : SafeFileName(part);
}

void link_to_metamodel(sElement* element, bool with_subtree)
{
    RecursiveMetaLinker linker(nullptr);
    if (with_subtree)
        element->apply_and_recurse(linker);
    else
        element->apply(linker);
}

// Takes the work tree's user node into the saved work tree for writing and puts it back where
// it was afterwards, whatever happens between.
class UserNodeLoan
{
public:
    UserNodeLoan() = default;
    UserNodeLoan(const UserNodeLoan&) = delete;
    UserNodeLoan& operator=(const UserNodeLoan&) = delete;
    ~UserNodeLoan()
    {
        if (node && root && node->get_parent() != root)
            static_cast<void>(node->set_parent_at(root, index));
    }

    void lend(sElement* tree_root, sElement* user_node, sElement* saved_tree)
    {
        root = tree_root;
        node = user_node;
        for (index = 0; index < root->get_n_members() && root->get_member(index) != node;)
            ++index;
        saved_tree->destroy_all();
        static_cast<void>(saved_tree->insert(node));
    }

private:
    sElement* root = nullptr; // not owned
    sElement* node = nullptr; // not owned; lives in the tree or, while lent, the settings
    int index = 0;
};

// Makes `record` the one whose cache places are resolved while it lives.
class PlacingScope
{
public:
    PlacingScope(OC_Document*& slot, OC_Document* record) : slot(slot), saved(slot)
    {
        slot = record;
    }
    ~PlacingScope() { slot = saved; }
    PlacingScope(const PlacingScope&) = delete;
    PlacingScope& operator=(const PlacingScope&) = delete;

private:
    OC_Document*& slot;
    OC_Document* saved;
};

} // namespace

OC_Document::OC_Document(CLindralDoc* doc)
    : path(pending_path()), process_doc(std::make_unique<ProcessDoc>()), lindral_doc(doc),
      object_root(std::make_unique<ObjectContainer>(this)), filter(std::make_unique<lxFilter>(this))
{
    erp_link.set_owner(this);
    erp_link.set_host(&link_host);
    identity = ++next_identity;
    if (identity <= 0)
        identity = next_identity = 1;
}

OC_Document::~OC_Document()
{
    if (placing == this)
        placing = nullptr;
    object_root.reset();
    pxb_controller.reset();
    erp_controller.reset();
    user_controller.reset();
    synchronizer.reset();
    refresher.reset();
    starter.reset();
    settings_root.reset();
    process_doc.reset();
    filter.reset();
}

void OC_Document::set_pending_path(const std::string& path)
{
    pending_path() = path;
}

const std::string& OC_Document::get_pending_path()
{
    return pending_path();
}

void OC_Document::stamp(sElement* element) const
{
    if (element)
        static_cast<void>(element->set_value(keys::stamp, sValue(identity)));
}

void OC_Document::attach_tree(lxTree* work_tree)
{
    tree = work_tree;
    if (!tree)
        return;
    refresher = std::make_unique<lxRefresher>(this);

    sElement* saved = get_settings(types::gct, {types::work_tree});
    sElement* description =
        saved->get_n_members() > 0 ? saved->get_member(types::user_node) : nullptr;
    const bool reopened = description != nullptr;
    std::unique_ptr<sElement> fresh;
    if (!reopened) {
        fresh = std::make_unique<sElement>(types::user_node);
        const std::string id = connection_value(keys::tevo_user_name);
        set_text(fresh.get(), keys::description, answers() ? answers()->get_user_name(id) : std::string());
        description = fresh.get();
    }
    static_cast<void>(description->set_value(keys::id, sValue(1)));

    // The controllers of the process browser, the ERP menus and the user, the starter and the
    // synchroniser are made here, in this order, each for this tree, before the tree is built so
    // that they hear the events of its objects.
    erp_controller = make_document_part<erpController>(tree);
    user_controller = make_document_part<userController>(tree);

    // The nodes fall back on the metamodel's node definitions.
    sElement* root = tree->get_root();
    root->set_post_fallback(ObjectCore::instance().get_metamodel());
    tree->load(description);

    user_node = root->get_member(types::user_node);
    if (user_node) {
        if (auto* node = dynamic_cast<lxNode*>(user_node))
            if (auto* object = dynamic_cast<CoreObject*>(node->get_core_object()))
                object->expand();
        pxb_folder_node = user_node->get_member(types::pxb_folder_node);
        erp_root_node = user_node->get_member(types::erp_root_node);
    }
    refresher->attach_document(this);
    if (reopened) {
        lxEvent event(types::refresh_just_opened_doc_event);
        stamp(&event); // this record's, whichever document is active
        publish(event);
    }
    // The refresh may have made the roots.
    if (user_node && !pxb_folder_node)
        pxb_folder_node = user_node->get_member(types::pxb_folder_node);
    if (user_node && !erp_root_node)
        erp_root_node = user_node->get_member(types::erp_root_node);
}

sAttributes* OC_Document::get_current_object() const
{
    if (!tree)
        return nullptr;
    auto* node = dynamic_cast<lxNode*>(tree->get_selected_node());
    return node ? node->get_core_object() : nullptr;
}

int OC_Document::get_current_date()
{
    if (current_date < 0 && answers())
        current_date = answers()->get_current_date();
    return current_date;
}

std::string OC_Document::get_dataset_text()
{
    const sElement* settings = get_settings(types::sct, {types::pmx, types::dataset});
    sElement dataset(types::dataset);
    for (const sKey* key :
         {&keys::user, &keys::company, &keys::model, &keys::version, &keys::optimization_phase}) {
        if (key == &keys::user && command_line_sign_on)
            continue;
        set_text(&dataset, *key, text_of(settings, *key));
    }
    std::ostringstream text;
    text << dataset;
    return text.str();
}

std::string OC_Document::get_dataset_value(const sKey& key)
{
    return text_of(get_settings(types::sct, {types::pmx, types::dataset}), key);
}

int OC_Document::get_company()
{
    if (company == -1 && answers())
        company = answers()->get_company();
    return company;
}

const std::string& OC_Document::get_company_description()
{
    static const std::string unknown = " ";
    if (!company_description.empty())
        return company_description;
    DocumentLinks* back_end = answers();
    if (!back_end)
        return unknown; // offline: nothing was asked, so nothing is cached
    company_description = back_end->get_company_description(get_company());
    // A blank stands for "asked, none given", so that the back end is not asked again.
    if (company_description.empty())
        company_description = unknown;
    return company_description;
}

void OC_Document::update_company()
{
    DocumentLinks* back_end = answers();
    if (!back_end)
        return;
    const int n = back_end->change_company(get_company());
    if (n < 0 || n == company)
        return;
    company = n;
    company_description = back_end->get_company_description(n);
    if (company_description.empty())
        company_description = " ";
    const sElement* selected =
        tree ? dynamic_cast<const sElement*>(tree->get_selected_node()) : nullptr;
    if (selected && selected->is_of_type(types::erp_node))
        SetStatusPaneText(status_pane::company,
                          std::to_string(company) + ": " + company_description);
}

void OC_Document::update_navigator_server()
{
    sElement* tdn = get_settings(types::sct, {types::tdn});
    const std::string server = answers() ? answers()->get_tdnp_server() : std::string();
    if (!server.empty()) {
        navigator_server = server;
        const std::string host = get_navigator_host();
        const std::string port = get_navigator_port();
        if (!host.empty() && !port.empty()) {
            set_text(tdn, keys::server, host);
            set_text(tdn, keys::port, port);
            return;
        }
    }
    navigator_server = text_of(tdn, keys::server) + ":" + text_of(tdn, keys::port);
}

std::string OC_Document::get_navigator_host()
{
    if (navigator_server.empty() && !is_release4() && answers())
        navigator_server = answers()->get_tdnp_server();
    const std::size_t colon = navigator_server.find(':');
    return colon == std::string::npos ? std::string() : navigator_server.substr(0, colon);
}

std::string OC_Document::get_navigator_port()
{
    if (navigator_server.empty() && !is_release4() && answers())
        navigator_server = answers()->get_tdnp_server();
    // A server text without a colon names no port.
    const std::size_t colon = navigator_server.find(':');
    return colon == std::string::npos ? std::string() : navigator_server.substr(colon + 1);
}

bool OC_Document::is_release4()
{
    if (release == -1) {
        const std::string version = connection_value(keys::tw_version);
        if (!version.empty())
            release = version.compare(0, 2, "T4") == 0 ? 4 : 5;
    }
    return release == 4;
}

void OC_Document::set_command_line_sign_on()
{
    command_line_sign_on = true;
    if (DocumentLinks* back_end = answers())
        back_end->set_lenient();
}

std::string OC_Document::get_cache_directory()
{
    lxPlace place("", keys::cache_directory);
    const std::string cache = place.get_path();
    if (cache.empty() || !Folders::create_folders(cache)) {
        cache_folder.clear();
        return {};
    }
    std::string folder;
    if (path == placeholder_path || path.empty()) {
        // Documents without a file yet each have a folder of their own in "temp".
        folder = cache + "/temp/" + std::to_string(identity);
    } else {
        folder = cache + "/" + own_cache_name();
    }
    if (!Folders::create_folders(folder)) {
        cache_folder.clear();
        return {};
    }
    cache_folder = folder;
    return folder;
}

std::string OC_Document::own_cache_name()
{
    const std::string name = SafeFileName(
        text_of(get_settings(types::gct, {types::general, types::cache}), keys::cache_directory));
    // A folder once given stays this record's while its name does.
    if (name == cache_name && !cache_folder.empty()) {
        const std::size_t slash = cache_folder.find_last_of('/');
        return cache_folder.substr(slash + 1);
    }
    cache_name = name;
    // Documents made while the cache counter could not be read, or copied from one another,
    // carry the same name: the second one open gets a folder of its own.
    bool taken = false;
    if (ObjectCore::exists()) {
        const ObjectCore& core = ObjectCore::instance();
        for (int i = 0; i < core.get_document_count(); ++i) {
            const OC_Document* other = core.get_document(i);
            const std::string& folder = other->cache_folder;
            const std::size_t slash = folder.find_last_of('/');
            if (other != this && slash != std::string::npos && folder.substr(slash + 1) == name)
                taken = true;
        }
    }
    return taken ? name + "_" + std::to_string(identity) : name;
}

std::string OC_Document::get_cache_directory(const char* kind)
{
    PlacingScope scope(placing, this);
    lxPlace place("", kind);
    const std::string folder = place.get_path();
    if (folder.empty() || !Folders::create_folders(folder))
        return {};
    return folder;
}

sElement* OC_Document::get_run_programs()
{
    return get_settings(types::gct, {types::erp, types::run_prog});
}

void OC_Document::add_run_program(const std::string& id)
{
    sElement* list = get_run_programs();
    auto* item = new sElement(types::item);
    set_text(item, keys::id, id);
    if (list->insert_at(item, 0) != 0) {
        delete item;
        return;
    }
    const sValue wanted(id.c_str());
    for (int i = list->get_n_members() - 1; i > 0; --i) {
        sElement* other = list->get_member(i);
        if (other->get_type() == types::item && other->get_value(keys::id) == wanted)
            static_cast<void>(list->destroy(other));
    }
    while (list->get_n_members(types::item) > run_program_limit) {
        sElement* last = nullptr;
        for (int i = 0; i < list->get_n_members(); ++i)
            if (list->get_member(i)->get_type() == types::item)
                last = list->get_member(i);
        if (list->destroy(last) != 0)
            break;
    }
}

void OC_Document::read_client_configuration()
{
    sElement* connection = get_settings(types::sct, {types::erp, types::TevoConnection});
    const std::string file = text_of(connection, keys::twc_filename);
    TevoConfig configuration;
    configuration.load_environments();
    set_text(connection, keys::tevo_host_name, configuration.get_hostname(file));
    set_text(connection, keys::tevo_tse, configuration.get_tse(file));
    set_text(connection, keys::tevo_tshell, configuration.get_tshell(file));
    set_text(connection, keys::tevo_command, configuration.get_command(file));
    register_automation_server(text_of(connection, keys::twc),
                               text_of(connection, keys::tw_filename), file,
                               text_of(connection, keys::twc_clsid));
}

bool OC_Document::LinkHost::connect_back_end()
{
    return record.tevo_link && record.tevo_link->is_connected();
}

std::string OC_Document::LinkHost::get_user_startup()
{
    return AppProfile("Tevo", "Lindral").GetProfileString("Settings", "UserStartup");
}

std::string OC_Document::connection_value(const sKey& key)
{
    return text_of(get_settings(types::sct, {types::erp, types::TevoConnection}), key);
}

sAttributes* OC_Document::get_filter_settings()
{
    return get_settings(types::gct, {types::pmx, types::filter});
}

// ---- The settings store ----

sElement* OC_Document::get_settings(const sType& kind, std::initializer_list<sType> path)
{
    sElement* element = get_kind(kind)->get_member(0, types::settings, 1);
    for (const sType& type : path) {
        sElement* child = element->get_member(0, type, 1);
        if (!child) {
            child = new sElement(type);
            static_cast<void>(element->insert(child));
            link_to_metamodel(child, false);
        }
        element = child;
    }
    return element;
}

sElement* OC_Document::get_kind(const sType& kind)
{
    if (!settings_root)
        settings_root = std::make_unique<sElement>(types::LX_settings);
    if (sElement* existing = settings_root->get_member(0, kind, 1))
        return existing;
    auto* element = new sElement(kind);
    static_cast<void>(settings_root->insert(element));
    read_kind(element, kind);
    return element;
}

void OC_Document::read_kind(sElement* kind_element, const sType& kind)
{
    sElement* metamodel = ObjectCore::instance().get_metamodel();
    // Linked before anything is read, so that a kind without a file has the defaults too.
    kind_element->set_post_fallback(metamodel);
    const std::string file = get_file_name(kind);
    if (file != placeholder_path && FileExists(file)) {
        sElementFactory factory;
        TaggedElementReceiver receiver(&factory, metamodel, kind_element, 1, nullptr);
        TaggedFileReader reader(&receiver);
        if (reader.read(file.c_str()) != TaggedDataReceiver::read_done) {
            damaged |= kind_bit(kind);
            ObjectCore::notify_user("The settings file " + file +
                                    " could not be read whole. Its settings are used as far as "
                                    "they were read, and the file is not written again while "
                                    "the document is open.");
        }
    }
    sElement* settings = kind_element->get_member(0, types::settings, 1);
    if (settings) {
        link_to_metamodel(settings, true);
        if (kind == types::gct && gct_from_shared)
            remove_dead_shortcuts(settings->get_member(types::shortcutbar));
        return;
    }
    settings = new sElement(types::settings);
    set_text(settings, keys::version, settings_version);
    static_cast<void>(kind_element->insert(settings));
    link_to_metamodel(settings, false);
}

std::string OC_Document::get_file_name(const sType& kind)
{
    if (kind == types::lindraldoc)
        return path;
    if (kind != types::sct && kind != types::gct)
        return {};
    const sElement* document = get_settings(types::lindraldoc);
    if (kind == types::sct)
        return join(text_of(document, keys::sct_path), text_of(document, keys::sct));
    const std::string shared =
        join(text_of(document, keys::gct_path), text_of(document, keys::gct));
    if (is_local_installation())
        return shared;
    const std::string own = get_user_gct_file_name();
    if (!own.empty() && FileExists(own))
        return own;
    // The user has no copy yet: the shared one is read, and the next save makes the user's.
    gct_from_shared = true;
    return shared;
}

std::string OC_Document::get_user_gct_file_name()
{
    const std::string gct = text_of(get_settings(types::lindraldoc), keys::gct);
    if (gct.empty())
        return {};
    const std::string folder = get_user_data_folder("documents");
    // The user name comes from the back end and the name from the document file: neither may
    // lead out of the user's folder.
    return join(folder, safe_part(connection_value(keys::tevo_user_name)) + "_" + safe_part(gct));
}

bool OC_Document::is_damaged(const sType& kind) const
{
    return (damaged & kind_bit(kind)) != 0;
}

bool OC_Document::write_kind(const sType& kind, const std::string& file)
{
    if (is_damaged(kind)) {
        ObjectCore::notify_user("The settings file " + get_file_name(kind) +
                                " was not saved: it could not be read whole when the document "
                                "was opened, and saving would lose the settings not read.");
        return false;
    }
    if (file.empty() || file == placeholder_path) {
        ObjectCore::notify_user(std::string("The ") + static_cast<const char*>(kind) +
                                " settings were not saved: the document names no file for them.");
        return false;
    }
    std::ostringstream text;
    sWritableContext context(text);
    get_settings(kind)->write(context);
    if (!text) {
        // The writer refuses settings nested deeper than they could be read back.
        ObjectCore::notify_user("The settings file " + file +
                                " was not saved: its settings are nested too deeply to be read "
                                "back whole.");
        return false;
    }
    if (!WriteStringToFile(text.str(), file)) {
        ObjectCore::notify_user("The settings file " + file + " could not be written.");
        return false;
    }
    return true;
}

int OC_Document::save()
{
    static_cast<void>(
        get_settings(types::gct, {types::pmx})->set_value(keys::date, sValue(current_date)));

    // The work tree is written with the gct settings: its nodes store their state, and its user
    // node stands in the saved work tree while the files are written.
    UserNodeLoan loan;
    if (tree) {
        sElement* root = tree->get_root();
        lxNodeSynchronizer synchronizer;
        root->recurse(synchronizer);
        if (sElement* node = root->get_member(types::user_node))
            loan.lend(root, node, get_settings(types::gct, {types::work_tree}));
    }
    if (FrameLink* frame = ObjectCore::get_frame_link())
        frame->save_pane_sizes(lindral_doc);

    int failures = 0;
    if (is_local_installation()) {
        lxPlace templates("", "templates");
        Folders::create_folders(templates.get_path());
        sElement* document = get_settings(types::lindraldoc);
        if (text_of(document, keys::sct).empty()) {
            // Saved for the first time: the settings get template files of their own.
            set_text(document, keys::sct, make_template_file_name(path, types::sct));
            set_text(document, keys::gct, make_template_file_name(path, types::gct));
            const std::string folder = get_root_unc_path() + "/templates";
            set_text(document, keys::gct_path, folder);
            set_text(document, keys::sct_path, folder);
            set_text(document, keys::source, get_computer_name());
        }
        // The settings are written to the files they are read from.
        failures += !write_kind(types::lindraldoc, path);
        failures += !write_kind(types::sct, get_file_name(types::sct));
        failures += !write_kind(types::gct, get_file_name(types::gct));
    } else {
        failures += !write_kind(types::gct, get_user_gct_file_name());
    }
    return failures;
}
