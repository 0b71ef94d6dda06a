#include "PaneTestKit.h"

#include <shell/CommandIds.h>

#include <model/nodes/lxNode.h>
#include <model/nodes/lxTree.h>
#include <panes/lxTreeCtrl.h>

#include <model/core/CoreObject.h>
#include <model/places/lxPlace.h>
#include <model/text/lxFileName.h>
#include <shell/lxImage.h>

#include <kesto/TaggedElementReceiver.h>
#include <kesto/TaggedFileReader.h>
#include <kesto/sElementFactory.h>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

using namespace pane_test;

namespace {

// The items of the control as labels, children in brackets.
std::string shape(QTreeWidgetItem* parent)
{
    std::string out;
    for (int i = 0; i < parent->childCount(); ++i) {
        QTreeWidgetItem* item = parent->child(i);
        out += (out.empty() ? "" : " ") + item->text(0).toStdString();
        if (item->childCount())
            out += "[" + shape(item) + "]";
    }
    return out;
}

class Roles : public CoreObject
{
public:
    void show_roles() override { ++roles_shown; }
    int roles_shown = 0;
};

// Objects: container > process P (with a sub-process Q); nodes for both, shown in a control that
// sits in a child frame.
class ShownWorkTree : public ::testing::Test
{
protected:
    ShownWorkTree()
    {
        process->set_type(types::process);
        set(process, keys::activation_event_type, "view_process");
        set(process, keys::description, "Order to cash");
        set(process, keys::id, "P");
        EXPECT_EQ(container.insert(process), 0);
        sub->set_type(types::process);
        set(sub, keys::id, "Q");
        EXPECT_EQ(process->insert(sub), 0);

        p_node = node(tree.get_root(), "Order to cash", process);
        q_node = node(p_node, "Billing", sub);
        ctrl->set_tree(&tree);
    }

    lxNode* node(sElement* parent, const char* label, CoreObject* object)
    {
        auto* n = new lxNode();
        n->set_type(types::process_node);
        n->set_text(label);
        n->set_core_object(object);
        EXPECT_EQ(parent->insert(n), 0);
        return n;
    }

    CoreObject container;
    Roles* process = new Roles();
    CoreObject* sub = new CoreObject();
    lxTree tree;
    Frame frame;
    lxTreeCtrl* ctrl = new lxTreeCtrl(&frame);
    lxNode* p_node;
    lxNode* q_node;
};

TEST_F(ShownWorkTree, ShowsTheVisibleNodesAsItems)
{
    EXPECT_EQ(shape(ctrl->invisibleRootItem()), "Order to cash[Billing]");
    cTreeNode::set_visible(q_node, false);
    EXPECT_EQ(shape(ctrl->invisibleRootItem()), "Order to cash");
    cTreeNode::set_visible(q_node, true);
    EXPECT_EQ(ctrl->topLevelItem(0)->child(0)->text(0).toStdString(), "Billing");
    EXPECT_EQ(ctrl->node_of(ctrl->topLevelItem(0)), p_node);
}

TEST_F(ShownWorkTree, ChangedNodesAreRewrittenOnUpdate)
{
    q_node->set_text("Invoicing");
    q_node->set_bold(true);
    q_node->set_changed();
    q_node->update(0);
    QTreeWidgetItem* item = ctrl->topLevelItem(0)->child(0);
    EXPECT_EQ(item->text(0).toStdString(), "Invoicing");
    EXPECT_TRUE(item->font(0).bold());
}

TEST_F(ShownWorkTree, SelectingAnItemMakesItsNodeTheTreesSelection)
{
    ctrl->setCurrentItem(ctrl->topLevelItem(0)->child(0));
    EXPECT_EQ(tree.get_selected_node(), q_node);
    EXPECT_EQ(ctrl->get_selected_node(), q_node);
    q_node->select();
    p_node->show();
    // The change the node made acts once the selection timer has run.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !ctrl->selection_pending(); }, 10000));
    EXPECT_EQ(tree.get_selected_node(), p_node);
}

TEST_F(ShownWorkTree, CommandsActOnTheSelectedNode)
{
    ActiveDocument active(6);
    tree.select_node(p_node);
    p_node->expand(); // opening an expanded node only activates it
    EventLog log;

    ctrl->OnOpenTreeItem();
    ctrl->OnRoles();
    EXPECT_TRUE(ctrl->OnCommand(command_id::CreateShortcut));

    ASSERT_EQ(log.types(), (std::vector<std::string>{"view_process", "create_shortcut_event"}));
    EXPECT_EQ(log.events[0].publisher, static_cast<sPublisher*>(p_node));
    EXPECT_EQ(process->roles_shown, 1);
    const sElement* shortcut = log.events[1].copy.get();
    EXPECT_EQ(log.events[1].publisher, static_cast<sPublisher*>(ctrl));
    EXPECT_EQ(text(shortcut, keys::stamp), "6");
    ASSERT_EQ(shortcut->get_n_members(), 1);
    const sElement* target = shortcut->get_member(0);
    EXPECT_TRUE(target->get_type() == types::view_process);
    EXPECT_EQ(text(target, keys::description), "Order to cash");
    EXPECT_NE(target->get_member(types::context), nullptr);
}

TEST_F(ShownWorkTree, WithoutASelectionOrAnObjectCommandsDoNothing)
{
    EventLog log;
    ctrl->OnOpenTreeItem();
    ctrl->OnProperties();
    ctrl->OnCreateShortcut();
    auto* plain = new lxNode();
    ASSERT_EQ(tree.get_root()->insert(plain), 0);
    tree.select_node(plain);
    ctrl->OnCreateShortcut();
    ctrl->OnRoles();
    EXPECT_TRUE(log.events.empty());
    EXPECT_FALSE(ctrl->OnCommand(4711));
}

TEST_F(ShownWorkTree, ContextMenuHidesTheNavigationPane)
{
    MenuAnswer answer;
    answer.answer = command_id::HideNavigationPane;
    ctrl->resize(200, 200);
    frame.show();
    // Empty space below the items.
    const QPoint empty(5, ctrl->visualItemRect(ctrl->topLevelItem(0)).bottom() + 40);
    QTest::mouseClick(ctrl->viewport(), Qt::RightButton, Qt::NoModifier, empty);
    ASSERT_EQ(answer.shown.size(), 1u);
    EXPECT_NE(answer.shown[0].find("&Hide Navigation Pane=39142"), std::string::npos);
    EXPECT_EQ(frame.toggled, std::vector<Pane>{Pane::navigation});

    answer.answer = 0;
    QTest::mouseClick(ctrl->viewport(), Qt::RightButton, Qt::NoModifier, empty);
    EXPECT_EQ(frame.toggled, std::vector<Pane>{Pane::navigation});
}

TEST_F(ShownWorkTree, DoubleClickMarksTheNode)
{
    ctrl->resize(200, 200);
    frame.show();
    ctrl->expandAll();
    const QRect at = ctrl->label_rect(ctrl->topLevelItem(0)->child(0));
    ASSERT_TRUE(at.isValid());
    // The first click of a double click selects the item the double click then acts on.
    QTest::mouseClick(ctrl->viewport(), Qt::LeftButton, Qt::NoModifier, at.center());
    QTest::mouseDClick(ctrl->viewport(), Qt::LeftButton, Qt::NoModifier, at.center());
    EXPECT_TRUE(q_node->was_double_clicked());
    EXPECT_FALSE(p_node->was_double_clicked());
}

TEST(lxTreeCtrlTest, ImagesAreLoadedOncePerFileName)
{
    lxTreeCtrl ctrl;
    const int first = ctrl.get_image_index("/no/such/a.bmp");
    EXPECT_GE(first, 0);
    EXPECT_EQ(ctrl.get_image_index("/no/such/b.bmp"), first + 1);
    EXPECT_EQ(ctrl.get_image_index("/no/such/a.bmp"), first);
}

TEST(lxTreeCtrlTest, ADyingControlLeavesItsTree)
{
    lxTree tree;
    auto* node = new lxNode();
    node->set_text("n");
    ASSERT_EQ(tree.get_root()->insert(node), 0);
    {
        lxTreeCtrl ctrl;
        ctrl.set_tree(&tree);
        EXPECT_NE(node->get_item(), nullptr);
    }
    EXPECT_EQ(tree.get_control(), nullptr);
    EXPECT_EQ(node->get_item(), nullptr);
}

TEST(lxTreeCtrlTest, ADyingTreeLeavesItsControl)
{
    lxTreeCtrl ctrl;
    {
        lxTree tree;
        auto* node = new lxNode();
        ASSERT_EQ(tree.get_root()->insert(node), 0);
        ctrl.set_tree(&tree);
        EXPECT_EQ(ctrl.topLevelItemCount(), 1);
    }
    EXPECT_EQ(ctrl.get_tree(), nullptr);
    EXPECT_EQ(ctrl.topLevelItemCount(), 0);
}

// The "bitmap" names the metamodel gives its node definitions, at any depth.
void node_bitmaps(const sElement* element, std::set<std::string>& names)
{
    for (int i = 0; i < element->get_n_members(); ++i) {
        const sElement* definition = element->get_member(i);
        const std::string type = static_cast<const char*>(definition->get_type());
        const std::string bitmap = definition->get_value(keys::bitmap).get_string();
        if (type.size() > 5 && type.compare(type.size() - 5, 5, "_node") == 0 && !bitmap.empty())
            names.insert(bitmap);
        node_bitmaps(definition, names);
    }
}

TEST(lxTreeCtrlTest, EveryNodeKindShowsABitmapOfItsOwn)
{
    sElement metamodel;
    sElementFactory factory;
    TaggedElementReceiver receiver(&factory, &metamodel, &metamodel, 0, nullptr);
    TaggedFileReader reader(&receiver);
    ASSERT_EQ(reader.read(LINDRAL_METAMODEL_FILE), TaggedDataReceiver::read_done);
    std::set<std::string> names;
    node_bitmaps(&metamodel, names);
    ASSERT_GE(names.size(), 10u);

    lxTreeCtrl ctrl;
    lxTree tree;
    ctrl.set_tree(&tree);
    std::set<std::string> paths;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        auto* node = new lxNode();
        set(node, keys::bitmap, name.c_str());
        ASSERT_EQ(tree.get_root()->insert(node), 0);
        tree.sync(0);
        const std::string path = node->get_image(0);
        lxFileName file(name.c_str(), "bitmap", 1);
        EXPECT_EQ(std::filesystem::path(path),
                  std::filesystem::path(lxPlace(file.get_path(), "bitmap").get_path()));
        lxImage image;
        ASSERT_TRUE(image.LoadBitmapFile(path));
        EXPECT_EQ(image.GetWidth(), 16);
        EXPECT_EQ(image.GetHeight(), 16);
        paths.insert(path);
        // The light grey around the drawing is the transparent colour.
        QTreeWidgetItem* item = ctrl.item_of(node->get_id());
        ASSERT_NE(item, nullptr);
        const QImage shown = item->icon(0).pixmap(16, 16).toImage();
        EXPECT_EQ(qAlpha(shown.pixel(0, 0)), 0);
        int opaque = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                opaque += qAlpha(shown.pixel(x, y)) != 0;
        EXPECT_GT(opaque, 16);
        // Folders show themselves open while expanded; the others keep their one image.
        const bool folder = name == "erp_folder" || name == "pxb_folder";
        EXPECT_EQ(std::filesystem::path(node->get_image(1)).filename().string(),
                  name + (folder ? "x16.bmp" : "16.bmp"));
    }
    EXPECT_EQ(paths.size(), names.size());
}

} // namespace
