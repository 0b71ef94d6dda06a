#include "PaneTestKit.h"

#include <shell/CommandIds.h>

#include <panes/LindralListItem.h>
#include <panes/LindralListView.h>

#include <model/core/CoreObject.h>
#include <model/core/ObjectContainer.h>

#include <QHeaderView>

#include <gtest/gtest.h>

#include <string>

using namespace pane_test;

namespace {

// The list_view settings: two columns, description and id.
class ListPane : public ::testing::Test
{
protected:
    ListPane()
    {
        column("Name", "description", 140);
        column("Code", "id", 0);
        for (const char* id : {"S1", "S2"}) {
            auto* object = new CoreObject();
            object->set_type(types::erp_session);
            set(object, keys::id, id);
            set(object, keys::description, std::string("Session ").append(id).c_str());
            set(object, keys::activation_event_type, "open_erp_session_event");
            EXPECT_EQ(shown.insert(object), 0);
        }
    }

    void column(const char* title, const char* field, int width)
    {
        auto* c = new sElement(types::column);
        set(c, keys::description, title);
        set(c, keys::field, field);
        if (width)
            set(c, keys::width, sValue(long(width)));
        EXPECT_EQ(settings.insert(c), 0);
    }

    sElement settings{types::list_view};
    ObjectContainer shown{nullptr};
    Frame frame;
    LindralListView* view = new LindralListView(&frame);
};

TEST_F(ListPane, IsTheOneListPane)
{
    EXPECT_EQ(LindralListView::get_instance(), view);
    EXPECT_STREQ(view->metaObject()->className(), "LindralListView");
}

TEST_F(ListPane, InitializeBuildsTheColumnsAndARowPerMember)
{
    view->initialize(&settings, &shown);
    ASSERT_EQ(view->columnCount(), 2);
    EXPECT_EQ(view->headerItem()->text(0).toStdString(), "Name");
    EXPECT_EQ(view->headerItem()->text(1).toStdString(), "Code");
    EXPECT_EQ(view->columnWidth(0), 140);
    EXPECT_EQ(view->iconSize(), QSize(16, 16));
    ASSERT_EQ(view->topLevelItemCount(), 2);
    LindralListItem* row = LindralListView::row_of(view->topLevelItem(1));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->get_core_object(), shown.get_member(1));
    EXPECT_EQ(view->topLevelItem(1)->text(0).toStdString(), "Session S2");
    EXPECT_EQ(view->topLevelItem(1)->text(1).toStdString(), "S2");
}

TEST_F(ListPane, RefreshFollowsTheElementShown)
{
    view->initialize(&settings, &shown);
    ASSERT_EQ(shown.destroy(shown.get_member(0)), 0);
    set(shown.get_member(0), keys::description, "Renamed");
    view->refresh();
    ASSERT_EQ(view->topLevelItemCount(), 1);
    EXPECT_EQ(view->topLevelItem(0)->text(0).toStdString(), "Renamed");
}

TEST_F(ListPane, CreateShortcutCarriesTheRowObjectsActivationEvent)
{
    ActiveDocument active(8);
    view->initialize(&settings, &shown);
    EventLog log(view);
    view->OnCreateShortcut(); // no row selected
    view->setCurrentItem(view->topLevelItem(0));
    EXPECT_TRUE(view->OnCommand(command_id::CreateShortcut));
    ASSERT_EQ(log.events.size(), 1u);
    const sElement* shortcut = log.events[0].copy.get();
    EXPECT_EQ(log.events[0].type, "create_shortcut_event");
    EXPECT_EQ(text(shortcut, keys::stamp), "8");
    ASSERT_EQ(shortcut->get_n_members(), 1);
    const sElement* target = shortcut->get_member(0);
    EXPECT_TRUE(target->get_type() == types::open_erp_session_event);
    EXPECT_EQ(text(target, keys::description), "Session S1");
    ASSERT_NE(target->get_member(types::context), nullptr);
    EXPECT_EQ(text(target->get_member(types::context), keys::id), "S1");
}

TEST_F(ListPane, HeaderMenuHidesThePropertiesPane)
{
    MenuAnswer answer;
    answer.answer = command_id::HidePropertiesPane;
    emit view->header()->customContextMenuRequested(QPoint(3, 3));
    EXPECT_EQ(answer.shown, std::vector<std::string>{"&Hide Properties Pane=39028"});
    EXPECT_EQ(frame.toggled, std::vector<Pane>{Pane::list});
}

} // namespace
