#include <document/OC_Document.h>

#include <backend/Shortcuts.h>
#include <backend/TevoConfig.h>
#include <backend/TevoLink.h>
#include <backend/lxLinkHost.h>
#include <backend/lxLink_ERP.h>
#include <backend/lxLink_PMX.h>
#include <document/DocumentLinks.h>
#include <document/FrameLink.h>
#include <document/ObjectCore.h>
#include <document/aStarter.h>
#include <document/erpController.h>
#include <document/pxbController.h>
#include <document/pxbSynchronizer.h>
#include <document/userController.h>
#include <model/bus/NonCopyable.h>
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

#include <sstream>
#include <string>
#include <utility>
#include <vector>

OC_Document* OC_Document::placing = nullptr;

namespace {

std::string& pending_path()
{
    static std::string path = OC_Document::placeholder_path;
    return path;
}

// Identities are never reused within a run, so a stamp cannot name a later record.
int next_identity = 0;

int take_identity()
{
    if (++next_identity <= 0)
        next_identity = 1;
    return next_identity;
}

// Takes the work tree's user node into the saved work tree for writing and puts it back where
// it was afterwards, whatever happens between.
class UserNodeLoan : NonCopyable
{
public:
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

// Holds back the notices told while it lives and shows them when it goes. A notice is a modal
// box, whose event loop lets the user reach the document again: not while its user node is lent.
class NoticeHold : NonCopyable
{
public:
    NoticeHold()
        : previous(
              notice_target().install([this](const std::string& text) { held.push_back(text); }))
    {
    }
    ~NoticeHold()
    {
        notice_target().install(std::move(previous));
        for (const std::string& text : held)
            show_notice(text); // logged already, where it was told
    }

private:
    NoticeTarget previous;
    std::vector<std::string> held;
};

// Makes `record` the one whose cache places are resolved while it lives.
class PlacingScope : NonCopyable
{
public:
    PlacingScope(OC_Document*& slot, OC_Document* record) : slot(slot), saved(slot)
    {
        slot = record;
    }
    ~PlacingScope() { slot = saved; }

private:
    OC_Document*& slot;
    OC_Document* saved;
};

} // namespace

// What the query links ask of the record: its automation link, the menu-library flag and the
// user's start-up profile value.
class OC_Document::LinkHost final : public lxLinkHost
{
public:
    explicit LinkHost(OC_Document& record) : record(record) {}
    bool connect_back_end() override;
    TevoLink* get_tevo_link() override { return record.tevo_link; }
    bool is_erp_menu_unavailable() const override { return record.erp_menu_unavailable; }
    void set_erp_menu_unavailable(bool unavailable) override
    {
        record.erp_menu_unavailable = unavailable;
    }
    std::string get_user_startup() override;
    bool is_release4() override { return record.is_release4(); }
    std::string get_dataset_text() override { return record.get_dataset_text(); }
    std::string get_dataset_user() override;
    std::string get_cache_directory(const char* kind) override
    {
        return record.get_cache_directory(kind);
    }

private:
    OC_Document& record;
};

// The record's own answers: the ERP questions go to its ERP link, the date and leniency to its
// process-model link.
class OC_Document::OwnLinks final : public DocumentLinks
{
public:
    OwnLinks(lxLink_ERP& erp, lxLink_PMX& pmx) : erp(erp), pmx(pmx) {}
    int get_company() override { return erp.get_company(); }
    int change_company(int company) override { return erp.change_company(company); }
    std::string get_company_description(int company) override
    {
        return erp.get_company_description(company);
    }
    std::string get_tdnp_server() override { return erp.get_tdnp_server(); }
    std::string get_user_name(const std::string& id) override { return erp.get_user_name(id); }
    int get_current_date() override { return pmx.get_current_date(); }
    void set_lenient() override { pmx.set_lenient(); }

private:
    lxLink_ERP& erp;
    lxLink_PMX& pmx;
};

OC_Document::OC_Document(CLindralDoc* doc)
    : settings(std::make_unique<SettingsStore>(pending_path())),
      process_doc(std::make_unique<ProcessDoc>()), lindral_doc(doc),
      object_root(std::make_unique<ObjectContainer>(this)),
      filter(std::make_unique<lxFilter>(this)), link_host(std::make_unique<LinkHost>(*this)),
      erp_link(std::make_unique<lxLink_ERP>()), pmx_link(std::make_unique<lxLink_PMX>()),
      own_links(std::make_unique<OwnLinks>(*erp_link, *pmx_link)),
      back_end_answers([this] { return answers(); },
                       [this] { return connection_value(keys::tw_version); }),
      identity(take_identity())
{
    erp_link->set_owner(this);
    erp_link->set_host(link_host.get());
    pmx_link->set_owner(this);
    pmx_link->set_host(link_host.get());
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
}

bool OC_Document::connect_back_end()
{
    return link_host->connect_back_end();
}

DocumentLinks* OC_Document::answers()
{
    return links ? links : tevo_link ? own_links.get() : nullptr;
}

void OC_Document::set_pending_path(const std::string& path)
{
    pending_path() = path;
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
        if (refresher)
            refresher->forget_tree();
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
                      links ? links->get_user_name(id) : erp_link->get_user_name(id));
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

void OC_Document::update_company()
{
    if (!back_end_answers.update_company())
        return;
    const sElement* selected =
        tree ? dynamic_cast<const sElement*>(tree->get_selected_node()) : nullptr;
    if (selected && selected->is_of_type(types::erp_node))
        SetStatusPaneText(status_pane::company,
                          std::to_string(get_company()) + ": " + get_company_description());
}

void OC_Document::update_navigator_server()
{
    back_end_answers.update_navigator_server(get_settings(types::sct, {types::tdn}));
}

void OC_Document::set_command_line_sign_on()
{
    command_line_sign_on = true;
    // The record's own link is made lenient even while it is offline: its later calls need it.
    if (links)
        links->set_lenient();
    else
        own_links->set_lenient();
}

std::string OC_Document::get_cache_directory()
{
    lxPlace place("", keys::cache_directory);
    const std::string root = place.get_path();
    const std::string& path = settings->get_document_path();
    if (path == placeholder_path || path.empty())
        return cache_folders.unsaved_folder(root);
    const std::string name = SafeFileName(
        text_of(get_settings(types::gct, {types::general, types::cache}), keys::cache_directory));
    return cache_folders.named_folder(root, name, [this](const std::string& folder) {
        if (!ObjectCore::exists())
            return false;
        const ObjectCore& core = ObjectCore::instance();
        for (int i = 0; i < core.get_document_count(); ++i) {
            const OC_Document* other = core.get_document(i);
            if (other != this && other->cache_folders.last_folder_name() == folder)
                return true;
        }
        return false;
    });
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
    static_cast<void>(get_settings(types::gct, {types::pmx})
                          ->set_value(keys::date, sValue(back_end_answers.get_kept_date())));

    // The work tree is written with the gct settings: its nodes store their state, and its user
    // node stands in the saved work tree while the files are written. What went wrong is told
    // once the node is back (the loan ends before the hold).
    const NoticeHold hold;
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
