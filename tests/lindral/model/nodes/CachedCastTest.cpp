// The remembered cast (and the tree node's, which uses it) gives what dynamic_cast gives, for every class of element a tree holds,
// met in turns, again and again, and for more classes than it remembers.

#include <model/nodes/CachedCast.h>
#include <model/nodes/cTreeNode.h>
#include <model/nodes/erpNode.h>
#include <model/nodes/lxFilter.h>
#include <model/nodes/lxNode.h>
#include <model/nodes/pxbNode.h>
#include <model/nodes/userNode.h>

#include <model/bus/sEvent.h>
#include <model/core/CoreObject.h>

#include <kesto/sElement.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// One object holding two elements: a node and, beside it, a core object.
class NodeAndObject : public lxNode, public CoreObject
{
};

struct Made
{
    std::string name;
    std::shared_ptr<void> owner;
    sElement* element; // the element the cast is given, inside owner
};

template <class T> Made make(const char* name)
{
    auto object = std::make_shared<T>();
    return {name, object, static_cast<sElement*>(object.get())};
}

std::vector<Made> every_class()
{
    std::vector<Made> made = {
        make<sElement>("sElement"),
        make<cTreeNode>("cTreeNode"),
        make<lxNode>("lxNode"),
        make<userNode>("userNode"),
        make<erpNode>("erpNode"),
        make<erpFolderNode>("erpFolderNode"),
        make<erpSessionNode>("erpSessionNode"),
        make<pxbNode>("pxbNode"),
        make<pxbTempNode>("pxbTempNode"),
        make<pxbURL>("pxbURL"),
        make<pxbHelp>("pxbHelp"),
        make<pxbProcess>("pxbProcess"),
        make<pxbApplication>("pxbApplication"),
        make<pxbManualActivity>("pxbManualActivity"),
        make<pxbFileBasedActivity>("pxbFileBasedActivity"),
        make<CoreObject>("CoreObject"),
        make<sEvent>("sEvent"),
    };
    auto filter = std::make_shared<lxFilter>(nullptr);
    made.push_back({"lxFilter", filter, filter.get()});
    auto both = std::make_shared<NodeAndObject>();
    made.push_back({"NodeAndObject as its node", both,
                    static_cast<sElement*>(static_cast<lxNode*>(both.get()))});
    made.push_back({"NodeAndObject as its object", both,
                    static_cast<sElement*>(static_cast<CoreObject*>(both.get()))});
    return made;
}

TEST(CachedCastTest, GivesWhatDynamicCastGivesForEveryClassInAnyOrder)
{
    const std::vector<Made> made = every_class();
    CachedCast<lxNode> as_node;
    CachedCast<cTreeNode> as_tree_node;
    CachedCast<CoreObject> as_object;
    CachedCast<sEvent> as_event;
    // In order, then back and forth between far places, so that the answers are both
    // remembered and forgotten; each several times.
    std::vector<std::size_t> order;
    for (int round = 0; round < 3; ++round) {
        for (std::size_t i = 0; i < made.size(); ++i)
            order.push_back(i);
        for (std::size_t i = 0; i < made.size(); ++i)
            order.push_back(i % 2 ? i : made.size() - 1 - i);
    }
    for (std::size_t i : order) {
        SCOPED_TRACE(made[i].name);
        sElement* element = made[i].element;
        EXPECT_EQ(as_node(element), dynamic_cast<lxNode*>(element));
        EXPECT_EQ(as_tree_node(element), dynamic_cast<cTreeNode*>(element));
        EXPECT_EQ(as_object(element), dynamic_cast<CoreObject*>(element));
        EXPECT_EQ(as_event(element), dynamic_cast<sEvent*>(element));
        EXPECT_EQ(cTreeNode::of(element), dynamic_cast<cTreeNode*>(element));
    }
}

TEST(CachedCastTest, ANullElementIsNoNode)
{
    CachedCast<lxNode> as_node;
    EXPECT_EQ(as_node(nullptr), nullptr);
    EXPECT_EQ(cTreeNode::of(nullptr), nullptr);
}

} // namespace
