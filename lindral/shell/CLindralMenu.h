#pragma once

#include <platform/PopupMenu.h>
#include <platform/Service.h>

class sElement;

// What an object's context menu needs to know that only the layers of the object model and of
// the process view can tell: the family of the object's class, its parent process, its
// document's back-end release, its members, and the diagram shown in the active document's
// process page. Installed by the layer that knows them; until then no object has a menu.
class MenuObjectFacts
{
public:
    // The class families that have a menu.
    enum class Family { none, user, erp, process, process_browser };

    // The state of the diagram on screen that the menu follows.
    struct Diagram
    {
        bool has_support_app = false; // a visible property of each kind with content
        bool has_text = false;
        bool has_url = false;
        bool can_fit_in_window = false;
        bool can_actual_size = false;
        bool can_zoom_in = false;
        bool can_zoom_out = false;
        bool has_parent_process = false;
        bool header_shown = false;
        bool external_codes_shown = false;
    };

    virtual ~MenuObjectFacts() = default;

    virtual Family family_of(const sElement& object) const = 0;
    // The object's nearest parent process is a core object.
    virtual bool has_parent_process(const sElement& object) const = 0;
    // The object's document talks to a release-4 back-end client.
    virtual bool is_release4(const sElement& object) const = 0;
    // Loads the object's members on first use; answers their number.
    virtual int load_members(const sElement& object) const = 0;
    // The diagram of the active document's process page; false when there is no such page.
    virtual bool active_diagram(Diagram& state) const = 0;
};

// The facts in use (not owned); null: none.
Service<MenuObjectFacts*>& menu_object_facts();

// The program's context menus, kept as data: a menu resource is a list of items by number, and
// a core object's menu is the one its class is given, trimmed for the object's element type,
// the place it is shown in, the diagram on screen and the object's own marks.
class CLindralMenu
{
public:
    // The menu resource `menu_id` appended to `menu`, as it stands; false (and nothing
    // appended) for an id that names no menu.
    static bool load_by_id(int menu_id, PopupMenu& menu);
    // The menu of the object in the work tree appended to `menu`; false when its class has none.
    static bool load_for_element(const sElement* element, PopupMenu& menu);
    // The same for the place the menu is shown in (one of the contexts below).
    static bool load_for_element(const sElement* element, int context, PopupMenu& menu);

    // Where an object's menu is shown.
    static constexpr int work_tree_context = 0;
    static constexpr int list_context = 1;
    static constexpr int diagram_context = 2;
    static constexpr int history_context = 3;

    // The tree background's menu.
    static constexpr int tree_menu = 1093;
    // The work bar's menu ("Shortcut Bar") and a shortcut's menu ("Shortcut").
    static constexpr int work_bar_menu = 1092;
    static constexpr int shortcut_menu = 1097;
    // The history list's heading menu.
    static constexpr int history_header_menu = 1122;
    // The menus of core objects: users, ERP objects, a masked process in its diagram, and any
    // other process-browser object.
    static constexpr int user_menu = 1086;
    static constexpr int erp_menu = 1117;
    static constexpr int diagram_process_menu = 1094;
    static constexpr int process_browser_menu = 1118;
};
