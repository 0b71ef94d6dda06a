// The pieces of the tests that run a document record's work tree against the back-end stand-in:
// the link host that connects to it, and a small mirror of the synchroniser that turns new
// objects into nodes (the real one lives with the process browser).
#pragma once

#include <backend/Tevo5Link.h>
#include <backend/lxLinkHost.h>
#include <model/bus/Vocabulary.h>
#include <model/bus/sEvent.h>
#include <model/bus/sSubscriber.h>
#include <model/core/CoreObject.h>
#include <model/core/ObjectContainer.h>
#include <model/core/RecursiveMetaLinker.h>
#include <document/OC_Document.h>
#include <document/ObjectCore.h>
#include <document/userObject.h>
#include <model/nodes/lxNode.h>
#include <model/nodes/lxNodeFactory.h>
#include <model/nodes/lxTree.h>

#include <gtest/gtest.h>

#include <string>

namespace work_tree_standin {

class Host : public lxLinkHost
{
public:
    bool connect_back_end() override { return link.connect("Tevo.Application") == 0; }
    TevoLink* get_tevo_link() override { return &link; }
    bool is_erp_menu_unavailable() const override { return false; }
    void set_erp_menu_unavailable(bool) override {}
    std::string get_user_startup() override { return {}; }
    Tevo5Link link;
};

inline lxNode* node_of_object(sElement* element, sAttributes* object)
{
    if (auto* node = dynamic_cast<lxNode*>(element); node && node->get_core_object() == object)
        return node;
    for (int i = 0; i < element->get_n_members(); ++i)
        if (lxNode* found = node_of_object(element->get_member(i), object))
            return found;
    return nullptr;
}

// Binds the objects and nodes as the synchroniser does: once the tree is loaded, its user node
// gets a user object in the record's container; when an object has loaded its children, each
// child without a node gets one of the class its "node_type" names, bound to it, linked and
// filled from it.
class NodeMirror : public sSubscriber
{
public:
    NodeMirror(lxTree* tree, OC_Document* record) : tree(tree), record(record)
    {
        subscribe(types::synchronize_core_event, nullptr);
        subscribe(types::synchronize_nodes_event, nullptr);
    }

    void process(sEvent& event) override
    {
        if (event.is_of_type(types::synchronize_core_event))
            bind_user_node();
        else
            mirror(dynamic_cast<CoreObject*>(event.getPublisher()));
    }

private:
    void bind_user_node()
    {
        auto* node = dynamic_cast<lxNode*>(tree->get_root()->get_member(types::user_node));
        if (!node || node->get_core_object())
            return;
        auto* user = new userObject();
        static_cast<void>(user->set_value(keys::id, node->get_value(keys::id)));
        static_cast<void>(user->set_value(keys::description, node->get_value(keys::description)));
        ASSERT_EQ(record->get_container()->insert(user), 0);
        RecursiveMetaLinker linker(ObjectCore::instance().get_metamodel());
        user->apply(linker);
        node->set_core_object(user);
    }

    void mirror(CoreObject* object)
    {
        lxNode* parent = object ? node_of_object(tree->get_root(), object) : nullptr;
        if (!parent)
            return;
        for (int i = 0; i < object->get_n_members(); ++i) {
            auto* child = dynamic_cast<CoreObject*>(object->get_member(i));
            if (!child || node_of_object(parent, child))
                continue;
            if (!child->get_post_fallback()) {
                RecursiveMetaLinker objects(nullptr);
                child->apply(objects);
            }
            const sValue& type = child->get_value(keys::node_type);
            if (type.is_empty())
                continue;
            lxNodeFactory factory;
            auto* node = dynamic_cast<lxNode*>(factory.create_element(sType(type.get_pointer())));
            if (!node)
                continue;
            node->set_core_object(child);
            node->copy_from_core_object();
            EXPECT_EQ(parent->insert(node), 0);
            RecursiveMetaLinker nodes(nullptr);
            node->apply(nodes);
            node->sync_in();
        }
    }

    lxTree* tree;        // not owned
    OC_Document* record; // not owned
};

} // namespace work_tree_standin
