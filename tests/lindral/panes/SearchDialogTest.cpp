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

#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <support/PromptRecorder.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace pane_test;

namespace {

// The active document: its work tree, criteria and search state.
class SearchCore : public DocumentCore
{
public:
    explicit SearchCore(lxTree* tree) : tree(tree), installed(document_core(), this) {}
    OC_Document* find_document(CLindralDoc*) override { return nullptr; }
    void attach_tree(lxTree*) override {}
    sElement* get_user_node(OC_Document*) override { return nullptr; }
    sElement* get_pxb_root(OC_Document*) override { return nullptr; }
    sElement* get_erp_root(OC_Document*) override { return nullptr; }
    lxTree* get_active_tree() const override { return tree; }
    lxSearchCriteria* get_search_criteria() const override { return &criteria; }
    lxSearchState* get_search_state() const override { return &state; }
    void connect_back_end() override { ++connects; }

    lxTree* tree;
    mutable lxSearchCriteria criteria;
    mutable lxSearchState state;
    int connects = 0;
    ScopedService<DocumentCore*> installed;
};

// Loads its children's nodes the first time it expands, as the node synchroniser does.
class LoadingObject : public CoreObject
{
public:
    int expand() override
    {
        if (!loaded && on_load)
            on_load();
        CoreObject::expand();
        return get_n_members();
    }
    std::function<void()> on_load;
};

std::string text_of(QWidget* widget)
{
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text().toStdString();
    return qobject_cast<QPushButton*>(widget)->text().toStdString();
}

std::vector<std::string> column(QTreeWidget* list, int index)
{
    std::vector<std::string> out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out.push_back(list->topLevelItem(i)->text(index).toStdString());
    return out;
}

class FindTest : public ::testing::Test
{
protected:
    FindTest() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~FindTest() override { search_stop_requested = false; }

    // A node with an object of its own, found again through its "id" and "node_type".
    lxNode* add(sElement* parent, const char* label, const sType& type = types::process_node)
    {
        auto* object = new LoadingObject();
        set(object, keys::description, label);
        set(object, keys::id, std::to_string(++ids).c_str());
        set(object, keys::node_type, static_cast<const char*>(type));
        auto* parent_node = dynamic_cast<lxNode*>(parent);
        auto* parent_object =
            parent_node ? dynamic_cast<CoreObject*>(parent_node->get_core_object()) : nullptr;
        EXPECT_EQ((parent_object ? parent_object : &container)->insert(object), 0);
        auto* node = new lxNode();
        node->set_type(type);
        node->set_core_object(object);
        node->copy_from_core_object();
        node->sync_in();
        if (auto* tree_node = dynamic_cast<cTreeNode*>(parent))
            tree_node->insert_node(node);
        else
            EXPECT_EQ(parent->insert(node), 0);
        return node;
    }
    static LoadingObject* object(lxNode* node)
    {
        return static_cast<LoadingObject*>(node->get_core_object());
    }
    // Children whose nodes appear when the node's object first loads.
    void add_on_load(lxNode* node, std::vector<const char*> labels)
    {
        object(node)->on_load = [this, node, labels] {
            for (const char* label : labels)
                add(node, label);
        };
    }
    // Runs after the object's children are loaded, on the UI thread.
    void on_load(lxNode* node, std::function<void()> then)
    {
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
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        if (dialog.is_running())
            loop.exec();
        ASSERT_FALSE(dialog.is_running());
    }
    static void type(SearchDialog& dialog, const char* text)
    {
        QLineEdit* edit = dialog.get_search_box()->lineEdit();
        edit->setText(QString::fromUtf8(text));
        emit edit->textEdited(edit->text());
    }
    static void find(SearchDialog& dialog)
    {
        dialog.OnFind();
        finish(dialog);
    }
    static void find_all(SearchDialog& dialog)
    {
        dialog.OnFindAll();
        finish(dialog);
    }
    static std::string status(SearchDialog& dialog) { return text_of(dialog.get_status()); }

    int ids = 0;
    CoreObject container;
    lxTree tree;
    bool typed = (container.set_type(types::object_container), true); // never a context level
    SearchCore core{&tree};
    PromptRecorder prompts;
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
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->itemText(0).toStdString(), "Purchase");
    EXPECT_EQ(box->itemText(1).toStdString(), "Sales");
    EXPECT_EQ(dialog.get_look_in(), purchase);

    dialog.set_look_in(sales);
    EXPECT_EQ(box->count(), 3);
    EXPECT_EQ(dialog.get_look_in(), sales);
    EXPECT_EQ(dialog.get_look_in_object(), sales->get_core_object());
}

TEST_F(FindTest, BrowsingTheSameNodeTwiceLeavesOneEntry)
{
    lxNode* sales = add(user, "Sales");
    ScopedService<SearchDialog::BrowseRunner> browse(SearchDialog::browse_runner(),
                                                     [sales](QWidget*) { return sales; });
    SearchDialog dialog;
    dialog.OnBrowse();
    dialog.OnBrowse();
    EXPECT_EQ(dialog.get_look_in_box()->count(), 2);
    EXPECT_EQ(dialog.get_look_in(), sales);
}

TEST_F(FindTest, NewSearchClearsThePreviousOneAndKeepsALookInEntrySelected)
{
    add(user, "Order");
    SearchDialog dialog;
    type(dialog, "order");
    find(dialog);
    ASSERT_EQ(dialog.get_results()->topLevelItemCount(), 1);
    dialog.get_look_in_box()->setCurrentIndex(-1);
    dialog.reset_search();
    EXPECT_TRUE(dialog.get_search_text().isEmpty());
    EXPECT_EQ(dialog.get_results()->topLevelItemCount(), 0);
    EXPECT_EQ(dialog.get_look_in(), user);
    EXPECT_TRUE(dialog.get_find_button()->isEnabled());
    EXPECT_EQ(text_of(dialog.get_find_button()), "&Find");
}

TEST_F(FindTest, AnEmptyTextStartsNothing)
{
    add(user, "Order");
    SearchDialog dialog;
    dialog.OnFind();
    EXPECT_FALSE(dialog.is_running());
    EXPECT_EQ(prompts.texts, std::vector<std::string>{"Enter the string you want to search for."});
    EXPECT_EQ(core.connects, 0);
    EXPECT_EQ(dialog.get_results()->topLevelItemCount(), 0);
}

TEST_F(FindTest, FindGivesTheMatchesOneByOneThenFinishes)
{
    lxNode* folder = add(user, "Folder");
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
    EXPECT_EQ(column(dialog.get_results(), 1), (std::vector<std::string>{"Order one", "Order two"}));
    EXPECT_TRUE(dialog.get_find_button()->isEnabled());
    find(dialog);
    EXPECT_EQ(dialog.get_results()->topLevelItemCount(), 2);
    EXPECT_EQ(status(dialog), "Search finished, 2 item(s) found");
    EXPECT_FALSE(dialog.get_find_button()->isEnabled());
    EXPECT_FALSE(dialog.get_find_all_button()->isEnabled());
    EXPECT_TRUE(dialog.get_new_search_button()->isDefault());
    // Only the first Find of a search connects and lists the text.
    EXPECT_EQ(core.connects, 1);
    EXPECT_EQ(dialog.get_search_box()->count(), 1);
    EXPECT_EQ(column(dialog.get_results(), 2),
              (std::vector<std::string>{"User\\Folder", "User"}));
}

TEST_F(FindTest, FindThenFindAllListsEachMatchOnce)
{
    add(user, "Order one");
    add(user, "Order two");
    add(user, "Order three");
    SearchDialog dialog;
    type(dialog, "order");
    find(dialog);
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
    EXPECT_EQ(status(dialog), "Search finished, 0 item(s) found");
    EXPECT_EQ(dialog.get_results()->topLevelItemCount(), 0);
}

TEST_F(FindTest, FindAllLoadsALookInNodeNeverLoaded)
{
    lxNode* folder = add(user, "Folder");
    add_on_load(folder, {"Order one", "Order two"});
    SearchDialog dialog;
    dialog.set_look_in(folder);
    type(dialog, "order");
    find_all(dialog);
    EXPECT_EQ(column(dialog.get_results(), 1), (std::vector<std::string>{"Order one", "Order two"}));
}

TEST_F(FindTest, StopCancelsAndTheNextFindGivesTheNextMatch)
{
    add(user, "Order one");
    lxNode* folder = add(user, "Folder");
    add_on_load(folder, {"Order two"});
    SearchDialog dialog;
    type(dialog, "order");
    find(dialog);
    ASSERT_EQ(dialog.get_results()->topLevelItemCount(), 1);
    std::string while_stopping;
    // Stop is pressed while the walk has the UI thread load the folder, before it reaches the
    // second match.
    on_load(folder, [&] {
        dialog.OnStop();
        while_stopping = status(dialog);
    });
    find(dialog);
    EXPECT_EQ(while_stopping, "Cancelling Search...");
    EXPECT_EQ(status(dialog), "Search Cancelled");
    EXPECT_TRUE(dialog.get_find_button()->isEnabled());
    EXPECT_TRUE(dialog.get_find_all_button()->isEnabled());
    EXPECT_FALSE(dialog.get_stop_button()->isEnabled());
    EXPECT_FALSE(search_stop_requested.load());
    EXPECT_EQ(dialog.get_results()->topLevelItemCount(), 1);
    find(dialog);
    EXPECT_EQ(column(dialog.get_results(), 1), (std::vector<std::string>{"Order one", "Order two"}));
}

TEST_F(FindTest, StopBeforeTheFirstMatchLeavesItToTheNextFind)
{
    lxNode* folder = add(user, "Folder");
    add_on_load(folder, {"Order one"});
    SearchDialog dialog;
    on_load(folder, [&] { dialog.OnStop(); });
    type(dialog, "order");
    find(dialog);
    EXPECT_EQ(status(dialog), "Search Cancelled");
    find(dialog);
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
        shown_after_close = dialog.isVisible();
    });
    type(dialog, "order");
    find(dialog);
    EXPECT_TRUE(shown_after_close);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.get_results()->topLevelItemCount(), 1);
}

TEST_F(FindTest, ARefreshDuringARunStopsItAndClosesTheDialog)
{
    lxNode* folder = add(user, "Folder");
    add_on_load(folder, {"Payment", "Invoice"});
    lxNode* later = add(user, "Later folder");
    add_on_load(later, {"Order"});
    SearchDialog dialog;
    dialog.show();
    bool refreshed = false;
    // The refresh comes from the event loop while the walk goes on; the trees are rebuilt
    // right after it.
    on_load(folder, [&] {
        QTimer::singleShot(0, [&] {
            sPublisher refresher;
            refresher.publish_event(types::refresh_event);
            refreshed = true;
            EXPECT_FALSE(dialog.is_running());
            user->destroy_node(later);
        });
    });
    type(dialog, "order");
    find(dialog);
    for (int i = 0; i < 100 && !refreshed; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(refreshed);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.get_results()->topLevelItemCount(), 0);
}

TEST_F(FindTest, ARefreshMadeByTheSearchesOwnLoadingClosesAfterTheRun)
{
    lxNode* folder = add(user, "Folder");
    add_on_load(folder, {"Order one"});
    add(user, "Order two");
    SearchDialog dialog;
    dialog.show();
    on_load(folder, [&] {
        sPublisher refresher;
        refresher.publish_event(types::refresh_event);
    });
    type(dialog, "order");
    find(dialog);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.get_results()->topLevelItemCount(), 0);
    EXPECT_FALSE(search_stop_requested.load());
}

TEST_F(FindTest, TheDialogsEndWaitsForItsRun)
{
    lxNode* folder = add(user, "Folder");
    add_on_load(folder, {"Order one"});
    auto dialog = std::make_unique<SearchDialog>();
    type(*dialog, "order");
    dialog->OnFind();
    ASSERT_TRUE(dialog->is_running());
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
    EXPECT_EQ(dialog.get_search_box()->count(), 2);
}

TEST_F(FindTest, ALookInEntryGoneFromTheTreeIsRemoved)
{
    lxNode* sales = add(user, "Sales");
    add(sales, "Order");
    SearchDialog dialog;
    dialog.set_look_in(sales);
    user->destroy_node(sales);
    type(dialog, "order");
    dialog.OnFind();
    EXPECT_FALSE(dialog.is_running());
    ASSERT_EQ(prompts.texts.size(), 1U);
    EXPECT_NE(prompts.texts[0].find("currently not visible in the Navigation pane"),
              std::string::npos);
    ASSERT_EQ(dialog.get_look_in_box()->count(), 1);
    EXPECT_EQ(dialog.get_look_in(), user);
}

TEST_F(FindTest, TheTreePathLeavesOutTheTopAndTheNode)
{
    lxNode* a = add(user, "A");
    lxNode* b = add(a, "B");
    lxNode* c = add(b, "C");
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
    dialog.OnResultColumnClick(1);
    EXPECT_EQ(column(dialog.get_results(), 1),
              (std::vector<std::string>{"b order", "C order", "A order"}));
    dialog.OnResultColumnClick(1);
    EXPECT_EQ(column(dialog.get_results(), 1),
              (std::vector<std::string>{"A order", "C order", "b order"}));
    dialog.OnResultColumnClick(2);
    EXPECT_EQ(column(dialog.get_results(), 2),
              (std::vector<std::string>{"User", "User", "User\\b order"}));
}

} // namespace

namespace {

TEST_F(FindTest, EnterInTheTextBoxFindsAndHelpShowsTopic23)
{
    add(user, "Order");
    SearchDialog dialog;
    type(dialog, "order");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog.get_search_box()->lineEdit(), &enter);
    EXPECT_TRUE(dialog.is_running());
    finish(dialog);
    EXPECT_EQ(column(dialog.get_results(), 1), std::vector<std::string>{"Order"});
    // Only the first search lists the text; Enter did not add it a second time.
    EXPECT_EQ(dialog.get_search_box()->count(), 1);

    int topic = 0;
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
    find(dialog);
    EXPECT_TRUE(dialog.get_new_search_button()->isDefault());
    type(dialog, "ord");
    EXPECT_TRUE(dialog.get_find_button()->isDefault());
    EXPECT_EQ(text_of(dialog.get_find_button()), "&Find");
}

} // namespace
