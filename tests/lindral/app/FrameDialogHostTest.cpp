// The workplace's dialogs in the program's frames: Tools/Run Program and Tools/Options open the
// real dialogs over the frames, and the main frame's dialog controller answers the model's
// requests. The back end is the stand-in on the private bus; its journal shows what the
// dialogs asked of it.
#include "AppTestKit.h"

#include <support/DialogTestKit.h>

#include <app/CChildFrame.h>
#include <app/CMainFrame.h>
#include <app/FrameDialogHost.h>

#include <dialogs/CPropertySheetOptions.h>
#include <dialogs/DynamicPropertySheet.h>
#include <dialogs/RoleDialog.h>
#include <dialogs/RunProgram.h>
#include <dialogs/SubApplDialog.h>
#include <document/pxbSubApplications.h>
#include <model/bus/Vocabulary.h>
#include <model/bus/sEvent.h>
#include <model/core/CoreObject.h>
#include <model/core/CoreObjectClasses.h>
#include <model/core/ObjectContainer.h>
#include <model/core/RecursiveMetaLinker.h>
#include <document/ObjectCore.h>
#include <document/pxbSubApplications.h>
#include <shell/CLindralStatusBar.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMdiArea>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace app_test;
using dialog_test::ModalDriver;

namespace {

// Two helpers on top of the main frame fixture: one grows a branch of model objects under the
// active document, the other fires a menu command. The tests hand a ModalDriver one callback per
// expected dialog before they open anything, and check afterwards what the callbacks noted down.
class FrameDialogHostTest : public MainFrameFixture
{
protected:
    // A process-browser object of the active document's tree: below its user, browser folder and
    // role R1 (and process P1 for an application), linked to the metamodel.
    CoreObject* browser_object(const char* type, const char* id)
    {
        // The walk starts at the document's container; each round of the loop inserts one object
        // and makes it the parent of the next.
        sElement* parent = record->get_container();
        std::vector<std::pair<const char*, const char*>> chain = {
            {"user", "1"}, {"pxb_folder", "1"}, {"role", "R1"}};
        // A process hangs directly below the role, anything else below process P1. So "process",
        // "P10" gives user 1, pxb_folder 1, role R1, process P10, while "application", "A10" gives
        // user 1, pxb_folder 1, role R1, process P1, application A10.
        if (std::string(type) != "process")
            chain.emplace_back("process", "P1");
        chain.emplace_back(type, id);
        CoreObject* object = nullptr;
        for (const auto& [kind, name] : chain) {
            object =
                dynamic_cast<CoreObject*>(get_core_object_factory().create_element(sType(kind)));
            // An ASSERT needs a void function, so the failure is noted here and the null return
            // ends the walk before the object is used.
            EXPECT_NE(object, nullptr);
            if (!object)
                return nullptr;
            EXPECT_EQ(parent->insert(object), 0);
            // Only the topmost object, whose parent is the container itself, is given the
            // metamodel. The ones below pass null and are linked after they were inserted under a
            // parent that has already been through this step, so the order of insert, link and
            // descend matters.
            RecursiveMetaLinker linker(parent == record->get_container()
                                           ? ObjectCore::instance().get_metamodel()
                                           : nullptr);
            object->apply(linker);
            set_text(object, keys::id, name);
            parent = object;
        }
        return object;
    }

    // Triggers the menu item of the command as the user would: only an enabled one runs.
    void choose(int id)
    {
        // A failed ASSERT in here leaves only this helper and the calling test runs on; the
        // driver's count of opened dialogs then fails there too.
        QAction* action = main->action_of(id);
        ASSERT_NE(action, nullptr) << id;
        // The enabled state is brought up to date first, since it depends on the active frame.
        // Triggering a disabled QAction does nothing, so without the check below the command would
        // be lost silently.
        main->update_action(action);
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
    }
};

TEST_F(FrameDialogHostTest, ToolsRunProgramStartsTheSessionAndRefillsTheBox)
{
    install();
    // Without the menu browser the item is off.
    open("PB");
    QAction* item = main->action_of(command_id::ToolsRunProgram);
    ASSERT_NE(item, nullptr);
    // With only "PB" open the update must turn the item off; opening "MB" below is what lets
    // choose() find it enabled.
    main->update_action(item);
    EXPECT_FALSE(item->isEnabled());
    CChildFrame* frame = open("MB");
    // The newest code goes to the front of the list, so adding OLD1 and then OLD2 is expected to
    // show OLD2, OLD1 in the dialog.
    record->add_run_program("OLD1");
    record->add_run_program("OLD2");
    QWidget* parent = nullptr;
    std::vector<std::string> listed;
    ModalDriver driver({[&](QDialog& dialog) {
        auto* run = dynamic_cast<RunProgram*>(&dialog);
        // An ASSERT inside the callback leaves only the callback, not the test.
        ASSERT_NE(run, nullptr);
        parent = dialog.parentWidget();
        for (int i = 0; i < run->session_box()->count(); ++i)
            listed.push_back(run->session_box()->itemText(i).toStdString());
        run->session_box()->setEditText("SES01");
        run->OnOK();
    }});
    // The dialog opens and closes within this call, so the values captured by the callback are
    // ready on the next line.
    choose(command_id::ToolsRunProgram);
    EXPECT_EQ(driver.opened, 1);
    EXPECT_EQ(driver.stuck, 0);
    EXPECT_EQ(parent, frame);
    EXPECT_EQ(listed, (std::vector<std::string>{"OLD2", "OLD1"}));
    const std::vector<std::string> started = calls_of("startSession");
    // The size is asserted because front() on an empty vector is undefined.
    ASSERT_EQ(started.size(), 1u);
    EXPECT_NE(started.front().find("SES01"), std::string::npos) << started.front();
    // The code goes first in the document's list, and the main frame's box shows it.
    QComboBox* box = main->GetRunProgramBox();
    // Three entries: SES01 typed in the dialog, then the two older codes, which move down one
    // place.
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->itemText(0), "SES01");
    EXPECT_EQ(box->itemText(1), "OLD2");
}

TEST_F(FrameDialogHostTest, ToolsOptionsShowsAndAppliesTheActiveFramesLayout)
{
    CChildFrame* frame = open("MB");
    // Both start visible, so that one click on each check box below means hiding.
    ASSERT_TRUE(frame->IsPaneVisible(Pane::list));
    ASSERT_TRUE(main->IsBarVisible(bar_number::status));
    QWidget* parent = nullptr;
    std::string caption;
    bool hidden_at_once = false, status_hidden_at_once = false;
    {
        // The block ends this driver's life before the next one is made for the second dialog.
        ModalDriver driver({[&](QDialog& dialog) {
            auto* sheet = dynamic_cast<CPropertySheetOptions*>(&dialog);
            ASSERT_NE(sheet, nullptr);
            parent = dialog.parentWidget();
            caption = dialog.windowTitle().toStdString();
            CPropertyPageView& view = *sheet->view_page;
            // Check box 3 stands for the list pane, which is why the frame is asked about
            // Pane::list after the click.
            EXPECT_TRUE(view.pane_check[3]->isChecked());
            EXPECT_TRUE(view.status_check->isChecked());
            view.pane_check[3]->click();
            view.status_check->click();
            // Clicking a disabled button has no effect, so the changes must have enabled Apply
            // first.
            ASSERT_TRUE(sheet->apply_button()->isEnabled());
            sheet->apply_button()->click();
            // Read while the dialog is still open: this shows that Apply itself changes the
            // layout, not the closing. The reject that follows must not take the applied change
            // back.
            hidden_at_once = !frame->IsPaneVisible(Pane::list);
            status_hidden_at_once = !main->IsBarVisible(bar_number::status);
            dialog.reject();
        }});
        choose(command_id::ToolsOptions);
        EXPECT_EQ(driver.opened, 1);
        EXPECT_EQ(driver.stuck, 0);
    }
    EXPECT_EQ(parent, main.get());
    EXPECT_EQ(caption, "Lindral Options");
    EXPECT_TRUE(hidden_at_once);
    EXPECT_TRUE(status_hidden_at_once);
    // The hidden status bar is also written to the document's settings, as the text "0".
    EXPECT_EQ(text_of(record->get_settings(types::gct, {types::toolbars}), sKey("status")), "0");
    {
        // Cancel changes nothing.
        ModalDriver driver({[&](QDialog& dialog) {
            auto* sheet = dynamic_cast<CPropertySheetOptions*>(&dialog);
            ASSERT_NE(sheet, nullptr);
            EXPECT_FALSE(sheet->view_page->pane_check[3]->isChecked());
            // One pane is unticked and the hidden one ticked, so a Cancel that applied either way
            // would show: navigation must stay visible and the list hidden.
            sheet->view_page->pane_check[1]->click();
            sheet->view_page->pane_check[3]->click();
            dialog.reject();
        }});
        choose(command_id::ToolsOptions);
        EXPECT_EQ(driver.opened, 1);
        EXPECT_EQ(driver.stuck, 0);
    }
    EXPECT_TRUE(frame->IsPaneVisible(Pane::navigation));
    EXPECT_FALSE(frame->IsPaneVisible(Pane::list));
}

// The options dialog counts the panes 0 to 3 as the frame orders them; another number names no
// pane and changes none.
TEST_F(FrameDialogHostTest, TheOptionsPaneNumbersNameTheFramesPanesInOrder)
{
    CChildFrame* frame = open("MB");
    // A host made directly on the main frame, without a dialog, so the pane numbers are tested on
    // their own.
    FrameDialogHost host(*main);
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        const Pane pane = CChildFrame::all_panes[n];
        host.HidePane(n);
        EXPECT_FALSE(frame->IsPaneVisible(pane));
        EXPECT_FALSE(host.IsPaneVisible(n));
        // Exactly one pane may differ: for n = 2 only all_panes[2] is hidden and the other three
        // are visible. Showing it again below gives the next round a full set to start from.
        for (Pane other : CChildFrame::all_panes)
            EXPECT_EQ(frame->IsPaneVisible(other), other != pane) << static_cast<int>(other);
        host.ShowPane(n);
        EXPECT_TRUE(frame->IsPaneVisible(pane));
        EXPECT_TRUE(host.IsPaneVisible(n));
    }
    // The two numbers just outside the valid range 0 to 3. All panes are visible at this point, so
    // a wrongly hidden one would be noticed.
    for (int n : {-1, 4}) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(host.IsPaneVisible(n));
        host.HidePane(n);
        for (Pane pane : CChildFrame::all_panes)
            EXPECT_TRUE(frame->IsPaneVisible(pane)) << static_cast<int>(pane);
    }
}

TEST_F(FrameDialogHostTest, ViewRolesAsksTheBackEndThroughTheActiveDocument)
{
    install();
    // The back end's answers, as it writes them into the answer output.
    backend_fixture("oabrtlindral/GetSubapplications/A10.txt",
                    "<subapplications><subapplication><atr name=\"id\">S1</atr><atr "
                    "name=\"description\">First</atr><atr name=\"authorization_desc\">Read</atr>"
                    "</subapplication><subapplication><atr name=\"id\">S2</atr><atr "
                    "name=\"description\">Second</atr><atr name=\"authorization_desc\">Full</atr>"
                    "</subapplication></subapplications>");
    // The answer is filed under the sub-application's id, so the roles arrive only if the dialog
    // asks for S2, the row selected below.
    backend_fixture("oabrtlindral/GetRoles/S2.txt",
                    "<roles><role><atr name=\"id\">R1</atr>"
                    "<atr name=\"description\">Clerk</atr></role></roles>");
    open("PB;MB");
    CoreObject* application = browser_object("application", "A10");
    // The flag is set before sync_in, and the test needs the sub-applications member to be there
    // afterwards.
    set_text(application, sKey("has.subapps"), "1");
    application->sync_in();
    auto* subapps =
        dynamic_cast<pxbSubApplications*>(application->get_member(types::subapplications));
    ASSERT_NE(subapps, nullptr);
    SubApplDialog* outer = nullptr;
    QWidget* outer_parent = nullptr;
    QWidget* roles_parent = nullptr;
    std::string roles_caption;
    std::vector<std::string> subapp_rows;
    std::vector<std::string> role_rows;
    // The callbacks stand in the order in which the dialogs open: the sub-applications first, then
    // the roles on top of them.
    ModalDriver driver(
        {[&](QDialog& dialog) {
             outer = dynamic_cast<SubApplDialog*>(&dialog);
             ASSERT_NE(outer, nullptr);
             outer_parent = dialog.parentWidget();
             for (int i = 0; i < outer->list()->topLevelItemCount(); ++i) {
                 const QTreeWidgetItem* row = outer->list()->topLevelItem(i);
                 subapp_rows.push_back(
                     (row->text(0) + " " + row->text(1) + " " + row->text(2)).toStdString());
             }
             ASSERT_EQ(outer->list()->topLevelItemCount(), 2);
             // Row 1 is S2. Choosing the second row shows that the selection decides which roles
             // are asked for, not simply the first entry.
             outer->list()->setCurrentItem(outer->list()->topLevelItem(1));
             // The role dialog opens from this click and the second callback deals with it; the
             // outer dialog is accepted after that.
             outer->view_roles_button()->click();
             dialog.accept();
         },
         [&](QDialog& dialog) {
             auto* roles = dynamic_cast<RoleDialog*>(&dialog);
             ASSERT_NE(roles, nullptr);
             roles_parent = dialog.parentWidget();
             roles_caption = dialog.windowTitle().toStdString();
             for (int i = 0; i < roles->list()->topLevelItemCount(); ++i)
                 role_rows.push_back(roles->list()->topLevelItem(i)->text(0).toStdString() + " " +
                                     roles->list()->topLevelItem(i)->text(1).toStdString());
             dialog.accept();
         }});
    sEvent event(types::show_subapps);
    // Publishing the event on the model object is all the test does to open the dialog; the main
    // frame's controller has to answer it.
    subapps->publish(event);
    EXPECT_EQ(driver.stuck, 0);
    EXPECT_EQ(outer_parent, main.get());
    // The sub-applications the back end answered for A10, as rows.
    EXPECT_EQ(subapp_rows, (std::vector<std::string>{"S1 First Read", "S2 Second Full"}));
    // One request is enough for the whole exchange; opening the roles must not fetch the
    // sub-applications again.
    ASSERT_EQ(calls_of("GetSubapplications").size(), 1u);
    EXPECT_NE(calls_of("GetSubapplications").front().find("A10"), std::string::npos);
    const std::vector<std::string> asked = calls_of("GetRoles");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked.front().find("S2"), std::string::npos) << asked.front();
    // The role dialog belongs to the dialog it was opened from, not to the main frame. The
    // pointers were noted while the dialogs were open and are only compared here.
    EXPECT_EQ(roles_parent, outer);
    // The caption starts with the description of S2, "Second", not with its id.
    EXPECT_EQ(roles_caption, "Second Roles");
    // The roles the back end answered, as rows.
    EXPECT_EQ(role_rows, std::vector<std::string>{"R1 Clerk"});
}

TEST_F(FrameDialogHostTest, ThePropertiesSheetShowsOnePagePerGroupOfTheBackEndsAnswer)
{
    install();
    // Two groups, the first with two properties. Version has no description, which tests a row
    // with a missing value.
    backend_fixture(
        "oabrtlindral/GetProperties/P10.txt",
        "<process><properties><group><atr name=\"label\">Details</atr><property><atr "
        "name=\"label\">Owner</atr><atr name=\"code\">jdoe</atr><atr name=\"description\">Jane "
        "Doe</atr></property><property><atr name=\"label\">Version</atr><atr "
        "name=\"code\">3</atr></property></group><group><atr name=\"label\">Audit</atr><property>"
        "<atr name=\"label\">Checked</atr><atr name=\"code\">yes</atr></property></group>"
        "</properties></process>");
    open("PB;MB");
    CoreObject* process = browser_object("process", "P10");
    std::vector<std::string> titles;
    std::vector<std::string> first_rows;
    ModalDriver driver({[&](QDialog& dialog) {
        auto* sheet = dynamic_cast<DynamicPropertySheet*>(&dialog);
        ASSERT_NE(sheet, nullptr);
        for (int i = 0; i < sheet->tabs()->count(); ++i)
            titles.push_back(sheet->tabs()->tabText(i).toStdString());
        // Tab 0 is the page of the first group, Details.
        auto* page = dynamic_cast<DynamicPropertyPage*>(sheet->tabs()->widget(0));
        ASSERT_NE(page, nullptr);
        for (int i = 0; i < page->list()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = page->list()->topLevelItem(i);
            first_rows.push_back(
                (row->text(0) + "|" + row->text(1) + "|" + row->text(2)).toStdString());
        }
        dialog.accept();
    }});
    process->show_properties();
    EXPECT_EQ(driver.opened, 1);
    EXPECT_EQ(driver.stuck, 0);
    // The groups keep the order of the answer, and the General page, which is no group of it,
    // comes last.
    EXPECT_EQ(titles, (std::vector<std::string>{"Details", "Audit", "General"}));
    // The columns are label, code and description; the missing description of Version leaves the
    // last one empty, hence the trailing bar.
    EXPECT_EQ(first_rows, (std::vector<std::string>{"Owner|jdoe|Jane Doe", "Version|3|"}));
}

} // namespace
