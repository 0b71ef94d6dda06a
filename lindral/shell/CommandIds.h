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
// The work bar's menus.
inline constexpr int BarPaste = 39080;
inline constexpr int BarOpen = 39194;
inline constexpr int BarLargeIcons = 39212;
inline constexpr int BarSmallIcons = 39213;
inline constexpr int BarAddGroup = 39214;
inline constexpr int BarHide = 39216;
inline constexpr int BarRenameGroup = 39227;
inline constexpr int BarCut = 39228;
inline constexpr int BarCopy = 39229;
inline constexpr int BarRenameShortcut = 39231;
inline constexpr int BarRemoveShortcut = 39232;
inline constexpr int BarRemoveGroup = 39233;
// The Work tab's tree commands and the File menu's document properties.
inline constexpr int OpenTreeItem = 39194;
inline constexpr int FindFromHere = 39188;
inline constexpr int Properties = 39005;
inline constexpr int ChangeCompany = 39024;
inline constexpr int RefreshItem = 39038;
inline constexpr int Roles = 39084;
inline constexpr int ShowParentProcess = 39020;
inline constexpr int DocumentProperties = 39037;
} // namespace command_id
