/*
 * Answers the diagram code's requests from the document core while it is installed as the diagram
 * host. Construction installs it and destruction brings back the host it replaced, so hosts are
 * best nested: last made, first destroyed.
 */
#include <model/document/DocumentDiagramHost.h>

#include <model/document/OC_Document.h>
#include <model/document/ObjectCore.h>

#include <model/bus/Vocabulary.h>
#include <model/core/ObjectContainer.h>

#include <QDesktopServices>
#include <QString>
#include <QUrl>

DocumentDiagramHost::DocumentDiagramHost(ObjectCore& core) : core(core)
{
    previous = diagram_host().install(this);
}

DocumentDiagramHost::~DocumentDiagramHost()
{
    // A host installed later stays in place; restoring the previous one then would push it out.
    if (diagram_host().get() == this)
        diagram_host().install(previous);
}

sElement* DocumentDiagramHost::get_active_container()
{
    return core.get_active_container();
}

sElement* DocumentDiagramHost::get_component_icons()
{
    OC_Document* record = core.get_active_document();
    return record ? record->get_settings(types::gct, {types::pmx, types::component_icons})
                  : nullptr;
}

void DocumentDiagramHost::fetch_help_text(CoreObject* object)
{
    static_cast<void>(object);
}

void DocumentDiagramHost::open_document(const std::string& document)
{
    const QString text = QString::fromUtf8(document.c_str());
    // Text starting with either web scheme, in any letter case, is opened as a URL; anything else
    // is taken as a local file path.
    const bool address = text.startsWith("http://", Qt::CaseInsensitive) ||
                         text.startsWith("https://", Qt::CaseInsensitive);
    static_cast<void>(QDesktopServices::openUrl(address ? QUrl(text) : QUrl::fromLocalFile(text)));
}
