#include "WebMultiToolbar.h"

#include "WebToolBar.h"

#include <strings.h>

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
