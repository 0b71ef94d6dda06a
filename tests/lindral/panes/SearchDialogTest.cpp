/*
 * Tests a search dialog that walks the work tree below a chosen node and lists the nodes whose
 * label contains a text. A search runs while the event loop goes on, so the fixture's helpers type
 * a text, start a run and then wait for its end before a test looks at the list, the status line
 * or the buttons. Nodes can make their children when the walk first loads them, and the same hook
 * lets a test act in the middle of a run. Prompts are recorded, and the browse and help calls are
 * replaced where a test needs them. The stop flag is shared beyond the dialog, so it has to be
 * clear again after a run.
 */
#include "PaneTestKit.h"

#include <model/nodes/lxNode.h>
#include <model/nodes/lxSearchCriteria.h>
#include <model/nodes/lxSearchState.h>
#include <model/nodes/lxTree.h>
#include <model/nodes/sStringFinder.h>
#include <panes/SearchDialog.h>

#include <model/core/CoreObject.h>
#include <model/core/DocumentCore.h>

#include <platform/Prompt.h>

#include <support/SearchDocumentCore.h>
#include <support/WorkNodeKit.h>

#include <QAbstractItemModel>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <support/PromptRecorder.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace pane_test;

namespace {

// Loads its children's nodes the first time it expands, as the node synchroniser does.
class LoadingObject : public CoreObject
{
public:
    int expand() override
    {
        // The hook comes before the base class's expand and before the count, so the nodes and
        // members it adds are there when the caller goes on to walk them.
        if (!loaded && on_load)
            on_load();
        CoreObject::expand();
        return get_n_members();
    }
    std::function<void()> on_load;
};

// Takes a QLabel or a QPushButton. The second cast is not checked, so no other kind of widget may
// be passed.
std::string text_of(QWidget* widget)
{
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text().toStdString();
    return qobject_cast<QPushButton*>(widget)->text().toStdString();
}

int rows(QTreeView* list)
{
    return list->model()->rowCount();
}

// The index is in column 0, the one from which the tests read a result's icon.
QModelIndex row(QTreeView* list, int at)
{
    return list->model()->index(at, 0);
}

std::vector<std::string> column(QTreeView* list, int index)
{
    // Keeps the order of the rows from top to bottom, so a comparison with the result checks the
    // sorting as well as the contents.
    std::vector<std::string> out;
    for (int i = 0; i < rows(list); ++i)
        out.push_back(list->model()->index(i, index).data().toString().toStdString());
    return out;
}

class FindTest : public ::testing::Test
{
protected:
    // Sets the default for the whole process, so a QLocale made without arguments does not follow
    // the machine's settings.
    FindTest() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // The flag outlives the fixture. Left set by a test that failed halfway, it could stop the
    // searches of the next one.
    ~FindTest() override { search_stop_requested = false; }

    // A node with an object of its own, found again through its "id" and "node_type".
    lxNode* add(sElement* parent, const char* label, const sType& type = types::process_node)
    {
        // The counter is raised before use, so ids start at 1 with the user node and no two nodes
        // of a test share one.
        return add_bound_node(parent, new LoadingObject(), container, label, ++ids, type);
    }
    static LoadingObject* object(lxNode* node)
    {
        return static_cast<LoadingObject*>(node->get_core_object());
    }
    // Children whose nodes appear when the node's object first loads.
    void add_on_load(lxNode* node, std::vector<const char*> labels)
    {
        // Captured by value, since the hook runs after this call has returned. Setting it replaces
        // an earlier hook, so call this before on_load for the same node.
        object(node)->on_load = [this, node, labels] {
            for (const char* label : labels)
                add(node, label);
        };
    }
    // Runs after the object's children are loaded, on the UI thread.
    void on_load(lxNode* node, std::function<void()> then)
    {
        // The earlier hook is copied and called first, so children promised by add_on_load exist
        // when the added step runs. Repeated calls chain in the order they were made.
        auto previous = object(node)->on_load;
        object(node)->on_load = [previous, then] {
            if (previous)
                previous();
            then();
        };
    }
    // Waits, handling events, until the running search has ended.
    static void finish(SearchDialog& dialog)
    {
        QEventLoop loop;
        QObject::connect(&dialog, &SearchDialog::run_ended, &loop, &QEventLoop::quit);
        // Ends the wait after 10 seconds if the run never ends, and the assertion below then
        // fails. With the loop as its context, the timer does not fire once the loop is gone.
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        // A run that has already ended sends no further signal, so entering the loop then would
        // wait for the full 10 seconds.
        if (dialog.is_running())
            loop.exec();
        // A failure here leaves only this helper, and the calling test goes on.
        ASSERT_FALSE(dialog.is_running());
    }
    static void type(SearchDialog& dialog, const char* text)
    {
        QLineEdit* edit = dialog.get_search_box()->lineEdit();
        edit->setText(QString::fromUtf8(text));
        // QLineEdit sends textEdited for a user's typing but not for setText, so the signal is
        // sent by hand to make the dialog treat the text as typed.
        emit edit->textEdited(edit->text());
    }
    static void find(SearchDialog& dialog)
    {
        // OnFind returns while the run is still going, so results may be read only after finish.
        dialog.OnFind();
        finish(dialog);
    }
    static void find_all(SearchDialog& dialog)
    {
        dialog.OnFindAll();
        finish(dialog);
    }
    // Shows the dialog at a size of its own and lists every match of the text.
    static void show_and_find_all(SearchDialog& dialog, const char* text)
    {
        // Sized and shown before the search, so the list has its real width when the rows arrive
        // and the columns are fitted.
        dialog.resize(800, 500);
        dialog.show();
        type(dialog, text);
        find_all(dialog);
    }
    static std::string status(SearchDialog& dialog) { return text_of(dialog.get_status()); }

    int ids = 0;
    CoreObject container;
    lxTree tree;
    // The comma expression sets the container's type during member initialisation, before core and
    // user are made. The value itself is just true.
    bool typed = (container.set_type(types::object_container), true); // never a context level
    SearchDocumentCore core{&tree};
    PromptRecorder prompts;
    // Stays last: its initialiser calls add, which uses ids, container and tree.
    lxNode* user = add(tree.get_root(), "User", types::user_node);
};

TEST_F(FindTest, LookInTakesEachNodeOnceAtTheTopAndSelectsIt)
{
    lxNode* sales = add(user, "Sales");
    lxNode* purchase = add(user, "Purchase");
    SearchDialog dialog;
    EXPECT_FALSE(dialog.isModal());
    // The user node comes first.
    EXPECT_EQ(dialog.get_look_in(), user);
    dialog.set_look_in(sales);
    dialog.set_look_in(purchase);
    QComboBox* box = dialog.get_look_in_box();
    // The user node is there from the start and each new node goes on top, which gives Purchase,
    // Sales, User.
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->itemText(0).toStdString(), "Purchase");
    EXPECT_EQ(box->itemText(1).toStdString(), "Sales");
    EXPECT_EQ(dialog.get_look_in(), purchase);

    // Sales is in the box already, so it is selected again without a fourth entry.
    dialog.set_look_in(sales);
    EXPECT_EQ(box->count(), 3);
    EXPECT_EQ(dialog.get_look_in(), sales);
    EXPECT_EQ(dialog.get_look_in_object(), sales->get_core_object());
}

TEST_F(FindTest, BrowsingTheSameNodeTwiceLeavesOneEntry)
{
    lxNode* sales = add(user, "Sales");
    // Stands in for the browse dialog and returns the same node at once, so no window has to be
    // handled.
    ScopedService<SearchDialog::BrowseRunner> browse(SearchDialog::browse_runner(),
                                                     [sales](QWidget*) { return sales; });
    SearchDialog dialog;
    dialog.OnBrowse();
    dialog.OnBrowse();
    // The two entries are the user node, present from the start, and Sales.
    EXPECT_EQ(dialog.get_look_in_box()->count(), 2);
    EXPECT_EQ(dialog.get_look_in(), sales);
}

TEST_F(FindTest, NewSearchClearsThePreviousOneAndKeepsALookInEntrySelected)
{
    add(user, "Order");
    SearchDialog dialog;
    type(dialog, "order");
    find(dialog);
    ASSERT_EQ(rows(dialog.get_results()), 1);
    // Leaves the box without a selection, so the check below shows that a new search selects an
    // entry again.
    dialog.get_look_in_box()->setCurrentIndex(-1);
    dialog.reset_search();
    EXPECT_TRUE(dialog.get_search_text().isEmpty());
    EXPECT_EQ(rows(dialog.get_results()), 0);
    EXPECT_EQ(dialog.get_look_in(), user);
    EXPECT_TRUE(dialog.get_find_button()->isEnabled());
    EXPECT_EQ(text_of(dialog.get_find_button()), "&Find");
}

TEST_F(FindTest, AnEmptyTextStartsNothing)
{
    add(user, "Order");
    SearchDialog dialog;
    // Called directly rather than through find, since no run should start and there is nothing to
    // wait for.
    dialog.OnFind();
    EXPECT_FALSE(dialog.is_running());
    EXPECT_EQ(prompts.texts, std::vector<std::string>{"Enter the string you want to search for."});
    EXPECT_EQ(core.connects, 0);
    EXPECT_EQ(rows(dialog.get_results()), 0);
}

TEST_F(FindTest, FindGivesTheMatchesOneByOneThenFinishes)
{
    lxNode* folder = add(user, "Folder");
    // The folder's children appear only when the walk loads it. The walk goes into the folder
    // before moving on to its sibling, so "Order one" comes before "Order two".
    add_on_load(folder, {"Order one", "Payment"});
    add(user, "Order two");
    SearchDialog dialog;
    type(dialog, "order");
    find(dialog);
    EXPECT_EQ(column(dialog.get_results(), 1), std::vector<std::string>{"Order one"});
    EXPECT_EQ(text_of(dialog.get_find_button()), "&Find Next");
    EXPECT_EQ(status(dialog), "1 item(s) found");
    EXPECT_EQ(core.connects, 1);
    find(dialog);
    EXPECT_EQ(column(dialog.get_results(), 1),
              (std::vector<std::string>{"Order one", "Order two"}));
    EXPECT_TRUE(dialog.get_find_button()->isEnabled());
    // No match is left, so this run reaches the end of the tree. It adds no row, and the search
    // counts as finished instead of waiting for another Find.
    find(dialog);
    EXPECT_EQ(rows(dialog.get_results()), 2);
    EXPECT_EQ(status(dialog), "Search finished, 2 item(s) found");
    EXPECT_FALSE(dialog.get_find_button()->isEnabled());
    EXPECT_FALSE(dialog.get_find_all_button()->isEnabled());
    EXPECT_TRUE(dialog.get_new_search_button()->isDefault());
    // Only the first Find of a search connects and lists the text.
    EXPECT_EQ(core.connects, 1);
    EXPECT_EQ(dialog.get_search_box()->count(), 1);
    // The path names the nodes above the match, not the match itself: "User\Folder" for "Order
    // one" and "User" for "Order two".
    EXPECT_EQ(column(dialog.get_results(), 2), (std::vector<std::string>{"User\\Folder", "User"}));
}

TEST_F(FindTest, FindThenFindAllListsEachMatchOnce)
{
    add(user, "Order one");
    add(user, "Order two");
    add(user, "Order three");
    SearchDialog dialog;
    type(dialog, "order");
    find(dialog);
    // Find All goes on from where Find stopped and keeps its row. Starting over would list "Order
    // one" twice and give four rows.
    find_all(dialog);
    EXPECT_EQ(column(dialog.get_results(), 1),
              (std::vector<std::string>{"Order one", "Order two", "Order three"}));
    EXPECT_EQ(status(dialog), "Search finished, 3 item(s) found");
    EXPECT_FALSE(dialog.get_find_button()->isEnabled());
}

TEST_F(FindTest, FindAllWithNoMatchReportsNone)
{
    add(user, "Payment");
    SearchDialog dialog;
    type(dialog, "order");
    find_all(dialog);
    // A run without a match still ends as finished, with a count of 0, and not as cancelled.
    EXPECT_EQ(status(dialog), "Search finished, 0 item(s) found");
    EXPECT_EQ(rows(dialog.get_results()), 0);
}

TEST_F(FindTest, FindAllLoadsALookInNodeNeverLoaded)
{
    lxNode* folder = add(user, "Folder");
    add_on_load(folder, {"Order one", "Order two"});
    SearchDialog dialog;
    // The node to look in is itself not loaded, so the search has to load its starting point and
    // not just the folders it meets below.
    dialog.set_look_in(folder);
    type(dialog, "order");
    find_all(dialog);
    EXPECT_EQ(column(dialog.get_results(), 1),
              (std::vector<std::string>{"Order one", "Order two"}));
}

TEST_F(FindTest, StopCancelsAndTheNextFindGivesTheNextMatch)
{
    // Stop while the walk has the UI thread load a folder, before it reaches the second match;
    // or Stop handled only after the run has last looked for it, once the second match is in
    // the list (queued behind the list's insertion, ahead of the run's end).
    const struct
    {
        const char* moment;
        bool late;
        std::vector<std::string> after_stop;
        std::vector<std::string> after_next_find;
    } cases[] = {
        {"while loading", false, {"Order one"}, {"Order one", "Order two"}},
        {"after the last check",
         true,
         {"Order one", "Order two"},
         {"Order one", "Order two", "Order three"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moment);
        // Built anew for each case and destroyed at its end, so the folder is unloaded again and
        // the second case does not meet the first one's nodes.
        lxNode* top = add(user, "Top");
        add(top, "Order one");
        lxNode* folder = add(top, "Folder");
        add_on_load(folder, {"Order two"});
        add(top, "Order three");
        SearchDialog dialog;
        dialog.set_look_in(top);
        type(dialog, "order");
        // Lists "Order one" before either way of stopping is set up, so Stop can only hit the
        // second Find.
        find(dialog);
        ASSERT_EQ(rows(dialog.get_results()), 1);
        std::string while_stopping;
        auto stop = [&] {
            dialog.OnStop();
            // Read right after OnStop, because the end of the run replaces this text with "Search
            // Cancelled".
            while_stopping = status(dialog);
        };
        QMetaObject::Connection late_stop;
        if (c.late)
            late_stop = QObject::connect(
                dialog.get_results()->model(), &QAbstractItemModel::rowsInserted, &dialog,
                [&] { QMetaObject::invokeMethod(&dialog, stop, Qt::QueuedConnection); });
        else
            on_load(folder, stop);
        find(dialog);
        // Without this, the row added by the last Find below would queue another Stop.
        QObject::disconnect(late_stop);
        // The hook refers to the dialog and the string of this pass, so it is dropped while both
        // still exist.
        object(folder)->on_load = nullptr;
        EXPECT_EQ(while_stopping, "Cancelling Search...");
        EXPECT_EQ(status(dialog), "Search Cancelled");
        EXPECT_TRUE(dialog.get_find_button()->isEnabled());
        EXPECT_TRUE(dialog.get_find_all_button()->isEnabled());
        EXPECT_FALSE(dialog.get_stop_button()->isEnabled());
        // A flag left set would cancel the next Find as soon as it started.
        EXPECT_FALSE(search_stop_requested.load());
        EXPECT_EQ(column(dialog.get_results(), 1), c.after_stop);
        // The search goes on after the last listed match. When Stop came during loading this is
        // "Order two"; when it came late, "Order two" is listed already and "Order three" follows.
        find(dialog);
        EXPECT_EQ(column(dialog.get_results(), 1), c.after_next_find);
        EXPECT_EQ(status(dialog), std::to_string(c.after_next_find.size()) + " item(s) found");
        user->destroy_node(top);
    }
}

TEST_F(FindTest, TheResultColumnsTakeTheirUnitFromTheListAsShown)
{
    SearchDialog dialog;
    dialog.resize(800, 500);
    dialog.show();
    QTreeView* list = dialog.get_results();
    // The columns share the width as 1, 3 and 4 eighths. A viewport of 786 pixels gives a unit of
    // 98 and columns of 98 and 294, and the last one takes the remaining 394, which is 4 * 98 + 2.
    const int unit = list->viewport()->width() / 8;
    ASSERT_GT(unit, 40);
    EXPECT_EQ(list->columnWidth(0), unit);
    EXPECT_EQ(list->columnWidth(1), 3 * unit);
    // The last column takes what the division by 8 left over.
    EXPECT_GE(list->columnWidth(2), 4 * unit);
    EXPECT_LT(list->columnWidth(2), 4 * unit + 8);
}

TEST_F(FindTest, TheLabelColumnTakesTheWidthOfItsLabels)
{
    const QString short_label = QStringLiteral("Order one");
    const QString long_label = QStringLiteral("Order ") + QString(120, QLatin1Char('W'));
    SearchDialog dialog;
    dialog.resize(800, 500);
    dialog.show();
    QTreeView* list = dialog.get_results();
    const int unit = list->viewport()->width() / 8;
    // Each label and the cell's margins, narrower and wider than the column's first 3 units.
    for (const QString& label : {short_label, long_label}) {
        lxNode* node = add(user, label.toUtf8().constData());
        dialog.OnNewSearch();
        type(dialog, "order");
        find_all(dialog);
        ASSERT_EQ(rows(list), 1);
        const int text = list->fontMetrics().horizontalAdvance(label);
        // Holds for both labels, so the column is seen to shrink as well as grow from its first
        // width.
        EXPECT_NE(list->columnWidth(1), 3 * unit);
        EXPECT_GT(list->columnWidth(1), text) << label.size();
        // Together with the check above this leaves room for the cell's margins, but for less than
        // 40 pixels of them.
        EXPECT_LT(list->columnWidth(1), text + 40) << label.size();
        // Removed so that the next pass finds one match and the column is measured for that label
        // alone.
        user->destroy_node(node);
    }
}

TEST_F(FindTest, TheLabelColumnFitsTheWidestLabelAmongTheLastListed)
{
    const QString wide = QString(40, QLatin1Char('W'));
    // The number of letters does not tell the width. In the first case 96 mostly narrow letters
    // stand against 46 mostly wide ones. In the second, the label on two lines has 93 characters
    // but is only as wide as one line, so the one with an extra letter is wider.
    const struct
    {
        const char* name;
        std::vector<QString> labels; // each listed once, in this order
    } cases[] = {
        {"many narrow letters and fewer wide ones",
         {QStringLiteral("Order ") + QString(90, QLatin1Char('i')), QStringLiteral("Order ") + wide,
          QStringLiteral("Order ") + QString(30, QLatin1Char('m'))}},
        {"a label on two lines and one a letter wider than its lines",
         {QStringLiteral("Order ") + wide + QLatin1Char('\n') + QStringLiteral("Order ") + wide,
          QStringLiteral("Order ") + wide + QLatin1Char('i')}},
        {"the widest the last of 1,200", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QString> labels = c.labels;
        // An empty list stands for the long case: 1,199 short labels from "Order 0" to "Order
        // 1198", then the wide one as the last row.
        if (labels.empty()) {
            for (int n = 0; n < 1199; ++n)
                labels.push_back(QStringLiteral("Order %1").arg(n));
            labels.push_back(QStringLiteral("Order ") + wide);
        }
        std::vector<lxNode*> added;
        for (const QString& label : labels)
            added.push_back(add(user, label.toUtf8().constData()));
        SearchDialog dialog;
        show_and_find_all(dialog, "order");
        QTreeView* list = dialog.get_results();
        ASSERT_EQ(rows(list), static_cast<int>(labels.size()));
        // The view's own measure of each cell, over the rows it measures for a column.
        const int count = rows(list);
        // Starts from the header's own size hint, since the column may not be narrower than its
        // title.
        int widest = list->header()->sectionSizeHint(1);
        // Only the last rows count, as many as the header's precision says. With a precision of
        // 1,000, the 1,200 rows are measured from row 200 on; a shorter list is measured from row
        // 0.
        for (int at = std::max(0, count - list->header()->resizeContentsPrecision()); at < count;
             ++at)
            widest = std::max(widest, list->sizeHintForIndex(list->model()->index(at, 1)).width());
        EXPECT_GT(widest, list->viewport()->width() / 8);
        EXPECT_EQ(list->columnWidth(1), widest);
        for (lxNode* node : added)
            user->destroy_node(node);
    }
}

TEST_F(FindTest, ThePathColumnFitsTheWidestPathListed)
{
    const QString wide = QStringLiteral("Wide ") + QString(120, QLatin1Char('W'));
    // The wide path is listed first and the narrow one last, so a fit to the last row alone would
    // fail the check.
    add(add(user, wide.toUtf8().constData()), "Order a");
    add(add(user, "Narrow"), "Order b");
    SearchDialog dialog;
    show_and_find_all(dialog, "order");
    QTreeView* list = dialog.get_results();
    ASSERT_EQ(column(list, 2),
              (std::vector<std::string>{"User\\" + wide.toStdString(), "User\\Narrow"}));
    const int text = list->fontMetrics().horizontalAdvance(QStringLiteral("User\\") + wide);
    EXPECT_GT(list->columnWidth(2), text);
    EXPECT_LT(list->columnWidth(2), text + 40);
}

TEST_F(FindTest, DoubleClickingAResultOpensItsNode)
{
    lxNode* first = add(user, "Order one");
    set(first->get_core_object(), keys::activation_event_type, "open_order");
    add(user, "Order two");
    SearchDialog dialog;
    show_and_find_all(dialog, "order");
    QTreeView* list = dialog.get_results();
    ASSERT_EQ(rows(list), 2);
    // The row listed last is current, so the click on row 0 below really changes the current row.
    ASSERT_EQ(list->currentIndex().row(), 1);
    // Listens to the first node only, so opening the other one would leave the count at 0.
    EventLog events(first);
    // The first click of the two makes the row current; the double click opens it.
    const QPoint at = list->visualRect(list->model()->index(0, 1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    const std::vector<std::string> types = events.types();
    // One event for the whole gesture: the single click before the double click must not open the
    // node as well.
    EXPECT_EQ(std::count(types.begin(), types.end(), "open_order"), 1);
}

// The longest gap between the ticks of a 5 ms timer: how long the window stood still.
class StallMeter
{
public:
    StallMeter()
    {
        // restart returns the milliseconds since the last tick and begins the next gap. The timer
        // ticks only while this thread handles events, so a blocked event loop shows up as one
        // long gap.
        QObject::connect(&timer, &QTimer::timeout,
                         [this] { longest = std::max(longest, clock.restart()); });
        // Started before the timer, so a stall ahead of the first tick is measured too.
        clock.start();
        timer.start(5);
    }
    qint64 longest = 0;

private:
    QTimer timer;
    QElapsedTimer clock;
};

TEST_F(FindTest, FindAllOverAWideTreeKeepsTheWindowAnsweringAndStopsAtOnce)
{
    // 100,000 nodes, their objects loaded, every tenth a match.
    for (int f = 0; f < 100; ++f) {
        lxNode* folder = add(user, ("Folder " + std::to_string(f)).c_str());
        // Loaded in advance, so the runs below measure walking and listing and not the making of
        // nodes.
        static_cast<void>(object(folder)->expand());
        for (int n = 0; n < 999; ++n) {
            // Numbers ending in 7, from 7 to 997, make 100 matches in each folder and 10,000 in
            // the 100 folders.
            const std::string label = (n % 10 == 7 ? "Needle order " : "Item ") + std::to_string(n);
            static_cast<void>(object(add(folder, label.c_str()))->expand());
        }
    }
    static_cast<void>(object(user)->expand());
    SearchDialog dialog;
    dialog.resize(800, 500);
    dialog.show();
    type(dialog, "needle");
    {
        // The meter lives in a block of its own, so it measures this run and not the ones that
        // follow.
        StallMeter meter;
        find_all(dialog);
        EXPECT_EQ(rows(dialog.get_results()), 100 * 100);
        EXPECT_EQ(status(dialog), "Search finished, 10000 item(s) found");
        EXPECT_LT(meter.longest, 100);
    }

    // Stop at any moment: at once, during the walk, once results are listed.
    const struct
    {
        const char* moment;
        int after_ms; // since Find All; -1: once the first results are listed
    } moments[] = {{"at once", 0}, {"during the walk", 10}, {"later", 40}, {"listing", -1}};
    for (const auto& m : moments) {
        SCOPED_TRACE(m.moment);
        // Typing makes the next run a new search even though the text is the same. Without it the
        // buttons would stay as the last run left them.
        type(dialog, "needle");
        QElapsedTimer since_start;
        QElapsedTimer since_stop;
        auto stop_when_due = [&] {
            const bool due = m.after_ms >= 0 ? since_start.elapsed() >= m.after_ms
                                             : rows(dialog.get_results()) > 0;
            // A valid since_stop means that Stop has been pressed, so it is pressed once at most,
            // and only while a run is going.
            if (!since_stop.isValid() && dialog.is_running() && due) {
                dialog.OnStop();
                since_stop.start();
            }
        };
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, stop_when_due);
        poll.start(1);
        StallMeter meter;
        since_start.start();
        dialog.OnFindAll();
        // Called by hand because the poll needs the event loop: for "at once", Stop comes before a
        // single event is handled.
        stop_when_due();
        finish(dialog);
        if (!since_stop.isValid())
            continue; // the run ended before the moment came
        // Measures from the press of Stop to the end of the run, whereas the meter below it checks
        // that the window kept answering meanwhile.
        EXPECT_LT(since_stop.elapsed(), 100);
        EXPECT_LT(meter.longest, 100);
        EXPECT_EQ(status(dialog), "Search Cancelled");
        EXPECT_FALSE(search_stop_requested.load());
    }
    // And the next Find finds.
    type(dialog, "needle");
    find(dialog);
    // The first match of the first folder, and just one row: nothing is left over from the
    // cancelled runs.
    EXPECT_EQ(column(dialog.get_results(), 1), std::vector<std::string>{"Needle order 7"});
}

TEST_F(FindTest, StopBeforeTheFirstMatchLeavesItToTheNextFind)
{
    lxNode* folder = add(user, "Folder");
    add_on_load(folder, {"Order one"});
    SearchDialog dialog;
    // Stop comes as the folder's child has just been made and before the walk has looked at it.
    // "Folder" itself does not contain "order", so nothing is listed yet.
    on_load(folder, [&] { dialog.OnStop(); });
    type(dialog, "order");
    find(dialog);
    EXPECT_EQ(status(dialog), "Search Cancelled");
    find(dialog);
    // The cancelled run must not step past the node it had not yet checked, or this match would be
    // lost.
    EXPECT_EQ(column(dialog.get_results(), 1), std::vector<std::string>{"Order one"});
    EXPECT_EQ(status(dialog), "1 item(s) found");
}

TEST_F(FindTest, CloseDuringARunDoesNothing)
{
    lxNode* folder = add(user, "Folder");
    add_on_load(folder, {"Order one"});
    SearchDialog dialog;
    dialog.show();
    bool shown_after_close = false;
    on_load(folder, [&] {
        dialog.OnCloseButton();
        dialog.reject(); // Esc
        // Noted inside the hook, while the run is still going. A check after the run alone would
        // not show that the window stayed open throughout.
        shown_after_close = dialog.isVisible();
    });
    type(dialog, "order");
    find(dialog);
    EXPECT_TRUE(shown_after_close);
    EXPECT_TRUE(dialog.isVisible());
    // The run was not stopped either: it went on to list its match.
    EXPECT_EQ(rows(dialog.get_results()), 1);
}

TEST_F(FindTest, ARefreshDuringARunStopsItAndClosesTheDialog)
{
    lxNode* folder = add(user, "Folder");
    add_on_load(folder, {"Payment", "Invoice"});
    lxNode* later = add(user, "Later folder");
    // The match lies in a folder the walk has not reached, so an empty list at the end shows that
    // the run stopped before it.
    add_on_load(later, {"Order"});
    SearchDialog dialog;
    dialog.show();
    bool refreshed = false;
    // The refresh comes from the event loop while the walk goes on; the trees are rebuilt
    // right after it.
    on_load(folder, [&] {
        // The zero timer moves the refresh out of the loading step and into the event loop, so it
        // arrives between two steps of the run.
        QTimer::singleShot(0, [&] {
            sPublisher refresher;
            refresher.publish_event(types::refresh_event);
            refreshed = true;
            // Checked as soon as the event has been published: the run must have ended by the time
            // the call returns, because the next line destroys a node it would still have walked.
            EXPECT_FALSE(dialog.is_running());
            user->destroy_node(later);
        });
    });
    type(dialog, "order");
    find(dialog);
    // The wait for the run may end before the timer's function has finished, so events are handled
    // for up to 100 more rounds. The function refers to locals of this test and has to run before
    // they go.
    for (int i = 0; i < 100 && !refreshed; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(refreshed);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(rows(dialog.get_results()), 0);
}

TEST_F(FindTest, ARefreshMadeByTheSearchesOwnLoadingClosesAfterTheRun)
{
    lxNode* folder = add(user, "Folder");
    add_on_load(folder, {"Order one"});
    add(user, "Order two");
    SearchDialog dialog;
    dialog.show();
    on_load(folder, [&] {
        // Published straight from the loading hook, so the refresh arrives while the run itself is
        // on the call stack. The run cannot be waited for there, and the dialog closes once it has
        // ended.
        sPublisher refresher;
        refresher.publish_event(types::refresh_event);
    });
    type(dialog, "order");
    find(dialog);
    EXPECT_FALSE(dialog.isVisible());
    // The list is empty although both orders match the text: closing on a refresh drops the
    // results.
    EXPECT_EQ(rows(dialog.get_results()), 0);
    EXPECT_FALSE(search_stop_requested.load());
}

TEST_F(FindTest, TheDialogsEndWaitsForItsRun)
{
    lxNode* folder = add(user, "Folder");
    add_on_load(folder, {"Order one"});
    // Held by pointer so that the test can destroy the dialog while its run is still going.
    auto dialog = std::make_unique<SearchDialog>();
    type(*dialog, "order");
    dialog->OnFind();
    ASSERT_TRUE(dialog->is_running());
    // The destructor has to end the run before it returns, since the tree and the objects being
    // walked belong to the fixture and go away soon after.
    dialog.reset();
    EXPECT_FALSE(search_stop_requested.load());
    // The walk's runner is put back.
    EXPECT_FALSE(static_cast<bool>(search_work_runner().get()));
}

TEST_F(FindTest, TheSameTextIsListedAgainForANewSearch)
{
    add(user, "Order");
    SearchDialog dialog;
    type(dialog, "order");
    find(dialog);
    dialog.reset_search();
    type(dialog, "order");
    find(dialog);
    // The list of past texts keeps duplicates: it gets one entry for each new search, so the same
    // text searched twice appears twice.
    EXPECT_EQ(dialog.get_search_box()->count(), 2);
}

TEST_F(FindTest, ALookInEntryGoneFromTheTreeIsRemoved)
{
    lxNode* sales = add(user, "Sales");
    add(sales, "Order");
    SearchDialog dialog;
    dialog.set_look_in(sales);
    // The node goes while the box still has an entry for it, so the dialog has to notice this when
    // the search starts.
    user->destroy_node(sales);
    type(dialog, "order");
    dialog.OnFind();
    EXPECT_FALSE(dialog.is_running());
    ASSERT_EQ(prompts.texts.size(), 1U);
    EXPECT_NE(prompts.texts[0].find("currently not visible in the Navigation pane"),
              std::string::npos);
    // The dead entry is dropped and the user node, the one left, becomes the selected one.
    ASSERT_EQ(dialog.get_look_in_box()->count(), 1);
    EXPECT_EQ(dialog.get_look_in(), user);
}

TEST_F(FindTest, TheTreePathLeavesOutTheTopAndTheNode)
{
    lxNode* a = add(user, "A");
    lxNode* b = add(a, "B");
    lxNode* c = add(b, "C");
    // The names of the ancestors are joined with backslashes. The tree's root is left out, so the
    // user node, directly below it, has an empty path, while C gives "User\A\B".
    const std::pair<lxNode*, std::string> cases[] = {
        {user, ""}, {a, "User"}, {b, "User\\A"}, {c, "User\\A\\B"}};
    for (const auto& [node, path] : cases)
        EXPECT_EQ(SearchDialog::tree_path(node), path) << node->get_text();
}

TEST_F(FindTest, ColumnClicksSortByDescriptionDescendingFirst)
{
    lxNode* b = add(user, "b order");
    add(b, "A order");
    add(user, "C order");
    SearchDialog dialog;
    type(dialog, "order");
    find_all(dialog);
    ASSERT_EQ(column(dialog.get_results(), 1),
              (std::vector<std::string>{"b order", "A order", "C order"}));
    // The order goes by character code, with capitals before small letters: b is 98, C is 67 and A
    // is 65, so descending gives b, C, A. Ignoring case would put C first.
    dialog.OnResultColumnClick(1);
    EXPECT_EQ(column(dialog.get_results(), 1),
              (std::vector<std::string>{"b order", "C order", "A order"}));
    dialog.OnResultColumnClick(1);
    EXPECT_EQ(column(dialog.get_results(), 1),
              (std::vector<std::string>{"A order", "C order", "b order"}));
    // Another column starts with its own direction: the first click on the path column sorts
    // ascending, so "User" comes before "User\b order".
    dialog.OnResultColumnClick(2);
    EXPECT_EQ(column(dialog.get_results(), 2),
              (std::vector<std::string>{"User", "User", "User\\b order"}));
}

TEST_F(FindTest, ResultsCarryTheirNodeAndIconAndTheTypeColumnSortsByImageName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string shown = dir.filePath(QStringLiteral("b.png")).toStdString();
    // No file is ever written under this name, so the node has an image name but no picture to
    // show.
    const std::string missing = dir.filePath(QStringLiteral("a.png")).toStdString();
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(shown)));
    lxNode* with_icon = add(user, "Order with icon");
    with_icon->set_image(0, shown.c_str());
    lxNode* without_file = add(user, "Order without file");
    without_file->set_image(0, missing.c_str());
    lxNode* plain = add(user, "Order plain");
    SearchDialog dialog;
    type(dialog, "order");
    find_all(dialog);
    QTreeView* list = dialog.get_results();
    ASSERT_EQ(rows(list), 3);
    // Before a column is clicked, the results stand in the order in which the walk met the nodes,
    // here the order they were added.
    const lxNode* listed[] = {with_icon, without_file, plain};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(SearchDialog::node_of(row(list, i)), listed[i]) << i;
    auto icon = [&](int at) { return row(list, at).data(Qt::DecorationRole).value<QIcon>(); };
    EXPECT_FALSE(icon(0).isNull());
    EXPECT_TRUE(icon(1).isNull());
    EXPECT_TRUE(icon(2).isNull());
    // The last one listed is the current one, and stays so while nothing else is chosen.
    EXPECT_EQ(list->currentIndex().row(), 2);
    // The first click on "Type" sorts ascending by image name; no image sorts first.
    dialog.OnResultColumnClick(0);
    // Sorting goes by the name and not by the icon: the node without an image comes first, then
    // a.png, then b.png, although a.png shows no icon.
    EXPECT_EQ(column(list, 1),
              (std::vector<std::string>{"Order plain", "Order without file", "Order with icon"}));
    EXPECT_EQ(SearchDialog::node_of(row(list, 0)), plain);
    // The current row goes with its node.
    EXPECT_EQ(SearchDialog::node_of(list->currentIndex()), plain);
    dialog.OnResultColumnClick(0);
    EXPECT_EQ(column(list, 1),
              (std::vector<std::string>{"Order with icon", "Order without file", "Order plain"}));
}

} // namespace

namespace {

TEST_F(FindTest, EnterInTheTextBoxFindsAndHelpShowsTopic23)
{
    add(user, "Order");
    SearchDialog dialog;
    type(dialog, "order");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent handles the key before it returns, so the run can be checked on the next line
    // without waiting.
    QCoreApplication::sendEvent(dialog.get_search_box()->lineEdit(), &enter);
    EXPECT_TRUE(dialog.is_running());
    finish(dialog);
    EXPECT_EQ(column(dialog.get_results(), 1), std::vector<std::string>{"Order"});
    // Only the first search lists the text; Enter did not add it a second time.
    EXPECT_EQ(dialog.get_search_box()->count(), 1);

    int topic = 0;
    // Replaces the help call with one that notes the topic number, so no help window opens.
    ScopedService<SearchDialog::HelpShower> help(SearchDialog::help_shower(),
                                                 [&topic](int t) { topic = t; });
    dialog.OnHelp();
    EXPECT_EQ(topic, 23);
}

TEST_F(FindTest, TheDefaultButtonFollowsTheRun)
{
    add(user, "Order");
    SearchDialog dialog;
    EXPECT_TRUE(dialog.get_find_button()->isDefault());
    type(dialog, "order");
    dialog.OnFind();
    // Running: Find and New Search are disabled, Stop is the default.
    EXPECT_TRUE(dialog.get_stop_button()->isDefault());
    EXPECT_FALSE(dialog.get_find_button()->isDefault());
    finish(dialog);
    EXPECT_TRUE(dialog.get_find_button()->isDefault());
    // The one match is listed already, so this Find reaches the end of the tree. With nothing more
    // to find, New Search becomes the default.
    find(dialog);
    EXPECT_TRUE(dialog.get_new_search_button()->isDefault());
    // Editing the text after a finished search begins a new one, so Find is the default again and
    // its label goes back from "&Find Next" to "&Find".
    type(dialog, "ord");
    EXPECT_TRUE(dialog.get_find_button()->isDefault());
    EXPECT_EQ(text_of(dialog.get_find_button()), "&Find");
}

} // namespace
