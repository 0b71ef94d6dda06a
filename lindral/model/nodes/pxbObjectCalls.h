#pragma once

#include <platform/Service.h>

#include <kesto/sType.h>

#include <initializer_list>
#include <optional>
#include <string>

class sAttributes;
class sElement;

// What the process-browser nodes ask of their core objects, whose classes and documents lie
// above the nodes. The application core implements it and installs it in pxb_object_calls();
// while none is installed the nodes find no settings and fetch nothing.
class pxbObjectCalls
{
public:
    virtual ~pxbObjectCalls() = default;

    // The diagram of a process object fetched into the cache (true when it is there); nothing
    // for an object of another class.
    virtual std::optional<bool> fetch_diagram(sAttributes* object) = 0;
    // The same for the help text of a help object.
    virtual std::optional<bool> fetch_help_text(sAttributes* object) = 0;
    // The component icons of an application object, asked for once per component.
    virtual void fetch_icons(sAttributes* object) = 0;
    // A settings element of the object's document (made when missing; not owned); null when
    // the object belongs to no document.
    virtual sElement* get_settings(sAttributes* object, const sType& kind,
                                   std::initializer_list<sType> path) = 0;
    // A folder of the object's document cache, created; empty when it cannot be had.
    virtual std::string get_cache_directory(sAttributes* object, const char* kind) = 0;
};

// The calls in use (not owned); null while none is installed.
Service<pxbObjectCalls*>& pxb_object_calls();
