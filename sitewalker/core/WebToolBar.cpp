#include "WebToolBar.h"

#include "ToolbarCreationRecord.h"
#include "UrlHelpers.h"

void WebToolBar::InitFromCreationRecord(const ToolbarCreationRecord& record)
{
    definition_url = record.definition_url;
    target = record.target;
    user_name = record.user_name;
    protocol = record.protocol;
    isapi_path = record.isapi_path;
    version_argument = record.version_argument;
    login_name = record.login_name;
    login_password = record.login_password;
    SetColourSet(record.colour_set);
}

void WebToolBar::AttachAtoms(const std::vector<WebAtom*>& atoms)
{
    WebFolder* current = this;
    for (std::size_t position = 0; position < atoms.size();) {
        WebAtom* atom = atoms[position];
        if (auto* top = dynamic_cast<WebTopFolder*>(atom)) {
            AddChild(top);
            current = top;
            ++position;
        } else {
            atom->AttachToTree(*current, atoms, position);
        }
    }
}

void WebToolBar::SetActiveMode(std::int16_t mode)
{
    active_mode = mode;
    current_atom = 0;
    ApplyActiveMode(mode);
}

void WebToolBar::AppendUserName(std::string& url) const
{
    if (user_name.empty())
        return;
    url += url.find('?') == std::string::npos ? "?USERNAME=" : "&USERNAME=";
    url += PercentEncode(user_name);
}
