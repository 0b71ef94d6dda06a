#include "PaneTestKit.h"

#include <shell/CommandIds.h>
#include <shell/servers/DragDrop.h>

#include <panes/HistoryView.h>

#include <model/core/CoreObject.h>
#include <document/userObject.h>
#include <model/nodes/lxRefresher.h>

#include <platform/Prompt.h>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>

#include <support/PromptRecorder.h>

#include <gtest/gtest.h>

#include <ctime>
#include <string>

using namespace pane_test;

namespace {

sElement open_event(const char* description)
{
    sElement event(types::view_process);
    set(&event, keys::description, description);
    return event;
}

// A history event of the document `stamp` with a context, as a tree node publishes one.
std::unique_ptr<sEvent> history_event(const sType& type, const char* text, long stamp)
{
    auto event = std::make_unique<sEvent>(type);
    set(event.get(), type == types::open_erp_shortcut_event ? keys::label : keys::description,
        text);
    set(event.get(), keys::bitmap, "user");
    set(event.get(), keys::stamp, sValue(stamp));
    auto* context = new sElement(types::context);
    set(context, keys::description, text);
    static_cast<void>(event->insert(context));
    return event;
}

// The objects the rows name: one plain core object, or none when it vanished.
class Objects
{
public:
    Objects()
    {
        set(&object, keys::activation_event_type, "lx_history_event");
        set(&object, keys::description, "Opened object");
    }
    CoreObject object;
    bool present = true;

private:
    ScopedService<DropResolver> in_use{drop_resolver(), [this](sElement* context) -> sElement* {
                                           return present && context ? &object : nullptr;
                                       }};
};

std::vector<std::string> labels(const HistoryView* view)
{
    std::vector<std::string> out;
    for (int row = 0; row < view->topLevelItemCount(); ++row)
        out.push_back(view->topLevelItem(row)->text(1).toStdString());
    return out;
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
    void add_named(std::initializer_list<const char*> names)
    {
        for (const char* name : names) {
            sElement event = open_event(name);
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

TEST_F(History, BackAndForwardWalkTheOrderOfOpeningWhateverTheSort)
{
    add_named({"C", "A", "B"});
    view->click_column(1); // A B C on screen
    ASSERT_EQ(labels(view), (std::vector<std::string>{"A", "B", "C"}));
    EventLog log(view);
    view->go_back(); // from B (opened last) to A (opened second)
    view->go_back(); // to C, opened first
    ASSERT_EQ(log.events.size(), 2u);
    EXPECT_EQ(text(log.events[0].copy.get(), keys::description), "A");
    EXPECT_EQ(text(log.events[1].copy.get(), keys::description), "C");
    EXPECT_FALSE(view->can_go_back());
    EXPECT_EQ(view->currentItem()->text(1).toStdString(), "C");
}

TEST_F(History, RecordsTheOpeningsOfItsOwnDocumentOnly)
{
    delete view;
    ActiveDocument active(4);
    view = new HistoryView(&frame);
    sPublisher tree;
    lxRefresher refresher(nullptr);
    const struct
    {
        const char* label;
        const sType& type;
        long stamp;
        sPublisher* from;
        const char* row; // null: no row
    } cases[] = {
        {"history event", types::lx_history_event, 4, &tree, "desc"},
        {"ERP shortcut: its label", types::open_erp_shortcut_event, 4, &tree, "desc"},
        {"another document's", types::lx_history_event, 5, &tree, nullptr},
        {"the refresher's", types::lx_history_event, 4, &refresher, nullptr},
        {"the pane's own", types::lx_history_event, 4, view, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        view->OnCommand(HistoryView::clear_all_command);
        std::unique_ptr<sEvent> event = history_event(c.type, "desc", c.stamp);
        c.from->publish(*event);
        if (!c.row) {
            EXPECT_EQ(view->get_entry_count(), 0);
            continue;
        }
        ASSERT_EQ(view->get_entry_count(), 1);
        EXPECT_EQ(labels(view), std::vector<std::string>{c.row});
        // The copy opens the item again even when the original said not to launch it.
        EXPECT_EQ(view->get_entry(0)->get_event()->get_value(sKey("do_not_launch")).get_long(), 0);
        EXPECT_EQ(view->get_entry(0)->get_event()->get_n_members(types::context), 1);
    }
}

TEST_F(History, HeadingClicksSortAndRememberEachColumnsOrder)
{
    add_named({"B", "C", "A"});
    const struct
    {
        int column;
        std::vector<std::string> rows;
    } clicks[] = {
        {1, {"A", "B", "C"}}, // the Description heading: ascending
        {1, {"C", "B", "A"}}, // again: descending
        {2, {"B", "C", "A"}}, // Time: its remembered order, ascending
        {2, {"A", "C", "B"}}, // again: descending
        {1, {"C", "B", "A"}}, // back to Description: its remembered descending order
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.column);
        view->click_column(c.column);
        EXPECT_EQ(labels(view), c.rows);
    }
}

TEST_F(History, ANewRowGoesWhereADescriptionSortPutsItAndLastUnderTheTimeColumn)
{
    const struct
    {
        const char* label;
        int column;
        int clicks;
        std::vector<std::string> rows;
    } cases[] = {
        {"description ascending", 1, 1, {"A", "B", "C"}},
        {"description descending", 1, 2, {"C", "B", "A"}},
        {"time ascending: last", 2, 0, {"C", "A", "B"}},
        {"time descending: still last", 2, 1, {"A", "C", "B"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        delete view;
        view = new HistoryView(&frame);
        add_named({"C", "A"});
        for (int i = 0; i < c.clicks; ++i)
            view->click_column(c.column);
        add_named({"B"});
        EXPECT_EQ(labels(view), c.rows);
        // The new row is the selected one.
        ASSERT_NE(view->currentItem(), nullptr);
        EXPECT_EQ(view->currentItem()->text(1).toStdString(), "B");
        EXPECT_EQ(view->get_selected_entry(), 2);
    }
}

TEST_F(History, TheTimeOfOpeningIsWrittenInTheCLocale)
{
    std::tm when{};
    when.tm_year = 2024 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 4;
    when.tm_hour = 9;
    when.tm_min = 5;
    when.tm_isdst = -1;
    const std::time_t fixed = std::mktime(&when);
    ScopedService<std::function<std::time_t()>> clock(HistoryView::clock(),
                                                      [fixed] { return fixed; });
    add(1);
    EXPECT_EQ(view->topLevelItem(0)->text(2).toStdString(), "March 04, 2024  09:05");
    EXPECT_EQ(view->headerItem()->text(1).toStdString(), "Description");
    EXPECT_EQ(view->headerItem()->text(2).toStdString(), "Time");
}

TEST_F(History, TheHeaderMenuGraysWhatCannotBeDone)
{
    MenuAnswer answer;
    const QPoint description(view->header()->sectionPosition(1) + 5, 3);
    const struct
    {
        const char* label;
        int entries;
        int clicks; // on Description before the menu
        bool ascending, descending, clear;
    } cases[] = {
        {"empty", 0, 0, false, false, false},
        {"one entry", 1, 0, false, false, true},
        {"two, ascending", 2, 0, false, true, true},
        {"two, descending", 2, 2, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        view->OnCommand(HistoryView::clear_all_command);
        add(c.entries);
        for (int i = 0; i < c.clicks; ++i)
            view->click_column(1);
        PopupMenu shown;
        struct Keep : PopupMenuTracker
        {
            int track(const PopupMenu& menu, int, int) override
            {
                *out = menu;
                return 0;
            }
            PopupMenu* out;
        } keep;
        keep.out = &shown;
        ScopedService<PopupMenuTracker*> tracker(popup_menu_tracker(), &keep);
        emit view->header()->customContextMenuRequested(description);
        ASSERT_EQ(shown.items().size(), 5u);
        EXPECT_EQ(shown.find(HistoryView::sort_ascending_command)->grayed, !c.ascending);
        EXPECT_EQ(shown.find(HistoryView::sort_descending_command)->grayed, !c.descending);
        EXPECT_EQ(shown.find(HistoryView::clear_all_command)->grayed, !c.clear);
        EXPECT_FALSE(shown.find(HistoryView::hide_work_pane_command)->grayed);
    }
}

TEST_F(History, HeaderMenuSortsTheColumnUnderTheClickKeepingTheSortColumn)
{
    add_named({"B", "A", "C"});
    MenuAnswer answer;
    answer.answer = HistoryView::sort_descending_command;
    emit view->header()->customContextMenuRequested(
        QPoint(view->header()->sectionPosition(1) + 5, 3));
    EXPECT_EQ(answer.shown, std::vector<std::string>{"Sort &Ascending=39063|Sort &Descending=39064|"
                                                     "-|&Clear All=39065|&Hide Work Pane=39067"});
    EXPECT_EQ(labels(view), (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(view->get_sort_column(), 2);
    EXPECT_EQ(view->get_sort_order(1), 1);
}

TEST_F(History, HeaderMenuBeyondTheColumnsBeforeAnyHitSortsNothing)
{
    add_named({"B", "A", "C"});
    view->resize(800, 200);
    MenuAnswer answer;
    answer.answer = HistoryView::sort_descending_command;
    emit view->header()->customContextMenuRequested(QPoint(790, 3));
    EXPECT_EQ(labels(view), (std::vector<std::string>{"B", "A", "C"}));
    EXPECT_EQ(view->get_sort_order(0), 0);
    EXPECT_EQ(view->get_sort_order(1), 0);
    EXPECT_EQ(view->get_sort_order(2), 0);
}

TEST_F(History, HeaderMenuHidesTheWorkPane)
{
    MenuAnswer answer;
    answer.answer = HistoryView::hide_work_pane_command;
    emit view->header()->customContextMenuRequested(QPoint(3, 3));
    ASSERT_EQ(answer.shown.size(), 1u);
    EXPECT_EQ(frame.toggled, std::vector<Pane>{Pane::information});
}

TEST_F(History, ClearAllStartsTheHistoryAfresh)
{
    add(3);
    view->click_column(1);
    view->click_column(1);
    EXPECT_TRUE(view->OnCommand(HistoryView::clear_all_command));
    EXPECT_EQ(view->get_entry_count(), 0);
    EXPECT_EQ(view->topLevelItemCount(), 0);
    EXPECT_FALSE(view->can_go_back());
    EXPECT_EQ(view->get_sort_column(), 2);
    EXPECT_EQ(view->get_sort_order(1), 0);
    add(1);
    EXPECT_EQ(view->get_entry(0)->get_position(), 0);
    EXPECT_FALSE(view->can_go_back());
    EXPECT_FALSE(view->can_go_forward());
}

TEST_F(History, ReopeningPublishesTheEntryAgainAndAddsNoRow)
{
    delete view;
    ActiveDocument active(4);
    view = new HistoryView(&frame);
    Objects objects;
    PromptRecorder prompts{PromptRecorder::first_button};
    sPublisher tree;
    tree.publish(*history_event(types::lx_history_event, "desc", 4));
    EventLog log(view);
    const struct
    {
        const char* label;
        std::function<void()> open;
    } ways[] = {
        {"double click", [&] { emit view->itemDoubleClicked(view->topLevelItem(0), 1); }},
        {"Return",
         [&] {
             QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
             QCoreApplication::sendEvent(view, &key);
         }},
        {"Open", [&] { view->OnCommand(HistoryView::open_command); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.label);
        log.events.clear();
        way.open();
        ASSERT_EQ(log.events.size(), 1u);
        EXPECT_EQ(log.events[0].type, "lx_history_event");
        EXPECT_EQ(text(log.events[0].copy.get(), keys::description), "desc");
        EXPECT_EQ(view->get_entry_count(), 1);
    }
    EXPECT_TRUE(prompts.texts.empty());
}

TEST_F(History, AVanishedObjectIsReportedAndItsRowKept)
{
    delete view;
    ActiveDocument active(4);
    view = new HistoryView(&frame);
    Objects objects;
    objects.present = false;
    PromptRecorder prompts{PromptRecorder::first_button};
    MenuAnswer menus;
    sPublisher tree;
    tree.publish(*history_event(types::lx_history_event, "desc", 4));
    tree.publish(*history_event(types::open_erp_shortcut_event, "erp", 4));
    EventLog log(view);
    const struct
    {
        const char* label;
        int row;
        std::function<void()> open;
        bool reported;
        bool published;
    } ways[] = {
        {"double click", 0, [&] { emit view->itemDoubleClicked(view->currentItem(), 1); }, true,
         false},
        {"double click, ERP shortcut", 1,
         [&] { emit view->itemDoubleClicked(view->currentItem(), 1); }, false, true},
        {"Return, ERP shortcut", 1,
         [&] {
             QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
             QCoreApplication::sendEvent(view, &key);
         },
         true, false},
        {"context menu", 0,
         [&] {
             QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(0, 0), QPoint(0, 0));
             QCoreApplication::sendEvent(view->viewport(), &menu);
         },
         true, false},
        {"context menu, ERP shortcut", 1,
         [&] {
             QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(0, 0), QPoint(0, 0));
             QCoreApplication::sendEvent(view->viewport(), &menu);
         },
         false, false},
        {"Create Shortcut", 0, [&] { view->OnCommand(HistoryView::create_shortcut_command); },
         false, false},
    };
    view->resize(400, 200);
    view->show();
    for (const auto& way : ways) {
        SCOPED_TRACE(way.label);
        prompts.texts.clear();
        log.events.clear();
        view->setCurrentItem(view->topLevelItem(way.row));
        way.open();
        EXPECT_EQ(prompts.texts, way.reported
                                     ? std::vector<std::string>{"This tree item no longer exists."}
                                     : std::vector<std::string>{});
        EXPECT_EQ(log.events.size(), way.published ? 1u : 0u);
        EXPECT_EQ(view->get_entry_count(), 2);
    }
    EXPECT_TRUE(menus.shown.empty());
}

TEST_F(History, CreateShortcutAndDragCarryTheObjectsActivationEvent)
{
    // The drag as the list starts it when a row is dragged.
    struct Draggable : HistoryView
    {
        using HistoryView::HistoryView;
        using HistoryView::startDrag;
    };
    delete view;
    ActiveDocument active(2);
    auto* draggable = new Draggable(&frame);
    view = draggable;
    Objects objects;
    EventLog log(view);
    view->OnCreateShortcut();
    EXPECT_TRUE(log.events.empty()); // no row selected
    sPublisher tree;
    tree.publish(*history_event(types::lx_history_event, "desc", 2));
    tree.publish(*history_event(types::open_erp_shortcut_event, "erp", 2));
    view->setCurrentItem(view->topLevelItem(0));
    EXPECT_TRUE(view->OnCommand(HistoryView::create_shortcut_command));
    draggable->startDrag(Qt::LinkAction);
    view->setCurrentItem(view->topLevelItem(1)); // an ERP shortcut is not dragged
    draggable->startDrag(Qt::LinkAction);
    ASSERT_EQ(log.events.size(), 2u);
    const char* want[] = {"create_shortcut_event", "drag_xml_event"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(want[i]);
        const sElement* event = log.events[i].copy.get();
        EXPECT_EQ(log.events[i].type, want[i]);
        EXPECT_EQ(text(event, keys::stamp), "2");
        ASSERT_EQ(event->get_n_members(), 1);
        EXPECT_EQ(text(event->get_member(0), keys::description), "Opened object");
        EXPECT_EQ(event->get_member(0)->get_type(), types::lx_history_event);
    }
    EXPECT_EQ(view->get_entry_count(), 2);
}

TEST_F(History, TheRowMenuOfAUserOffersOpenAndShortcutAndRunsThem)
{
    delete view;
    ActiveDocument active(6);
    view = new HistoryView(&frame);
    userObject user;
    set(&user, keys::activation_event_type, "open_user");
    set(&user, keys::description, "Jane Doe");
    set(&user, sKey("is_authorized"), "1"); // as the metamodel gives it
    ScopedService<DropResolver> resolver(drop_resolver(),
                                         [&user](sElement*) -> sElement* { return &user; });
    sPublisher tree;
    tree.publish(*history_event(types::lx_history_event, "Jane Doe", 6));
    view->resize(400, 200);
    view->show();
    EventLog log(view);
    MenuAnswer menus;
    menus.answer = HistoryView::create_shortcut_command;
    QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(0, 0), QPoint(0, 0));
    QCoreApplication::sendEvent(view->viewport(), &request);
    EXPECT_EQ(menus.shown, std::vector<std::string>{"&Open=39194|Create &Shortcut=39201"});
    ASSERT_EQ(log.types(), std::vector<std::string>{"create_shortcut_event"});
    EXPECT_EQ(text(log.events[0].copy->get_member(0), keys::description), "Jane Doe");
}

} // namespace
