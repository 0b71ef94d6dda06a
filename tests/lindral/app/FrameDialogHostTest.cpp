// The workplace's dialogs in the program's frames: Tools/Run Program and Tools/Options open the
// real dialogs over the frames, and the main frame's dialog controller answers the model's
// requests. The back end is the stand-in on the private bus; its journal shows what the
// dialogs asked of it.
#include "AppTestKit.h"

#include <support/DialogTestKit.h>

#include <app/CChildFrame.h>
#include <app/CMainFrame.h>

#include <dialogs/CPropertySheetOptions.h>
#include <dialogs/RoleDialog.h>
#include <dialogs/RunProgram.h>
#include <dialogs/SubApplDialog.h>
#include <model/bus/Vocabulary.h>
#include <model/bus/sEvent.h>
#include <model/core/CoreObject.h>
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

class FrameDialogHostTest : public MainFrameFixture
{
protected:
    // Triggers the menu item of the command as the user would: only an enabled one runs.
    void choose(int id)
    {
        QAction* action = main->action_of(id);
        ASSERT_NE(action, nullptr) << id;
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
    QAction* item = main->action_of(CMainFrame::ID_TOOLS_RUN_PROGRAM);
    ASSERT_NE(item, nullptr);
    main->update_action(item);
    EXPECT_FALSE(item->isEnabled());
    CChildFrame* frame = open("MB");
    record->add_run_program("OLD1");
    record->add_run_program("OLD2");
    QWidget* parent = nullptr;
    std::vector<std::string> listed;
    ModalDriver driver({[&](QDialog& dialog) {
        auto* run = dynamic_cast<RunProgram*>(&dialog);
        ASSERT_NE(run, nullptr);
        parent = dialog.parentWidget();
        for (int i = 0; i < run->session_box()->count(); ++i)
            listed.push_back(run->session_box()->itemText(i).toStdString());
        run->session_box()->setEditText("SES01");
        run->OnOK();
    }});
    choose(CMainFrame::ID_TOOLS_RUN_PROGRAM);
    EXPECT_EQ(driver.opened, 1);
    EXPECT_EQ(driver.stuck, 0);
    EXPECT_EQ(parent, frame);
    EXPECT_EQ(listed, (std::vector<std::string>{"OLD2", "OLD1"}));
    const std::vector<std::string> started = calls_of("startSession");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_NE(started.front().find("SES01"), std::string::npos) << started.front();
    // The code goes first in the document's list, and the main frame's box shows it.
    QComboBox* box = main->GetRunProgramBox();
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->itemText(0), "SES01");
    EXPECT_EQ(box->itemText(1), "OLD2");
}

TEST_F(FrameDialogHostTest, ToolsOptionsShowsAndAppliesTheActiveFramesLayout)
{
    CChildFrame* frame = open("MB");
    ASSERT_TRUE(frame->IsPaneVisible(3));
    ASSERT_TRUE(main->IsBarVisible(CMainFrame::status_bar_number));
    QWidget* parent = nullptr;
    std::string caption;
    bool hidden_at_once = false, status_hidden_at_once = false;
    {
        ModalDriver driver({[&](QDialog& dialog) {
            auto* sheet = dynamic_cast<CPropertySheetOptions*>(&dialog);
            ASSERT_NE(sheet, nullptr);
            parent = dialog.parentWidget();
            caption = dialog.windowTitle().toStdString();
            CPropertyPageView& view = *sheet->view_page;
            EXPECT_TRUE(view.pane_check[3]->isChecked());
            EXPECT_TRUE(view.status_check->isChecked());
            view.pane_check[3]->click();
            view.status_check->click();
            ASSERT_TRUE(sheet->apply_button()->isEnabled());
            sheet->apply_button()->click();
            hidden_at_once = !frame->IsPaneVisible(3);
            status_hidden_at_once = !main->IsBarVisible(CMainFrame::status_bar_number);
            dialog.reject();
        }});
        choose(CMainFrame::ID_TOOLS_OPTIONS);
        EXPECT_EQ(driver.opened, 1);
        EXPECT_EQ(driver.stuck, 0);
    }
    EXPECT_EQ(parent, main.get());
    EXPECT_EQ(caption, "Lindral Options");
    EXPECT_TRUE(hidden_at_once);
    EXPECT_TRUE(status_hidden_at_once);
    EXPECT_EQ(text_of(record->get_settings(types::gct, {types::toolbars}), sKey("status")), "0");
    {
        // Cancel changes nothing.
        ModalDriver driver({[&](QDialog& dialog) {
            auto* sheet = dynamic_cast<CPropertySheetOptions*>(&dialog);
            ASSERT_NE(sheet, nullptr);
            EXPECT_FALSE(sheet->view_page->pane_check[3]->isChecked());
            sheet->view_page->pane_check[1]->click();
            sheet->view_page->pane_check[3]->click();
            dialog.reject();
        }});
        choose(CMainFrame::ID_TOOLS_OPTIONS);
        EXPECT_EQ(driver.opened, 1);
        EXPECT_EQ(driver.stuck, 0);
    }
    EXPECT_TRUE(frame->IsPaneVisible(1));
    EXPECT_FALSE(frame->IsPaneVisible(3));
}

TEST_F(FrameDialogHostTest, ViewRolesAsksTheBackEndThroughTheActiveDocument)
{
    install();
    backend_fixture("oabrtlindral/GetRoles/S2.txt", "<roles><role><atr name=\"id\">R1</atr>"
                                       "<atr name=\"description\">Clerk</atr></role></roles>");
    open("PB;MB");
    CoreObject parent;
    auto* subapps = new pxbSubApplications();
    ASSERT_EQ(parent.insert(subapps), 0);
    sElement* list = subapps->get_subapplications();
    ASSERT_NE(list, nullptr);
    for (const char* id : {"S1", "S2"})
        dialog_test::add(list,
                         dialog_test::element("subapplication",
                                              {{"id", id},
                                               {"description", id[1] == '1' ? "First" : "Second"},
                                               {"authorization_desc", "Read"}}));
    SubApplDialog* outer = nullptr;
    QWidget* outer_parent = nullptr;
    QWidget* roles_parent = nullptr;
    std::string roles_caption;
    std::vector<std::string> role_rows;
    ModalDriver driver({[&](QDialog& dialog) {
                            outer = dynamic_cast<SubApplDialog*>(&dialog);
                            ASSERT_NE(outer, nullptr);
                            outer_parent = dialog.parentWidget();
                            outer->list()->setCurrentItem(outer->list()->topLevelItem(1));
                            outer->view_roles_button()->click();
                            dialog.accept();
                        },
                        [&](QDialog& dialog) {
                            auto* roles = dynamic_cast<RoleDialog*>(&dialog);
                            ASSERT_NE(roles, nullptr);
                            roles_parent = dialog.parentWidget();
                            roles_caption = dialog.windowTitle().toStdString();
                            for (int i = 0; i < roles->list()->topLevelItemCount(); ++i)
                                role_rows.push_back(
                                    roles->list()->topLevelItem(i)->text(0).toStdString() + " " +
                                    roles->list()->topLevelItem(i)->text(1).toStdString());
                            dialog.accept();
                        }});
    sEvent event(types::show_subapps);
    subapps->publish(event);
    EXPECT_EQ(driver.stuck, 0);
    EXPECT_EQ(outer_parent, main.get());
    const std::vector<std::string> asked = calls_of("GetRoles");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked.front().find("S2"), std::string::npos) << asked.front();
    EXPECT_EQ(roles_parent, outer);
    EXPECT_EQ(roles_caption, "Second Roles");
    // The roles the back end answered, as rows.
    EXPECT_EQ(role_rows, std::vector<std::string>{"R1 Clerk"});
}

} // namespace
