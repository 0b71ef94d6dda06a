#include "WebMultiToolbar.h"

#include "WebToolBar.h"

#include <strings.h>

#include <algorithm>

WebMultiToolbar::WebMultiToolbar() = default;

WebMultiToolbar::~WebMultiToolbar()
{
    // The toolbars' atoms may still look at the list's toolbars while they die.
    active = nullptr;
    toolbars.clear();
    made.clear();
}

void WebMultiToolbar::SetActiveMode(std::int16_t mode)
{
    active_mode = mode;
    for (WebToolBar* toolbar : toolbars)
        toolbar->SetActiveMode(mode);
}

WebToolBar* WebMultiToolbar::CreateToolbar(const ToolbarCreationRecord& record, bool activate)
{
    auto toolbar = std::make_unique<WebToolBar>();
    toolbar->InitFromCreationRecord(record);
    WebToolBar* made_one = toolbar.get();
    made.push_back(std::move(toolbar));
    toolbars.push_back(made_one);
    if (toolbars.size() == 1)
        active = made_one;
    made_one->SetActiveMode(active_mode);
    if (activate)
        ActivateToolbar(made_one);
    return made_one;
}

WebToolBar* WebMultiToolbar::CreateComponentToolbar(const std::string&, const std::string&,
                                                    IDispatch*)
{
    return nullptr;
}

void WebMultiToolbar::ActivateToolbar(WebToolBar* toolbar)
{
    if (toolbar && std::find(toolbars.begin(), toolbars.end(), toolbar) != toolbars.end())
        active = toolbar;
}

long WebMultiToolbar::HandleOf(const WebToolBar& toolbar)
{
    return toolbar.GetNumber();
}

WebToolBar* WebMultiToolbar::FromHandle(long handle) const
{
    if (handle <= 0)
        return nullptr;
    WebAtom* atom = WebAtom::FromNumber(handle);
    for (WebToolBar* toolbar : toolbars)
        if (toolbar == atom)
            return toolbar;
    return nullptr;
}

bool WebMultiToolbar::ServerMatches(std::string_view server_url, std::string_view argument)
{
    if (argument.find('/') == std::string_view::npos) {
        const std::size_t slash = server_url.find('/');
        if (slash != std::string_view::npos)
            server_url.remove_prefix(slash + 1);
    }
    return server_url == argument;
}

WebToolBar* WebMultiToolbar::FindToolbarByServer(std::string_view server) const
{
    for (WebToolBar* toolbar : toolbars)
        if (ServerMatches(toolbar->GetServerUrl(), server))
            return toolbar;
    return nullptr;
}

int WebMultiToolbar::RequestRedirect(const std::string&, const char*)
{
    return 1;
}

void WebMultiToolbar::RequestExternalData(const std::string&, const std::string*) {}

WebToolBar* WebMultiToolbar::FindToolbarExact(std::string_view url) const
{
    for (WebToolBar* toolbar : toolbars)
        if (toolbar->GetDefinitionUrl() == url)
            return toolbar;
    return nullptr;
}

std::size_t WebMultiToolbar::CollectToolbars(std::string_view url,
                                             std::vector<WebToolBar*>& list) const
{
    const std::string key(url);
    std::size_t count = 0;
    for (WebToolBar* toolbar : toolbars)
        if (::strcasecmp(toolbar->GetDefinitionUrl().c_str(), key.c_str()) == 0) {
            list.push_back(toolbar);
            ++count;
        }
    return count;
}

void WebMultiToolbar::NotifyToolbars(int kind, const void* data)
{
    for (WebToolBar* toolbar : toolbars)
        if (toolbar->Notify(kind, data) == 2)
            return;
}

void WebMultiToolbar::OnDefinitionData(std::string_view chunk, long offset, const std::string&)
{
    if (offset == 0)
        definition_parser.Reset();
    definition_parser.Parse(chunk, offset, parsed_records, creation, true);
}
