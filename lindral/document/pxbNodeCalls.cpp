/*
 * Lets the tree nodes use the operations of their core objects while they know them only as
 * sAttributes. Calls cast the object to the class they need. The two optional answers are empty
 * when the object is of another class, which keeps "does not apply" apart from false, a fetch that
 * failed.
 */
#include <document/pxbNodeCalls.h>

#include <document/OC_Document.h>
#include <document/pxbHelpObject.h>
#include <document/pxbProcessObject.h>

namespace {

OC_Document* document_of(sAttributes* object)
{
    // A null object stays null through the cast, so callers have one result to test.
    auto* core = dynamic_cast<CoreObject*>(object);
    return core ? core->get_document() : nullptr;
}

} // namespace

std::optional<bool> pxbNodeCalls::fetch_diagram(sAttributes* object)
{
    auto* process = dynamic_cast<pxbProcessObject*>(object);
    if (!process)
        return std::nullopt;
    return process->fetch_diagram();
}

std::optional<bool> pxbNodeCalls::fetch_help_text(sAttributes* object)
{
    auto* help = dynamic_cast<pxbHelpObject*>(object);
    if (!help)
        return std::nullopt;
    return help->fetch_help_text();
}

void pxbNodeCalls::fetch_icons(sAttributes* object)
{
    if (auto* core = dynamic_cast<pxbObject*>(object))
        core->fetch_icons(core);
}

sElement* pxbNodeCalls::get_settings(sAttributes* object, const sType& kind,
                                     std::initializer_list<sType> path)
{
    OC_Document* record = document_of(object);
    return record ? record->get_settings(kind, path) : nullptr;
}

std::string pxbNodeCalls::get_cache_directory(sAttributes* object, const char* kind)
{
    OC_Document* record = document_of(object);
    return record ? record->get_cache_directory(kind) : std::string();
}
