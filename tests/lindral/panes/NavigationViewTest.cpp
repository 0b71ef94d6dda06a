/*
 * Checks the navigation pane and its first tab, from attaching a document to passing on focus and
 * answering events. The tests build real widgets and replace only what lies behind them: Core
 * answers document lookups, and ActiveDocument decides which document number is stamped on events.
 * Both take effect on construction, so where they are declared relative to the view, tab or event
 * is part of each test. Focus and visibility checks also need the enclosing window to be shown
 * first.
 */
#include "PaneTestKit.h"

#include <model/nodes/lxNode.h>
#include <model/nodes/lxTree.h>
#include <panes/NavigationView.h>
#include <panes/TreeTab.h>
#include <panes/lxTreeCtrl.h>

#include <model/core/DocumentCore.h>
#include <panes/TabView.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace pane_test;

namespace {

// The application core as the panes see it: one record for one document.
class Core : public DocumentCore
{
public:
    Core() { document_core().install(this); }

    OC_Document* find_document(CLindralDoc* doc) override
    {
        return doc == known_doc ? record : nullptr;
    }
    void attach_tree(lxTree* tree) override { attached = tree; }
    sElement* get_user_node(OC_Document*) override { return nullptr; }
    sElement* get_pxb_root(OC_Document*) override { return nullptr; }
    sElement* get_erp_root(OC_Document*) override { return nullptr; }

    // Made-up addresses that differ from each other and are only ever compared. Nothing reached
    // through Core may dereference them.
    CLindralDoc* known_doc = reinterpret_cast<CLindralDoc*>(0x10);
    OC_Document* record = reinterpret_cast<OC_Document*>(0x20);
    lxTree* attached = nullptr;
};

TEST(NavigationViewTest, IsTheOneNavigationPaneWithTheWorkTabFirst)
{
    EXPECT_EQ(NavigationView::get_instance(), nullptr);
    {
        // The inner scope ends the view's life before the last check, which expects the instance
        // pointer to be null again.
        NavigationView view;
        EXPECT_EQ(NavigationView::get_instance(), &view);
        EXPECT_STREQ(view.metaObject()->className(), "NavigationView");
        ASSERT_EQ(view.get_tab_count(), 1);
        EXPECT_EQ(view.get_tab(0), view.get_tree_tab());
        EXPECT_NE(dynamic_cast<TreeTab*>(view.get_tree_tab()), nullptr);
    }
    EXPECT_EQ(NavigationView::get_instance(), nullptr);
}

TEST(NavigationViewTest, AttachingADocumentBindsTheWorkTreeAndShowsTheWorkTab)
{
    Core core;
    NavigationView view;
    view.resize(200, 300);
    view.show();
    view.attach_document(core.known_doc);
    EXPECT_EQ(view.get_document(), core.record);
    EXPECT_EQ(core.attached, static_cast<TreeTab*>(view.get_tree_tab())->get_tree());
    EXPECT_TRUE(view.get_tree_tab()->isVisible());
    EXPECT_EQ(view.get_current_tab(), view.get_tree_tab());

    // 0x30 is not known_doc, so find_document returns null and the view must drop the record it
    // got from the first attach.
    view.attach_document(reinterpret_cast<CLindralDoc*>(0x30));
    EXPECT_EQ(view.get_document(), nullptr);
}

TEST(NavigationViewTest, WithoutACoreAttachingOnlyShowsTheWorkTab)
{
    NavigationView view;
    view.show();
    view.attach_document(nullptr);
    EXPECT_EQ(view.get_document(), nullptr);
    EXPECT_TRUE(view.get_tree_tab()->isVisible());
}

// The pane in an active window beside another widget that can hold the focus, with a second tab.
class ActivePane : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(edit);
        layout->addWidget(view);
        view->add_tab(new Tab(QStringLiteral("Pull-and-Link")));
        window.resize(300, 400);
        window.show();
        window.activateWindow();
        // A widget has keyboard focus only in the active window. If activation fails, this fatal
        // assertion keeps the test body from running, so no focus check fails misleadingly.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        control = static_cast<TreeTab*>(view->get_tree_tab())->get_tree_ctrl();
    }

    // Must stay declared before edit and view, whose initializers use it as parent. As their
    // parent it also deletes them, so the raw pointers need no cleanup.
    QWidget window;
    QLineEdit* edit = new QLineEdit(&window);
    NavigationView* view = new NavigationView(&window);
    lxTreeCtrl* control = nullptr;
};

TEST_F(ActivePane, ActivatingThePaneGivesTheFocusToTheWorkTreeControl)
{
    const struct
    {
        const char* label;
        int shown; // the tab in front when the pane is activated
        bool tree_focused;
    } cases[] = {
        {"Work tab in front", 0, true},
        {"another tab in front: its control takes no keys", 1, false},
        {"Work tab in front again", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        view->select_tab(c.shown);
        // Selecting the Work tab can itself focus the tree control, so the focus is moved away
        // again. Otherwise the first and third rows would pass even if setFocus on the pane did
        // nothing.
        edit->setFocus();
        ASSERT_TRUE(edit->hasFocus());
        view->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(control->hasFocus(), c.tree_focused);
        EXPECT_FALSE(edit->hasFocus());
    }
}

TEST_F(ActivePane, BringingTheWorkTabToTheFrontFocusesItsControl)
{
    // Starts from the other tab so that select_tab(0) is a real change. The pane itself is never
    // given focus here.
    view->select_tab(1);
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());
    view->select_tab(0);
    EXPECT_TRUE(control->hasFocus());
}

// A Work tab made while document 3 is active, its selected node bound to nothing.
class WorkTab : public ::testing::Test
{
protected:
    WorkTab()
    {
        auto* node = new lxNode();
        node->set_text("Sales");
        EXPECT_EQ(tab.get_tree()->get_root()->insert(node), 0);
        tab.get_tree()->select_node(node);
        selected = node;
    }

    void publish_activate_tab(long document, const char* name)
    {
        // In force before the event is made and until it has been published, so the number passed
        // in, not the 3 of made_in, is the active document.
        ActiveDocument active(document);
        sPublisher workbar;
        lxEvent event(sType("activate_tab"));
        set(&event, sKey("activate_tab_name"), name);
        workbar.publish(event);
    }

    // Members are initialized in order, so document 3 is already active when the tab is
    // constructed.
    ActiveDocument made_in{3};
    TreeTab tab{QStringLiteral("SHORTCUT")};
    lxNode* selected;
};

TEST_F(WorkTab, ActivateTabForItsDocumentAndNameClicksTheSelectedItem)
{
    const struct
    {
        const char* label;
        long document;
        const char* name;
        bool clicked;
    } cases[] = {
        {"own document and name", 3, "SHORTCUT", true},
        {"another document", 4, "SHORTCUT", false},
        {"another tab", 3, "Work", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh log for each row, listening to the selected node alone: clicks from earlier rows
        // and the activate_tab event itself are not counted.
        EventLog at_node(selected);
        publish_activate_tab(c.document, c.name);
        EXPECT_EQ(!at_node.events.empty(), c.clicked);
        if (c.clicked) {
            EXPECT_EQ(at_node.types(), std::vector<std::string>{"node_selected_event"});
        }
    }
}

} // namespace

namespace {

TEST(WorkTabPage, TheNavigationPaneMakesItWithItsCaptionAndStampingFactory)
{
    NavigationView view;
    EXPECT_EQ(view.get_tab_ctrl()->tabText(0), "Work ");
    auto* tab = static_cast<TreeTab*>(view.get_tree_tab());
    EXPECT_TRUE(tab->is_created());
    EXPECT_EQ(tab->get_name(), "Work ");

    // Document 7 becomes active only after the tab exists, so a stamp of "7" shows that the
    // factory reads the active document when it makes an event.
    ActiveDocument active(7);
    std::unique_ptr<sEvent> event(
        cTree::make_event(tab->get_tree()->get_factory(), sType("node_selected_event")));
    ASSERT_NE(dynamic_cast<lxEvent*>(event.get()), nullptr);
    EXPECT_EQ(text(event.get(), keys::stamp), "7");
}

TEST(WorkTabPage, AHiddenWorkTabsControlIsDisabledAndShownAgainEnabled)
{
    NavigationView view;
    view.add_tab(new Tab(QStringLiteral("Pull-and-Link")));
    view.resize(300, 400);
    view.show();
    lxTreeCtrl* control = static_cast<TreeTab*>(view.get_tree_tab())->get_tree_ctrl();
    // Hiding is checked twice, the second time after the control has been enabled again.
    const struct
    {
        int index;
        bool enabled;
    } cases[] = {{1, false}, {0, true}, {1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        view.select_tab(c.index);
        EXPECT_EQ(control->isEnabled(), c.enabled);
        EXPECT_EQ(control->isVisible(), c.enabled);
    }
}

TEST(WorkTabPage, PlacingItBeforeItIsCreatedDoesNothing)
{
    TreeTab tab(static_cast<lxTree*>(nullptr));
    const QRect before = tab.geometry();
    tab.set_window_pos(QRect(5, 6, 70, 80));
    EXPECT_EQ(tab.geometry(), before);
    EXPECT_FALSE(tab.isVisible());

    TabView view;
    tab.create(QString(), QStringLiteral("Work "), &view);
    tab.set_window_pos(QRect(5, 6, 70, 80));
    EXPECT_EQ(tab.geometry(), QRect(5, 6, 70, 80));
    tab.get_tab_item()->release(); // the tab is this test's, not the pane's
    // The view is declared after the tab and so destroyed first. A tab still parented to it would
    // then be deleted by Qt although it lives on the stack.
    tab.setParent(nullptr);
}

} // namespace
