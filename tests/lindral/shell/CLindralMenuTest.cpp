/*
 * Checks the menus that CLindralMenu builds, either by number or for a model object in a given
 * context, by flattening each PopupMenu into one line of text or looking up single commands by
 * number. For an object, the menu depends on the context, on values set on the sElement and on
 * what the MenuObjectFacts service answers. A Facts object registers itself as that service for
 * its lifetime and gives fixed answers, so it has to exist before load_for_element is called.
 */
#include <shell/CLindralMenu.h>

#include <shell/CommandIds.h>

#include <kesto/sElement.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Writes items as text=id joined by bars, with "-" for a separator. Gray and check marks are left
// out; `marked` further down shows those.
std::string describe(const PopupMenu& menu)
{
    std::string out;
    // GCC 12 warns falsely here (its bug 105651): std::string's operator+ on a literal, once
    // inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
    for (const PopupMenu::Item& item : menu.items())
        out += (out.empty() ? "" : "|") +
               (item.separator ? std::string("-") : item.text + "=" + std::to_string(item.id));
#pragma GCC diagnostic pop
    return out;
}

TEST(CLindralMenuTest, TheTreeMenuIsLoadedByItsNumber)
{
    PopupMenu menu;
    ASSERT_TRUE(CLindralMenu::load_by_id(1093, menu));
    EXPECT_EQ(describe(menu), "E&xpand All=39196|&Collapse All=39197|-|&Refresh All =39006|-|"
                              "&Hide Navigation Pane=39142");
}

TEST(CLindralMenuTest, TheWorkBarMenusAreLoadedByTheirNumbers)
{
    const struct
    {
        int id;
        const char* items;
    } cases[] = {
        {1092, "&Large Icons=39212|&Small Icons=39213|-|&Paste=39080|-|&Add Group=39214|"
               "&Remove Group=39233|Re&name Group=39227|-|&Hide Shortcut Bar=39216"},
        {1097, "&Open=39194|-|Cu&t=39228|&Copy=39229|-|&Remove Shortcut=39232|"
               "Re&name Shortcut=39231"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        PopupMenu menu;
        ASSERT_TRUE(CLindralMenu::load_by_id(c.id, menu));
        EXPECT_EQ(describe(menu), c.items);
    }
}

TEST(CLindralMenuTest, AnUnknownMenuAppendsNothing)
{
    PopupMenu menu;
    // The item put in first shows that a refused number neither clears the menu nor adds to it.
    menu.AppendMenu(command_id::CreateShortcut, "Shortcut");
    for (int id : {0, 1091, 1095, -1}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(CLindralMenu::load_by_id(id, menu));
        EXPECT_EQ(menu.items().size(), 1u);
    }
}

// Items with their marks: "(g)" grayed, "(c)" checked; a sub-menu as "caption>[items]".
std::string marked(const std::vector<PopupMenu::Item>& items)
{
    std::string out;
    // Separators are tested first and sub-menus second, so a sub-menu appears by its caption and
    // its items, in brackets, and its own number is left out. Nested menus are handled by the
    // recursion.
    for (const PopupMenu::Item& item : items) {
        out += out.empty() ? "" : "|";
        if (item.separator)
            out += "-";
        else if (!item.sub_items.empty())
            out += item.text + ">[" + marked(item.sub_items) + "]";
        else
            out += item.text + "=" + std::to_string(item.id) + (item.grayed ? "(g)" : "") +
                   (item.checked ? "(c)" : "");
    }
    return out;
}

// The model's answers for one test: the family by the object's type, the parent process, the
// release and the diagram on screen.
class Facts : public MenuObjectFacts
{
public:
    Family family_of(const sElement& object) const override
    {
        const std::string type = static_cast<const char*>(object.get_type());
        if (type == "user")
            return Family::user;
        // rfind from position 0 can match only at the start, so every type with the prefix "erp_"
        // lands in this family.
        if (type.rfind("erp_", 0) == 0)
            return Family::erp;
        if (type == "process")
            return Family::process;
        if (type == "thing")
            return Family::none;
        // Other types, such as the "role" used below, count as process browser objects.
        return Family::process_browser;
    }
    bool has_parent_process(const sElement&) const override { return parent_process; }
    bool is_release4(const sElement&) const override { return release4; }
    // Counts the calls so that a test can demand a single load; the answer is the number of
    // members the test has already inserted.
    int load_members(const sElement& object) const override
    {
        ++loads;
        return object.get_n_members();
    }
    bool active_diagram(Diagram& state) const override
    {
        // With no diagram on screen `state` stays as the caller passed it, so the `diagram` fields
        // have no effect until diagram_shown is set.
        if (!diagram_shown)
            return false;
        state = diagram;
        return true;
    }

    bool parent_process = false;
    bool release4 = false;
    bool diagram_shown = false;
    Diagram diagram;
    mutable int loads = 0;

private:
    // Declared last, so the service is registered after the answers are initialised and given up
    // before they are destroyed.
    ScopedService<MenuObjectFacts*> in_use{menu_object_facts(), this};
};

// An object as the model keeps it: authorised unless told otherwise.
std::unique_ptr<sElement> object_of(const char* type, bool authorized = true)
{
    auto object = std::make_unique<sElement>(sType(type));
    // Leaving the value out is how a test makes an unauthorised object: the missing mark counts as
    // no.
    if (authorized)
        static_cast<void>(object->set_value(sKey("is_authorized"), sValue(1L)));
    return object;
}

void set_number(sElement* object, const char* key, long value)
{
    static_cast<void>(object->set_value(sKey(key), sValue(value)));
}

std::string menu_for(const sElement& object, int context)
{
    PopupMenu menu;
    // EXPECT_TRUE because ASSERT_TRUE cannot be used in a function that returns a value; after a
    // failure the menu is still returned as it stands.
    EXPECT_TRUE(CLindralMenu::load_for_element(&object, context, menu));
    return marked(menu.items());
}

TEST(CLindralMenuTest, AUserInTheHistoryOffersOpenAndShortcutOnly)
{
    Facts facts;
    auto user = object_of("user");
    EXPECT_EQ(menu_for(*user, CLindralMenu::history_context), "&Open=39194|Create &Shortcut=39201");
    EXPECT_EQ(menu_for(*user, CLindralMenu::work_tree_context),
              "&Find...=39188|-|&Open=39194|Create &Shortcut=39201|-|E&xpand All=39196|"
              "&Collapse All=39197|-|&Properties=39005|&Refresh All =39006");
    // The work tree's own entry point shows the work tree's menu.
    PopupMenu menu;
    ASSERT_TRUE(CLindralMenu::load_for_element(user.get(), menu));
    EXPECT_EQ(marked(menu.items()), menu_for(*user, CLindralMenu::work_tree_context));
}

TEST(CLindralMenuTest, ERPObjectsFollowTheirTypesColumnInEachContext)
{
    Facts facts;
    const char* root0 = "&Find...=39188|C&hange Company...=39024|-|&Open=39194|"
                        "Create &Shortcut=39201|-|E&xpand All=39196|&Collapse All=39197|-|"
                        "&Properties=39005|Refres&h TevoERP=39038";
    // Equal to root0 without its last command, 39038, which is what sets root apart from folder in
    // contexts 0 and 1. In context 3 the three types share one menu.
    const char* folder0 = "&Find...=39188|C&hange Company...=39024|-|&Open=39194|"
                          "Create &Shortcut=39201|-|E&xpand All=39196|&Collapse All=39197|-|"
                          "&Properties=39005";
    const struct
    {
        const char* type;
        const char* menus[4]; // contexts 0 to 3
    } cases[] = {
        {"erp_root",
         {root0,
          "C&hange Company...=39024|-|Create &Shortcut=39201|-|&Properties=39005|"
          "Refres&h TevoERP=39038",
          "", "&Open=39194|Create &Shortcut=39201"}},
        {"erp_folder",
         {folder0, "C&hange Company...=39024|-|Create &Shortcut=39201|-|&Properties=39005", "",
          "&Open=39194|Create &Shortcut=39201"}},
        {"erp_session",
         {"C&hange Company...=39024|-|&Open=39194|Create &Shortcut=39201|-|&Properties=39005",
          "C&hange Company...=39024|-|&Open=39194|Create &Shortcut=39201|-|&Properties=39005", "",
          "&Open=39194|Create &Shortcut=39201"}},
    };
    for (const auto& c : cases) {
        auto object = object_of(c.type);
        // The plain numbers stand for the context constants of CLindralMenu, so the columns of
        // `menus` must keep their order.
        for (int context = 0; context < 4; ++context) {
            SCOPED_TRACE(std::string(c.type) + " in context " + std::to_string(context));
            EXPECT_EQ(menu_for(*object, context), c.menus[context]);
        }
    }
}

TEST(CLindralMenuTest, AProcessInItsDiagramGetsTheProcessBrowserMenuOfRowThree)
{
    Facts facts;
    // This process has no "masked" value and gets the short menu; with the value set, the same
    // context gives the long diagram menu tested further down.
    auto process = object_of("process");
    EXPECT_EQ(menu_for(*process, CLindralMenu::diagram_context),
              "&Open=39194|Create &Shortcut=39201|-|&Role(s)=39084|&Properties=39005");
}

TEST(CLindralMenuTest, AProcessInTheWorkTreeShowsItsParentOnlyWithBothParents)
{
    const struct
    {
        // The model (core_parent) and the diagram on screen (diagram_parent) must both report a
        // parent process: either alone leaves Show Parent Process gray. Printing stays gray even
        // with both parents until the object itself is masked.
        bool core_parent, diagram_parent, masked;
        bool show_parent_enabled, print_enabled;
    } cases[] = {
        {false, false, false, false, false}, {true, false, false, false, false},
        {false, true, false, false, false},  {true, true, false, true, false},
        {true, true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.core_parent) + std::to_string(c.diagram_parent) +
                     std::to_string(c.masked));
        Facts facts;
        facts.parent_process = c.core_parent;
        facts.diagram_shown = true;
        facts.diagram.has_parent_process = c.diagram_parent;
        auto process = object_of("process");
        if (c.masked)
            set_number(process.get(), "masked", 1);
        PopupMenu menu;
        ASSERT_TRUE(
            CLindralMenu::load_for_element(process.get(), CLindralMenu::work_tree_context, menu));
        ASSERT_NE(menu.find(39020), nullptr);
        EXPECT_EQ(menu.find(39020)->text, "Sho&w Parent Process");
        EXPECT_EQ(!menu.find(39020)->grayed, c.show_parent_enabled);
        ASSERT_NE(menu.find(39198), nullptr);
        EXPECT_EQ(!menu.find(39198)->grayed, c.print_enabled);
        EXPECT_EQ(menu.find(39188)->text, "&Find");
    }
}

TEST(CLindralMenuTest, AMaskedProcessInItsDiagramFollowsTheDiagramOnScreen)
{
    Facts facts;
    facts.diagram_shown = true;
    // Three facts are set and the others keep their defaults. In the expected text can_zoom_in
    // shows as a live Zoom In beside a gray Zoom Out, and header_shown as the check on 39082; URL,
    // the support application, the actual size, fitting and the parent process are gray.
    facts.diagram.has_text = true;
    facts.diagram.can_zoom_in = true;
    facts.diagram.header_shown = true;
    auto process = object_of("process");
    set_number(process.get(), "masked", 1);
    EXPECT_EQ(menu_for(*process, CLindralMenu::diagram_context),
              "Create &Shortcut=39201|Prin&t...=57607|-|&Help=39090|&URL=39093(g)|"
              "Support App&lication=39095(g)|-|A&ctual Size=39158(g)|&Fit in Window=39155(g)|"
              "Zoom &In=39157|Zoom &Out=39156(g)|-|Show Pare&nt Process=39020(g)|"
              "Show Pro&cess Header=39082(c)|Show &External Codes=39023|-|&Role(s)=39084|"
              "&Properties=39005");
}

// Exactly two members of a kind turn the command into a sub-menu, whose items take their text from
// the descriptions and have numbers in sequence, 39011 and 39012 for URLs, 39013 and 39014 for
// support applications. One member or three keep the plain command. The types url and process_url
// are counted together.
TEST(CLindralMenuTest, TwoURLsOrSupportApplicationsBecomeASubMenu)
{
    const struct
    {
        const char* label;
        std::vector<const char*> members; // type:description
        const char* url_item;
        const char* support_item;
    } cases[] = {
        {"two URLs",
         {"url:First", "process_url:Second"},
         "URLs>[First=39011|Second=39012]",
         "Support App&lication=39095"},
        {"three URLs", {"url:A", "url:B", "url:C"}, "&URL=39093", "Support App&lication=39095"},
        {"one URL", {"url:A"}, "&URL=39093", "Support App&lication=39095"},
        {"two support applications",
         {"support_app:S1", "support_app:S2", "url:A"},
         "&URL=39093",
         "Support Applications>[S1=39013|S2=39014]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Facts facts;
        auto process = object_of("process");
        set_number(process.get(), "masked", 1);
        for (const char* member : c.members) {
            const std::string entry = member;
            const std::size_t colon = entry.find(':');
            auto* child = new sElement(sType(entry.substr(0, colon).c_str()));
            static_cast<void>(
                child->set_value(sKey("description"), sValue(entry.substr(colon + 1).c_str())));
            ASSERT_EQ(process->insert(child), 0);
        }
        const std::string menu = menu_for(*process, CLindralMenu::diagram_context);
        // The bars on both sides force a match on the whole item, so a grayed command, which would
        // end in "(g)", is not found. This works because neither item stands first or last in the
        // menu.
        EXPECT_NE(menu.find(std::string("|") + c.url_item + "|"), std::string::npos) << menu;
        EXPECT_NE(menu.find(std::string("|") + c.support_item + "|"), std::string::npos) << menu;
        EXPECT_EQ(menu.find("&Workflow Attributes"), std::string::npos);
        EXPECT_EQ(facts.loads, 1);
    }
}

TEST(CLindralMenuTest, ReleaseFourRenamesTheSupportApplicationKeepingItsGrayAndDropsTheURL)
{
    for (bool has_support_app : {false, true}) {
        SCOPED_TRACE(has_support_app);
        Facts facts;
        facts.release4 = true;
        facts.diagram_shown = true;
        facts.diagram.has_support_app = has_support_app;
        auto process = object_of("process");
        set_number(process.get(), "masked", 1);
        PopupMenu menu;
        ASSERT_TRUE(
            CLindralMenu::load_for_element(process.get(), CLindralMenu::diagram_context, menu));
        EXPECT_EQ(menu.find(39093), nullptr);
        // Only the caption changes while the number stays 39095, so the item is looked up by
        // number. Running both values of has_support_app shows that renaming does not lose the
        // gray.
        ASSERT_NE(menu.find(39095), nullptr);
        EXPECT_EQ(menu.find(39095)->text, "&Utility");
        EXPECT_EQ(menu.find(39095)->grayed, !has_support_app);
        EXPECT_EQ(marked(menu.items()).find("||"), std::string::npos);
    }
}

TEST(CLindralMenuTest, CreateShortcutIsGrayedForDimmedUnauthorisedAndDiagramOnlyObjects)
{
    // Each case changes one thing about an otherwise authorised role, so a gray command points to
    // one cause.
    const struct
    {
        const char* label;
        bool authorized;
        const char* key; // set to 1; null: none
        bool enabled;
    } cases[] = {
        {"plain typed object", true, nullptr, true},
        {"dimmed", true, "is_dimmed", false},
        {"without is_authorized", false, nullptr, false},
        {"made for a diagram only", true, "temporary_created_coreobject", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Facts facts;
        auto role = object_of("role", c.authorized);
        if (c.key)
            set_number(role.get(), c.key, 1);
        PopupMenu menu;
        ASSERT_TRUE(
            CLindralMenu::load_for_element(role.get(), CLindralMenu::work_tree_context, menu));
        ASSERT_NE(menu.find(39201), nullptr);
        EXPECT_EQ(!menu.find(39201)->grayed, c.enabled);
    }
    // The metamodel gives the mark as text.
    Facts facts;
    auto role = object_of("role", false);
    // The text "1" has to count like the number 1 that object_of stores.
    static_cast<void>(role->set_value(sKey("is_authorized"), sValue("1")));
    PopupMenu menu;
    ASSERT_TRUE(CLindralMenu::load_for_element(role.get(), CLindralMenu::list_context, menu));
    ASSERT_NE(menu.find(39201), nullptr);
    EXPECT_FALSE(menu.find(39201)->grayed);
}

TEST(CLindralMenuTest, ObjectsWithoutAMenuClassGetNone)
{
    auto user = object_of("user");
    PopupMenu menu;
    EXPECT_FALSE(CLindralMenu::load_for_element(user.get(), 0, menu)); // nobody answers yet
    Facts facts;
    // A service answers from here on, so the next refusals come from the object: first a type of
    // family none, then a null pointer.
    auto thing = object_of("thing");
    EXPECT_FALSE(CLindralMenu::load_for_element(thing.get(), 0, menu));
    EXPECT_FALSE(CLindralMenu::load_for_element(nullptr, 0, menu));
    EXPECT_TRUE(menu.items().empty());
}

TEST(CLindralMenuTest, TheObjectMenusAreLoadedByTheirNumbersAsTheyStand)
{
    // No Facts is made, because loading by number asks nothing about an object; hence no item is
    // gray here, not even Show Parent Process.
    PopupMenu menu;
    ASSERT_TRUE(CLindralMenu::load_by_id(1118, menu));
    EXPECT_EQ(marked(menu.items()),
              "&Find=39188|-|&Open=39194|Create &Shortcut=39201|Sho&w Parent Process=39020|-|"
              "Prin&t...=39198|-|E&xpand All=39196|&Collapse All=39197|-|&Role(s)=39084|"
              "&Properties=39005|Refres&h Process Browser=39038");
}

} // namespace
