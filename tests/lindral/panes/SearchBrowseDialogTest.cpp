/*
 * Tests a dialog in which the user picks a node from a browsable copy of the work tree. The
 * fixture builds a work tree whose nodes carry objects that can make their children late, and
 * marks chosen nodes as expanded. The copy is checked right after the dialog is constructed, so
 * loading, expanding and selecting in the work tree come before that. The checks read the copy
 * through its tree widget, written out as one string, and the outcome through the dialog's chosen
 * node.
 */
#include "PaneTestKit.h"

#include <model/nodes/lxNode.h>
#include <model/nodes/lxTree.h>
#include <panes/SearchBrowseDialog.h>

#include <model/core/CoreObject.h>
#include <model/core/DocumentCore.h>

#include <support/SearchDocumentCore.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace pane_test;

namespace {

// The items below an item as labels, children in brackets.
std::string shape(QTreeWidgetItem* parent)
{
    // Recursion writes a nested level in brackets right after its parent: User with the children A
    // and B gives "User[A B]". The parent passed in is not written itself, and one without
    // children gives an empty string.
    std::string out;
    for (int i = 0; i < parent->childCount(); ++i) {
        QTreeWidgetItem* item = parent->child(i);
        // GCC 12 warns falsely here (its bug 105651): std::string's operator+ on a literal, once
        // inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
        out += (out.empty() ? "" : " ") + item->text(0).toStdString();
#pragma GCC diagnostic pop
        // GCC 12 warns falsely here (its bug 105651): std::string's operator+ on a literal, once
        // inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
        if (item->childCount())
            out += "[" + shape(item) + "]";
#pragma GCC diagnostic pop
    }
    return out;
}

// Searches depth first and returns the first match, so a label looked up in a test should occur
// once in the tree. The parent passed in is not compared.
QTreeWidgetItem* find_item(QTreeWidgetItem* parent, const std::string& label)
{
    for (int i = 0; i < parent->childCount(); ++i) {
        QTreeWidgetItem* item = parent->child(i);
        if (item->text(0).toStdString() == label)
            return item;
        if (QTreeWidgetItem* found = find_item(item, label))
            return found;
    }
    return nullptr;
}

// An object that, when it first loads, makes its children and their nodes, as the node
// synchroniser does for the back end's objects.
class LoadingObject : public CoreObject
{
public:
    int expand() override
    {
        ++expands;
        if (!loaded && on_load)
            on_load();
        // The hook has run by now, so children it inserted are already there when the members are
        // counted below.
        CoreObject::expand();
        return get_n_members();
    }
    int expands = 0;
    std::function<void()> on_load;
};

class LookInTest : public ::testing::Test
{
protected:
    lxNode* add(sElement* parent, const char* label, const sType& type = types::process_node)
    {
        auto* object = new LoadingObject();
        set(object, keys::description, label);
        // The object tree mirrors the node tree: the new object goes under the parent node's
        // object, or into the container when the parent has none.
        if (auto* parent_node = dynamic_cast<lxNode*>(parent))
            EXPECT_EQ(parent_node->get_core_object() ? static_cast<CoreObject*>(
                                                           parent_node->get_core_object())
                                                           ->insert(object)
                                                     : container.insert(object),
                      0);
        else
            EXPECT_EQ(container.insert(object), 0);
        auto* node = new lxNode();
        node->set_type(type);
        node->set_text(label);
        node->set_core_object(object);
        if (auto* parent_node = dynamic_cast<cTreeNode*>(parent))
            parent_node->insert_node(node);
        else
            EXPECT_EQ(parent->insert(node), 0);
        return node;
    }
    static LoadingObject* object(lxNode* node)
    {
        // The cast is unchecked. It holds for nodes made by add, which gives them a LoadingObject.
        return static_cast<LoadingObject*>(node->get_core_object());
    }
    // Children made as the node's object first loads.
    void add_on_load(lxNode* node, std::vector<const char*> labels)
    {
        // The labels are captured by value because the hook runs long after this call has
        // returned. The characters they point to must live as long, as string literals do.
        object(node)->on_load = [this, node, labels] {
            for (const char* label : labels)
                add(node, label);
        };
    }
    static void loaded(lxNode* node)
    {
        // Expanding the object first runs its hook, so late children exist before the node is
        // marked as expanded.
        static_cast<void>(object(node)->expand());
        node->set_expanded_state(true);
        node->set_was_expanded(true);
    }

    // The order of these members matters: core takes the tree's address, and the initialiser of
    // user calls add, which needs both container and tree to exist.
    CoreObject container;
    lxTree tree;
    SearchDocumentCore core{&tree};
    lxNode* user = add(tree.get_root(), "User", types::user_node);
};

TEST_F(LookInTest, ShowsExactlyTheExpandedPartWithTheSelectionSelected)
{
    lxNode* a = add(user, "A");
    lxNode* a1 = add(a, "A1");
    // This child and B1 below exist in the work tree but must not appear in the copy, since A1 and
    // B are never marked as expanded.
    add(a1, "A1 child");
    add(a, "A2");
    lxNode* b = add(user, "B");
    add(b, "B1");
    loaded(user);
    loaded(a);
    tree.select_node(a1);

    SearchBrowseDialog dialog;
    BrowseTreeCtrl* browse = dialog.get_tree();
    EXPECT_EQ(shape(browse->invisibleRootItem()), "User[A[A1 A2] B]");
    ASSERT_NE(browse->currentItem(), nullptr);
    EXPECT_EQ(browse->currentItem()->text(0).toStdString(), "A1");
    EXPECT_TRUE(find_item(browse->invisibleRootItem(), "A")->isExpanded());
    // Never expanded: a button, though no child is shown yet.
    EXPECT_EQ(find_item(browse->invisibleRootItem(), "B")->childIndicatorPolicy(),
              QTreeWidgetItem::ShowIndicator);
    EXPECT_FALSE(find_item(browse->invisibleRootItem(), "B")->isExpanded());

    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The choice is the work tree's own node, not a copy, and the selection taken over at the
    // start is enough to make one.
    EXPECT_EQ(dialog.get_chosen_node(), a1);
}

TEST_F(LookInTest, ExpandingLoadsTheChildrenAndLeavesTheWorkTreeCollapsed)
{
    lxNode* folder = add(user, "Folder");
    add_on_load(folder, {"One", "Two"});
    // Only User is loaded, so One and Two do not exist until the item in the dialog is expanded.
    loaded(user);
    SearchBrowseDialog dialog;
    BrowseTreeCtrl* browse = dialog.get_tree();
    QTreeWidgetItem* item = find_item(browse->invisibleRootItem(), "Folder");
    ASSERT_NE(item, nullptr);
    item->setExpanded(true);
    EXPECT_EQ(shape(browse->invisibleRootItem()), "User[Folder[One Two]]");
    EXPECT_FALSE(folder->is_expanded());

    // Shown already: expanding again inserts nothing.
    item->setExpanded(false);
    item->setExpanded(true);
    EXPECT_EQ(shape(browse->invisibleRootItem()), "User[Folder[One Two]]");
}

TEST_F(LookInTest, ExpandingAnItemWithoutChildrenRemovesItsButton)
{
    add(user, "Empty");
    loaded(user);
    SearchBrowseDialog dialog;
    QTreeWidgetItem* item = find_item(dialog.get_tree()->invisibleRootItem(), "Empty");
    ASSERT_NE(item, nullptr);
    // Whether the node has children is not known before its first expansion, so the button is
    // offered until then.
    EXPECT_EQ(item->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    item->setExpanded(true);
    EXPECT_EQ(item->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
    EXPECT_EQ(item->childCount(), 0);
}

TEST_F(LookInTest, ChildrenOtherThanTheObjectsAreNotShownTwice)
{
    // The work tree shows a temporary node beside the node of the object's one real child.
    lxNode* process = add(user, "Process");
    lxNode* help = add(process, "Help");
    set(help->get_core_object(), sKey("temporary_created_coreobject"), 1L);
    add(process, "Step");
    loaded(user);
    loaded(process);
    SearchBrowseDialog dialog;
    BrowseTreeCtrl* browse = dialog.get_tree();
    QTreeWidgetItem* item = find_item(browse->invisibleRootItem(), "Process");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(shape(browse->invisibleRootItem()), "User[Process[Help Step]]");
    // The item is expanded already, and expanding it again would do nothing, so it is collapsed
    // first to make the second expansion count.
    item->setExpanded(false);
    item->setExpanded(true);
    EXPECT_EQ(shape(browse->invisibleRootItem()), "User[Process[Help Step]]");
}

TEST_F(LookInTest, OkWithoutACurrentItemChoosesNothing)
{
    SearchBrowseDialog dialog;
    // Takes away any item that is current from the start, so that accept has nothing to choose.
    dialog.get_tree()->setCurrentItem(nullptr);
    dialog.accept();
    EXPECT_EQ(dialog.get_chosen_node(), nullptr);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

} // namespace
