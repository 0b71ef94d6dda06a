#pragma once

#include <model/process/DiagramHost.h>

class ObjectCore;

// What the application core offers the diagram objects: the active record's object tree and
// component icons, and the desktop's default application for documents. The core owns it and
// installs it while it lives.
class DocumentDiagramHost : public DiagramHost
{
public:
    // Installs itself; `core` outlives it.
    explicit DocumentDiagramHost(ObjectCore& core);
    // Puts back the host it replaced, when it is still the one installed.
    ~DocumentDiagramHost() override;

    sElement* get_active_container() override;
    sElement* get_component_icons() override;
    // A process-browser help object fetches its file once; any other object, and a help object
    // the back end gives no file for, keeps the "pathname" it holds.
    void fetch_help_text(CoreObject* object) override;
    // Through the shell service in use.
    void open_document(const std::string& document) override;

private:
    ObjectCore& core;
    DiagramHost* previous = nullptr; // not owned
};
