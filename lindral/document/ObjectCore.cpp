#include <document/ObjectCore.h>

#include <backend/lxLink_ERP.h>
#include <model/core/Attributes.h>
#include <model/nodes/cTree.h>
#include <model/nodes/lxNode.h>

#include <document/DocumentDiagramHost.h>
#include <document/FrameLink.h>
#include <document/OC_Document.h>
#include <document/erpObject.h>
#include <document/lxCoreObjectFactory.h>
#include <document/pxbNodeCalls.h>
#include <model/bus/InternedWord.h>
#include <model/bus/Vocabulary.h>
#include <model/core/CoreObject.h>
#include <model/core/CoreObjectClasses.h>
#include <model/core/lxEvent.h>
#include <model/places/Installation.h>
#include <model/places/LogError.h>
#include <model/places/lxPlace.h>
#include <model/status/StatusPanes.h>
#include <model/status/UserNotice.h>
#include <model/text/StringIds.h>
#include <model/text/cResString.h>

#include <kesto/TaggedElementReceiver.h>
#include <kesto/TaggedFileReader.h>
#include <kesto/sElementFactory.h>

#include <platform/AsciiText.h>
#include <platform/Files.h>
#include <platform/Folders.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr auto& metamodel_type = interned_word<sType, "metamodel">;

// Whether the core installed the ERP objects' link finder, and so removes it again.
bool own_link_finder = false;
// The classes of every family of core objects, for the objects that the core layer makes.
lxCoreObjectFactory object_classes;
sElementFactory* previous_object_classes = nullptr;
ObjectCore* the_core = nullptr; // owned; made by instance(), deleted by release()

constexpr const char* MetamodelFileName = "lindral.tvm";

void write_last_document_name(const std::string& value)
{
    write_setting_string(true, "Settings", "LastDocName", value);
}

// Why a read of the metamodel did not give the whole file.
std::string read_problem(int result)
{
    switch (result) {
    case TaggedDataReceiver::read_not_opened:
        return "could not be opened";
    case TaggedDataReceiver::read_stopped:
    case TaggedDataReceiver::read_incomplete:
        return "could be read only in part";
    case TaggedDataReceiver::read_rejected:
        return "held elements that were refused";
    default:
        return "could not be read";
    }
}

} // namespace

ObjectCore& ObjectCore::instance()
{
    if (!the_core)
        the_core = new ObjectCore;
    return *the_core;
}

void ObjectCore::release()
{
    // The pointer stays set while the core dies, so that destructors asking for the core find
    // the dying one instead of making a new one.
    delete the_core;
    the_core = nullptr;
}

bool ObjectCore::exists()
{
    return the_core != nullptr;
}

void ObjectCore::begin_close()
{
    closing = true;
    // The documents close one after the other, each saved as it goes; the one the user had in
    // front is the one to come back, whichever closes last.
    active_at_close = get_active_document();
    if (!active_at_close)
        active_at_close = active;
}

Service<FrameLink*>& ObjectCore::frame_link()
{
    static Service<FrameLink*> link;
    return link;
}

ObjectCore::ObjectCore()
    : metamodel(std::make_unique<sElement>(metamodel_type())),
      node_calls(std::make_unique<pxbNodeCalls>())
{
    document_stamper().install(this);
    document_core().install(this);
    lxPlace::cache_folder_finder().install([this] { return active_cache_folder(); });
    previous_object_classes = core_object_factory().install(&object_classes);
    // An ERP object asks the link of its own record, whichever document is active. A finder
    // installed before the core (a stand-in) is kept.
    if (!erpObject::link_finder().get()) {
        erpObject::link_finder().install(
            [](OC_Document* record) { return record ? &record->get_erp_link() : nullptr; });
        own_link_finder = true;
    }
    read_metamodel();
    // Tree and node events inherit what the metamodel gives their types.
    previous_event_definitions = cTree::metamodel().install(metamodel.get());
    lxNode::filter_finder().install([this](sAttributes* object) -> lxFilter* {
        OC_Document* record = find_document_by_stamp(dynamic_cast<sElement*>(object));
        return record ? record->get_filter() : nullptr;
    });
    previous_node_calls = pxb_object_calls().install(node_calls.get());
    diagram_objects_host = std::make_unique<DocumentDiagramHost>(*this);
}

ObjectCore::~ObjectCore()
{
    lxPlace::cache_folder_finder().install({});
    cTree::metamodel().install(previous_event_definitions);
    lxNode::filter_finder().install({});
    pxb_object_calls().install(previous_node_calls);
    core_object_factory().install(previous_object_classes);
    if (own_link_finder) {
        erpObject::link_finder().install({});
        own_link_finder = false;
    }
    active = nullptr;
    // The records go before the metamodel: their settings and objects fall back on it.
    records.empty();
    metamodel.reset();
}

void ObjectCore::read_metamodel()
{
    lxPlace place(MetamodelFileName, keys::metafile);
    const std::string path = place.get_path();
    int result = TaggedDataReceiver::read_not_opened;
    if (!path.empty()) {
        sElementFactory factory;
        TaggedElementReceiver receiver(&factory, metamodel.get(), metamodel.get(), 0, nullptr);
        TaggedFileReader reader(&receiver);
        result = reader.read(path.c_str());
    }
    if (result == TaggedDataReceiver::read_done && metamodel->get_n_members() > 0)
        return;
    // Without the metamodel no event type has its base, so the controllers, which subscribe to
    // base types, would hear nothing: the program cannot work as it should.
    const std::string shown = path.empty() ? std::string(MetamodelFileName) : path;
    metamodel_problem = "The metamodel file " + shown + " " +
                        (result == TaggedDataReceiver::read_done ? std::string("holds no types")
                                                                 : read_problem(result)) +
                        ". Lindral cannot work correctly; please repair the installation.";
    notify_user(metamodel_problem);
}

std::string ObjectCore::active_cache_folder() const
{
    if (OC_Document* placing = OC_Document::placing)
        return placing->get_cache_directory();
    return active ? active->get_cache_directory() : std::string();
}

OC_Document* ObjectCore::create_document(CLindralDoc* doc)
{
    auto* record = new OC_Document(doc);
    records.append(record);
    active = record;
    return record;
}

OC_Document* ObjectCore::record_of(const CLindralDoc* doc) const
{
    if (!doc)
        return nullptr;
    for (int i = 0; i < records.get_count(); ++i)
        if (records.get_at(i)->get_document() == doc)
            return records.get_at(i);
    return nullptr;
}

OC_Document* ObjectCore::find_document_by_stamp(const sElement* element) const
{
    if (!element)
        return nullptr;
    const sValue& value = element->get_value(keys::stamp);
    if (value.is_nill())
        return nullptr;
    const long identity = long(value);
    for (int i = 0; i < records.get_count(); ++i)
        if (records.get_at(i)->get_identity() == identity)
            return records.get_at(i);
    return nullptr;
}

OC_Document* ObjectCore::find_document_by_path(const std::string& path) const
{
    for (int i = 0; i < records.get_count(); ++i)
        if (ascii_equal_ignoring_case(records.get_at(i)->get_path_name(), path))
            return records.get_at(i);
    return nullptr;
}

bool ObjectCore::document_exists(const std::string& path) const
{
    return find_document_by_path(path) || FileExists(path);
}

OC_Document* ObjectCore::get_active_document() const
{
    FrameLink* frame = frame_link().get();
    if (!frame)
        return nullptr;
    CLindralDoc* doc = frame->get_active_child_document();
    return doc ? record_of(doc) : active;
}

CLindralDoc* ObjectCore::get_active_lindral_doc() const
{
    OC_Document* record = get_active_document();
    return record ? record->get_document() : nullptr;
}

lxTree* ObjectCore::get_active_tree() const
{
    OC_Document* record = get_active_document();
    return record ? record->get_tree() : nullptr;
}

lxSearchCriteria* ObjectCore::get_search_criteria() const
{
    OC_Document* record = get_active_document();
    return record ? record->get_search_criteria() : nullptr;
}

lxSearchState* ObjectCore::get_search_state() const
{
    OC_Document* record = get_active_document();
    return record ? record->get_search_state() : nullptr;
}

void ObjectCore::connect_back_end()
{
    // The search runs the same offline, on what the tree already holds.
    if (OC_Document* record = get_active_document())
        static_cast<void>(record->connect_back_end());
}

ObjectContainer* ObjectCore::get_active_container() const
{
    return active ? active->get_container() : nullptr;
}

ProcessDoc* ObjectCore::get_process_doc(CLindralDoc* doc) const
{
    OC_Document* record = record_of(doc);
    return record ? record->get_process_doc() : nullptr;
}

void ObjectCore::release_tree(const sElement* stamp, lxTree* tree)
{
    OC_Document* record = find_document_by_stamp(stamp);
    if (record && tree && record->get_tree() == tree)
        record->attach_tree(nullptr);
}

void ObjectCore::attach_tree(lxTree* tree)
{
    if (active)
        active->attach_tree(tree);
}

sElement* ObjectCore::get_user_node(OC_Document* record)
{
    return record ? record->get_user_node() : nullptr;
}

sElement* ObjectCore::get_pxb_root(OC_Document* record)
{
    return record ? record->get_pxb_root() : nullptr;
}

sElement* ObjectCore::get_erp_root(OC_Document* record)
{
    return record ? record->get_erp_root() : nullptr;
}

std::string ObjectCore::get_user_name() const
{
    if (!active)
        return {};
    return active->get_settings(types::sct, {types::erp, types::TevoConnection})
        ->get_value(keys::tevo_user_name)
        .get_string();
}

const char* ObjectCore::get_title()
{
    if (!active)
        return nullptr;
    title = cResString(string_ids::ProgramTitle).get_text();
    return title.c_str();
}

void ObjectCore::set_active_document(OC_Document* record)
{
    active = record;
    if (closing)
        return;
    if (record) {
        // A document that has no file of its own yet (one signed on from the command line
        // keeps the placeholder name) is nothing a later start could reopen.
        const std::string path = record->get_path_name();
        if (!path.empty() && path != OC_Document::placeholder_path)
            write_last_document_name(path);
    } else {
        write_last_document_name("-");
    }
}

void ObjectCore::select_document(CLindralDoc* doc)
{
    set_active_document(find_document(doc));
}

OC_Document* ObjectCore::activate_document(CLindralDoc* doc)
{
    FrameLink* frame = frame_link().get();
    const bool child_active = frame && frame->get_active_child_document();
    if (!doc) {
        set_active_document(nullptr);
        if (child_active)
            frame->apply_toolbar_settings();
        return nullptr;
    }
    OC_Document* record = find_document(doc);
    if (record && !record->get_path_name().empty() && child_active)
        frame->apply_toolbar_settings();
    set_active_document(record);
    // The status panes show the selection of the document that has just become active.
    if (record)
        if (auto* object = dynamic_cast<CoreObject*>(record->get_current_object()))
            object->show_status();
    return record;
}

std::string ObjectCore::make_new_document_name() const
{
    const std::string untitled = cResString(string_ids::Untitled).get_text();
    for (int n = 1; n > 0; ++n) {
        const std::string name = untitled + std::to_string(n) + ".lxd";
        lxPlace place(name.c_str(), keys::lindraldoc);
        const std::string path = place.get_path();
        if (path.empty())
            return {}; // no documents place: every n would give the same empty path
        if (!document_exists(path))
            return path;
    }
    return {};
}

void ObjectCore::assign_new_document_name(CLindralDoc* doc)
{
    OC_Document* record = find_document(doc);
    if (!record)
        return;
    record->set_path(make_new_document_name());
    set_active_document(record);
}

int ObjectCore::save_settings(CLindralDoc* doc, const std::string& path)
{
    OC_Document* record = find_document(doc);
    if (!record)
        return 1;
    if (FrameLink* frame = frame_link().get())
        frame->save_pane_layout(record->get_document());

    lxEventFactory factory;
    std::unique_ptr<sElement> made(factory.create_element(types::save_all));
    if (auto* event = dynamic_cast<sEvent*>(made.get())) {
        // The event belongs to the document being saved, whichever document is active.
        record->stamp(event);
        set_attribute(event, keys::filename, sValue(path.c_str()));
        publish(*event);
    }
    return record->save();
}

int ObjectCore::save_document(CLindralDoc* doc)
{
    OC_Document* record = find_document(doc);
    if (!record)
        return 1;
    const std::string path = record->get_path_name();
    const int result = save_settings(doc, path);
    if (!closing || record == active_at_close)
        write_last_document_name(path);
    return result;
}

void ObjectCore::close_document(CLindralDoc* doc, bool save)
{
    SetStatusPaneText(status_pane::identity, "");
    SetStatusPaneText(status_pane::company, "");
    SetStatusPaneText(status_pane::context, "");
    OC_Document* record = find_document(doc);
    if (!record)
        return;
    if (save)
        static_cast<void>(save_document(doc)); // a failure has been shown to the user
    // The record dies below: the active pointer must not outlive it. The frame activates the
    // next child, which makes that document active.
    if (active == record)
        active = nullptr;
    if (active_at_close == record)
        active_at_close = nullptr;
    records.remove(record);
    if (records.get_count() == 0)
        activate_document(nullptr);
}

void ObjectCore::stamp(sElement* element)
{
    if (active)
        active->stamp(element);
}

void ObjectCore::stamp_for(const OC_Document* record, sElement* element)
{
    for (int i = 0; i < records.get_count(); ++i)
        if (records.get_at(i) == record) {
            record->stamp(element);
            return;
        }
    stamp(element);
}

bool ObjectCore::same_stamp(const sAttributes* a, const sAttributes* b)
{
    return DocumentStamper::same_stamp(a, b);
}

void ObjectCore::show_status(unsigned id)
{
    SetStatusPaneTextId(status_pane::message, id);
}

void ObjectCore::show_status_text(const std::string& text)
{
    SetStatusPaneText(status_pane::message, text);
}

sElement* ObjectCore::get_record_settings(OC_Document* record, const sType& kind,
                                          std::initializer_list<sType> path)
{
    return record ? record->get_settings(kind, path) : nullptr;
}

void ObjectCore::update_company(OC_Document* record)
{
    if (record)
        record->update_company();
}
