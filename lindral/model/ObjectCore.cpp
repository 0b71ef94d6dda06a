/*
 * Keeps one OC_Document record for each open CLindralDoc, together with the metamodel that the
 * records fall back on and a pointer to the active record. Most calls take a document or a path,
 * find its record by a linear search and hand the work on to it; calls without a document use the
 * active record, which some ask the frame for first. Activation also updates the LastDocName
 * setting, the toolbar and the status panes. The core is made on first use and destroyed by
 * release(). The free functions at the end do the file work: existence tests, whole-file reads and
 * writes, and names made fit for a file.
 */
#include <model/ObjectCore.h>

#include <backend/Installation.h>
#include <model/CoreObject.h>
#include <model/FrameLink.h>
#include <model/OC_Document.h>
#include <model/StatusPanes.h>
#include <model/Vocabulary.h>
#include <model/cResString.h>
#include <model/erpObject.h>
#include <model/lxEvent.h>
#include <model/lxPlace.h>
#include <shell/LogError.h>

#include <kesto/TaggedElementReceiver.h>
#include <kesto/TaggedFileReader.h>
#include <kesto/sElementFactory.h>

#include <platform/Folders.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Whether the core installed the ERP objects' link finder, and so removes it again.
bool own_link_finder = false;
ObjectCore* the_core = nullptr;  // owned; made by instance(), deleted by release()
FrameLink* frame_link = nullptr; // not owned; the shell's main frame while it exists

// A local static is built on the first call, so the target is ready even if another static
// initializer asks for it.
ObjectCore::NoticeTarget& notice_target()
{
    static ObjectCore::NoticeTarget target;
    return target;
}

constexpr unsigned TitleStringId = 1332;
constexpr unsigned UntitledStringId = 39120;
constexpr const char* MetamodelFileName = "lindral.tvm";

// Changes A to Z alone and ignores the locale, so the bytes of a UTF-8 letter pass through
// untouched.
char lower_ascii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// "Plan.LXD" equals "plan.lxd", but two names that differ in the case of an accented letter stay
// different, since such bytes must match exactly.
bool equal_ignoring_ascii_case(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower_ascii(a[i]) != lower_ascii(b[i]))
            return false;
    return true;
}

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

// the_core is set only after the constructor has returned, so nothing the constructor runs may
// call instance(): it would still find null and start a second core.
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

// From here on set_active_document() leaves LastDocName alone, so closing the documents one by one
// on exit does not replace the name with "-". save_document() still writes it.
void ObjectCore::begin_close()
{
    closing = true;
}

void ObjectCore::set_frame_link(FrameLink* link)
{
    frame_link = link;
}

FrameLink* ObjectCore::get_frame_link()
{
    return frame_link;
}

void ObjectCore::set_notice_target(NoticeTarget target)
{
    notice_target() = std::move(target);
}

// The text is logged in every case; the status pane is used only while no notice target is set.
void ObjectCore::notify_user(const std::string& text)
{
    // No numbered entry of the log describes these problems: the entry carries the text itself.
    LogError(0, 1, text);
    if (notice_target())
        notice_target()(text);
    else
        SetStatusPaneText(status_pane::message, text);
}

// The metamodel root is made before anything else, so it exists, though empty, even when its file
// cannot be read.
ObjectCore::ObjectCore() : metamodel(std::make_unique<sElement>(sType("metamodel")))
{
    DocumentStamper::install(this);
    DocumentCore::install(this);
    lxPlace::set_cache_folder_finder([this] { return active_cache_folder(); });
    // An ERP object asks the link of its own record, whichever document is active. A finder
    // installed before the core (a stand-in) is kept.
    if (!erpObject::has_link_finder()) {
        erpObject::set_link_finder(
            [](OC_Document* record) { return record ? &record->get_erp_link() : nullptr; });
        own_link_finder = true;
    }
    read_metamodel();
}

// The finders go first: the cache folder finder holds this core's pointer and must not be called
// once the members are going. A link finder that was there before the core is left in place.
ObjectCore::~ObjectCore()
{
    lxPlace::set_cache_folder_finder({});
    if (own_link_finder) {
        erpObject::set_link_finder({});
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
    // Stays as it is when no path is found, so the message then says "could not be opened" and
    // names the bare file name.
    int result = TaggedDataReceiver::read_not_opened;
    if (!path.empty()) {
        sElementFactory factory;
        TaggedElementReceiver receiver(&factory, metamodel.get(), metamodel.get(), 0, nullptr);
        TaggedFileReader reader(&receiver);
        result = reader.read(path.c_str());
    }
    // A read that ends well but adds no members counts as a failure too and is reported as "holds
    // no types".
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

// A record that is just being placed wins over the active one, so that cache paths asked for
// meanwhile fall into its own folder. With neither, the result is empty.
std::string ObjectCore::active_cache_folder() const
{
    if (OC_Document* placing = OC_Document::placing)
        return placing->get_cache_directory();
    return active ? active->get_cache_directory() : std::string();
}

// The list owns the record; callers get a borrowed pointer that ends with close_document(). The
// active pointer is set directly, so LastDocName is not touched yet.
OC_Document* ObjectCore::create_document(CLindralDoc* doc)
{
    auto* record = new OC_Document(doc);
    records.append(record);
    active = record;
    return record;
}

// A null document is turned away first, so it cannot match a record whose own document is null.
OC_Document* ObjectCore::record_of(const CLindralDoc* doc) const
{
    if (!doc)
        return nullptr;
    for (int i = 0; i < records.get_count(); ++i)
        if (records.get_at(i)->get_document() == doc)
            return records.get_at(i);
    return nullptr;
}

// An element without a stamp, or with the stamp of a record that is no longer in the list, gives
// null.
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
        if (equal_ignoring_ascii_case(records.get_at(i)->get_path_name(), path))
            return records.get_at(i);
    return nullptr;
}

// An open document counts even if its file has not been written yet, which keeps a new name from
// being given out twice.
bool ObjectCore::document_exists(const std::string& path) const
{
    return find_document_by_path(path) || FileExists(path);
}

// The frame's active child decides. Only when the frame has no active child does the active
// pointer answer; a child without a record gives null, not the active record. Without a frame the
// result is null even if a record is active.
OC_Document* ObjectCore::get_active_document() const
{
    if (!frame_link)
        return nullptr;
    CLindralDoc* doc = frame_link->get_active_child_document();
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

// Reads the active pointer directly, unlike get_active_tree(), so it needs no frame and can differ
// from what the frame shows.
ObjectContainer* ObjectCore::get_active_container() const
{
    return active ? active->get_container() : nullptr;
}

ProcessDoc* ObjectCore::get_process_doc(CLindralDoc* doc) const
{
    OC_Document* record = record_of(doc);
    return record ? record->get_process_doc() : nullptr;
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

// The pointer leads into the title member: it holds until the next call or the end of the core, so
// copy the text to keep it.
const char* ObjectCore::get_title()
{
    if (!active)
        return nullptr;
    title = cResString(TitleStringId).get_text();
    return title.c_str();
}

// A null record writes "-" as the last name. A record without a path leaves the earlier name
// standing.
void ObjectCore::set_active_document(OC_Document* record)
{
    active = record;
    if (closing)
        return;
    if (record) {
        const std::string path = record->get_path_name();
        if (!path.empty())
            write_last_document_name(path);
    } else {
        write_last_document_name("-");
    }
}

// Moves the active pointer and the setting only; activate_document() also brings the toolbar and
// the status panes up to date.
void ObjectCore::select_document(CLindralDoc* doc)
{
    set_active_document(find_document(doc));
}

// The toolbar is applied only while the frame has an active child and, for a given document, only
// if its record has a path. A record with no current object leaves the panes as they are, since
// the cast of null gives null.
OC_Document* ObjectCore::activate_document(CLindralDoc* doc)
{
    const bool child_active = frame_link && frame_link->get_active_child_document();
    if (!doc) {
        set_active_document(nullptr);
        if (child_active)
            frame_link->apply_toolbar_settings();
        return nullptr;
    }
    OC_Document* record = find_document(doc);
    if (record && !record->get_path_name().empty() && child_active)
        frame_link->apply_toolbar_settings();
    set_active_document(record);
    // The status panes show the selection of the document that has just become active.
    if (record)
        if (auto* object = dynamic_cast<CoreObject*>(record->get_current_object()))
            object->show_status();
    return record;
}

// Takes the first free number: if 1 is open but unsaved and 2 is on disk, the result ends in
// "3.lxd". Nothing is reserved, so the name stays free until a record or a file carries it.
std::string ObjectCore::make_new_document_name() const
{
    const std::string untitled = cResString(UntitledStringId).get_text();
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
    // The path must be set before the activation, which reads it from the record to write
    // LastDocName.
    record->set_path(make_new_document_name());
    set_active_document(record);
}

// Returns 1 when the document has no record, otherwise the result of the record's save(). The pane
// layout and the save_all event come before save(), so subscribers have had their turn when the
// record is saved.
int ObjectCore::save_settings(CLindralDoc* doc, const std::string& path)
{
    OC_Document* record = find_document(doc);
    if (!record)
        return 1;
    if (frame_link)
        frame_link->save_pane_layout(record->get_document());

    lxEventFactory factory;
    // If the factory gives no sEvent, the event is skipped and the record is still saved.
    std::unique_ptr<sElement> made(factory.create_element(types::save_all));
    if (auto* event = dynamic_cast<sEvent*>(made.get())) {
        // The event belongs to the document being saved, whichever document is active.
        record->stamp(event);
        static_cast<void>(event->set_value(keys::filename, sValue(path.c_str())));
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
    write_last_document_name(path);
    return result;
}

// The identity, company and context panes are cleared first, even for a document without a record.
// The save must come before the removal, as it needs the record.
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
    records.remove(record);
    // With the last record gone, LastDocName becomes "-", replacing the name a save has just
    // written, unless begin_close() has been called.
    if (records.get_count() == 0)
        activate_document(nullptr);
}

void ObjectCore::stamp(sElement* element)
{
    if (active)
        active->stamp(element);
}

// The pointer is compared with the list before it is used, so a record that has already been
// closed is not dereferenced; the element then gets the active record's stamp, if there is one.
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

bool FileExists(const std::string& path)
{
    return Folders::exists(path);
}

// An empty path is refused first, because with the slash added it would become "/", the root
// folder, which exists.
bool DirectoryExists(const std::string& path)
{
    // A trailing slash makes the file system answer for folders only.
    return !path.empty() && Folders::exists(path + "/");
}

// Writes a temporary file beside the target and renames it over the target. Being in the same
// folder, the rename replaces the file in one step: a reader sees the old text or the new, and a
// failure before it leaves the old file as it was.
bool WriteStringToFile(const std::string& text, const std::string& path)
{
    if (path.empty())
        return false;
    // The process id keeps two processes apart and the counter two calls within one, as in
    // "a.lxd.tmp4711_0" and "a.lxd.tmp4711_1".
    static std::atomic<unsigned> counter{0};
    const std::string temporary =
        path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter.fetch_add(1));
    // O_EXCL makes the open fail if the temporary name is already taken, instead of writing into
    // that file.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    bool written = true;
    // write() may take only part of the text: if 4 of 10 bytes go out, the next round offers the 6
    // from offset 4. An interrupted call is repeated; a result of 0 counts as failure, as the loop
    // might otherwise never end.
    for (std::size_t done = 0; written && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        written = n > 0;
        if (written)
            done += std::size_t(n);
    }
    // The data is flushed before the rename, so that after a crash the target name does not stand
    // for text that never reached the disk.
    written = written && ::fsync(fd) == 0;
    // close() stands on the left so that it runs even after a failed write; its own error also
    // counts as failure.
    written = ::close(fd) == 0 && written;
    if (written && ::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    ::unlink(temporary.c_str());
    return false;
}

// An empty result means either an empty file or one that could not be opened; a caller that must
// tell them apart has to test for the file itself. Binary mode keeps every byte as stored.
std::string ReadFileToString(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// "a/b%" becomes "a%2Fb%25". Spaces, inner dots and UTF-8 letters stay as they are, and the length
// is not limited here.
std::string SafeFileName(const std::string& name)
{
    // "%" and two hex digits, with "%" itself escaped, keep two names apart; a name with none of
    // these characters keeps the name it always had, so its cached files stay found.
    if (name.empty())
        return "%"; // a lone "%" is no escape of anything
    // These two names mean the folder itself and its parent, so their dots are escaped. A name
    // that is literally "%2E" becomes "%252E" and does not clash.
    if (name == "." || name == "..")
        return name == "." ? "%2E" : "%2E%2E";
    static const char hex[] = "0123456789ABCDEF";
    std::string safe;
    safe.reserve(name.size());
    for (const char c : name) {
        // char may be signed: without the cast a UTF-8 byte could be negative, pass the test for
        // less than 0x20 and give a wrong index into hex.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == '%' || byte < 0x20 || byte == 0x7f) {
            safe += '%';
            safe += hex[byte >> 4];
            safe += hex[byte & 15];
        } else {
            safe += c;
        }
    }
    return safe;
}
