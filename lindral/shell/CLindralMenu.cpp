/*
 * Builds the shell's popup menus: fixed ones by menu id, and object menus shaped to one element.
 * load_for_element picks a base list by the element's family, removes or grays items by the
 * element type, then applies the object's own state, drops leftover separators and only then
 * appends to the caller's menu. Later steps look items up by command id and pass over those
 * already removed, so the order matters. The family, the members and the diagram's state come from
 * the shared menu_object_facts service; while that is null, load_for_element fails and leaves the
 * menu alone.
 */
#include <shell/CLindralMenu.h>

#include <shell/CommandIds.h>

#include <model/bus/Vocabulary.h>
#include <model/text/StringIds.h>
#include <model/text/cResString.h>

#include <kesto/sElement.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct MenuLine
{
    int id; // 0: a separator
    // Not read for a separator, hence the empty strings beside id 0.
    const char* text;
};

void append(PopupMenu& menu, std::initializer_list<MenuLine> lines)
{
    for (const MenuLine& line : lines) {
        if (line.id == 0)
            menu.AppendSeparator();
        else
            menu.AppendMenu(line.id, line.text);
    }
}

// A menu being built: its items, changed in place before they go into the caller's menu.
using Items = std::vector<PopupMenu::Item>;

// Unlike append, this fills a list that can still be searched and changed, which the object menus
// need before they are shown.
Items items_of(std::initializer_list<MenuLine> lines)
{
    Items out;
    for (const MenuLine& line : lines) {
        PopupMenu::Item item;
        item.id = line.id;
        item.separator = line.id == 0;
        if (line.id != 0)
            item.text = line.text;
        out.push_back(item);
    }
    return out;
}

// The menu of the user's or the ERP tree: `first`, then what both hold, then `refresh`.
Items tree_menu(std::initializer_list<MenuLine> first, MenuLine refresh)
{
    // The shared part begins with a separator, so `first` must not end with one. The user menu
    // comes to 1 + 9 = 10 items, the ERP menu to 2 + 9 = 11.
    Items items = items_of(first);
    for (const PopupMenu::Item& item : items_of({{0, ""},
                                                 {command_id::OpenTreeItem, "&Open"},
                                                 {command_id::CreateShortcut, "Create &Shortcut"},
                                                 {0, ""},
                                                 {command_id::ExpandAll, "E&xpand All"},
                                                 {command_id::CollapseAll, "&Collapse All"},
                                                 {0, ""},
                                                 {command_id::Properties, "&Properties"},
                                                 refresh}))
        items.push_back(item);
    return items;
}

// A new list on each call, with nothing grayed or checked yet, so callers may change it freely.
// Ids other than the four object menus give an empty list.
Items object_menu(int menu_id)
{
    switch (menu_id) {
    case CLindralMenu::user_menu:
        return tree_menu({{command_id::FindFromHere, "&Find..."}},
                         {command_id::RefreshAll, "&Refresh All "});
    case CLindralMenu::erp_menu:
        return tree_menu({{command_id::FindFromHere, "&Find..."},
                          {command_id::ChangeCompany, "C&hange Company..."}},
                         {command_id::RefreshItem, "Refres&h TevoERP"});
    case CLindralMenu::diagram_process_menu:
        return items_of({{command_id::CreateShortcut, "Create &Shortcut"},
                         {command_id::FilePrint, "Prin&t..."},
                         {0, ""},
                         {command_id::ObjectHelp, "&Help"},
                         {command_id::ObjectUrl, "&URL"},
                         {command_id::ObjectSupportApp, "Support App&lication"},
                         {0, ""},
                         {command_id::ActualSize, "A&ctual Size"},
                         {command_id::FitInWindow, "&Fit in Window"},
                         {command_id::ZoomIn, "Zoom &In"},
                         {command_id::ZoomOut, "Zoom &Out"},
                         {0, ""},
                         {command_id::ShowParentProcess, "Show Pare&nt Process"},
                         {command_id::ProcessHeaderToggle, "Show Pro&cess Header"},
                         {command_id::ShowExternalCodes, "Show &External Codes"},
                         {0, ""},
                         {command_id::Roles, "&Role(s)"},
                         {command_id::WorkflowAttributes, "&Workflow Attributes"},
                         {command_id::Properties, "&Properties"}});
    case CLindralMenu::process_browser_menu:
        return items_of({{command_id::FindFromHere, "&Find"},
                         {0, ""},
                         {command_id::OpenTreeItem, "&Open"},
                         {command_id::CreateShortcut, "Create &Shortcut"},
                         {command_id::ShowParentProcess, "Sho&w Parent Process"},
                         {0, ""},
                         {command_id::PrintTreeItem, "Prin&t..."},
                         {0, ""},
                         {command_id::ExpandAll, "E&xpand All"},
                         {command_id::CollapseAll, "&Collapse All"},
                         {0, ""},
                         {command_id::Roles, "&Role(s)"},
                         {command_id::Properties, "&Properties"},
                         {command_id::RefreshItem, "Refres&h Process Browser"}});
    default:
        return {};
    }
}

// Looks at the top level only, not into sub_items. The pointer goes into the vector, so it must
// not be kept across a removal or insertion. Null for a command the menu does not hold, which
// callers treat as nothing to do.
PopupMenu::Item* find_item(Items& items, int id)
{
    for (PopupMenu::Item& item : items)
        if (!item.separator && item.id == id)
            return &item;
    return nullptr;
}

// Separators around the removed item stay behind; tidy_separators clears them up at the end.
void remove_item(Items& items, int id)
{
    items.erase(std::remove_if(
                    items.begin(), items.end(),
                    [id](const PopupMenu::Item& item) { return !item.separator && item.id == id; }),
                items.end());
}

// Works in both directions: with `grayed` false it enables an item that an earlier step grayed. An
// item already removed stays removed.
void gray(Items& items, int id, bool grayed = true)
{
    if (PopupMenu::Item* item = find_item(items, id))
        item->grayed = grayed;
}

// One row of an item table: the command and, per context 0 to 3, K keep, R remove, G gray.
struct TableRow
{
    int id;
    // One character for each context, so the string must have at least four.
    const char* actions;
};

// `context` indexes the action string directly and must be 0 to 3. With "KRRK", contexts 0 and 3
// keep the item, 1 and 2 remove it. K has no branch because keeping means leaving the item alone,
// even if it is grayed.
void apply_column(Items& items, std::initializer_list<TableRow> rows, int context)
{
    for (const TableRow& row : rows) {
        const char action = row.actions[context];
        if (action == 'R')
            remove_item(items, row.id);
        else if (action == 'G')
            gray(items, row.id);
    }
}

// The ERP table, by the element type's column.
void apply_erp(Items& items, int column, int context)
{
    // A line for each command in the order of `ids`, and in it a string for erp_root, erp_folder
    // and erp_session. Change Company is "KKRR" in all three; Open is "KRRK" for the first two but
    // "KKRK" for a session, which therefore keeps it in context 1 as well.
    static const char* const table[][3] = {
        {"KRRR", "KRRR", "RRRR"}, {"KKRR", "KKRR", "KKRR"}, {"KRRK", "KRRK", "KKRK"},
        {"KKRK", "KKRK", "KKRK"}, {"KRRR", "KRRR", "RRRR"}, {"KRRR", "KRRR", "RRRR"},
        {"KKRR", "KKRR", "KKRR"}, {"KKRR", "RRRR", "RRRR"},
    };
    // The order ties each command to its line of the table: a command added here needs a line at
    // the same place there and a higher loop bound.
    const int ids[] = {command_id::FindFromHere, command_id::ChangeCompany,
                       command_id::OpenTreeItem, command_id::CreateShortcut,
                       command_id::ExpandAll,    command_id::CollapseAll,
                       command_id::Properties,   command_id::RefreshItem};
    // In context 2 the action is R throughout, so only separators are left of an ERP menu.
    for (int i = 0; i < 8; ++i)
        apply_column(items, {{ids[i], table[i][column]}}, context);
}

// The process-browser table, by row (the element type's number).
void apply_process_browser(Items& items, int row, int context)
{
    // The lines are commands in the order of `ids`; the eleven strings in each are the numbers
    // process_browser_row returns, 0 to 10. The parameter `row` thus picks a string within a line,
    // not a line.
    static const char* const table[][11] = {
        // find
        {"KRRR", "KRRR", "KRRR", "RRRR", "RRRR", "RRRR", "KRRR", "RRRR", "RRRR", "RRRR", "RRRR"},
        // open
        {"KRRK", "KRRK", "KRRK", "KKKK", "RRRK", "KKKK", "KRKK", "KKKK", "KKKK", "KKKK", "KKKK"},
        // create shortcut
        {"KKRK", "KKRK", "KKKK", "KKKK", "KKKK", "KKKK", "KKKK", "KKKK", "KKKK", "KKKK", "KKKK"},
        // show parent process
        {"RRRR", "RRRR", "GGRR", "RRRR", "RRRR", "RRRR", "RRRR", "RRRR", "RRRR", "RRRR", "RRRR"},
        // print
        {"RRRR", "RRRR", "KKKR", "RRRR", "RRRR", "RRRR", "RRRR", "RRRR", "RRRR", "RRRR", "KKKR"},
        // expand all
        {"KRRR", "KRRR", "KRRR", "RRRR", "RRRR", "RRRR", "KRRR", "RRRR", "RRRR", "RRRR", "RRRR"},
        // collapse all
        {"KRRR", "KRRR", "KRRR", "RRRR", "RRRR", "RRRR", "KRRR", "RRRR", "RRRR", "RRRR", "RRRR"},
        // roles
        {"RRRR", "RRRR", "KKKR", "KKKR", "KKKR", "KKKR", "RRRR", "RRRR", "RRRR", "RRRR", "RRRR"},
        // properties
        {"KKRR", "KKKR", "KKKR", "KKKR", "KKKR", "KKKR", "KKKR", "KKKR", "KKKR", "RRRR", "RRRR"},
        // refresh
        {"KKRR", "RRRR", "RRRR", "RRRR", "RRRR", "RRRR", "RRRR", "RRRR", "RRRR", "RRRR", "RRRR"},
    };
    // Must stay in step with the table's lines. Commands the menu at hand does not hold are passed
    // over, so the table may cover more than one menu.
    const int ids[] = {command_id::FindFromHere,   command_id::OpenTreeItem,
                       command_id::CreateShortcut, command_id::ShowParentProcess,
                       command_id::PrintTreeItem,  command_id::ExpandAll,
                       command_id::CollapseAll,    command_id::Roles,
                       command_id::Properties,     command_id::RefreshItem};
    for (int i = 0; i < 10; ++i)
        apply_column(items, {{ids[i], table[i][row]}}, context);
}

bool is(const sElement& object, const char* type)
{
    return object.is_of_type(sType(type));
}

long number(const sElement& object, const char* key)
{
    return static_cast<long>(object.get_value(sKey(key)));
}

// Exactly 1 counts as masked, any other number does not.
bool is_masked(const sElement& object)
{
    return number(object, "masked") == 1;
}

// The process-browser row of the element type; -1 for none.
int process_browser_row(const sElement& object)
{
    static const char* const types[] = {
        "pxb_folder",     "role",       "process",     "application",
        "manual",         "file_based", "support_app", "app_by_support_app",
        "subapplications"};
    // The position in `types` is the number used for the table, so reordering the names would give
    // elements another type's actions. The first match wins: "process" gives 2, "application" 3.
    for (int row = 0; row < 9; ++row)
        if (is(object, types[row]))
            return row;
    // Both kinds of URL share one set of actions, which is why the numbers go on by hand after the
    // nine names.
    if (is(object, "url") || is(object, "process_url"))
        return 9;
    if (is(object, "help"))
        return 10;
    return -1;
}

// Puts a popup of the two texts, under `caption`, in place of the item.
void replace_by_pair(Items& items, int id, const std::vector<std::string>& texts, int first,
                     int second, unsigned caption)
{
    // Only exactly two texts make a popup. With none, one or three and more, the plain item stays
    // and its single command serves.
    if (texts.size() != 2)
        return;
    PopupMenu::Item* item = find_item(items, id);
    if (!item)
        return;
    // Built completely before it overwrites the item, which keeps its place in the menu. The popup
    // is given a caption and sub-items but no command id, grayed state or check mark.
    PopupMenu::Item popup;
    popup.text = cResString(caption).get_text();
    PopupMenu::Item one;
    one.id = first;
    one.text = texts[0];
    PopupMenu::Item two;
    two.id = second;
    two.text = texts[1];
    popup.sub_items = {one, two};
    *item = popup;
}

void diagram_sub_menus(Items& items, const sElement& object, const MenuObjectFacts& facts)
{
    std::vector<std::string> urls;
    std::vector<std::string> support_apps;
    // Called before the members are counted, so the loop below runs over what it has loaded.
    facts.load_members(object);
    for (int i = 0; i < object.get_n_members(); ++i) {
        const sElement* member = object.get_member(i);
        const char* text = member->get_value(keys::description).get_string();
        // URLs of both types go into one list, so one of each also makes a pair. The order of the
        // members decides which text gets the first command and which the second.
        if (is(*member, "url") || is(*member, "process_url"))
            urls.emplace_back(text);
        else if (is(*member, "support_app"))
            support_apps.emplace_back(text);
    }
    replace_by_pair(items, command_id::ObjectUrl, urls, command_id::FirstUrl, command_id::SecondUrl,
                    string_ids::UrlsSubMenu);
    replace_by_pair(items, command_id::ObjectSupportApp, support_apps, command_id::FirstSupportApp,
                    command_id::SecondSupportApp, string_ids::SupportApplicationsSubMenu);
}

// The branches run from the special to the general: a process in a diagram is caught by the first
// two and does not reach process_browser_row, which would give it number 2. An element of no known
// type leaves the list as it is.
void apply_element_type(Items& items, const sElement& object, int context,
                        const MenuObjectFacts& facts)
{
    const bool process = is(object, "process");
    // This case works on the diagram's own menu, which no table describes; it loses one command
    // and may gain the two popups.
    if (process && context == CLindralMenu::diagram_context && is_masked(object)) {
        remove_item(items, command_id::WorkflowAttributes);
        diagram_sub_menus(items, object, facts);
    } else if (process && context == CLindralMenu::diagram_context) {
        // Uses the actions of "application" (3) in place of the process's own (2). The visible
        // difference is that Print and Show Parent Process are removed, where number 2 would keep
        // or gray them in some contexts.
        apply_process_browser(items, 3, context);
    } else if (is(object, "user")) {
        // In other contexts a user's menu stays complete.
        if (context == CLindralMenu::history_context)
            for (int id : {command_id::FindFromHere, command_id::ExpandAll, command_id::CollapseAll,
                           command_id::RefreshAll, command_id::Properties})
                remove_item(items, id);
    } else if (is(object, "erp_root")) {
        apply_erp(items, 0, context);
    } else if (is(object, "erp_folder")) {
        apply_erp(items, 1, context);
    } else if (is(object, "erp_session")) {
        apply_erp(items, 2, context);
    } else if (const int row = process_browser_row(object); row >= 0) {
        apply_process_browser(items, row, context);
    }
}

// Runs after the tables because it refines what they left: it can lift a gray they set but cannot
// bring back an item they removed.
void apply_object_marks(Items& items, const sElement& object, const MenuObjectFacts& facts)
{
    const bool process = is(object, "process");
    if (process && !is_masked(object))
        gray(items, command_id::PrintTreeItem);
    // Lifts the G that the table gives a process in contexts 0 and 1; in 2 and 3 the item is gone
    // and nothing happens.
    if (process && facts.has_parent_process(object))
        gray(items, command_id::ShowParentProcess, false);
    MenuObjectFacts::Diagram diagram;
    // `diagram` is read only when active_diagram returns true; without an active diagram the items
    // keep the state they have.
    if ((process || is_masked(object)) && facts.active_diagram(diagram)) {
        // These calls set the state either way, so the diagram's answer replaces an earlier gray
        // as well as adding one.
        gray(items, command_id::ObjectSupportApp, !diagram.has_support_app);
        gray(items, command_id::ObjectHelp, !diagram.has_text);
        gray(items, command_id::ObjectUrl, !diagram.has_url);
        gray(items, command_id::FitInWindow, !diagram.can_fit_in_window);
        gray(items, command_id::ActualSize, !diagram.can_actual_size);
        gray(items, command_id::ZoomIn, !diagram.can_zoom_in);
        gray(items, command_id::ZoomOut, !diagram.can_zoom_out);
        // Grays but does not enable, so the diagram can overrule the parent process found above,
        // not the other way round.
        if (!diagram.has_parent_process)
            gray(items, command_id::ShowParentProcess);
        if (PopupMenu::Item* item = find_item(items, command_id::ProcessHeaderToggle))
            item->checked = diagram.header_shown;
        if (PopupMenu::Item* item = find_item(items, command_id::ShowExternalCodes))
            item->checked = diagram.external_codes_shown;
    }
    // Objects made only for a diagram cannot be opened again from a shortcut.
    if (number(object, "is_dimmed") == 1 || number(object, "is_authorized") != 1 ||
        number(object, "temporary_created_coreobject") == 1)
        gray(items, command_id::CreateShortcut);
}

// A separator first, last or after another goes.
void tidy_separators(Items& items)
{
    // An erp_root in context 1 keeps Change Company, Create Shortcut, Properties and Refresh. With
    // Expand All and Collapse All gone, two separators meet before Properties, and one of them is
    // dropped here.
    Items kept;
    for (const PopupMenu::Item& item : items) {
        if (item.separator && (kept.empty() || kept.back().separator))
            continue;
        kept.push_back(item);
    }
    while (!kept.empty() && kept.back().separator)
        kept.pop_back();
    items.swap(kept);
}

// Declared ahead because sub_menu_of and append_items call each other, once for each level of
// sub-items.
void append_items(PopupMenu& menu, const Items& items);

PopupMenu sub_menu_of(const Items& items)
{
    PopupMenu sub;
    append_items(sub, items);
    return sub;
}

// Changes `menu` for good, so it comes after all edits of the list. Grayed and checked are carried
// over for plain items only; a popup passes on just its text and sub-items.
void append_items(PopupMenu& menu, const Items& items)
{
    for (const PopupMenu::Item& item : items) {
        if (item.separator) {
            menu.AppendSeparator();
        } else if (!item.sub_items.empty()) {
            menu.AppendSubMenu(item.text, sub_menu_of(item.sub_items));
        } else {
            menu.AppendMenu(item.id, item.text);
            // The state is set by id, so the item has to be in the menu first.
            if (item.grayed)
                menu.EnableMenuItem(item.id, false);
            if (item.checked)
                menu.CheckMenuItem(item.id, true);
        }
    }
}

} // namespace

// Made on the first call and shared by the whole process. It starts out null, and object menus for
// elements cannot be loaded until facts are set.
Service<MenuObjectFacts*>& menu_object_facts()
{
    static Service<MenuObjectFacts*> service(nullptr);
    return service;
}

bool CLindralMenu::load_by_id(int menu_id, PopupMenu& menu)
{
    switch (menu_id) {
    // Inside the class this name is the menu id, not the function tree_menu above.
    case tree_menu:
        // The trailing blank of "Refresh All " is the resource's own.
        append(menu, {{command_id::ExpandAll, "E&xpand All"},
                      {command_id::CollapseAll, "&Collapse All"},
                      {0, ""},
                      {command_id::RefreshAll, "&Refresh All "},
                      {0, ""},
                      {command_id::HideNavigationPane, "&Hide Navigation Pane"}});
        return true;
    case work_bar_menu:
        append(menu, {{command_id::BarLargeIcons, "&Large Icons"},
                      {command_id::BarSmallIcons, "&Small Icons"},
                      {0, ""},
                      {command_id::BarPaste, "&Paste"},
                      {0, ""},
                      {command_id::BarAddGroup, "&Add Group"},
                      {command_id::BarRemoveGroup, "&Remove Group"},
                      {command_id::BarRenameGroup, "Re&name Group"},
                      {0, ""},
                      {command_id::BarHide, "&Hide Shortcut Bar"}});
        return true;
    case shortcut_menu:
        append(menu, {{command_id::OpenTreeItem, "&Open"},
                      {0, ""},
                      {command_id::BarCut, "Cu&t"},
                      {command_id::BarCopy, "&Copy"},
                      {0, ""},
                      {command_id::BarRemoveShortcut, "&Remove Shortcut"},
                      {command_id::BarRenameShortcut, "Re&name Shortcut"}});
        return true;
    case history_header_menu:
        append(menu, {{command_id::HistorySortAscending, "Sort &Ascending"},
                      {command_id::HistorySortDescending, "Sort &Descending"},
                      {0, ""},
                      {command_id::HistoryClearAll, "&Clear All"},
                      {command_id::HistoryHideWorkPane, "&Hide Work Pane"}});
        return true;
    // The full lists, without regard to any element: nothing is removed, grayed or checked.
    case user_menu:
    case erp_menu:
    case diagram_process_menu:
    case process_browser_menu:
        append_items(menu, object_menu(menu_id));
        return true;
    default:
        // `menu` has not been touched at this point.
        return false;
    }
}

bool CLindralMenu::load_for_element(const sElement* element, PopupMenu& menu)
{
    return load_for_element(element, work_tree_context, menu);
}

bool CLindralMenu::load_for_element(const sElement* element, int context, PopupMenu& menu)
{
    const MenuObjectFacts* facts = menu_object_facts().get();
    // Both are needed before the first question: the facts name the family, and the element
    // supplies type and values.
    if (!element || !facts)
        return false;
    int menu_id = 0;
    switch (facts->family_of(*element)) {
    case MenuObjectFacts::Family::user:
        menu_id = user_menu;
        break;
    case MenuObjectFacts::Family::erp:
        menu_id = erp_menu;
        break;
    case MenuObjectFacts::Family::process:
        // The same test of context and mask as at the start of apply_element_type, so that the
        // menu chosen here and the changes made there fit together. Change them together.
        menu_id = context == diagram_context && is_masked(*element) ? diagram_process_menu
                                                                    : process_browser_menu;
        break;
    case MenuObjectFacts::Family::process_browser:
        menu_id = process_browser_menu;
        break;
    case MenuObjectFacts::Family::none:
        // An element without a family has no menu; false tells the caller that nothing was
        // appended.
        return false;
    }
    // Edited as a private list, so the caller's menu sees only the finished result.
    Items items = object_menu(menu_id);
    apply_element_type(items, *element, context, *facts);
    apply_object_marks(items, *element, *facts);
    if (facts->is_release4(*element)) {
        // Comes after the object's marks, so a URL item they enabled goes all the same.
        remove_item(items, command_id::ObjectUrl);
        // The new caption only: the item keeps whether it was grayed.
        if (PopupMenu::Item* item = find_item(items, command_id::ObjectSupportApp))
            item->text = cResString(string_ids::UtilityItem).get_text();
    }
    // Has to follow the last removal, or a separator could be left at an end or beside another.
    tidy_separators(items);
    append_items(menu, items);
    // True even when every item was removed, as for an erp_root in context 2; the menu then gained
    // nothing.
    return true;
}
