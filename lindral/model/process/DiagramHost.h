#pragma once

#include <model/bus/NonCopyable.h>

#include <platform/Service.h>

#include <string>

class CoreObject;
class sElement;

// What diagram objects need of the application core and its document records, which sit above
// them: the active document's object tree, its component icons and the help-text files of its
// objects, and a way to open documents. The core installs one while it lives; without one, a
// diagram resolves no context, finds no component icon, fetches no help text and opens nothing.
class DiagramHost : NonCopyable
{
public:
    virtual ~DiagramHost() = default;

    // The root of the active document's object tree (not owned); null when none is active.
    virtual sElement* get_active_container() = 0;
    // The active document's "gct" settings element pmx/component_icons (not owned); null when
    // none is active.
    virtual sElement* get_component_icons() = 0;
    // Asks the back end once for the object's help-text file and keeps its path in "pathname".
    virtual void fetch_help_text(CoreObject* object) = 0;
    // Opens an existing document file or a web address with the desktop's default application,
    // shown normally; the caller has checked that it is one.
    virtual void open_document(const std::string& document) = 0;
};

// The host in use (not owned); null when none.
Service<DiagramHost*>& diagram_host();
