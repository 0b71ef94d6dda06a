#pragma once

#include "KVDCParser.h"
#include "ToolbarCreationRecord.h"

#include <string>
#include <string_view>
#include <vector>

class WebToolBar;
class WebAtom;
class IDispatch;

// The toolbars of one control and what arrives for them. This is the part the plug-in core
// hands its downloads to; building toolbars from definitions, server actions and opening URLs
// come in through the virtual operations, which hold the least until they are filled.
class WebMultiToolbar
{
public:
    virtual ~WebMultiToolbar() = default;

    // The toolbars are not owned here yet.
    void AddToolbar(WebToolBar* toolbar) { toolbars.push_back(toolbar); }
    const std::vector<WebToolBar*>& GetToolbars() const { return toolbars; }

    // The first toolbar whose definition URL equals `url` exactly.
    WebToolBar* FindToolbarExact(std::string_view url) const;
    // Appends every toolbar whose definition URL equals `url` without regard to case.
    std::size_t CollectToolbars(std::string_view url, std::vector<WebToolBar*>& list) const;
    // Notify on the toolbars in order until one answers 2.
    void NotifyToolbars(int kind, const void* data);

    // A chunk of a toolbar definition: parsed into the list's records.
    virtual void OnDefinitionData(std::string_view chunk, long offset, const std::string& url);
    // A chunk of a reply that is no definition; true when it was a server action.
    virtual bool HandleServerReply(std::string_view, const std::string&) { return false; }
    virtual void ReloadToolbar(const std::string&) {}
    // True when a toolbar took the URL.
    virtual bool OpenUrl(const std::string&, WebAtom*, IDispatch*) { return false; }

    KVDCParser& parser() { return definition_parser; }
    KVDCParser::RecordList& records() { return parsed_records; }

private:
    std::vector<WebToolBar*> toolbars;
    KVDCParser definition_parser;
    KVDCParser::RecordList parsed_records;
    ToolbarCreationRecord creation;
};
