// The list pane inside an open document: which members become rows, the columns of the user's
// layouts, sorting, the saved header order, the header menu, the row commands and the events it
// follows. The metamodel is the program's own, with one number field added.
#include <support/ObjectCoreTestKit.h>

#include "PaneTestKit.h"

#include <shell/CommandIds.h>

#include <panes/LindralListItem.h>
#include <panes/LindralListView.h>

#include <model/bus/Vocabulary.h>
#include <model/core/CoreObject.h>
#include <model/core/lxEvent.h>
#include <document/erpController.h>
#include <document/pxbController.h>
#include <model/nodes/lxNode.h>

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using core_test::CoreFixture;
using pane_test::EventLog;
using pane_test::MenuAnswer;
using pane_test::set;

// Each of these types is made on the first call and not at program start, so it does not depend on
// the order in which statics in other files are set up.
const sType& fixture_folder()
{
    static const sType type("list_fixture_folder");
    return type;
}
const sType& other_folder()
{
    static const sType type("list_fixture_other");
    return type;
}
const sType& fixture_object()
{
    static const sType type("list_fixture_object");
    return type;
}
const sType& order_no()
{
    static const sType type("list_fixture_order_no");
    return type;
}

// A tree node's selection, stamped with the active document as the work tree's events are.
void select(lxNode& node)
{
    // The event lives on the stack, so it must be delivered before publish returns; the tests rely
    // on this and look at the pane right after the call.
    lxEvent selected(types::node_selected_event);
    node.publish(selected);
}

// A folder that reports its members as its children, as loaded objects do.
class Folder : public CoreObject
{
public:
    explicit Folder(const sType& type) { set_type(type); }
    // Marks the folder as loaded and counts the members the test inserted, so the answer is right
    // without fetching anything.
    int expand() override
    {
        loaded = true;
        return get_n_members();
    }
};

// Members go in reverse order: frame is destroyed first and deletes the view, its child, while the
// folders the view shows still exist. The folders in turn go before definition, which their
// objects fall back on.
class ListView : public CoreFixture
{
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        std::filesystem::copy_file(LINDRAL_LIST_LAYOUT_FILE,
                                   lxPlace("listview.tvm", "metafile").get_path(),
                                   std::filesystem::copy_options::overwrite_existing);
        ObjectCore::frame_link().install(&main_frame);
        record = open_record(0);
        ASSERT_NE(record, nullptr);
        sElement* metamodel = ObjectCore::instance().get_metamodel();
        ASSERT_NE(metamodel, nullptr);
        // Tying order_no to int_field is what makes its column an int column: the definition
        // inserted below carries no kind of its own, just the heading id.
        static_cast<void>(sElement::register_type(order_no(), types::int_field));
        auto* number = new sElement(order_no());
        set(number, keys::rid, "1328");
        ASSERT_EQ(metamodel->insert(number), 0);

        // The object type's fields: which attribute each field reads.
        auto* fields = new sElement(types::fields);
        ASSERT_EQ(definition.insert(fields), 0);
        // A field and its attribute may have different names: list_fixture_order_no reads num, so
        // the number a test stores under num appears in the second column.
        for (auto [field, key] : {std::pair<const char*, const char*>{"description", "description"},
                                  {"list_fixture_order_no", "num"},
                                  {"code", "code"}}) {
            auto* f = new sElement(sType(field));
            set(f, keys::key, key);
            ASSERT_EQ(fields->insert(f), 0);
        }

        layouts = record->get_settings(types::gct, {types::list_view});
        ASSERT_NE(layouts, nullptr);
        add_layout(fixture_folder(), {"description", "list_fixture_order_no", "code"});
        add_layout(other_folder(), {"code"});
        view = new LindralListView(&frame);
    }

    void add_layout(const sType& type, std::initializer_list<const char*> fields)
    {
        auto* layout = new sElement(type);
        for (const char* field : fields) {
            auto* column = new sElement(types::column);
            set(column, keys::field, field);
            ASSERT_EQ(layout->insert(column), 0);
        }
        ASSERT_EQ(layouts->insert(layout), 0);
    }

    // The folder takes the object over; the pointer returned is for setting more attributes and
    // for comparing. The activation_event_type lets a row over the object publish an
    // open_erp_session_event when it is activated.
    CoreObject* add(Folder& to, const char* description, long number, const char* code = "")
    {
        auto* object = new CoreObject();
        object->set_type(fixture_object());
        object->set_post_fallback(&definition);
        set(object, keys::description, description);
        set(object, sKey("num"), sValue(number));
        set(object, sKey("code"), code);
        set(object, keys::activation_event_type, "open_erp_session_event");
        EXPECT_EQ(to.insert(object), 0);
        return object;
    }

    // Rows come in the order shown, but column is the logical index, which stays the same when a
    // header section is dragged.
    std::vector<std::string> column_texts(int column) const
    {
        std::vector<std::string> out;
        for (int i = 0; i < view->topLevelItemCount(); ++i)
            out.push_back(view->topLevelItem(i)->text(column).toStdString());
        return out;
    }
    std::vector<std::string> layout_fields(const sType& type) const
    {
        std::vector<std::string> out;
        const sElement* layout = layouts->get_member(0, type, 1);
        for (int i = 0; layout && i < layout->get_n_members(types::column); ++i)
            out.push_back(text(layout->get_member(i, types::column, 0), keys::field));
        return out;
    }
    // Gives one character per command in the order ascending, descending, customize: x for grayed,
    // - for enabled or absent. So "x--" means that sorting ascending is the one entry grayed.
    std::string grayed(const PopupMenu& menu) const
    {
        std::string out;
        for (int id : {LindralListView::SortAscending, LindralListView::SortDescending,
                       LindralListView::CustomizePropertiesPane})
            out += menu.find(id) && menu.find(id)->grayed ? "x" : "-";
        return out;
    }

    core_test::Frame main_frame;
    OC_Document* record = nullptr;
    sElement* layouts = nullptr; // the record's
    sElement definition{fixture_object()};
    Folder folder{fixture_folder()};
    Folder second{fixture_folder()};
    Folder other{other_folder()};
    pane_test::Frame frame;
    LindralListView* view = nullptr; // the frame's child
};

TEST_F(ListView, IsTheOneListPane)
{
    EXPECT_EQ(LindralListView::get_instance(), view);
    // Without its own Qt meta object the class would report the name of its Qt base class here.
    EXPECT_STREQ(view->metaObject()->className(), "LindralListView");
}

// A member becomes a row when it is a core object, is not marked temporary and is not filtered.
// The filtered attribute counts by value: 1 and yes hide the member, 0 and a missing attribute do
// not.
TEST_F(ListView, OnlyListedCoreObjectsBecomeRows)
{
    const struct
    {
        const char* name;
        const char* filtered; // "" for none
        long temporary;
        bool listed;
    } cases[] = {{"plain", "", 0, true},
                 {"filtered", "1", 0, false},
                 {"temporary", "", 1, false},
                 {"unfiltered", "0", 0, true},
                 {"filtered by word", "yes", 0, false}};
    for (const auto& c : cases) {
        CoreObject* member = add(folder, c.name, 1);
        if (*c.filtered)
            set(member, keys::filtered, c.filtered);
        if (c.temporary)
            set(member, sKey("temporary_created_coreobject"), sValue(c.temporary));
    }
    ASSERT_EQ(folder.insert(new sElement(fixture_object())), 0); // not a core object
    view->initialize(layouts, &folder);

    std::vector<std::string> want;
    for (const auto& c : cases)
        if (c.listed)
            want.push_back(c.name);
    EXPECT_EQ(column_texts(0), want);
    // The second row is "unfiltered", the fourth member inserted, so a row's position is not its
    // member's position; row_of leads from the list item back to the object.
    LindralListItem* row = LindralListView::row_of(view->topLevelItem(1));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->get_core_object(), folder.get_member(3));
}

TEST_F(ListView, ColumnsComeFromTheLayoutAndCellsAreReadWhenShown)
{
    add(folder, "First", 9, "A");
    view->initialize(layouts, &folder);
    ASSERT_EQ(view->columnCount(), 3);
    EXPECT_EQ(view->headerItem()->text(0).toStdString(), "Description");
    EXPECT_EQ(view->headerItem()->text(1).toStdString(), "Description");
    EXPECT_EQ(view->headerItem()->text(2).toStdString(), ""); // no definition
    EXPECT_EQ(view->get_columns()[1].kind, int(LindralListItem::int_kind));
    EXPECT_EQ(view->iconSize(), QSize(16, 16));
    // The text is the object's at the time the list asks.
    set(folder.get_member(0), keys::description, "Renamed");
    EXPECT_EQ(view->topLevelItem(0)->text(0).toStdString(), "Renamed");
    EXPECT_EQ(view->topLevelItem(0)->text(1).toStdString(), "9");
}

TEST_F(ListView, RefreshFollowsTheElementShown)
{
    add(folder, "One", 1);
    add(folder, "Two", 2);
    view->initialize(layouts, &folder);
    ASSERT_EQ(folder.destroy(folder.get_member(0)), 0);
    view->refresh();
    EXPECT_EQ(column_texts(0), std::vector<std::string>{"Two"});
    // The process browser refreshes the active document's pane through its service.
    add(folder, "Three", 3);
    const pxbController::ListRefresher& refresher = pxbController::list_refresher().get();
    ASSERT_TRUE(bool(refresher));
    refresher();
    EXPECT_EQ(column_texts(0), (std::vector<std::string>{"Two", "Three"}));
}

// Row, core object and pane can all publish events, and this test must pick out the row alone; the
// object that lies under a row does not count as one.
TEST_F(ListView, TheControllersTellRowsFromOtherPublishers)
{
    add(folder, "One", 1);
    view->initialize(layouts, &folder);
    const erpController::ListRowTest& is_row = erpController::list_row_test().get();
    ASSERT_TRUE(bool(is_row));
    EXPECT_TRUE(is_row(LindralListView::row_of(view->topLevelItem(0))));
    EXPECT_FALSE(is_row(static_cast<CoreObject*>(folder.get_member(0))));
    EXPECT_FALSE(is_row(view));
}

// The pane keeps its columns, with their sort state, while the type shown stays the same. Showing
// another type builds new columns, so after folder, other and folder again the ascending flag set
// by the click is gone.
TEST_F(ListView, SameTypeKeepsTheColumnsAnotherTypeRebuildsThem)
{
    add(folder, "One", 1, "a");
    add(second, "Two", 2, "b");
    add(other, "Three", 3, "c");
    view->initialize(layouts, &folder);
    emit view->header()->sectionClicked(1); // the column's own state: ascending
    view->show(&second);
    EXPECT_EQ(view->columnCount(), 3);
    EXPECT_TRUE(view->get_columns()[1].ascending);
    EXPECT_EQ(column_texts(0), std::vector<std::string>{"Two"});
    view->show(&other);
    ASSERT_EQ(view->columnCount(), 1);
    EXPECT_EQ(column_texts(0), std::vector<std::string>{"c"});
    view->show(&folder);
    ASSERT_EQ(view->columnCount(), 3);
    EXPECT_FALSE(view->get_columns()[1].ascending);
    view->show(nullptr);
    EXPECT_EQ(view->get_object(), nullptr);
    EXPECT_EQ(view->topLevelItemCount(), 0);
}

// The dragged order is in the layout once the pane has moved on to another type. On return the
// columns are built in the stored order, so logical and visual index agree again: description is
// column 2, and column 0 holds the number.
TEST_F(ListView, ADraggedHeaderOrderIsStoredAndUsedNextTime)
{
    add(folder, "One", 1, "a");
    add(other, "Two", 2, "b");
    view->initialize(layouts, &folder);
    view->header()->moveSection(0, 2); // description to the end
    view->show(&other);
    EXPECT_EQ(layout_fields(fixture_folder()),
              (std::vector<std::string>{"list_fixture_order_no", "code", "description"}));
    view->show(&folder);
    EXPECT_EQ(view->get_columns()[2].key, "description");
    EXPECT_EQ(view->header()->visualIndex(2), 2);
    EXPECT_EQ(column_texts(0), std::vector<std::string>{"1"});
    // An order left as it was stores nothing.
    const sElement* stored = layouts->get_member(0, fixture_folder(), 1);
    view->show(&other);
    EXPECT_EQ(layouts->get_member(0, fixture_folder(), 1), stored);
}

// The first click sorts by number, 9 before 10 before 100, and stores the column as sort_col; the
// second click turns the order round. The menu grays the direction already in force, and only for
// the column that is sorted.
TEST_F(ListView, HeaderClicksSortAscendingThenDescendingAndTheMenuGraysTheDirection)
{
    for (long n : {10, 9, 100})
        add(folder, std::to_string(n).c_str(), n);
    view->initialize(layouts, &folder);
    emit view->header()->sectionClicked(1);
    EXPECT_EQ(column_texts(1), (std::vector<std::string>{"9", "10", "100"}));
    EXPECT_EQ(text(layouts->get_member(0, fixture_folder(), 1), keys::sort_col), "1");
    PopupMenu menu;
    ASSERT_TRUE(view->make_header_menu(1, menu));
    EXPECT_EQ(grayed(menu), "x--");
    emit view->header()->sectionClicked(1);
    EXPECT_EQ(column_texts(1), (std::vector<std::string>{"100", "10", "9"}));
    PopupMenu again;
    ASSERT_TRUE(view->make_header_menu(1, again));
    EXPECT_EQ(grayed(again), "-x-");
    // Another column offers both directions; the string column sorts byte-wise.
    PopupMenu on_name;
    ASSERT_TRUE(view->make_header_menu(0, on_name));
    EXPECT_EQ(grayed(on_name), "---");
    // The command carries no column and works on the one the last menu was made for, here column
    // 0. Its cells are text, so 100 comes before 9.
    EXPECT_TRUE(view->OnCommand(LindralListView::SortAscending));
    EXPECT_EQ(column_texts(0), (std::vector<std::string>{"10", "100", "9"}));
}

// For help and url, sorting and customizing are grayed even with a member in the list. An empty
// folder grays the two directions but can still be customized.
TEST_F(ListView, TheMenuGraysSortingAndCustomizeWhereTheyDoNotApply)
{
    const struct
    {
        const char* type;
        bool with_member;
        const char* want;
    } cases[] = {{"help", true, "xxx"},
                 {"url", true, "xxx"},
                 {"list_fixture_folder", true, "---"},
                 {"list_fixture_folder", false, "xx-"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.with_member ? " with a member" : ""));
        Folder shown{sType(c.type)};
        if (c.with_member)
            add(shown, "One", 1);
        view->initialize(layouts, &shown);
        PopupMenu menu;
        ASSERT_TRUE(view->make_header_menu(0, menu));
        EXPECT_EQ(grayed(menu), c.want);
        // shown ends with this pass, so the pane has to let go of it first.
        view->show(nullptr);
    }
    PopupMenu none;
    EXPECT_FALSE(view->make_header_menu(-1, none));
}

// Three columns have the indexes 0 to 2, so 3 is the first one out of range. Such a value leaves
// the rows in the order they were added, and get_sort_column gives -1. Column 0 holds text, which
// sorted descending gives 9, 100, 10.
TEST_F(ListView, TheLayoutsSortColumnSortsDescendingAndOneOutOfRangeIsIgnored)
{
    const struct
    {
        long sort_col;
        std::vector<std::string> want;
        int sorted;
    } cases[] = {{1, {"100", "10", "9"}, 1},
                 {0, {"9", "100", "10"}, 0},
                 {3, {"10", "9", "100"}, -1},
                 {-1, {"10", "9", "100"}, -1},
                 {1000000, {"10", "9", "100"}, -1}};
    for (long n : {10, 9, 100})
        add(folder, std::to_string(n).c_str(), n);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sort_col);
        set(layouts->get_member(0, fixture_folder(), 1), keys::sort_col, sValue(c.sort_col));
        LindralListView pane(&frame);
        pane.initialize(layouts, &folder);
        std::vector<std::string> shown;
        for (int i = 0; i < pane.topLevelItemCount(); ++i)
            shown.push_back(pane.topLevelItem(i)->text(1).toStdString());
        EXPECT_EQ(shown, c.want);
        EXPECT_EQ(pane.get_sort_column(), c.sorted);
    }
}

// A selection is followed once the pane has been initialised and when the event bears the stamp of
// the active document. The node names the object to show through set_core_object.
TEST_F(ListView, FollowsTheTreeSelectionOfItsOwnDocumentOnly)
{
    add(folder, "One", 1);
    add(second, "Two", 2);
    add(second, "Three", 3);
    lxNode node;
    node.set_core_object(&second);
    lxNode early;
    early.set_core_object(&second);
    select(early); // before initialising: ignored
    EXPECT_EQ(view->get_object(), nullptr);
    view->initialize(layouts, &folder);

    // This event brings its own stamp, which publish leaves in place, so the pane takes it for
    // another document's and keeps folder.
    lxEvent foreign(types::node_selected_event);
    set(&foreign, keys::stamp, "another document");
    node.publish(foreign);
    EXPECT_EQ(view->get_object(), &folder);
    select(node);
    EXPECT_EQ(view->get_object(), &second);
    EXPECT_EQ(column_texts(0), (std::vector<std::string>{"Two", "Three"}));
}

// Publishes a tree selection while the first row's activation event is being delivered.
class SelectsDuringActivation : public sSubscriber
{
public:
    SelectsDuringActivation(lxNode& node, LindralListView& view) : node(node), view(view)
    {
        subscribe(types::open_erp_session_event, nullptr);
    }
    // Runs inside the delivery of the row's activation event. The nested selection is delivered
    // before select returns, so shown_meanwhile holds what the pane shows while the row is still
    // in the middle of activate.
    void process(sEvent&) override
    {
        select(node);
        shown_meanwhile = view.get_object();
    }
    lxNode& node;
    LindralListView& view;
    sElement* shown_meanwhile = nullptr;
};

// Showing the new folder at once would replace the rows, among them the one whose activate is
// still running. The pane therefore holds the selection back: folder is still shown inside the
// event, and second after OnCommand returns.
TEST_F(ListView, ASelectionDuringARowsActivationIsShownAfterIt)
{
    add(folder, "One", 1);
    add(second, "Two", 2);
    view->initialize(layouts, &folder);
    lxNode node;
    node.set_core_object(&second);
    SelectsDuringActivation selector(node, *view);
    view->setCurrentItem(view->topLevelItem(0));
    EXPECT_TRUE(view->OnCommand(command_id::OpenTreeItem));
    EXPECT_EQ(selector.shown_meanwhile, &folder);
    EXPECT_EQ(view->get_object(), &second);
    EXPECT_EQ(column_texts(0), std::vector<std::string>{"Two"});
}

// While drawing is suspended, show only remembers the element, and get_object goes on giving the
// old one. Resuming shows what was remembered.
TEST_F(ListView, SuspendedDrawingKeepsTheElementUntilItResumes)
{
    add(folder, "One", 1);
    add(second, "Two", 2);
    view->initialize(layouts, &folder);
    view->set_redraw(false);
    EXPECT_FALSE(view->updatesEnabled());
    view->show(&second);
    EXPECT_EQ(view->get_object(), &folder);
    view->set_redraw(true);
    EXPECT_EQ(view->get_object(), &second);
    EXPECT_TRUE(view->updatesEnabled());
}

// A tree refresh as the refresher runs it: drawing suspended, the objects below the reloaded
// node freed, the pane told to forget what it shows, the selection perhaps announced again,
// drawing resumed; then the pane paints.
TEST_F(ListView, ARefreshThatFreesTheShownObjectsLeavesNothingToPaintFromThem)
{
    const struct
    {
        const char* name;
        bool selected_before_freeing; // a selection arrived while drawing was suspended
        bool reannounced;             // the surviving folder is selected again afterwards
        std::vector<std::string> rows_after;
    } cases[] = {
        {"nothing new selected", false, false, {}},
        {"a doomed selection waiting", true, false, {}},
        {"a doomed selection waiting, then the survivor", true, true, {"Kept"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The doomed folder is itself a core object inside folder, so it makes the one row that is
        // checked below.
        auto* doomed = new Folder(fixture_folder());
        add(*doomed, "Doomed", 1);
        ASSERT_EQ(folder.insert(doomed), 0);
        // second outlives the pass, so its members are cleared to keep "Kept" from being listed
        // twice.
        second.destroy_all();
        add(second, "Kept", 2);
        view->initialize(layouts, &folder);
        view->show(&folder);
        ASSERT_EQ(view->topLevelItemCount(), 1);

        view->set_redraw(false);
        if (c.selected_before_freeing)
            view->show(doomed);
        folder.destroy_all();
        // This must also cancel a selection of doomed that is waiting; otherwise resuming would
        // show an object that has been freed.
        view->show(nullptr);
        if (c.reannounced)
            view->show(&second);
        view->set_redraw(true);
        // Cells read their object when they are painted, so grab, which renders the pane into an
        // image, would touch a row left over from a freed object.
        static_cast<void>(view->grab());

        EXPECT_EQ(view->get_object(), c.reannounced ? &second : nullptr);
        EXPECT_EQ(column_texts(0), c.rows_after);
    }
}

// The commands are known to the pane and so return true even with no row to act on; an id it does
// not know returns false.
TEST_F(ListView, RowCommandsWithoutASelectedRowDoNothing)
{
    add(folder, "One", 1);
    view->initialize(layouts, &folder);
    EventLog log;
    for (int id : {command_id::OpenTreeItem, command_id::Properties, command_id::CreateShortcut,
                   command_id::PrintTreeItem, command_id::Roles, command_id::RefreshItem,
                   command_id::ShowParentProcess}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(view->OnCommand(id));
    }
    EXPECT_EQ(log.types(), std::vector<std::string>{});
    EXPECT_FALSE(view->OnCommand(12345));
}

// RefreshItem depends on the object's type: the plain object publishes nothing, while the erp_root
// publishes refresh_erp_event itself, with a context member. The print event comes from the pane.
TEST_F(ListView, RowCommandsPublishTheirEvents)
{
    CoreObject* plain = add(folder, "Plain", 1);
    auto* root = new CoreObject();
    root->set_type(types::erp_root);
    set(root, keys::id, "R1");
    ASSERT_EQ(folder.insert(root), 0);
    view->initialize(layouts, &folder);
    const struct
    {
        int row;
        int command;
        std::string type;
        bool from_the_pane;
    } cases[] = {{0, command_id::RefreshItem, "", false},
                 {1, command_id::RefreshItem, "refresh_erp_event", false},
                 {0, command_id::PrintTreeItem, "print_process", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EventLog log;
        view->setCurrentItem(view->topLevelItem(c.row));
        EXPECT_TRUE(view->OnCommand(c.command));
        std::vector<const pane_test::SeenEvent*> seen;
        // Selecting a row may publish other events, so just the refresh and print ones are
        // counted.
        for (const auto& e : log.events)
            if (e.type.rfind("refresh_", 0) == 0 || e.type.rfind("print_", 0) == 0)
                seen.push_back(&e);
        if (c.type.empty()) {
            EXPECT_TRUE(seen.empty());
            continue;
        }
        ASSERT_EQ(seen.size(), 1u);
        const auto& event = *seen[0];
        EXPECT_EQ(event.type, c.type);
        EXPECT_EQ(event.publisher, c.from_the_pane ? static_cast<sPublisher*>(view)
                                                   : static_cast<sPublisher*>(root));
        if (!c.from_the_pane) {
            EXPECT_NE(event.copy->get_member(types::context), nullptr);
        }
    }
    EXPECT_EQ(plain, folder.get_member(0));
}

TEST_F(ListView, CreateShortcutCarriesTheRowObjectsActivationEvent)
{
    add(folder, "Session S1", 1, "S1");
    view->initialize(layouts, &folder);
    // The log listens to the pane alone, and the single event at the end covers both calls: the
    // first, with no row selected, published nothing.
    EventLog log(view);
    view->OnCreateShortcut(); // no row selected
    view->setCurrentItem(view->topLevelItem(0));
    EXPECT_TRUE(view->OnCommand(command_id::CreateShortcut));
    ASSERT_EQ(log.events.size(), 1u);
    const sElement* shortcut = log.events[0].copy.get();
    EXPECT_EQ(log.events[0].type, "create_shortcut_event");
    ASSERT_EQ(shortcut->get_n_members(), 1);
    // The shortcut's one member has the type and description of the event that activating the row
    // publishes, so it says what the shortcut opens.
    const sElement* target = shortcut->get_member(0);
    EXPECT_TRUE(target->get_type() == types::open_erp_session_event);
    EXPECT_EQ(text(target, keys::description), "Session S1");
}

TEST_F(ListView, HeaderMenuHidesThePropertiesPane)
{
    add(folder, "One", 1);
    view->initialize(layouts, &folder);
    // Takes the place of a user: it answers the menu with the given command and keeps the text of
    // what was shown.
    MenuAnswer answer;
    answer.answer = LindralListView::ToggleListPane;
    emit view->header()->customContextMenuRequested(QPoint(3, 3));
    ASSERT_EQ(answer.shown.size(), 1u);
    // The ids are written out as numbers, so a changed command id or a changed order of entries
    // fails here.
    EXPECT_EQ(answer.shown[0], "Sort &Ascending=39034|Sort &Descending=39035|"
                               "&Customize Properties Pane...=39036|&Hide Properties Pane=39039");
    EXPECT_EQ(frame.toggled, std::vector<Pane>{Pane::list});
}

TEST_F(ListView, CustomizeSavesTheColumnOrderBeforeTheDialogRuns)
{
    add(folder, "One", 1);
    view->initialize(layouts, &folder);
    view->header()->moveSection(2, 0);
    std::vector<std::string> seen;
    // No dialog opens; the runner notes the stored order at the moment it is called. It finds code
    // first, so the dragged order had been saved by then. seen is captured by reference and is
    // declared first so that it outlives the runner.
    ScopedService<LindralListView::PropertiesDialogRunner> runner(
        LindralListView::properties_dialog_runner(),
        [&](LindralListView& pane) { seen = layout_fields(pane.get_object()->get_type()); });
    EXPECT_TRUE(view->OnCommand(LindralListView::CustomizePropertiesPane));
    EXPECT_EQ(seen, (std::vector<std::string>{"code", "description", "list_fixture_order_no"}));
}

TEST_F(ListView, FocusWithoutASelectedRowGoesToTheFirstRow)
{
    for (const char* name : {"One", "Two", "Three"})
        add(folder, name, 1);
    view->initialize(layouts, &folder);
    // The focus was left on the last row, whose selection was then taken away.
    view->setCurrentItem(view->topLevelItem(2));
    // clearSelection leaves the current item alone, so the third row is current but not selected,
    // which is the state the pane has to handle.
    view->clearSelection();
    ASSERT_TRUE(view->selectedItems().isEmpty());
    QFocusEvent focus(QEvent::FocusIn, Qt::OtherFocusReason);
    QApplication::sendEvent(view, &focus);
    EXPECT_EQ(view->currentItem(), view->topLevelItem(0));
    // The first row becomes current but must not become selected.
    EXPECT_TRUE(view->selectedItems().isEmpty());

    // With a selected row the focus stays where it is.
    view->setCurrentItem(view->topLevelItem(1));
    ASSERT_FALSE(view->selectedItems().isEmpty());
    QApplication::sendEvent(view, &focus);
    EXPECT_EQ(view->currentItem(), view->topLevelItem(1));
}

} // namespace
