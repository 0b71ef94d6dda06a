#include "TreeControlRecorder.h"

#include <model/nodes/cTree.h>
#include <model/nodes/lxNode.h>
#include <model/nodes/lxSearchCriteria.h>
#include <model/nodes/lxSearchState.h>
#include <model/nodes/sStringFinder.h>

#include <model/bus/Vocabulary.h>
#include <model/core/CoreObject.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct MatchCase
{
    const char* text;
    const char* candidate;
    bool match_case;
    bool whole_word;
    bool expected;
};

TEST(SearchCriteriaTest, MatchesByCaseAndWholeWord)
{
    const MatchCase cases[] = {
        {"abc", "XABCX", false, false, true},
        {"abc", "XABCX", true, false, false},
        {"ABC", "XABCX", true, false, true},
        {"abc", "xyz", false, false, false},
        {"AB", "AB", false, true, true},
        {"AB", "AB CD", false, true, true},
        {"AB", "CD AB", false, true, true},
        {"AB", "X AB Y", false, true, true},
        {"AB", "ABX AB", false, true, true},
        {"AB", "ABX AB ABY", false, true, true},
        {"AB", "XAB AB", false, true, true},
        {"AB", "ABC", false, true, false},
        {"AB", "X ABC", false, true, false},
        {"AB", "XAB", false, true, false},
        {"AB", "ABAB", false, true, false},
        {"AB", "AB\tCD", false, true, false}, // only the blank separates words
        {"ab", "x AB y", false, true, true},
        {"ab", "x AB y", true, true, false},
        // Folding is ASCII only: the bytes of other letters compare as they are.
        {"\xc3\xa4", "\xc3\x84", false, false, false},
        {"\xc3\xa4rger", "\xc3\xa4RGER", false, false, true},
        // A start that only nearly matches is passed over, and the match behind it is found.
        {"aab", "xAAAB", false, false, true},
        {"aab", "AB AAB", false, true, true},
        {"abcd", "abc", false, false, false},
        // A text that starts with a byte without case is looked for as it is, with or without
        // case; what follows it still folds.
        {"7 ab", "Order 7 AB", false, false, true},
        {"7 ab", "Order 7 AC, 7 AB", false, false, true},
        {"7 ab", "Order 7 AC", false, false, false},
        {"7 ab", "Order 7 AB", true, false, false},
        {"-x", "a-b -X", false, true, true},
        // Texts longer than any short pattern compare the same way.
        {"maintain sales orders of the northern region, the warehouse and the shop",
         "Menu: Maintain Sales Orders of the Northern Region, the Warehouse and the Shop",
         false, false, true},
        {"maintain sales orders of the northern region, the warehouse and the shop",
         "Maintain Sales Orders of the Northern Region, the Warehouse and the Shop",
         true, false, false},
        {"maintain sales orders of the northern region, the warehouse and the shops",
         "Menu: Maintain Sales Orders of the Northern Region, the Warehouse and the Shop",
         false, false, false},
    };
    for (const MatchCase& c : cases) {
        SearchCriteria criteria;
        criteria.text = c.text;
        criteria.match_case = c.match_case;
        criteria.whole_word = c.whole_word;
        EXPECT_EQ(criteria.matches(c.candidate), c.expected)
            << "'" << c.text << "' in '" << c.candidate << "' case " << c.match_case << " word "
            << c.whole_word;
    }
}

TEST(SearchCriteriaTest, ANewRecordSearchesByDescriptionEverywhereAndEmpty)
{
    lxSearchCriteria criteria;
    EXPECT_TRUE(criteria.text.is_empty());
    EXPECT_FALSE(criteria.match_case);
    EXPECT_FALSE(criteria.whole_word);
    EXPECT_TRUE(criteria.by_description);
    EXPECT_EQ(criteria.look_in, nullptr);
}

// An object whose children are created as nodes when it loads, as the node synchroniser does
// for the back end's objects.
class LazyObject : public CoreObject
{
public:
    int expand() override
    {
        ++expands;
        if (!loaded && on_load)
            on_load();
        return CoreObject::expand();
    }
    int expands = 0;
    std::function<void()> on_load;
};

class TreeSearchTest : public ::testing::Test
{
protected:
    void TearDown() override { search_stop_requested = false; }

    // A node bound to an object of its own; its children come when the object loads.
    lxNode* add(sElement* parent, const char* description, const char* code = "")
    {
        auto object = std::make_unique<LazyObject>();
        static_cast<void>(object->set_value(keys::description, description));
        auto* node = new lxNode();
        node->set_type(types::lx_node);
        node->set_core_object(object.get());
        static_cast<void>(node->set_value(keys::description, description));
        static_cast<void>(node->set_value(sKey("activity_code"), code));
        node->sync_in();
        if (auto* tree_node = dynamic_cast<cTreeNode*>(parent))
            tree_node->insert_node(node);
        else
            EXPECT_EQ(parent->insert(node), 0);
        objects.push_back(std::move(object));
        return node;
    }
    // The children are added when the node's object loads.
    void add_later(lxNode* parent, std::vector<const char*> descriptions)
    {
        object(parent)->on_load = [this, parent, descriptions] {
            for (const char* description : descriptions)
                add(parent, description);
        };
    }
    static LazyObject* object(lxNode* node)
    {
        return static_cast<LazyObject*>(node->get_core_object());
    }
    static void filter(lxNode* node)
    {
        static_cast<void>(node->get_core_object()->set_value(keys::filtered, 1L));
    }
    std::string found(lxNode* node) { return node ? node->get_text() : "null"; }
    bool set_up(const char* text)
    {
        criteria.text = text;
        criteria.look_in = look_in;
        return state.setup(&criteria);
    }
    std::vector<std::string> collect()
    {
        sPtrArray<sElement> array;
        state.collect_all(&array);
        std::vector<std::string> texts;
        for (int i = 0; i < array.get_count(); ++i)
            texts.push_back(dynamic_cast<lxNode*>(array.get_at(i))->get_text());
        return texts;
    }

    std::vector<std::unique_ptr<LazyObject>> objects; // outlive the nodes
    TreeControlRecorder control;                       // outlives the tree
    cTree tree;
    lxNode* look_in = add(tree.get_root(), "Work");
    lxSearchCriteria criteria;
    lxSearchState state;
};

TEST_F(TreeSearchTest, FindNextGivesEachMatchOnceThenNothing)
{
    lxNode* a = add(look_in, "Order one");
    add(a, "Invoice");
    add(look_in, "Order two");
    add(look_in, "Order three");
    ASSERT_TRUE(set_up("order"));
    // The third is left for Collect all.
    EXPECT_EQ(found(state.next_node()), "Order one");
    EXPECT_EQ(found(state.next_node()), "Order two");
    EXPECT_EQ(collect(), (std::vector<std::string>{"Order three"}));
    EXPECT_EQ(state.get_ordinal(), 3);
    EXPECT_EQ(found(state.next_node()), "Order three");
    EXPECT_EQ(found(state.next_node()), "null");
    EXPECT_EQ(found(state.next_node()), "null");
    EXPECT_TRUE(collect().empty());
}

TEST_F(TreeSearchTest, TwoMatchesThenNullTwiceAndCollectAllFromTheStart)
{
    add(look_in, "Order one");
    add(look_in, "Payment");
    add(look_in, "Order two");
    ASSERT_TRUE(set_up("Order"));
    EXPECT_EQ(collect(), (std::vector<std::string>{"Order one", "Order two"}));
    EXPECT_EQ(found(state.next_node()), "Order one");
    EXPECT_EQ(found(state.next_node()), "Order two");
    EXPECT_EQ(found(state.next_node()), "null");
    EXPECT_EQ(found(state.next_node()), "null");
}

TEST_F(TreeSearchTest, AMatchingLookInNodeIsFoundFirstAndNeverCollected)
{
    add(look_in, "Work order");
    ASSERT_TRUE(set_up("work"));
    EXPECT_EQ(collect(), (std::vector<std::string>{"Work order"}));
    EXPECT_EQ(found(state.next_node()), "Work");
    EXPECT_EQ(found(state.next_node()), "Work order");
}

TEST_F(TreeSearchTest, FilteredMatchesAreNeverReportedAndUseNoOrdinal)
{
    filter(add(look_in, "Order hidden"));
    add(look_in, "Order one");
    lxNode* zero = add(look_in, "Order zero");
    static_cast<void>(zero->get_core_object()->set_value(keys::filtered, "0"));
    ASSERT_TRUE(set_up("order"));
    EXPECT_EQ(collect(), (std::vector<std::string>{"Order one", "Order zero"}));
    EXPECT_EQ(found(state.next_node()), "Order one");
    EXPECT_EQ(collect(), (std::vector<std::string>{"Order zero"}));
    EXPECT_EQ(found(state.next_node()), "Order zero");
    EXPECT_EQ(found(state.next_node()), "null");
}

TEST_F(TreeSearchTest, FindNextLoadsThePassedNodesSoTheirChildrenAreWalked)
{
    lxNode* folder = add(look_in, "Folder");
    add_later(folder, {"Loaded order"});
    lxNode* after = add(look_in, "Order after");
    ASSERT_TRUE(set_up("order"));
    EXPECT_EQ(found(state.next_node()), "Loaded order");
    EXPECT_EQ(object(folder)->expands, 1);
    EXPECT_EQ(object(look_in)->expands, 1);
    // The node returned is not loaded.
    EXPECT_EQ(found(state.next_node()), "Order after");
    EXPECT_EQ(object(after)->expands, 0);
}

TEST_F(TreeSearchTest, CollectAllLoadsBeforeTestingButNeverEndNodesOrHiddenOnes)
{
    lxNode* folder = add(look_in, "Order folder");
    add_later(folder, {"Order inside"});
    lxNode* end = add(look_in, "Order end");
    static_cast<void>(end->set_value(keys::is_end_node, "1"));
    add_later(end, {"Order below the end"});
    lxNode* hidden = add(look_in, "Hidden");
    add_later(hidden, {"Order below the hidden"});
    hidden->set_visible(false);
    ASSERT_TRUE(set_up("order"));
    EXPECT_EQ(collect(), (std::vector<std::string>{"Order folder", "Order inside", "Order end"}));
    EXPECT_EQ(object(folder)->expands, 1);
    EXPECT_EQ(object(end)->expands, 0);
    EXPECT_EQ(object(hidden)->expands, 0);
    // Collect all does not test the look-in node, nor load it.
    EXPECT_EQ(object(look_in)->expands, 0);
}

TEST_F(TreeSearchTest, CollectAllGoesInPreOrderThroughManySiblingsAndChildrenLoadedOnTheWay)
{
    // More siblings than the walk looks ahead over, some loading children as they are passed,
    // one of them at the end of its row, and a row that grows below a loaded one.
    std::vector<std::string> expected;
    for (int n = 1; n <= 12; ++n) {
        const std::string text = "Order " + std::to_string(n);
        lxNode* node = add(look_in, text.c_str());
        expected.push_back(text);
        if (n == 3 || n == 12) {
            add_later(node, {"Order inner a", "Payment", "Order inner b"});
            expected.insert(expected.end(), {"Order inner a", "Order inner b"});
        }
        if (n == 7) {
            lxNode* folder = add(node, "Folder");
            add_later(folder, {"Order deep"});
            expected.push_back("Order deep");
        }
        add(look_in, "Payment");
    }
    ASSERT_TRUE(set_up("order"));
    EXPECT_EQ(collect(), expected);
    std::vector<std::string> next;
    while (lxNode* node = state.next_node())
        next.push_back(node->get_text());
    EXPECT_EQ(next, expected);
}

TEST_F(TreeSearchTest, OnlyWorkTreeNodesMatchAndTheWalkGoesOnBelowOtherElements)
{
    // Matching texts on elements of other classes, between and above work-tree nodes.
    add(look_in, "Order one");
    auto* plain = new sElement(types::lx_node);
    static_cast<void>(plain->set_value(keys::description, "Order plain"));
    ASSERT_EQ(look_in->insert(plain), 0);
    add(plain, "Order below the plain");
    auto* bare = new cTreeNode(types::lx_node);
    static_cast<void>(bare->set_value(keys::description, "Order bare"));
    look_in->insert_node(bare);
    add(bare, "Order below the bare");
    add(look_in, "Order two");
    ASSERT_TRUE(set_up("order"));
    EXPECT_EQ(collect(), (std::vector<std::string>{"Order one", "Order below the plain",
                                                   "Order below the bare", "Order two"}));
    std::vector<std::string> next;
    while (lxNode* node = state.next_node())
        next.push_back(node->get_text());
    EXPECT_EQ(next, (std::vector<std::string>{"Order one", "Order below the plain",
                                              "Order below the bare", "Order two"}));
}

TEST_F(TreeSearchTest, SearchesTheSessionCodeWhenNotByDescription)
{
    add(look_in, "Order", "PAY01");
    add(look_in, "Payment", "ORD01");
    criteria.by_description = false;
    ASSERT_TRUE(set_up("ord"));
    EXPECT_EQ(found(state.next_node()), "Payment");
    EXPECT_EQ(found(state.next_node()), "null");
}

TEST_F(TreeSearchTest, SetupWithoutALookInNodeKeepsTheSearchAsItWas)
{
    add(look_in, "Order one");
    add(look_in, "Order two");
    ASSERT_TRUE(set_up("order"));
    EXPECT_EQ(found(state.next_node()), "Order one");
    lxSearchCriteria other;
    other.text = "order";
    EXPECT_FALSE(state.setup(&other));
    EXPECT_EQ(state.get_look_in(), look_in);
    EXPECT_EQ(state.get_ordinal(), 2);
    EXPECT_EQ(found(state.next_node()), "Order two");
    // A new setup starts from the first match again.
    ASSERT_TRUE(set_up("order"));
    EXPECT_EQ(found(state.next_node()), "Order one");
}

// Stop is pressed while the walk loads the named node.
void stop_while_loading(lxNode* node)
{
    auto* object = static_cast<LazyObject*>(node->get_core_object());
    auto previous = object->on_load;
    object->on_load = [previous] {
        if (previous)
            previous();
        search_stop_requested = true;
    };
}

TEST_F(TreeSearchTest, AStoppedFindKeepsTheMatchItWasLookingFor)
{
    tree.set_control(&control);
    tree.sync(0);
    lxNode* folder = add(look_in, "Folder");
    add(folder, "Order one");
    add(look_in, "Order two");
    // Stop is pressed while the UI thread does the next piece of work for the search.
    bool stop_next = false;
    ScopedService<SearchWorkRunner> runner(search_work_runner(),
                                           [&stop_next](const std::function<void()>& work) {
                                               work();
                                               if (stop_next)
                                                   search_stop_requested = true;
                                               stop_next = false;
                                           });
    ASSERT_TRUE(set_up("order"));

    // Stopped before any match: the next Find walks again and finds the first.
    stop_next = true;
    EXPECT_EQ(found(state.next_node()), "null");
    EXPECT_EQ(state.get_ordinal(), 1);
    search_stop_requested = false;
    EXPECT_EQ(found(state.next_node()), "Order one");

    // Stopped before the walk came past the match already listed: that one is not listed again.
    folder->set_changed();
    stop_next = true;
    EXPECT_EQ(found(state.next_node()), "null");
    EXPECT_EQ(state.get_ordinal(), 2);
    search_stop_requested = false;
    EXPECT_EQ(found(state.next_node()), "Order two");
    EXPECT_EQ(found(state.next_node()), "null");
}

TEST_F(TreeSearchTest, AStopEndsCollectAll)
{
    lxNode* folder = add(look_in, "Order folder");
    add_later(folder, {"Order inside"});
    add(look_in, "Order after");
    stop_while_loading(folder);
    ASSERT_TRUE(set_up("order"));
    // The node being tested when Stop came is still taken; nothing after it.
    EXPECT_EQ(collect(), (std::vector<std::string>{"Order folder"}));
}

TEST_F(TreeSearchTest, OnlyNodesToLoadOrWriteGoThroughTheRunner)
{
    tree.set_control(&control);
    tree.sync(0);
    lxNode* folder = add(look_in, "Folder");
    add_later(folder, {"Order inside"});
    add(look_in, "Other");
    int calls = 0;
    ScopedService<SearchWorkRunner> runner(search_work_runner(),
                                           [&calls](const std::function<void()>& work) {
                                               ++calls;
                                               work();
                                           });
    ASSERT_TRUE(set_up("order"));
    EXPECT_EQ(found(state.next_node()), "Order inside");
    EXPECT_EQ(calls, 2); // the look-in node and the folder
    // The returned node and the one after it are loaded now.
    EXPECT_EQ(found(state.next_node()), "null");
    EXPECT_EQ(calls, 4);
    // Everything is loaded and written: walking again costs no call.
    ASSERT_TRUE(set_up("order"));
    EXPECT_EQ(found(state.next_node()), "Order inside");
    EXPECT_EQ(collect(), std::vector<std::string>{});
    EXPECT_EQ(calls, 4);
    // The loaded child reached the control.
    EXPECT_NE(dynamic_cast<lxNode*>(folder->get_member(0))->get_item(), nullptr);
}

} // namespace
