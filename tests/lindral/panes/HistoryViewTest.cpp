#include "PaneTestKit.h"

#include <shell/CommandIds.h>

#include <panes/HistoryView.h>

#include <QHeaderView>

#include <gtest/gtest.h>

#include <string>

using namespace pane_test;

namespace {

sElement open_event(const char* description)
{
    sElement event(types::view_process);
    set(&event, keys::description, description);
    return event;
}

class History : public ::testing::Test
{
protected:
    void add(int count)
    {
        const char* names[] = {"A", "B", "C"};
        for (int i = 0; i < count; ++i) {
            sElement event = open_event(names[i]);
            view->add_entry(&event);
        }
    }

    Frame frame;
    HistoryView* view = new HistoryView(&frame);
};

TEST_F(History, BackAndForwardDependOnTheSelectedEntry)
{
    const struct
    {
        const char* label;
        int entries;
        int select; // -1: leave the newest selected
        bool back, forward;
    } cases[] = {
        {"empty", 0, -1, false, false},          {"one entry", 1, -1, false, false},
        {"newest of three", 3, -1, true, false}, {"first of three", 3, 0, false, true},
        {"middle of three", 3, 1, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        delete view;
        view = new HistoryView(&frame);
        add(c.entries);
        if (c.select >= 0)
            view->setCurrentItem(view->topLevelItem(c.select));
        EXPECT_EQ(view->can_go_back(), c.back);
        EXPECT_EQ(view->can_go_forward(), c.forward);
    }
}

TEST_F(History, GoingBackAndForwardOpensTheNeighbouringEntry)
{
    add(3);
    EventLog log(view);
    view->go_back();
    view->go_back();
    view->go_back(); // at the first already
    view->go_forward();
    ASSERT_EQ(log.events.size(), 3u);
    const char* want[] = {"B", "A", "B"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(log.events[i].type, "view_process");
        EXPECT_EQ(text(log.events[i].copy.get(), keys::description), want[i]);
    }
    EXPECT_EQ(view->get_selected_entry(), 1);
}

TEST_F(History, CreateShortcutCarriesACopyOfTheSelectedEntry)
{
    ActiveDocument active(2);
    EventLog log(view);
    view->OnCreateShortcut();
    EXPECT_TRUE(log.events.empty());
    add(2);
    EXPECT_TRUE(view->OnCommand(command_id::CreateShortcut));
    ASSERT_EQ(log.events.size(), 1u);
    const sElement* shortcut = log.events[0].copy.get();
    EXPECT_EQ(log.events[0].type, "create_shortcut_event");
    EXPECT_EQ(text(shortcut, keys::stamp), "2");
    ASSERT_EQ(shortcut->get_n_members(), 1);
    EXPECT_EQ(text(shortcut->get_member(0), keys::description), "B");
    EXPECT_EQ(view->get_entry_count(), 2);
}

TEST_F(History, HeaderMenuHidesTheWorkPane)
{
    MenuAnswer answer;
    answer.answer = command_id::HideWorkPane;
    emit view->header()->customContextMenuRequested(QPoint(3, 3));
    EXPECT_EQ(answer.shown, std::vector<std::string>{"&Hide Work Pane=39143"});
    EXPECT_EQ(frame.toggled, std::vector<Pane>{Pane::information});
}

} // namespace
