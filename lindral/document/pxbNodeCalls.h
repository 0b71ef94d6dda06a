#pragma once

#include <model/nodes/pxbObjectCalls.h>

// The application core's answers to the process-browser nodes: the objects' own operations and
// the settings and cache folders of the record each object belongs to.
class pxbNodeCalls final : public pxbObjectCalls
{
public:
    std::optional<bool> fetch_diagram(sAttributes* object) override;
    std::optional<bool> fetch_help_text(sAttributes* object) override;
    void fetch_icons(sAttributes* object) override;
    sElement* get_settings(sAttributes* object, const sType& kind,
                           std::initializer_list<sType> path) override;
    std::string get_cache_directory(sAttributes* object, const char* kind) override;
};
