/*
 * Checks how lxRefresher gets the top nodes of a record, which published events reach it and how
 * it re-expands a tree. Core installs itself as the document core and hands out its own nodes for
 * one record. CountingRefresher and ReexpandingRefresher derive from lxRefresher, the one to log
 * events by type name, the other to fill the expansion records by hand and call reexpand()
 * directly. The event test has to read the metamodel before it publishes, and the re-expansion
 * test registers a base type before it builds its nodes.
 */
#include "PaneTestKit.h"

#include <model/nodes/lxNode.h>
#include <model/nodes/lxRefresher.h>
#include <model/nodes/lxTree.h>

#include <model/core/DocumentCore.h>

#include <kesto/TaggedElementReceiver.h>
#include <kesto/TaggedFileReader.h>
#include <kesto/sElementFactory.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace pane_test;

namespace {

class Core : public DocumentCore
{
public:
    Core() { document_core().install(this); }
    OC_Document* find_document(CLindralDoc*) override { return nullptr; }
    void attach_tree(lxTree*) override {}
    // Null for a foreign record, here and in the two lookups below, so a refresher that asked with
    // the wrong record would end up without nodes and fail the test.
    sElement* get_user_node(OC_Document* r) override { return r == record ? &user : nullptr; }
    sElement* get_pxb_root(OC_Document* r) override { return r == record ? &pxb : nullptr; }
    sElement* get_erp_root(OC_Document* r) override { return r == record ? &erp : nullptr; }

    // An identity compared by address in the lookups above. This class does not read through it,
    // so no OC_Document has to be built.
    OC_Document* record = reinterpret_cast<OC_Document*>(0x40);
    lxNode user, pxb, erp;
};

TEST(lxRefresherTest, KeepsTheTopNodesOfTheRecordItIsAttachedTo)
{
    Core core;
    lxRefresher refresher(core.record);
    // Construction stores the record but fetches nothing; the top nodes are expected to stay null
    // until attach_document() asks the core for them.
    EXPECT_EQ(refresher.get_document(), core.record);
    EXPECT_EQ(refresher.get_user_node(), nullptr);
    refresher.attach_document(core.record);
    EXPECT_EQ(refresher.get_user_node(), &core.user);
    EXPECT_EQ(refresher.get_pxb_folder_node(), &core.pxb);
    EXPECT_EQ(refresher.get_erp_root_node(), &core.erp);
}

// Counts the refresh events it gets, so that the subscriptions can be seen.
class CountingRefresher : public lxRefresher
{
public:
    using lxRefresher::lxRefresher;
    // Does not call the base handling, so an event leaves its type name in `seen` and has no
    // further effect here.
    void process(sEvent& event) override
    {
        seen.push_back(static_cast<const char*>(event.getType()));
    }
    std::vector<std::string> seen;
};

TEST(lxRefresherTest, HearsEachRefreshKindOnceFromEveryPublisher)
{
    // The refresh kinds are based on "refresh_event" as the metamodel declares them.
    sElement metamodel;
    sElementFactory factory;
    TaggedElementReceiver receiver(&factory, &metamodel, &metamodel, 0, nullptr);
    TaggedFileReader reader(&receiver);
    ASSERT_EQ(reader.read(LINDRAL_METAMODEL_FILE), TaggedDataReceiver::read_done);

    // The refresher gets no record and is not told of `frame`, which is created after it: the
    // events must arrive through its subscriptions alone.
    CountingRefresher refresher(nullptr);
    sPublisher frame;
    for (const sType& type :
         {types::refresh_event, types::refresh_all_event, types::refresh_erp_event,
          types::refresh_pxb_event, types::refresh_just_opened_doc_event, types::refresh_wf_event,
          types::node_selected_event})
        frame.publish_event(type);
    // Seven events are published and six expected, as node_selected_event is not a refresh kind. A
    // kind delivered both under its own type and through its base refresh_event would show up
    // twice.
    EXPECT_EQ(refresher.seen,
              (std::vector<std::string>{"refresh_event", "refresh_all_event", "refresh_erp_event",
                                        "refresh_pxb_event", "refresh_just_opened_doc_event",
                                        "refresh_wf_event"}));
}

// A node that counts its expansions and may grow children while it expands, as a node whose
// object loads its children does.
class ExpandingNode : public lxNode
{
public:
    bool expand() override
    {
        // The callback runs before the base expansion, so the children it makes are in place by
        // then. std::exchange empties on_expand before the call, so a second expansion counts
        // again but does not make the children again.
        ++expansions;
        if (on_expand)
            std::exchange(on_expand, nullptr)();
        return lxNode::expand();
    }
    int expansions = 0;
    std::function<void()> on_expand;
};

// Re-expands from a node with the records and the selection path given: the refresher's own
// re-expansion, without a reload around it.
class ReexpandingRefresher : public lxRefresher
{
public:
    // Sets user_node directly, which makes attach_document() and an installed core unnecessary.
    ReexpandingRefresher(sElement* user) : lxRefresher(nullptr) { user_node = user; }
    // Each record: type, "id" and level.
    using Entry = std::tuple<sType, const char*, int>;
    void reexpand_with(sElement* from, std::vector<Entry> expanded, std::vector<Entry> selected)
    {
        auto record = [](const Entry& entry) {
            auto element = std::make_unique<sElement>(std::get<0>(entry));
            static_cast<void>(element->set_value(keys::id, sValue(std::get<1>(entry))));
            static_cast<void>(element->set_value(keys::level, sValue(std::get<2>(entry))));
            return element;
        };
        for (const Entry& entry : expanded)
            expanded_records.push_back(record(entry));
        for (const Entry& entry : selected)
            selection_path.push_back(record(entry));
        reexpand(from);
        // Both lists are emptied so that one refresher can run several rounds. The second round in
        // the test below passes no expanded records and relies on this.
        expanded_records.clear();
        selection_path.clear();
    }
};

TEST(lxRefresherTest, ReexpandingExpandsTheRecordedNodesByLevelIdAndExactTypeAndSelectsTheDeepest)
{
    // Makes erp_node the base of erp_folder_node. Without this the `same_id` node would be of an
    // unrelated type, and a match that wrongly accepted base types would go unnoticed.
    static_cast<void>(sElement::register_type(types::erp_folder_node, types::erp_node));
    lxTree tree;
    // A null parent makes the dynamic_cast yield null, so the node stays outside any tree and the
    // caller adds it, as is done for the user node.
    auto make = [](sElement* parent, const sType& type, const char* id) {
        auto* node = new ExpandingNode();
        node->set_type(type);
        static_cast<void>(node->set_value(keys::id, sValue(id)));
        if (auto* parent_node = dynamic_cast<cTreeNode*>(parent))
            parent_node->insert_node(node);
        return node;
    };
    ExpandingNode* user = make(nullptr, types::user_node, "U");
    tree.add_top_node(user);
    ExpandingNode* folder = make(user, types::erp_folder_node, "F");   // level 2
    ExpandingNode* same_id = make(user, types::erp_node, "F");         // base type, same id
    ExpandingNode* other = make(user, types::erp_folder_node, "G");    // not recorded
    ExpandingNode* deeper = make(folder, types::erp_folder_node, "G"); // level 3
    // A child that only the folder's expansion brings, itself recorded: the chain reopens.
    ExpandingNode* loaded = nullptr;
    // S comes into being at level 4 while G is expanding, so its record can match only if the
    // children are looked at after their parent has expanded.
    deeper->on_expand = [&] { loaded = make(deeper, types::erp_session_node, "S"); };
    ReexpandingRefresher refresher(user);
    refresher.reexpand_with(user,
                            {{types::user_node, "U", 1},
                             {types::erp_folder_node, "F", 2},
                             {types::erp_folder_node, "G", 3},
                             {types::erp_session_node, "S", 4},
                             // Level 2 carries no "G" folder of level 3: no match.
                             {types::erp_folder_node, "F", 3}},
                            {{sType("work_tree"), "", 0},
                             {types::user_node, "U", 1},
                             {types::erp_folder_node, "F", 2},
                             {types::erp_folder_node, "G", 3},
                             {types::erp_session_node, "S", 4}});
    // Four of the five records find a node: U, F, G and S at levels 1 to 4. `same_id` has the
    // recorded id and level but the base type; `other` has the recorded type and id but sits at
    // level 2, not 3.
    EXPECT_EQ(user->expansions, 1);
    EXPECT_EQ(folder->expansions, 1);
    EXPECT_EQ(same_id->expansions, 0);
    EXPECT_EQ(other->expansions, 0);
    EXPECT_EQ(deeper->expansions, 1);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->expansions, 1);
    EXPECT_EQ(tree.get_selected_node(), loaded);

    // A path that ends above a node the tree no longer has selects the deepest one still there.
    ExpandingNode* left = make(user, types::erp_folder_node, "L");
    // L is found at level 2 and nothing under it has the id "gone", so the selection stops at L.
    // With no expanded records, L is selected without being expanded.
    refresher.reexpand_with(user, {},
                            {{sType("work_tree"), "", 0},
                             {types::user_node, "U", 1},
                             {types::erp_folder_node, "L", 2},
                             {types::erp_folder_node, "gone", 3}});
    EXPECT_EQ(left->expansions, 0);
    EXPECT_EQ(tree.get_selected_node(), left);
}

} // namespace
