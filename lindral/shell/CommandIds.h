#pragma once

// The ids of the commands that more than one window offers (menus, context menus, toolbars). They
// keep the original's numbers: the routing, the string table's prompts and the stored toolbar
// settings know them by number.
namespace command_id {
inline constexpr int RefreshAll = 39006;
inline constexpr int HidePropertiesPane = 39028; // the list pane's "hide"
inline constexpr int HideNavigationPane = 39142;
inline constexpr int HideWorkPane = 39143;       // the information pane's "hide"
inline constexpr int ExpandAll = 39196;          // the selected tree item's whole subtree
inline constexpr int CollapseAll = 39197;
inline constexpr int PrintTreeItem = 39198;      // the selected process or help text
inline constexpr int CreateShortcut = 39201;     // a desktop shortcut to the selected object
inline constexpr int TabsTop = 39210;
inline constexpr int TabsBottom = 39211;
} // namespace command_id
