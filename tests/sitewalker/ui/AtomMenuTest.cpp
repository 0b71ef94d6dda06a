// Atom and folder context menus as the platform's popup menus show them (a recording tracker
// chooses), the commands of them that atoms carry out, and the road of a chosen command from a
// right click in a real atom tree to the folder under it.
#include <support/PortalAtomKit.h>

#include <sitewalker/core/AtomMenu.h>
#include <sitewalker/core/WebAtomClasses.h>
#include <sitewalker/ui/AtomMenuTracking.h>
#include <sitewalker/ui/CTbTreeCtrl.h>

#include <platform/PopupMenu.h>

#include <QTest>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

namespace {

// A fake popup menu tracker flattens the menu it is handed into strings and returns a preset id as
// the user's choice. The fixture registers it with the popup menu service, so an atom asked for
// its context menu leaves a list that can be compared. The tests compare such lists for different
// toolbars and parameters, hand command ids straight to atoms, and finally right-click in a real
// tree. What a command opens is read from host.opened, which grows until it is cleared.
class RecordingTracker final : public PopupMenuTracker
{
public:
    // The id handed back as the chosen entry; 0 stands for a menu closed without a choice.
    int choose = 0;
    std::vector<std::string> shown; // the last menu's entries; "-" a separator, "a>b" sub-menus
    int menus = 0;
    int track(const PopupMenu& menu, int, int) override
    {
        ++menus;
        shown.clear();
        add(menu.items(), "");
        return choose;
    }

private:
    // Goes depth first, with the texts of the parents in the prefix: "&Web Component" with id
    // 32821 inside "&New Component" becomes "&New Component>&Web Component 32821". An item that
    // has sub-items adds no line of its own, so its id is not recorded.
    void add(const std::vector<PopupMenu::Item>& items, const std::string& prefix)
    {
        for (const PopupMenu::Item& item : items) {
            if (item.separator)
                shown.push_back(prefix + "-");
            else if (!item.sub_items.empty())
                add(item.sub_items, prefix + item.text + ">");
            else
                shown.push_back(prefix + item.text + " " + std::to_string(item.id));
        }
    }
};

class AtomMenuTest : public PortalAtomTest
{
protected:
    void SetUp() override
    {
        PortalAtomTest::SetUp();
        InstallSitewalkerMenus();
    }
    // Undoes the set-up in reverse: the atom menu tracker is emptied before the base fixture goes
    // away.
    void TearDown() override
    {
        (void)atom_menu_tracker().install({});
        PortalAtomTest::TearDown();
    }

    // The entries the atom's menu shows; "none" when no menu shows.
    std::vector<std::string> menu_of(WebAtom& atom)
    {
        // The count tells a menu that never showed from one that showed without entries; both
        // would leave the list empty.
        const int before = tracker.menus;
        tracker.shown.clear();
        atom.ShowContextMenu(10, 20, nullptr);
        return tracker.menus == before ? std::vector<std::string>{"none"} : tracker.shown;
    }

    // Declared before the registration that points to it, so it is destroyed after that
    // registration has ended.
    RecordingTracker tracker;
    ScopedService<PopupMenuTracker*> tracking{popup_menu_tracker(), &tracker};
};

using Entries = std::vector<std::string>;

TEST_F(AtomMenuTest, AtomMenusComeFromTheResourceOrFromParametersAndState)
{
    // The rows pair up to show what decides. RSRC_MENU wins over ADMINMENU=YES, even when it has
    // no value and so yields no menu. Without it, parameters and type path count: "srv/FolderX/x"
    // gets the entries of an action, not those of a folder, and OPEN=NO takes Create Folder away.
    const struct
    {
        // The version given to the toolbar; the same action with ADMINMENU=YES offers User
        // Preferences and Edit at 1, but only Edit at 2.
        std::int32_t version;
        const char* type_path;
        const char* parameters;
        Entries entries;
    } cases[] = {
        {1,
         "srv/Action/a",
         "RSRC_MENU=MENU_ITEM&ADMINMENU=YES",
         {"Edit Item 32801", "Duplicate Item 32802"}},
        {1, "srv/Action/a", "RSRC_MENU=MENU_NONE&ADMINMENU=YES", {"none"}},
        {1, "srv/Action/a", "ADMINMENU=YES&RSRC_MENU", {"none"}},
        {1, "srv/Action/a", "ADMINMENU=YES", {"&User Preferences 32770", "&Edit 32822"}},
        {2, "srv/Action/a", "ADMINMENU=YES", {"&Edit 32822"}},
        {2, "srv/Data/d", "", {"&Rename 32769"}},
        {1, "srv/Data/d", "PORTAL_EDITOR=YES&ADMINMENU=YES", {"Ne&w Channel 32823"}},
        {2, "srv/Action/a", "ADMINMENU=NO", {"none"}},
        {2, "srv/FolderX/x", "ADMINMENU=YES", {"&Edit 32822"}},
        {2, "srv/Folder/f", "", {"&Create Folder 32768"}},
        {2, "srv/Folder/f", "OPEN=NO", {"none"}},
        {1,
         "srv/Folder/f",
         "ADMINMENU=YES",
         {"&User Preferences 32770", "&Create Folder 32768",
          "&New Component>&Web Component 32821"}},
        {2, "/TopFolder/Sales", "", {"none"}},
        {2,
         "srv/Folder/f",
         "RSRC_MENU=MENU_CHANNEL",
         {"Edit Channel 32804", "Role Definition 32805", "New Channel 32806", "-",
          "New Item>Question 32809", "New Item>Question - Single Line 32810",
          "New Item>Alert 32811", "New Item>News 32815", "New Item>Links 32816",
          "New Item>Vistlet 32818", "-", "Import Item>Vistlet 32820"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type_path) + " " + c.parameters + " v" +
                     std::to_string(c.version));
        WebToolBar* toolbar = add_toolbar("http", c.version);
        std::unique_ptr<WebAtom> atom =
            create(*toolbar, portal_record(42, "Item", c.type_path, c.parameters));
        EXPECT_EQ(menu_of(*atom), c.entries);
    }
}

TEST_F(AtomMenuTest, EditOpensTheAdministrationPageOfTheAtom)
{
    WebToolBar* toolbar = add_toolbar("http", 2);
    AtomRecord record =
        portal_record(42, "Item", "srv/Action/a", "WebCompAction=/Action/203&ADMINMENU=YES");
    record.server = "srv";
    std::unique_ptr<WebAtom> atom = create(*toolbar, record);
    // None of these ids opens anything on a plain atom; 32801 is the Edit Item entry that
    // MENU_ITEM shows in the table above.
    for (const int ignored : {ID_ATOM_NEW_CHANNEL, ID_ATOM_WEB_COMPONENT, 32801})
        atom->OnMenuCommand(ignored);
    EXPECT_TRUE(host.opened.empty());
    atom->OnMenuCommand(ID_ATOM_EDIT);
    // The value of WebCompAction becomes the path, and COMPID is the record's id, 42. No other
    // parameter reaches the query, so it is empty before &MODE=1.
    EXPECT_EQ(host.opened, Entries{"http://srv/kvnp$0/srv/Action/203?&MODE=1&COMPID=42 _blank"});
    // Building the address must leave the atom's own parameter string as it was.
    EXPECT_EQ(atom->GetParameters(), "WebCompAction=/Action/203&ADMINMENU=YES");

    host.opened.clear();
    record.type_path = "srv/Folder/f";
    record.parameters = "A=1&WebCompAction=/Action/300&ADMINMENU=YES";
    std::unique_ptr<WebAtom> folder = create(*toolbar, record);
    // The two commands swap roles on a folder: Edit opens nothing, and Web Component opens the
    // page, with A=1 kept in the query. Comparing the whole list also catches a second page opened
    // by Edit.
    folder->OnMenuCommand(ID_ATOM_EDIT);
    folder->OnMenuCommand(ID_ATOM_WEB_COMPONENT);
    EXPECT_EQ(host.opened, Entries{"http://srv/kvnp$0/srv/Action/300?A=1 _blank"});
}

TEST_F(AtomMenuTest, ACommandChosenInTheTreeReachesTheAtomUnderTheRightClick)
{
    add_toolbar("http", 2);
    deliver(
        "#Version=30000\r\n#Location=Portal\r\n#View=1\r\n#FULL=1\r\n"
        "#URL=srv\r\n@Links\r\n"
        "10\tBox\tsrv\tsrv/Folder/box\timg/b.bmp\terp\t0\tWebCompAction=/Action/7&ADMINMENU=YES\r\n"
        "11\tNote\tsrv\tsrv/Action/n\timg/n.bmp\terp\t0\tWebCompAction=/Action/"
        "8&ADMINMENU=YES\r\n");
    WebToolBar* toolbar = plugin.record->toolbars->GetToolbars().back();
    CTbTreeCtrl tree(nullptr, nullptr, false);
    tree.resize(300, 200);
    tree.Fill(*toolbar, true);
    // Box and Note need visible rows, because the clicks below are aimed at the middle of their
    // rectangles.
    tree.expandAll();
    tree.show();
    // Searches at every depth for the exact text and gives null when nothing matches, hence the
    // assertions before the loop uses the result.
    const auto item = [&](const char* name) {
        const auto found =
            tree.findItems(QString::fromUtf8(name), Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    };
    ASSERT_NE(item("Box"), nullptr);
    ASSERT_NE(item("Note"), nullptr);

    const struct
    {
        const char* name;
        int choose;
        Entries opened;
    } cases[] = {
        {"Box", ID_ATOM_WEB_COMPONENT, {"http://srv/kvnp$30000/srv/Action/7? _blank"}},
        {"Note", ID_ATOM_EDIT, {"http://srv/kvnp$30000/srv/Action/8?&MODE=1&COMPID=11 _blank"}},
        {"Note", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.choose));
        host.opened.clear();
        // Set before the click, because the menu is tracked while the click is being handled; the
        // opened pages can then be checked right after it.
        tracker.choose = c.choose;
        QTest::mouseClick(tree.viewport(), Qt::RightButton, {},
                          tree.visualItemRect(item(c.name)).center());
        EXPECT_EQ(host.opened, c.opened);
    }
}

} // namespace
