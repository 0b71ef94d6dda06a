// The context menus of atoms and folders and the commands of them that the atoms carry out.
#include "PluginCore.h"
#include "ToolbarListHost.h"
#include "UrlHelpers.h"
#include "WebFolder.h"
#include "WebMultiToolbar.h"
#include "WebToolBar.h"

#include <cstdio>

namespace {

// With RSRC_MENU in the parameters the menu is that resource, whatever else they say.
bool resource_menu(const WebAtom& atom, AtomMenu& menu, bool& is_resource)
{
    // A plain text search decides, so is_resource is set even if the name cannot be read or the
    // resource cannot be loaded. The callers then stop instead of building the usual menu.
    is_resource = atom.GetParameters().find("RSRC_MENU") != std::string::npos;
    if (!is_resource)
        return true;
    std::string name;
    if (!GetQueryParam(atom.GetParameters(), "RSRC_MENU", name))
        return false;
    return LoadAtomMenuResource(name, menu);
}

bool offers_preferences(const WebAtom& atom)
{
    // An atom without a toolbar offers no preferences.
    const WebToolBar* toolbar = atom.GetToolbar();
    return toolbar && toolbar->GetVersionArgument() < 2;
}

bool has_admin_menu(const WebAtom& atom)
{
    return atom.GetParameters().find("ADMINMENU=YES") != std::string::npos;
}

// The administration page of the atom's component: the WebCompAction path on the atom's own
// server, with the parameters that remain; an atom's page also names the atom.
void open_admin_page(const WebAtom& atom, bool with_component)
{
    WebToolBar* toolbar = atom.GetToolbar();
    const PluginInstance* instance = atom.GetInstance();
    // The host is reached through the instance's toolbars; without it or a toolbar there is no
    // frame to open the page in, and the command does nothing.
    ToolbarListHost* host =
        instance && instance->toolbars ? instance->toolbars->GetHost() : nullptr;
    if (!toolbar || !host)
        return;
    std::string parameters = atom.GetParameters();
    // The path has to be read before the next step takes it out of the parameters, which become
    // the query of the page.
    std::string action;
    (void)GetQueryParam(parameters, "WebCompAction", action);
    RemoveQueryParam(parameters, "WebCompAction");
    RemoveQueryParam(parameters, "ADMINMENU");
    // MODE and COMPID tie the page to this atom; a folder passes false, as its command is for a
    // new component.
    if (with_component) {
        SetQueryParam(parameters, "MODE", "1");
        SetQueryParamNumber(parameters, "COMPID", atom.GetId());
    }
    char version[16];
    std::snprintf(version, sizeof version, "%lx",
                  static_cast<unsigned long>(toolbar->GetDefinitionVersion()));
    const std::string url = toolbar->GetProtocolName() + "://" + atom.GetServer() + "/kvnp$" +
                            version + "/" + atom.GetServer() + action + "?" + parameters;
    host->OpenInFrame(url, toolbar->GetTarget());
}

} // namespace

void WebAtom::ShowContextMenu(int screen_x, int screen_y, QWidget* owner)
{
    AtomMenu menu;
    if (!BuildContextMenu(menu) || menu.empty())
        return;
    // Without a registered tracker nothing is shown. The menu is a local that lives only until the
    // tracker returns.
    if (const AtomMenuTracker& tracker = atom_menu_tracker().get())
        tracker(menu, screen_x, screen_y, owner);
}

// Three sources are tried in order: the named resource, the single editor command, then the
// commands that the toolbar version, CanRename and ADMINMENU each allow. The last two can leave
// the menu empty and still return true.
bool WebAtom::BuildContextMenu(AtomMenu& menu) const
{
    menu.clear();
    bool is_resource = false;
    // A failed load has is_resource set too, so the result then depends on whether the menu got
    // items.
    if (!resource_menu(*this, menu, is_resource) || is_resource)
        return is_resource && !menu.empty();
    // In the portal editor this one command replaces all those below.
    if (parameters.find("PORTAL_EDITOR=YES") != std::string::npos) {
        menu.push_back(menu_command(ID_ATOM_NEW_CHANNEL, "Ne&w Channel"));
        return true;
    }
    if (offers_preferences(*this))
        menu.push_back(menu_command(ID_ATOM_USER_PREFERENCES, "&User Preferences"));
    if (CanRename())
        menu.push_back(menu_command(ID_ATOM_RENAME, "&Rename"));
    if (has_admin_menu(*this))
        menu.push_back(menu_command(ID_ATOM_EDIT, "&Edit"));
    return true;
}

void WebAtom::OnMenuCommand(int id)
{
    if (id == ID_ATOM_EDIT)
        open_admin_page(*this, true);
}

// Same order as for atoms, but without the editor case, and the administration entry is a submenu
// for a new component in place of "&Edit".
bool WebFolder::BuildContextMenu(AtomMenu& menu) const
{
    menu.clear();
    bool is_resource = false;
    if (!resource_menu(*this, menu, is_resource) || is_resource)
        return is_resource && !menu.empty();
    if (offers_preferences(*this))
        menu.push_back(menu_command(ID_ATOM_USER_PREFERENCES, "&User Preferences"));
    // Both flags count: a folder marked OpensNoPage does not offer the command even if
    // OffersCreateFolder is set.
    if (HasFlags(OffersCreateFolder) && !HasFlags(OpensNoPage))
        menu.push_back(menu_command(ID_ATOM_CREATE_FOLDER, "&Create Folder"));
    if (CanRename())
        menu.push_back(menu_command(ID_ATOM_RENAME, "&Rename"));
    if (has_admin_menu(*this)) {
        AtomMenuItem component;
        component.text = "&New Component";
        component.sub_items.push_back(menu_command(ID_ATOM_WEB_COMPONENT, "&Web Component"));
        menu.push_back(std::move(component));
    }
    return true;
}

void WebFolder::OnMenuCommand(int id)
{
    if (id == ID_ATOM_WEB_COMPONENT)
        open_admin_page(*this, false);
}
