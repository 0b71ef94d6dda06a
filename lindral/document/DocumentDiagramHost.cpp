/*
 * Answers the diagram objects' requests out of the application core. Its lifetime is its
 * registration: the constructor installs it as diagram host and the destructor undoes that.
 * Container and icons are looked up on each call, so they follow a change of the active document.
 */
#include <document/DocumentDiagramHost.h>

#include <document/OC_Document.h>
#include <document/ObjectCore.h>
#include <document/pxbHelpObject.h>

#include <model/bus/Vocabulary.h>
#include <model/core/ObjectContainer.h>

#include <platform/Shell.h>

DocumentDiagramHost::DocumentDiagramHost(ObjectCore& core) : core(core)
{
    previous = diagram_host().install(this);
}

DocumentDiagramHost::~DocumentDiagramHost()
{
    // A host installed later must stay in place, so the earlier one returns only if this one is
    // still current.
    if (diagram_host().get() == this)
        diagram_host().install(previous);
}

sElement* DocumentDiagramHost::get_active_container()
{
    return core.get_active_container();
}

sElement* DocumentDiagramHost::get_component_icons()
{
    // Without an active record the icons are null.
    OC_Document* record = core.get_active_document();
    return record ? record->get_settings(types::gct, {types::pmx, types::component_icons})
                  : nullptr;
}

void DocumentDiagramHost::fetch_help_text(CoreObject* object)
{
    // Only the process browser's help objects have a help-text file in the back end.
    if (auto* help = dynamic_cast<pxbHelpObject*>(object))
        static_cast<void>(help->fetch_help_text());
}

void DocumentDiagramHost::open_document(const std::string& document)
{
    static_cast<void>(ShellOpenDocument(document));
}
