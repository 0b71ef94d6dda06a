#include <document/OC_Document.h>

#include <backend/Shortcuts.h>
#include <backend/TevoConfig.h>
#include <backend/TevoLink.h>
#include <document/DocumentLinks.h>
#include <document/FrameLink.h>
#include <document/ObjectCore.h>
#include <document/aStarter.h>
#include <document/erpController.h>
#include <document/pxbController.h>
#include <document/pxbSynchronizer.h>
#include <document/userController.h>
#include <model/core/Attributes.h>
#include <model/core/CoreObject.h>
#include <model/core/ObjectContainer.h>
#include <model/core/RecursiveMetaLinker.h>
#include <model/core/lxEvent.h>
#include <model/nodes/lxFilter.h>
#include <model/nodes/lxNode.h>
#include <model/nodes/lxNodeSynchronizer.h>
#include <model/nodes/lxRefresher.h>
#include <model/nodes/lxTree.h>
#include <model/places/Installation.h>
#include <model/places/lxPlace.h>
#include <model/process/ProcessDoc.h>
#include <model/status/StatusPanes.h>
#include <model/status/UserNotice.h>

#include <kesto/sElementWriter.h>

#include <platform/AppProfile.h>
#include <platform/Files.h>
#include <platform/Folders.h>

#include <filesystem>
#include <sstream>
#include <system_error>
#include <utility>

#include <stdlib.h>

OC_Document* OC_Document::placing = nullptr;

namespace {

std::string& pending_path()
{
    static std::string path = OC_Document::placeholder_path;
    return path;
}

// Identities are never reused within a run, so a stamp cannot name a later record.
int next_identity = 0;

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
    : settings(std::make_unique<SettingsStore>(pending_path())),
      process_doc(std::make_unique<ProcessDoc>()), lindral_doc(doc),
      object_root(std::make_unique<ObjectContainer>(this)), filter(std::make_unique<lxFilter>(this))
{
    erp_link.set_owner(this);
    erp_link.set_host(&link_host);
    pmx_link.set_owner(this);
    pmx_link.set_host(&link_host);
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
    settings.reset();
    process_doc.reset();
    filter.reset();
    // Nobody else knows the folder: left, it would only pile up.
    if (!temp_folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(temp_folder, ignored);
    }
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
        set_attribute(element, keys::stamp, sValue(identity));
}

void OC_Document::attach_tree(lxTree* work_tree)
{
    tree = work_tree;
    if (!tree) {
        // The tree has gone: nothing of this record may still point into it.
        user_node = nullptr;
        pxb_folder_node = nullptr;
        erp_root_node = nullptr;
        if (pxb_controller)
            pxb_controller->forget_tree();
        if (erp_controller)
            erp_controller->forget_tree();
        if (user_controller)
            user_controller->forget_tree();
        if (synchronizer)
            synchronizer->forget_tree();
        return;
    }
    refresher = std::make_unique<lxRefresher>(this);

    sElement* saved = get_settings(types::gct, {types::work_tree});
    sElement* description =
        saved->get_n_members() > 0 ? saved->get_member(types::user_node) : nullptr;
    const bool reopened = description != nullptr;
    std::unique_ptr<sElement> fresh;
    if (!reopened) {
        fresh = std::make_unique<sElement>(types::user_node);
        const std::string id = connection_value(keys::tevo_user_name);
        // Asked of the record's own link unless answers are given in its place: the link
        // connects on demand, and a document signed on from the command line is not connected
        // yet when its tree is first built.
        set_attribute(fresh.get(), keys::description,
                      links ? links->get_user_name(id) : erp_link.get_user_name(id));
        description = fresh.get();
    }
    set_attribute(description, keys::id, sValue(1));

    // The controllers of the process browser, the ERP menus and the user, the starter and the
    // synchroniser are made here, in this order, each for this tree, before the tree is built so
    // that they hear the events of its objects.
    pxb_controller = make_document_part<pxbController>(tree, this);
    erp_controller = make_document_part<erpController>(tree, this);
    user_controller = make_document_part<userController>(tree, this);
    starter = make_document_part<aStarter>(this);
    synchronizer = make_document_part<pxbSynchronizer>(tree, object_root.get(), this);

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
        set_attribute(&dataset, *key, text_of(settings, *key));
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
            set_attribute(tdn, keys::server, host);
            set_attribute(tdn, keys::port, port);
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
    // The record's own link is made lenient even while it is offline: its later calls need it.
    if (links)
        links->set_lenient();
    else
        own_links.set_lenient();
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
    const std::string& path = settings->get_document_path();
    if (path == placeholder_path || path.empty()) {
        // Documents without a file yet each have a folder of their own in "temp", made new for
        // the record: a folder that an earlier run left, or that another running one uses,
        // holds back-end files that are not this record's.
        if (temp_folder.empty()) {
            std::string made = cache + "/temp/" + std::to_string(identity) + "_XXXXXX";
            if (!Folders::create_folders(cache + "/temp") || !::mkdtemp(made.data())) {
                cache_folder.clear();
                return {};
            }
            temp_folder = made;
        }
        folder = temp_folder;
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
    set_attribute(item, keys::id, id);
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
    set_attribute(connection, keys::tevo_host_name, configuration.get_hostname(file));
    set_attribute(connection, keys::tevo_tse, configuration.get_tse(file));
    set_attribute(connection, keys::tevo_tshell, configuration.get_tshell(file));
    set_attribute(connection, keys::tevo_command, configuration.get_command(file));
    register_automation_server(text_of(connection, keys::twc),
                               text_of(connection, keys::tw_filename), file,
                               text_of(connection, keys::twc_clsid));
}

bool OC_Document::LinkHost::connect_back_end()
{
    if (record.back_end_connector)
        return record.back_end_connector();
    return record.tevo_link && record.tevo_link->is_connected();
}

std::string OC_Document::LinkHost::get_dataset_user()
{
    return record.get_dataset_value(keys::user);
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
    if (FrameLink* frame = ObjectCore::frame_link().get())
        frame->save_pane_sizes(lindral_doc);

    return settings->save();
}
