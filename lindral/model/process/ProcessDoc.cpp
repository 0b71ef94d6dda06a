#include <model/process/ProcessDoc.h>

#include <model/core/Attributes.h>
#include <model/process/CoreObjectLinker.h>
#include <model/process/ValueSetter.h>
#include <model/process/lxObject.h>
#include <model/process/lxObjectFactory.h>
#include <model/process/sAuthorizationFunction.h>
#include <model/process/sDimmedFunction.h>
#include <model/process/sSelectionSetter.h>
#include <model/process/sValueFinder.h>

#include <model/bus/Vocabulary.h>
#include <model/core/lxEventFactory.h>
#include <model/nodes/cTree.h>
#include <model/nodes/sFinder.h>
#include <model/places/LogError.h>
#include <model/status/UserNotice.h>
#include <model/text/StringIds.h>
#include <model/text/cResString.h>

#include <kesto/TaggedDataReceiver.h>
#include <kesto/TaggedElementReceiver.h>
#include <kesto/TaggedFileReader.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace {

// Lives for the whole process: events handed out by diagrams parked long ago still name it.
lxEventFactory diagram_event_factory;

// Links the element to its definition when it has none yet, as the recursive meta linker would:
// below `top` (a child of `top` looks in `meta_root`); those the reader linked keep theirs, and
// their children look in them.
void link_missing_definition(sElement* element, sElement* meta_root, const sElement* top)
{
    if (element->get_post_fallback())
        return;
    sElement* parent = element->get_parent();
    sElement* definitions =
        parent == top ? meta_root : (parent ? parent->get_post_fallback() : nullptr);
    sElement* definition = definitions ? definitions->get_member(element->get_type()) : nullptr;
    if (!definition && parent && parent != top && parent->get_type() == element->get_type())
        definition = parent->get_post_fallback();
    element->set_post_fallback(definition);
}

// The symbols the reader synchronised as it closed them, in that order, and the next of them the
// walk is to meet.
struct SyncedOnClose
{
    const std::vector<lxObject*>& symbols;
    std::size_t next = 0;

    // Whether the element is the next of them, passed over from here on.
    bool takes(const sElement* element)
    {
        if (next == symbols.size() || symbols[next] != element)
            return false;
        ++next;
        return true;
    }
};

// One walk below `top` does what a meta linking pass and then a synchronising pass would: each
// element takes its missing definition on the way down, before its children (which look in it),
// and synchronises on the way up, after its children, as the reader closes elements. An element
// synchronising reads only itself, what it holds and its ancestors, all linked by then; the
// members it creates come with their definitions and synchronise as they are made. A symbol
// synchronised as the reader closed it held nothing then and had its definition: what it holds
// now it made itself, synchronised, and the walk passes over it.
void link_and_synchronise_below(sElement* element, sElement* meta_root, const sElement* top,
                                SyncedOnClose& done)
{
    for (int i = 0; i < element->get_n_members(); ++i) {
        sElement* child = element->get_member(i);
        if (done.takes(child))
            continue;
        link_missing_definition(child, meta_root, top);
        link_and_synchronise_below(child, meta_root, top, done);
        child->sync_in();
    }
}

const char* reader_problem(int result)
{
    switch (result) {
    case TaggedDataReceiver::read_not_opened:
        return "the file cannot be opened";
    case TaggedDataReceiver::read_incomplete:
        return "the file is cut short or too large";
    default:
        return "the file cannot be read";
    }
}

// Why a diagram file read with the reader's result shows nothing or only part of it.
const char* describe_problem(int read_result, bool has_model)
{
    if (read_result != TaggedDataReceiver::read_done)
        return reader_problem(read_result);
    return has_model ? "" : "the file holds no process model";
}

} // namespace

ProcessDoc::ProcessDoc() = default;

ProcessDoc::~ProcessDoc()
{
    clear();
}

void ProcessDoc::load(const char* path, const sType& kind, sElement* context)
{
    static_cast<void>(kind);
    clear();
    drop_older_parked();
    container = new sElement(types::container);
    if (insert(container) != 0) {
        delete container;
        container = nullptr;
        return;
    }
    sElement* metamodel = cTree::metamodel().get();
    auto root = std::make_unique<sElement>();
    lxObjectFactory factory;
    TaggedElementReceiver receiver(&factory, metamodel, root.get(), 1, nullptr);
    int result = TaggedDataReceiver::read_not_opened;
    // The metamodel stays as it is while the file is read and synchronised; the scope ends
    // before linking, which synchronises a sub-process again with the values it copied.
    auto settled = std::make_unique<lxObject::DefinitionsSettled>();
    std::vector<lxObject*> synced_on_close;
    {
        const lxObject::SyncAfterReading later(&synced_on_close);
        TaggedFileReader reader(&receiver, path ? path : "");
        result = reader.get_last_error();
    }

    sElement* model = nullptr;
    sFinder finder(&model, types::lx_model, -1);
    root->recurse(finder);
    auto* object = dynamic_cast<lxObject*>(model);
    if (object) {
        set_attribute(object, keys::filename, path ? path : "");
        lxObject::set_event_factory(&diagram_event_factory);
        if (container->insert(object) == 0) {
            // A model that the reader linked may still hold elements it did not: link those.
            // Then every element synchronises with its definition, each after its children, as
            // the reader closes them; also those of a file cut short, which the reader never
            // closed.
            SyncedOnClose done{synced_on_close};
            link_and_synchronise_below(container, metamodel, container, done);
        } else {
            object = nullptr;
        }
    }
    settled.reset();
    root.reset();

    CoreObjectLinker linker(context);
    container->recurse(linker);

    if (result != TaggedDataReceiver::read_done || !object) {
        // No entry of the log's table fits: the entry carries its parameters only.
        const char* problem = describe_problem(result, object != nullptr);
        const std::string file = path ? path : "";
        LogError(0, 2, file, problem);
        notify_user(std::string(cResString(string_ids::DiagramNotRead).get_text()) + "\n" + file +
                    "\n" + problem);
    }
}

void ProcessDoc::clear()
{
    // load made the container this holder's last child, so it is parked where it stands.
    container = nullptr;
}

void ProcessDoc::drop_older_parked()
{
    // What points into a parked diagram was handed out while it was shown: its painters, which
    // the view builds anew after every load, and the events of its objects, which live for the
    // one delivery that may have asked for this load. Only the diagram parked last can still
    // be in use; the older ones would hold their elements and texts until the document closes.
    while (get_n_members() > 1)
        static_cast<void>(destroy(get_member(0)));
}

void ProcessDoc::apply_selection(const sPtrArray<sElement>& selection)
{
    if (!container)
        return;
    sSelectionSetter setter(&selection);
    container->recurse(setter);
}

void ProcessDoc::set_external_code_visibility(const sValue& value)
{
    if (!container)
        return;
    TypedValueSetter setter(types::lx_external_code, keys::is_visible, value);
    container->recurse(setter);
}

sElement* ProcessDoc::get_selected_or_diagram() const
{
    if (!container)
        return nullptr;
    sElement* selected = nullptr;
    sValueFinder finder(&selected, keys::is_selected, sValue(1L), -1);
    container->recurse(finder);
    return selected ? selected : find_diagram();
}

sElement* ProcessDoc::find_header() const
{
    return find_first(types::lx_header);
}

sElement* ProcessDoc::find_diagram() const
{
    return find_first(types::lx_diagram);
}

sElement* ProcessDoc::find_first(const sType& type) const
{
    if (!container)
        return nullptr;
    sElement* found = nullptr;
    sFinder finder(&found, type, -1);
    container->recurse(finder);
    return found;
}

void ProcessDoc::apply_dimming()
{
    if (!container)
        return;
    sDimmedFunction dimming;
    container->recurse(dimming);
}

void ProcessDoc::apply_authorization()
{
    if (!container)
        return;
    sAuthorizationFunction authorization;
    container->recurse(authorization);
}
