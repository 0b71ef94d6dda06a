// The modal dialog controller as the model reaches it: events published on the bus open the
// real dialogs (offscreen), which the tests drive as they open; prompts are kept, not shown.
#include <support/DialogTestKit.h>

#include <dialogs/DynamicPropertySheet.h>
#include <dialogs/ModalDialogController.h>
#include <dialogs/RoleDialog.h>
#include <dialogs/SubApplDialog.h>

#include <model/bus/Vocabulary.h>
#include <model/bus/sEvent.h>
#include <model/bus/sPublisher.h>
#include <model/core/CoreObject.h>
#include <document/pxbSubApplications.h>

#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <memory>

using namespace dialog_test;

namespace {

// One publish call is the whole path under test: the controller hears the event, reads its
// elements, and opens a dialog or raises a prompt. A dialog has ended by the time publish returns,
// so checks on what was gathered from it come after that call.
class ModalDialogControllerTest : public ::testing::Test
{
protected:
    std::string cell(QTreeWidget* list, int row, int column)
    {
        QTreeWidgetItem* item = list->topLevelItem(row);
        return item ? item->text(column).toStdString() : "<none>";
    }

    // Publishes the roles of "Clerk" with one role of these texts.
    void publish_role(const char* id, const char* description, const char* authorization)
    {
        // The excluded value "0" is shown as the text "Undefined", so the fourth column has a cell
        // text to measure too.
        sEvent event(types::view_roles);
        sElement* roles = element("roles", {{"caption", "Clerk"}});
        add(&event, roles);
        add(roles, element("role", {{"id", id},
                                    {"description", description},
                                    {"authorization_desc", authorization},
                                    {"excluded", "0"}}));
        publisher.publish(event);
    }

    // The order of these members matters: the controller takes the host by reference, so the host
    // must be built first. Members are destroyed in reverse order, so the host and the prompt
    // recorder also outlive the controller.
    TestHost host;
    PromptRecorder prompts;
    ModalDialogController controller{host};
    sPublisher publisher;
};

// Two pages, the second without rows; the first page's label and its first row's label have
// leading blanks.
std::unique_ptr<sEvent> properties_event(bool with_help, const char* help_id = "0")
{
    auto event = std::make_unique<sEvent>(types::view_properties);
    sElement* properties = element("properties", {{"caption", "Order 7"}});
    add(event.get(), properties);
    sElement* general = element("page", {{"label", " General"}});
    add(properties, general);
    add(general, element("row", {{"label", "  Employee"}, {"code", " E1"}, {"description", "x"}}));
    add(general, new sElement(sType("row"))); // no attributes: skipped
    add(properties, element("page", {{"label", "Empty"}}));
    // The help element sits beside the properties element, directly under the event. Without it
    // the sheet asks for topic 210; with the id "4711" it asks for topic 4711.
    if (with_help)
        add(event.get(),
            element("show_help_on_object_type", {{"help_id_properties_dialog", help_id}}));
    return event;
}

} // namespace

// One page has a usable row and the other has none, so a single run covers a filled list and the
// message that an empty page raises when its tab is selected.
TEST_F(ModalDialogControllerTest, PropertiesSheetShowsPagesRowsOneButtonAndItsHelpTopic)
{
    // These start values differ from the expected ones (0 tabs against 2, -1 rows against 1,
    // Cancel shown against not shown), so a dialog that never opened cannot pass the checks at the
    // end.
    int tabs = 0;
    std::vector<std::string> titles;
    std::string caption, label, code;
    int rows = -1;
    bool cancel_shown = true, ok_shown = false;
    ModalDriver driver({[&](QDialog& dialog) {
        caption = dialog.windowTitle().toStdString();
        auto* sheet = dynamic_cast<DynamicPropertySheet*>(&dialog);
        // A failed ASSERT inside a lambda leaves just the lambda, not the test, so the checks
        // after publish still run.
        ASSERT_NE(sheet, nullptr);
        tabs = sheet->tabs()->count();
        for (int i = 0; i < tabs; ++i)
            titles.push_back(sheet->tabs()->tabText(i).toStdString());
        auto* page = dynamic_cast<DynamicPropertyPage*>(sheet->tabs()->widget(0));
        ASSERT_NE(page, nullptr);
        rows = page->list()->topLevelItemCount();
        label = cell(page->list(), 0, 0);
        code = cell(page->list(), 0, 1);
        cancel_shown = button(dialog, "Cancel") != nullptr;
        ok_shown = button(dialog, "OK") != nullptr;
        // The key event goes straight to the dialog and is handled before sendEvent returns, so
        // the result does not depend on which widget has the focus offscreen.
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &f1);
        if (QPushButton* help = button(dialog, "Help"))
            help->click();
        // The message belongs to the second page: it must not appear while the first page is
        // current, and comes with the change of tab that follows.
        EXPECT_TRUE(prompts.shown.empty());
        sheet->tabs()->setCurrentIndex(1);
        // Ending the dialog here is what lets the publish call below return.
        dialog.accept();
    }});
    auto event = properties_event(false);
    publisher.publish(*event);

    EXPECT_EQ(driver.stuck, 0);
    EXPECT_EQ(caption, "Order 7 Properties");
    EXPECT_EQ(tabs, 2);
    // The tab title is the page's label as it stands; the rows lose their leading blanks.
    EXPECT_EQ(titles, (std::vector<std::string>{" General", "Empty"}));
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(label, "Employee");
    EXPECT_EQ(code, "E1");
    EXPECT_FALSE(cancel_shown);
    EXPECT_TRUE(ok_shown);
    // Two entries are expected, one from F1 and one from the Help button. Both are 210 because
    // this event carries no help element.
    EXPECT_EQ(host.topics, (std::vector<int>{210, 210}));
    EXPECT_EQ(prompts.texts, (std::vector<std::string>{"No properties available."}));
}

// The same empty second page as in the test above, but with the host's state at 0: the message
// then speaks of being offline instead of there being no properties.
TEST_F(ModalDialogControllerTest, EmptyPageSaysOfflineWithoutAConnectionAndHelpIdComesFromEvent)
{
    // The state must be set before the event is published, since the message is chosen while the
    // dialog is open.
    host.state = 0;
    ModalDriver driver({[&](QDialog& dialog) {
        auto* sheet = dynamic_cast<DynamicPropertySheet*>(&dialog);
        ASSERT_NE(sheet, nullptr);
        sheet->tabs()->setCurrentIndex(1);
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &f1);
        dialog.accept();
    }});
    auto event = properties_event(true, "4711");
    publisher.publish(*event);
    EXPECT_EQ(driver.stuck, 0);
    // F1 is pressed once and Help is not clicked, hence a single topic, now taken from the event
    // instead of 210.
    EXPECT_EQ(host.topics, (std::vector<int>{4711}));
    // The count is asserted first because the lines below index the first prompt.
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.texts[0], "Offline: properties are not available.");
    EXPECT_EQ(prompts.icons[0], Prompt::Icon::information);
}

// Each case publishes an element without members. State 0 gives the offline text, while 1 and 2
// give the text for an empty list; the roles prompts carry no icon, the properties prompts the
// information icon.
TEST_F(ModalDialogControllerTest, EmptyElementsGiveTheirMessagesInsteadOfADialog)
{
    const struct
    {
        const char* type;
        int state;
        const char* text;
        Prompt::Icon icon;
    } cases[] = {
        {"view_roles", 1, "No roles(s) available.", Prompt::Icon::none},
        {"view_roles", 0, "Offline: roles are not available.", Prompt::Icon::none},
        {"view_properties", 2, "No properties available.", Prompt::Icon::information},
        {"view_properties", 0, "Offline: properties are not available.", Prompt::Icon::information},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.state));
        host.state = c.state;
        // The recorder belongs to the fixture and lasts through the loop, so without this the
        // second case would count two prompts instead of one.
        prompts.clear();
        ModalDriver driver({});
        sEvent event{sType(c.type)};
        // The element is a properties element even for view_roles, so the message has to follow
        // the type of the event and not that of the element.
        add(&event, new sElement(types::properties));
        publisher.publish(event);
        // The driver is given no steps, as no dialog may open; the prompt alone answers the event.
        EXPECT_EQ(driver.opened, 0);
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_EQ(prompts.texts[0], c.text);
        EXPECT_EQ(prompts.icons[0], c.icon);
        ASSERT_EQ(prompts.shown[0].buttons().size(), 1u);
        EXPECT_EQ(prompts.shown[0].buttons()[0].id, IDOK);
    }
}

// Covers an empty caption attribute and an absent one for both dialogs. Neither may leave a
// leading blank or other remnant of a name before the title.
TEST_F(ModalDialogControllerTest, ADialogForAnUnnamedObjectIsCaptionedByItsTitleAlone)
{
    const struct
    {
        const char* type;
        const char* member; // the member the dialog needs to open at all
        const char* caption;
    } cases[] = {
        {"view_properties", "page", "Properties"},
        {"view_roles", "role", "Roles"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // The null entry stands for an element made without a caption attribute, the empty string
        // for one whose caption is "".
        const char* const names[] = {"", nullptr};
        for (const char* name : names) {
            SCOPED_TRACE(name ? "empty caption" : "no caption");
            // This text matches neither expected caption, so a dialog that does not open fails the
            // comparison.
            std::string caption = "<not shown>";
            ModalDriver driver({[&](QDialog& dialog) {
                caption = dialog.windowTitle().toStdString();
                dialog.accept();
            }});
            sEvent event{sType(c.type)};
            sElement* shown = name ? element("properties", {{"caption", name}})
                                   : new sElement(types::properties);
            add(&event, shown);
            // One set of attributes serves both member types: the page uses the label and the role
            // needs the id, since a role without an id is not listed.
            add(shown, element(c.member, {{"id", "R1"}, {"label", "General"}}));
            publisher.publish(event);
            EXPECT_EQ(driver.stuck, 0);
            EXPECT_EQ(caption, c.caption);
        }
    }
}

// The same event type opens the dialog or raises a message when a pxbSubApplications object
// publishes it, as the SubApplicationsTest cases show. Neither publisher here is such an object,
// so there must be no dialog and no prompt.
TEST_F(ModalDialogControllerTest, SubapplicationsFromAnotherPublisherShowNothing)
{
    ModalDriver driver({});
    sEvent event(types::show_subapps);
    publisher.publish(event);
    CoreObject other;
    other.publish(event);
    EXPECT_EQ(driver.opened, 0);
    EXPECT_TRUE(prompts.shown.empty());
}

// Five roles go in and four rows come out, because the one without an id is left out. The excluded
// value is turned into a text: "0" gives "Undefined", "1" gives "Yes", "2" gives "No", and the
// unknown "3" is shown as it stands. The blank before " Role" is dropped.
TEST_F(ModalDialogControllerTest, RolesDialogListsRolesWithTheirExcludedTexts)
{
    std::vector<std::vector<std::string>> shown;
    int columns = 0;
    std::string caption;
    ModalDriver driver({[&](QDialog& dialog) {
        caption = dialog.windowTitle().toStdString();
        auto* roles = dynamic_cast<RoleDialog*>(&dialog);
        ASSERT_NE(roles, nullptr);
        columns = roles->list()->columnCount();
        for (int row = 0; row < roles->list()->topLevelItemCount(); ++row)
            shown.push_back({cell(roles->list(), row, 0), cell(roles->list(), row, 1),
                             cell(roles->list(), row, 2), cell(roles->list(), row, 3)});
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &f1);
        dialog.accept();
    }});
    sEvent event(types::view_roles);
    sElement* roles = element("roles", {{"caption", "Clerk"}});
    add(&event, roles);
    const char* excluded[] = {"0", "1", "2", "3"};
    for (const char* e : excluded)
        add(roles, element("role", {{"id", (std::string("R") + e).c_str()},
                                    {"description", " Role"},
                                    {"authorization_desc", "Full"},
                                    {"excluded", e}}));
    add(roles, element("role", {{"description", "without id"}}));
    publisher.publish(event);

    EXPECT_EQ(driver.stuck, 0);
    EXPECT_EQ(caption, "Clerk Roles");
    EXPECT_EQ(columns, 4);
    using Row = std::vector<std::string>;
    EXPECT_EQ(shown, (std::vector<Row>{{"R0", "Role", "Full", "Undefined"},
                                       {"R1", "Role", "Full", "Yes"},
                                       {"R2", "Role", "Full", "No"},
                                       {"R3", "Role", "Full", "3"}}));
    EXPECT_EQ(host.topics, std::vector<int>{26});
}

// The texts are long on purpose, so that columns sized by fixed shares alone could cut them off.
// The widths are read while the dialog is open, as the list is laid out then.
TEST_F(ModalDialogControllerTest, EachRoleColumnIsAtLeastAsWideAsItsTexts)
{
    // Per column: the width the heading and the widest cell need, and the column's width.
    std::vector<std::pair<int, int>> measured;
    bool within = true;
    ModalDriver driver({[&](QDialog& dialog) {
        auto* roles = dynamic_cast<RoleDialog*>(&dialog);
        ASSERT_NE(roles, nullptr);
        QTreeWidget* list = roles->list();
        for (int column = 0; column < list->columnCount(); ++column) {
            // The heading is measured in the header's own font, which may differ from the one the
            // cells use. The width needed is the larger of the heading and the widest cell,
            // without any margin, so it is a lower bound.
            const QFontMetrics heading(list->header()->font());
            int needed = heading.horizontalAdvance(list->headerItem()->text(column));
            for (int row = 0; row < list->topLevelItemCount(); ++row)
                needed = std::max(needed, list->fontMetrics().horizontalAdvance(
                                              list->topLevelItem(row)->text(column)));
            measured.emplace_back(needed, list->columnWidth(column));
        }
        // The columns fit the dialog's list side by side.
        within = list->header()->length() <= list->viewport()->width();
        dialog.accept();
    }});
    publish_role("PURCHASING-APPROVER", "Approves purchase orders above the limit",
                 "Full authorization with sign-off");

    EXPECT_EQ(driver.stuck, 0);
    // Besides guarding the loop, this proves that the dialog was measured at all: with no columns
    // the loop would check nothing, and the flag for the fit starts as true.
    ASSERT_EQ(measured.size(), 4u);
    for (std::size_t column = 0; column < measured.size(); ++column)
        EXPECT_GE(measured[column].second, measured[column].first) << "column " << column;
    EXPECT_TRUE(within);
}

// The width of a dialog's list and of its columns, as the dialog shows them.
struct ShownColumns
{
    // The function returned keeps a pointer to this object, so the object must outlive the driver
    // that runs it; the tests declare it first. The template argument names the dialog class
    // expected, which must offer list().
    template <class Dialog> std::function<void(QDialog&)> take()
    {
        return [this](QDialog& dialog) {
            auto* shown = dynamic_cast<Dialog*>(&dialog);
            ASSERT_NE(shown, nullptr);
            client = shown->list()->viewport()->width();
            for (int column = 0; column < shown->list()->columnCount(); ++column)
                widths.push_back(shown->list()->columnWidth(column));
            dialog.accept();
        };
    }

    int client = 0;
    std::vector<int> widths;
};

// The opposite of the test with long texts: here the shares decide the widths, not the texts.
// Three eighths is 37.5 per cent, and the bound of 30 per cent leaves room for rounding and
// adjustment. With a list of 400, each of the two would have 150 against a bound of 120.
TEST_F(ModalDialogControllerTest, ShortRolesLeaveTheColumnsTheirSharesOfTheList)
{
    ShownColumns shown;
    ModalDriver driver({shown.take<RoleDialog>()});
    publish_role("R1", "Role", "Full");

    EXPECT_EQ(driver.stuck, 0);
    const int client = shown.client;
    const std::vector<int>& widths = shown.widths;
    // A list this wide puts the bound at 90 pixels or more, well beyond what "Role" or "Full"
    // needs.
    ASSERT_GT(client, 300);
    ASSERT_EQ(widths.size(), 4u);
    // Description and authorisation take three eighths of the list each, their texts far less.
    EXPECT_GT(widths[1], client * 3 / 10);
    EXPECT_GT(widths[2], client * 3 / 10);
}

// The columns split the width by whole weights: 1:3:3:1 with both flags at their first setting,
// then 1:4:1, 1:4 and 1:3:3. The product is taken before the division: 400 * 4 / 6 is 266, where 4
// * (400 / 6) would give 264. Remainders are left over, so 66 + 266 + 66 makes 398.
TEST(RoleDialogTest, ColumnsShareTheListsWidth)
{
    const struct
    {
        bool release4;
        bool excluded;
        std::vector<int> widths;
    } cases[] = {
        {false, true, {50, 150, 150, 50}},
        {true, true, {66, 266, 66}},
        {true, false, {80, 320}},
        {false, false, {57, 171, 171}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.release4) + std::to_string(c.excluded));
        EXPECT_EQ(RoleDialog::column_widths(400, c.release4, c.excluded), c.widths);
    }
}

namespace {

// A sub-application list under an object of the model, as the process browser makes it.
class SubApplicationsTest : public ModalDialogControllerTest
{
protected:
    // The description set on the list becomes the first part of the dialog's caption, "Invoices
    // Subapplications". A failed ASSERT here keeps the test body from running, so the tests may
    // use both pointers without checking them.
    void SetUp() override
    {
        subapps = new pxbSubApplications();
        ASSERT_EQ(parent.insert(subapps), 0);
        list = subapps->get_subapplications();
        ASSERT_NE(list, nullptr);
        static_cast<void>(list->set_value(sKey("description"), sValue("Invoices")));
    }

    // Adds to the list in the model and not to an event: the show_subapps events below carry no
    // elements, and the dialog takes its rows from the object that publishes them.
    void add_subapplication(const char* id, const char* description)
    {
        add(list,
            element("subapplication",
                    {{"id", id}, {"description", description}, {"authorization_desc", "Read"}}));
    }

    CoreObject parent;
    pxbSubApplications* subapps = nullptr; // owned by parent
    sElement* list = nullptr;              // owned by subapps
};

} // namespace

// SetUp leaves the list with a description but no members, which is the case that gives a message
// in place of the dialog.
TEST_F(SubApplicationsTest, NoMembersGiveTheirMessage)
{
    ModalDriver driver({});
    sEvent event(types::show_subapps);
    subapps->publish(event);
    EXPECT_EQ(driver.opened, 0);
    EXPECT_EQ(prompts.texts, std::vector<std::string>{"No subapplication(s) available"});
}

TEST_F(SubApplicationsTest, TheThreeColumnsShareTheListsWidth)
{
    add_subapplication("S1", "First");
    ShownColumns shown;
    ModalDriver driver({shown.take<SubApplDialog>()});
    sEvent event(types::show_subapps);
    subapps->publish(event);

    EXPECT_EQ(driver.stuck, 0);
    const int client = shown.client;
    // Guards the comparison below, which would hold for a list of no width if its columns had none
    // either.
    ASSERT_GT(client, 300);
    // A third of the list's width each, as the dialog shows it.
    EXPECT_EQ(shown.widths, (std::vector<int>{client / 3, client / 3, client / 3}));
}

TEST_F(SubApplicationsTest, AnUnnamedApplicationsListIsCaptionedByTheTitleAlone)
{
    // Replaces the "Invoices" from SetUp. The member added next is needed as well, since an empty
    // list would give a message and no dialog to read a caption from.
    static_cast<void>(list->set_value(sKey("description"), sValue("")));
    add_subapplication("S1", "First");
    std::string caption = "<not shown>";
    ModalDriver driver({[&](QDialog& dialog) {
        caption = dialog.windowTitle().toStdString();
        dialog.accept();
    }});
    sEvent event(types::show_subapps);
    subapps->publish(event);
    EXPECT_EQ(driver.stuck, 0);
    EXPECT_EQ(caption, "Subapplications");
}

// Two dialogs are nested here, and the driver's two functions serve them in the order they open:
// the first clicks View Roles in the sub-application dialog, the second inspects the roles dialog
// that comes up over it.
TEST_F(SubApplicationsTest, ViewRolesAsksTheBackEndAndShowsTheRolesOverTheDialog)
{
    add_subapplication("S1", "First");
    add_subapplication("S2", " Second");
    std::string caption, role_caption;
    QWidget* role_parent = nullptr;
    bool role_shows_excluded = true;
    int role_rows = 0;
    SubApplDialog* outer = nullptr;
    ModalDriver driver({[&](QDialog& dialog) {
                            outer = dynamic_cast<SubApplDialog*>(&dialog);
                            ASSERT_NE(outer, nullptr);
                            caption = dialog.windowTitle().toStdString();
                            // Called directly while no row is current: this must give the "No item
                            // selected." prompt and must not reach the host.
                            outer->OnViewRoles(); // nothing selected
                            EXPECT_TRUE(host.calls.empty());
                            // Row 1 is the second sub-application, which is why the host is asked
                            // for "S2".
                            outer->list()->setCurrentItem(outer->list()->topLevelItem(1));
                            outer->view_roles_button()->click();
                            dialog.accept();
                        },
                        [&](QDialog& dialog) {
                            auto* roles = dynamic_cast<RoleDialog*>(&dialog);
                            ASSERT_NE(roles, nullptr);
                            role_caption = dialog.windowTitle().toStdString();
                            role_parent = dialog.parentWidget();
                            role_shows_excluded = roles->shows_excluded();
                            role_rows = roles->list()->topLevelItemCount();
                            dialog.accept();
                        }});
    sEvent event(types::show_subapps);
    subapps->publish(event);

    EXPECT_EQ(driver.stuck, 0);
    EXPECT_EQ(caption, "Invoices Subapplications");
    EXPECT_EQ(prompts.texts, std::vector<std::string>{"No item selected."});
    EXPECT_EQ(host.calls, std::vector<std::string>{"GetRoles S2"});
    // The caption is the sub-application's description as it stands.
    EXPECT_EQ(role_caption, " Second Roles");
    // The two pointers are just compared, not followed, as both dialogs have ended by now.
    EXPECT_EQ(role_parent, outer);
    EXPECT_FALSE(role_shows_excluded);
    EXPECT_EQ(role_rows, 1);
}
