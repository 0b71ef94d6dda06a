/*
 * Drives lxTreeCtrl, a Qt tree control that shows an lxTree, by commands, mouse, keys and node
 * changes, and checks the items, selection and events that follow. ShownWorkTree builds a process
 * with a sub-process, a node for each and a control in a frame; other tests build their own trees.
 * Nodes are inserted, set_tree() connects tree and control, and later changes must reach the
 * items. PropertiesCore feeds settings and top nodes to the properties tests. Helpers such as
 * shape() and sections() flatten a result into one string, so that a single comparison covers its
 * content and order.
 */
#include "PaneTestKit.h"

#include <shell/CommandIds.h>

#include <model/nodes/lxNode.h>
#include <model/nodes/cTreeNodeSyncer.h>
#include <model/nodes/lxTree.h>
#include <panes/lxTreeCtrl.h>

#include <model/core/CoreObject.h>
#include <model/core/DocumentCore.h>
#include <model/places/lxPlace.h>
#include <model/text/lxFileName.h>
#include <shell/lxImage.h>

#include <kesto/TaggedElementReceiver.h>
#include <kesto/TaggedFileReader.h>
#include <kesto/sElementFactory.h>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace pane_test;

namespace {

// The items of the control as labels, children in brackets.
std::string shape(QTreeWidgetItem* parent)
{
    // A space goes in once `out` holds text, and a leaf gets no brackets, so N with the children X
    // and Z gives "N[X Z]".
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

// Counts the calls of show_roles(), so the roles command can be checked by its effect on the
// object.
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
        // The activation event type and the description set here come back in the events that the
        // command tests expect. The sub-process gets neither, which lets a test tell an event of P
        // from one of Q.
        process->set_type(types::process);
        set(process, keys::activation_event_type, "view_process");
        set(process, keys::description, "Order to cash");
        set(process, keys::id, "P");
        EXPECT_EQ(container.insert(process), 0);
        sub->set_type(types::process);
        set(sub, keys::id, "Q");
        EXPECT_EQ(process->insert(sub), 0);

        // Both nodes are in place before set_tree(), so the control has to build its items from a
        // finished tree of two levels.
        p_node = node(tree.get_root(), "Order to cash", process);
        q_node = node(p_node, "Billing", sub);
        ctrl->set_tree(&tree);
    }

    // The node type is process_node whatever the object is. Tests that pass a folder or an ERP
    // object therefore vary the object's type alone.
    lxNode* node(sElement* parent, const char* label, CoreObject* object)
    {
        auto* n = new lxNode();
        n->set_type(types::process_node);
        n->set_text(label);
        n->set_core_object(object);
        EXPECT_EQ(parent->insert(n), 0);
        return n;
    }

    // Members are destroyed in reverse order: first the frame with the control in it, then the
    // tree, then the container. The control thus dies while its tree still exists, and the nodes
    // go before the container of the objects they refer to.
    CoreObject container;
    Roles* process = new Roles();
    CoreObject* sub = new CoreObject();
    lxTree tree;
    Frame frame;
    // A child of the frame, which deletes it as Qt parents do; it must not be deleted here as
    // well.
    lxTreeCtrl* ctrl = new lxTreeCtrl(&frame);
    lxNode* p_node;
    lxNode* q_node;
};

TEST_F(ShownWorkTree, ShowsTheVisibleNodesAsItems)
{
    EXPECT_EQ(shape(ctrl->invisibleRootItem()), "Order to cash[Billing]");
    cTreeNode::set_visible(q_node, false);
    // Hiding the node must take its item out of the view while the parent's item stays. After the
    // node is shown again, the item is looked up afresh rather than kept from before.
    EXPECT_EQ(shape(ctrl->invisibleRootItem()), "Order to cash");
    cTreeNode::set_visible(q_node, true);
    EXPECT_EQ(ctrl->topLevelItem(0)->child(0)->text(0).toStdString(), "Billing");
    EXPECT_EQ(ctrl->node_of(ctrl->topLevelItem(0)), p_node);
}

TEST_F(ShownWorkTree, ChangedNodesAreRewrittenOnUpdate)
{
    q_node->set_text("Invoicing");
    q_node->set_bold(true);
    // The setters change the node, set_changed() marks it, and update() is then expected to carry
    // both the label and the font over to the item.
    q_node->set_changed();
    q_node->update(0);
    QTreeWidgetItem* item = ctrl->topLevelItem(0)->child(0);
    EXPECT_EQ(item->text(0).toStdString(), "Invoicing");
    EXPECT_TRUE(item->font(0).bold());
}

TEST_F(ShownWorkTree, SelectingAnItemMakesItsNodeTheTreesSelection)
{
    // From view to tree the selection is expected at once, without waiting for the timer.
    ctrl->setCurrentItem(ctrl->topLevelItem(0)->child(0));
    EXPECT_EQ(tree.get_selected_node(), q_node);
    EXPECT_EQ(ctrl->get_selected_node(), q_node);
    // Two requests from the nodes follow each other before the timer runs. The later one, for
    // p_node, has to stand in the end.
    q_node->select();
    p_node->show();
    // The change the node made acts once the selection timer has run.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !ctrl->selection_pending(); }, 10000));
    EXPECT_EQ(tree.get_selected_node(), p_node);
}

TEST_F(ShownWorkTree, CommandsActOnTheSelectedNode)
{
    // The number given here is expected back as the stamp "6" of the shortcut event.
    ActiveDocument active(6);
    tree.select_node(p_node);
    p_node->expand(); // opening an expanded node only activates it
    EventLog log;

    ctrl->OnOpenTreeItem();
    ctrl->OnRoles();
    EXPECT_TRUE(ctrl->OnCommand(command_id::CreateShortcut));

    // Three commands but two events: OnRoles() calls show_roles() on the object and is expected to
    // publish nothing.
    ASSERT_EQ(log.types(), (std::vector<std::string>{"view_process", "create_shortcut_event"}));
    // Opening is published in the name of the node, whereas the shortcut below is published by the
    // control itself.
    EXPECT_EQ(log.events[0].publisher, static_cast<sPublisher*>(p_node));
    EXPECT_EQ(process->roles_shown, 1);
    const sElement* shortcut = log.events[1].copy.get();
    EXPECT_EQ(log.events[1].publisher, static_cast<sPublisher*>(ctrl));
    EXPECT_EQ(text(shortcut, keys::stamp), "6");
    // The shortcut event wraps one member, shaped like the activation event of the selected
    // object: its type is the activation type set in the fixture, and it carries the object's
    // description and a context.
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
    // A node without a core object: the commands now find a selection but have nothing to act on,
    // which must be as quiet as having no selection.
    auto* plain = new lxNode();
    ASSERT_EQ(tree.get_root()->insert(plain), 0);
    tree.select_node(plain);
    ctrl->OnCreateShortcut();
    ctrl->OnRoles();
    EXPECT_TRUE(log.events.empty());
    // An id that the control does not know must be reported as not handled, so that OnCommand()
    // returns false.
    EXPECT_FALSE(ctrl->OnCommand(4711));
}

TEST_F(ShownWorkTree, ContextMenuHidesTheNavigationPane)
{
    MenuAnswer answer;
    // The menu is answered with this command id as if the user had picked it. Further down, 0
    // means that nothing was picked.
    answer.answer = command_id::HideNavigationPane;
    ctrl->resize(200, 200);
    // Shown before any position is taken, since item rectangles and clicks need a laid out
    // viewport.
    frame.show();
    // Empty space below the items.
    const QPoint empty(5, ctrl->visualItemRect(ctrl->topLevelItem(0)).bottom() + 40);
    QTest::mouseClick(ctrl->viewport(), Qt::RightButton, Qt::NoModifier, empty);
    ASSERT_EQ(answer.shown.size(), 1u);
    // The menu text holds label and command id together, so the check fixes both the wording and
    // the id behind it.
    EXPECT_NE(answer.shown[0].find("&Hide Navigation Pane=39142"), std::string::npos);
    EXPECT_EQ(frame.toggled, std::vector<Pane>{Pane::navigation});

    answer.answer = 0;
    QTest::mouseClick(ctrl->viewport(), Qt::RightButton, Qt::NoModifier, empty);
    // Still the one entry of the first round: a menu closed without a pick must not toggle the
    // pane again.
    EXPECT_EQ(frame.toggled, std::vector<Pane>{Pane::navigation});
}

TEST_F(ShownWorkTree, DoubleClickMarksTheNode)
{
    ctrl->resize(200, 200);
    frame.show();
    // The child has no row until its parent is expanded, and without a row there is no valid label
    // rectangle to click.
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
    // Neither file is expected to exist, so a name whose image cannot be loaded still takes an
    // index of its own and is remembered under it. The third request must give the first index
    // again rather than a new one.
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
        // The inner scope ends the control before the tree. Whatever the tree or the node still
        // held of it afterwards would be a dangling pointer, so both must have been reset.
        lxTreeCtrl ctrl;
        ctrl.set_tree(&tree);
        EXPECT_NE(node->get_item(), nullptr);
    }
    EXPECT_EQ(tree.get_control(), nullptr);
    EXPECT_EQ(node->get_item(), nullptr);
}

TEST(lxTreeCtrlTest, ADyingTreeLeavesItsControl)
{
    // Declared outside the scope so that it outlives the tree. It must then have dropped both the
    // tree pointer and the items, whose nodes are gone.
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

// A description node with its label and, when `expanded`, saved expanded.
sElement* described(sElement* parent, const sType& type, const char* label, bool expanded)
{
    // Without a parent the new element is the caller's to own, as the unique_ptr in the test below
    // shows.
    auto* element = new sElement(type);
    static_cast<void>(element->set_value(keys::description, sValue(label)));
    // A collapsed element gets no mark at all instead of a mark with the value 0.
    if (expanded)
        static_cast<void>(element->set_value(keys::expanded, sValue(long(1))));
    if (parent) {
        EXPECT_EQ(parent->insert(element), 0);
    }
    return element;
}

// The labels of the items the view shows expanded, parents first.
std::string expanded_items(QTreeWidgetItem* parent)
{
    // Collapsed items are searched too, so an item expanded below a collapsed one would also be
    // listed. A space follows each label, hence the one at the end of the expected text.
    std::string out;
    for (int i = 0; i < parent->childCount(); ++i) {
        QTreeWidgetItem* item = parent->child(i);
        if (item->isExpanded())
            out += item->text(0).toStdString() + " ";
        out += expanded_items(item);
    }
    return out;
}

TEST(lxTreeCtrlTest, ALoadedTreeComesBackInItsOrderAndExpandedAsSaved)
{
    // Me, expanded: F0 expanded (I0, I1), F1 collapsed (J0), F2 expanded (K0 expanded (L0)).
    const std::unique_ptr<sElement> description(described(nullptr, types::user_node, "Me", true));
    sElement* f0 = described(description.get(), types::pxb_folder_node, "F0", true);
    described(f0, types::pxb_folder_node, "I0", false);
    described(f0, types::pxb_folder_node, "I1", false);
    sElement* f1 = described(description.get(), types::pxb_folder_node, "F1", false);
    described(f1, types::pxb_folder_node, "J0", false);
    sElement* f2 = described(description.get(), types::pxb_folder_node, "F2", true);
    sElement* k0 = described(f2, types::pxb_folder_node, "K0", true);
    described(k0, types::pxb_folder_node, "L0", false);

    Frame frame;
    auto* ctrl = new lxTreeCtrl(&frame);
    ctrl->resize(300, 400);
    frame.resize(300, 400);
    frame.show();
    lxTree tree;
    // The control is connected before the load, so it has to follow the tree while the nodes come
    // in. Building items for a finished tree in set_tree() is the easier case.
    ctrl->set_tree(&tree);
    tree.load(description.get());

    EXPECT_EQ(shape(ctrl->invisibleRootItem()), "Me[F0[I0 I1] F1[J0] F2[K0[L0]]]");
    // F1 has a child but was saved without the mark, so it must stay collapsed; a control that
    // expanded every parent would list it here.
    EXPECT_EQ(expanded_items(ctrl->invisibleRootItem()), "Me F0 F2 K0 ");
    // Rows are laid out under expanded items only.
    QTreeWidgetItem* me = ctrl->topLevelItem(0);
    ASSERT_NE(me, nullptr);
    EXPECT_TRUE(ctrl->visualItemRect(me->child(0)->child(1)).isValid());           // I1
    EXPECT_TRUE(ctrl->visualItemRect(me->child(2)->child(0)->child(0)).isValid()); // L0
    EXPECT_FALSE(ctrl->visualItemRect(me->child(1)->child(0)).isValid());          // J0
    // Every item is its node's.
    for (QTreeWidgetItem* item : {me, me->child(1)->child(0), me->child(2)->child(0)->child(0)}) {
        cTreeNode* node = ctrl->node_of(item);
        ASSERT_NE(node, nullptr);
        // The node holds its item as a TreeItem pointer, which is the address of the
        // QTreeWidgetItem under another type, so the cast merely allows the two addresses to be
        // compared.
        EXPECT_EQ(node->get_item(), reinterpret_cast<TreeItem*>(item));
        EXPECT_EQ(node->get_text(), item->text(0).toStdString());
    }
}

TEST(lxTreeCtrlTest, ChildrenWrittenUnderAShownNodeTakeTheirPlacesAmongItsChildren)
{
    // The node shows X and Z, expanded; new nodes come at the places given, then one syncer
    // writes them all.
    const struct
    {
        const char* label;
        // A place counts the children present at that moment, earlier insertions included.
        // Starting from X Z, the places 1, 2 and 3 give X Y1 Y2 Y3 Z, and 5 is then the place
        // after Z.
        std::vector<std::pair<int, const char*>> inserted; // place, label
        const char* shape;
    } cases[] = {
        {"one at the end", {{2, "W"}}, "N[X Z W]"},
        {"one between", {{1, "Y"}}, "N[X Y Z]"},
        {"one before all", {{0, "A"}}, "N[A X Z]"},
        {"a run between and one at the end", {{1, "Y1"}, {2, "Y2"}, {3, "Y3"}, {5, "W"}},
         "N[X Y1 Y2 Y3 Z W]"},
        {"a run at the end", {{2, "W1"}, {3, "W2"}, {4, "W3"}}, "N[X Z W1 W2 W3]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Frame frame;
        auto* ctrl = new lxTreeCtrl(&frame);
        ctrl->resize(300, 400);
        frame.resize(300, 400);
        frame.show();
        lxTree tree;
        auto* n = new lxNode();
        n->set_text("N");
        ASSERT_EQ(tree.get_root()->insert(n), 0);
        for (const char* label : {"X", "Z"}) {
            auto* child = new lxNode();
            child->set_text(label);
            ASSERT_EQ(n->insert(child), 0);
        }
        ctrl->set_tree(&tree);
        // Expanding first matters: the new items must go among rows already on show, and the
        // parent has to remain expanded afterwards.
        ASSERT_TRUE(n->expand());
        ASSERT_TRUE(ctrl->topLevelItem(0)->isExpanded());
        std::vector<lxNode*> added;
        for (const auto& [place, label] : c.inserted) {
            auto* child = new lxNode();
            child->set_text(label);
            ASSERT_EQ(n->insert_at(child, place), 0);
            added.push_back(child);
        }
        // The added nodes are not marked themselves. Marking their parent and applying one syncer
        // to it must be enough to write them all.
        n->set_changed();
        cTreeNodeSyncer syncer(0);
        n->apply(syncer);
        EXPECT_EQ(shape(ctrl->invisibleRootItem()), c.shape);
        EXPECT_TRUE(ctrl->topLevelItem(0)->isExpanded());
        for (lxNode* child : added) {
            ASSERT_NE(child->get_item(), nullptr);
            // Having an item is not enough, it must also have a row in the view. This is checked
            // by the node's item pointer and again by looking the item up by node id.
            EXPECT_TRUE(ctrl->has_item_rect(child->get_item()));
            EXPECT_TRUE(ctrl->visualItemRect(ctrl->item_of(child->get_id())).isValid());
        }
    }
}

// The "bitmap" names the metamodel gives its node definitions, at any depth.
void node_bitmaps(const sElement* element, std::set<std::string>& names)
{
    for (int i = 0; i < element->get_n_members(); ++i) {
        const sElement* definition = element->get_member(i);
        const std::string type = static_cast<const char*>(definition->get_type());
        const std::string bitmap = definition->get_value(keys::bitmap).get_string();
        // The size test comes first because size() - 5 is unsigned and would wrap around for a
        // shorter type name. It also leaves out a type named just "_node". Members are searched
        // below whether or not the definition itself matched.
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
    // Guards the loop below: a metamodel that was read without error but gave few names would let
    // the test pass having checked next to nothing.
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
        // The node was inserted after set_tree(), so the sync has to write it before its image and
        // item can be asked for.
        tree.sync(0);
        const std::string path = node->get_image(0);
        lxFileName file(name.c_str(), "bitmap", 1);
        // The expected path is worked out from the bitmap name alone. Comparing as filesystem
        // paths goes part by part, so a doubled separator makes no difference.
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
        // Counts the pixels that are not fully transparent, out of 16 x 16 = 256. More than 16
        // must remain, so an image masked away entirely fails even though its corner is right.
        int opaque = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                opaque += qAlpha(shown.pixel(x, y)) != 0;
        EXPECT_GT(opaque, 16);
        // Folders show themselves open while expanded; the others keep their one image.
        const bool folder = name == "erp_folder" || name == "pxb_folder";
        // Image 1 is the one for the expanded state: erp_folder must give erp_folderx16.bmp, while
        // a name outside the two folders gets 16.bmp appended.
        EXPECT_EQ(std::filesystem::path(node->get_image(1)).filename().string(),
                  name + (folder ? "x16.bmp" : "16.bmp"));
    }
    // Both are sets, so two names that led to the same file would leave fewer paths than names.
    EXPECT_EQ(paths.size(), names.size());
}

} // namespace

namespace {

TEST_F(ShownWorkTree, RefreshReloadsOnlyTheErpRootAndTheProcessBrowserFolders)
{
    const struct
    {
        const char* type;
        const char* published; // "" for nothing
    } cases[] = {{"erp_folder", ""},
                 {"erp_root", "refresh_erp_event"},
                 {"pxb_folder", "refresh_pxb_event"},
                 {"process", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto* object = new CoreObject();
        object->set_type(sType(c.type));
        ASSERT_EQ(process->insert(object), 0);
        // Object and node stay in the tree for the cases that follow, so each round selects the
        // node it has just made.
        tree.select_node(node(p_node, c.type, object));
        EventLog log;
        // The command counts as handled even where nothing is to be published, so the result alone
        // does not tell whether a reload was asked for.
        EXPECT_TRUE(ctrl->OnCommand(command_id::RefreshItem));
        if (!*c.published) {
            EXPECT_TRUE(log.events.empty());
            continue;
        }
        ASSERT_EQ(log.types(), std::vector<std::string>{c.published});
        // The object is the publisher here, not its node and not the control.
        EXPECT_EQ(log.events[0].publisher, static_cast<sPublisher*>(object));
        EXPECT_NE(log.events[0].copy->get_member(types::context), nullptr);
    }
}

TEST_F(ShownWorkTree, ShowParentProcessActsOnProcessesOnly)
{
    auto* folder = new CoreObject();
    folder->set_type(sType("erp_folder"));
    ASSERT_EQ(process->insert(folder), 0);
    // The folder lies directly under a process, so a parent process does exist. The command must
    // still stay silent, because it is the type of the selected object that decides.
    lxNode* folder_node = node(p_node, "Folder", folder);
    const struct
    {
        bool sub_process;
        bool shown;
    } cases[] = {{true, true}, {false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sub_process);
        tree.select_node(c.sub_process ? q_node : folder_node);
        EventLog log;
        EXPECT_TRUE(ctrl->OnCommand(command_id::ShowParentProcess));
        // Q has no activation event type of its own, whereas its parent P was given view_process
        // in the fixture.
        EXPECT_EQ(log.types(), c.shown ? std::vector<std::string>{"view_process"}
                                       : std::vector<std::string>{});
    }
}

TEST_F(ShownWorkTree, RefreshAllIsPublishedStampedByTheControl)
{
    ActiveDocument active(8);
    EventLog log;
    EXPECT_TRUE(ctrl->OnCommand(command_id::RefreshAll));
    ASSERT_EQ(log.types(), std::vector<std::string>{"refresh_all_event"});
    // The test selects no node: refreshing everything concerns the control, which publishes it
    // with the active document's number as stamp.
    EXPECT_EQ(log.events[0].publisher, static_cast<sPublisher*>(ctrl));
    EXPECT_EQ(text(log.events[0].copy.get(), keys::stamp), "8");
}

TEST_F(ShownWorkTree, LabelsNeverOpenAnEditor)
{
    frame.resize(300, 300);
    ctrl->resize(300, 300);
    frame.show();
    QTreeWidgetItem* item = ctrl->topLevelItem(0);
    // Qt opens no editor for an item without this flag, so leaving it out would let the test pass
    // whatever the control does.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    ctrl->setCurrentItem(item);
    ctrl->setFocus();
    QTest::keyClick(ctrl, Qt::Key_F2);
    // Qt edits item text in a QLineEdit by default, and findChild() searches all descendants, so
    // an open editor would be found even inside the viewport.
    EXPECT_EQ(ctrl->findChild<QLineEdit*>(), nullptr);
    ctrl->editItem(item); // as a slow second click asks
    EXPECT_EQ(ctrl->findChild<QLineEdit*>(), nullptr);
    EXPECT_EQ(item->text(0), "Order to cash");
}

// An object whose properties show one page of rows named by `rows`.
class WithProperties : public CoreObject
{
public:
    explicit WithProperties(std::initializer_list<const char*> rows)
    {
        auto* page = new sElement(sType());
        for (const char* label : rows) {
            auto* row = new sElement(sType());
            set(row, sKey("label"), label);
            EXPECT_EQ(page->insert(row), 0);
        }
        EXPECT_EQ(props.insert(page), 0);
    }
    // Hands out the member itself, not a copy, so the object must outlive any use of the result.
    sElement* get_properties() override { return &props; }
    sElement props{sType("properties")};
};

// The application core as the properties see it: one record with its settings and top nodes.
class PropertiesCore : public DocumentCore
{
public:
    PropertiesCore()
    {
        document_core().install(this);
        user.set_core_object(&user_object);
        pxb.set_core_object(&pxb_object);
        erp.set_core_object(&erp_object);
    }
    // Gives the record for whatever document is asked about, even null, which lets a control
    // without a frame find its record.
    OC_Document* find_document(CLindralDoc*) override { return record; }
    void attach_tree(lxTree*) override {}
    sElement* get_user_node(OC_Document* r) override { return r == record ? &user : nullptr; }
    sElement* get_pxb_root(OC_Document* r) override { return r == record ? &pxb : nullptr; }
    sElement* get_erp_root(OC_Document* r) override { return r == record ? &erp : nullptr; }
    OC_Document* get_active_record() override { return record; }
    sElement* get_record_settings(OC_Document* r, const sType& kind,
                                  std::initializer_list<sType> path) override
    {
        // Kind and path are joined with slashes, so the kind "gct" with the path "tdn" is looked
        // up as "gct/tdn", the same form the tests pass to setting().
        std::string name = static_cast<const char*>(kind);
        for (const sType& t : path)
            name += std::string("/") + static_cast<const char*>(t);
        // Uses find() rather than [], which would add an empty entry. A setting that a test has
        // not made thus stays absent and gives null.
        auto found = settings.find(name);
        return r == record && found != settings.end() ? found->second.get() : nullptr;
    }
    sElement* setting(const std::string& name)
    {
        // The first call for a name creates the element and later calls return the same one, so a
        // test can set several values by calling this again for each.
        auto& e = settings[name];
        if (!e)
            e = std::make_unique<sElement>(sType());
        return e.get();
    }
    void update_company(OC_Document* r) override { companies_asked.push_back(r); }

    OC_Document* record = reinterpret_cast<OC_Document*>(0x30);
    // The objects are declared before the nodes that refer to them and are therefore destroyed
    // after them.
    WithProperties user_object{"Name", "Role"};
    WithProperties pxb_object{"Server"};
    WithProperties erp_object{"Host"};
    lxNode user, pxb, erp;
    std::map<std::string, std::unique_ptr<sElement>> settings;
    std::vector<OC_Document*> companies_asked;
};

// "Section: label=code=description | ..." per section.
std::string sections(const sElement* properties)
{
    // Gives one line per section. A row without a code is just its label; with one it becomes
    // label=code=description, where an empty description leaves the last sign bare, as in
    // "Port=8080=".
    std::string out;
    for (int i = 0; i < properties->get_n_members(); ++i) {
        const sElement* section = properties->get_member(i);
        // GCC 12 warns falsely here (its bug 105651): std::string's operator+ on a literal, once
        // inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
        out += (out.empty() ? "" : "\n") + text(section, sKey("label")) + ":";
#pragma GCC diagnostic pop
        for (int j = 0; j < section->get_n_members(); ++j) {
            const sElement* row = section->get_member(j);
            // GCC 12 warns falsely here (its bug 105651): std::string's operator+ on a literal, once
            // inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
            out += " " + text(row, sKey("label"));
#pragma GCC diagnostic pop
            // GCC 12 warns falsely here (its bug 105651): std::string's operator+ on a literal, once
            // inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
            if (row->has_value(sKey("code"), 0))
                out += "=" + text(row, sKey("code")) + "=" + text(row, sKey("description"));
#pragma GCC diagnostic pop
        }
    }
    return out;
}

TEST(lxTreeCtrlProperties, SectionsFollowTheStartUpOptionsAndThePullAndLinkLink)
{
    const struct
    {
        // PB brings the process browser section and MB the ERP section, so "PB;MB" shows both;
        // General appears in all cases. The Pull-and-Link section is missing in the case where
        // `enabled` is "0".
        const char* options;
        const char* mode;    // as the settings file holds them: texts
        const char* enabled;
        const char* want;
    } cases[] = {
        {"PB", "0", "1",
         "General: Name Role\n"
         "Tevo Process Browser: Server Company=C1=Cars Model=M=Main Version=V=v2 "
         "Optimization Phase=O=Open\n"
         "Pull-and-Link: Host Name=S= User Name=anna= Port=8080= Start Mode=0=Web Page"},
        {"PB;MB", "1", "1",
         "General: Name Role\n"
         "Tevo Process Browser: Server Company=C1=Cars Model=M=Main Version=V=v2 "
         "Optimization Phase=O=Open\n"
         "TevoERP: Host\n"
         "Pull-and-Link: Host Name=S= User Name=anna= Port=8080= Start Mode=1=Tevo Session"},
        {"MB", "0", "0", "General: Name Role\nTevoERP: Host"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        // A new core for each case, so no setting carries over. It has to be installed before the
        // control asks for anything.
        PropertiesCore core;
        set(core.setting("sct/general/user_startup_options"), sKey("user.startup.options"),
            c.options);
        // Each code is stored beside its description, as "company" and "company.description". The
        // phase breaks the pattern: "optimization.phase" goes with "phase.description".
        sElement* dataset = core.setting("sct/pmx/dataset");
        for (auto [k, v] : {std::pair{"company", "C1"}, {"company.description", "Cars"},
                            {"model", "M"}, {"model.description", "Main"}, {"version", "V"},
                            {"version.description", "v2"}, {"optimization.phase", "O"},
                            {"phase.description", "Open"}})
            set(dataset, sKey(k), v);
        set(core.setting("gct/tdn"), sKey("enabled"), sValue(c.enabled));
        set(core.setting("gct/tdn"), sKey("mode"), sValue(c.mode));
        set(core.setting("gct/tdn"), sKey("user"), "anna");
        set(core.setting("sct/tdn"), sKey("server"), "S");
        set(core.setting("sct/tdn"), sKey("port"), "8080");

        // This control has neither tree nor frame, so what the sections show must come from the
        // installed core.
        lxTreeCtrl ctrl;
        EventLog log;
        EXPECT_TRUE(ctrl.OnCommand(command_id::DocumentProperties));
        ASSERT_EQ(log.types(), std::vector<std::string>{"view_properties"});
        EXPECT_EQ(log.events[0].publisher, static_cast<sPublisher*>(&ctrl));
        const sElement* properties = log.events[0].copy->get_member(sType("properties"));
        ASSERT_NE(properties, nullptr);
        EXPECT_EQ(sections(properties), c.want);
    }
}

TEST(lxTreeCtrlProperties, SectionsWithoutTheirObjectAreLeftOut)
{
    PropertiesCore core;
    set(core.setting("sct/general/user_startup_options"), sKey("user.startup.options"), "PB;MB");
    // The nodes remain but lose their objects. General and the ERP section must then go, although
    // MB is among the options. No dataset is set either, so the process browser keeps its four
    // extra rows with empty codes and descriptions.
    core.user.set_core_object(nullptr);
    core.erp.set_core_object(nullptr);
    lxTreeCtrl ctrl;
    EventLog log;
    ctrl.build_properties();
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(sections(log.events[0].copy->get_member(sType("properties"))),
              "Tevo Process Browser: Server Company== Model== Version== Optimization Phase==");
}

TEST(lxTreeCtrlProperties, ChangeCompanyAsksTheActiveRecord)
{
    PropertiesCore core;
    lxTreeCtrl ctrl;
    EXPECT_TRUE(ctrl.OnCommand(command_id::ChangeCompany));
    // One call, made with the record that get_active_record() returns; the control has no tree
    // that could name another.
    EXPECT_EQ(core.companies_asked, std::vector<OC_Document*>{core.record});
}

} // namespace
