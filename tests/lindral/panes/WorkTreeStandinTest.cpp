// The Work tab's control over a document record connected to the back-end stand-in: the user's
// node expands into the ERP root, whose button loads the folders of the menu files the back end
// writes, and a double click on a session starts it. The synchroniser that mirrors new objects
// into nodes lives with the process browser; a small mirror of the same rule stands in for it.
#include <support/BackendStandinFixture.h>
#include <support/RecordFakes.h>
#include <support/TevoTestKit.h>

#include "WorkTreeStandinKit.h"

#include <panes/lxTreeCtrl.h>

#include <backend/Tevo5Link.h>
#include <backend/lxLinkHost.h>
#include <backend/lxLink_ERP.h>
#include <model/bus/Vocabulary.h>
#include <model/bus/sEvent.h>
#include <model/bus/sSubscriber.h>
#include <model/core/CoreObject.h>
#include <model/core/ObjectContainer.h>
#include <model/core/RecursiveMetaLinker.h>
#include <document/DocumentLinks.h>
#include <document/FrameLink.h>
#include <document/OC_Document.h>
#include <document/ObjectCore.h>
#include <document/erpObject.h>
#include <document/userObject.h>
#include <model/nodes/lxNode.h>
#include <model/nodes/lxNodeFactory.h>
#include <model/nodes/lxTree.h>
#include <model/places/lxPlace.h>

#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Answers = record_test::CompanySevenAnswers;

using record_test::some_document;
using Frame = record_test::QuietFrame;

using work_tree_standin::Host;
using work_tree_standin::NodeMirror;
using work_tree_standin::node_of_object;

class WorkTreeStandinTest : public BackendStandinFixture
{
protected:
    void SetUp() override
    {
        BackendStandinFixture::SetUp();
        // The program's folders lie in the test's machine, the metamodel in its place there.
        ::setenv("LINDRAL_PROGRAM_DIR", (top + "/install/bin").c_str(), 1);
        const std::filesystem::path metafile = lxPlace("lindral.tvm", "metafile").get_path();
        std::filesystem::create_directories(metafile.parent_path());
        std::filesystem::copy_file(LINDRAL_METAMODEL_FILE, metafile);
        setting = std::make_unique<LinkSetting>(top);
        install();
        erp.set_host(&host);
        erpObject::link_finder().install([this](OC_Document*) { return &erp; });
        ObjectCore::frame_link().install(&frame);
        record = ObjectCore::instance().create_document(some_document());
        ASSERT_NE(record, nullptr);
        record->set_links(&answers);
        sElement* options =
            record->get_settings(types::sct, {types::general, types::user_startup_options});
        static_cast<void>(options->set_value(keys::user_startup_options, sValue("MB")));
        fixture("startup_menu.txt", "M100X");
        fixture("menus/M100.xml", "<MENU><MENU CODE=\"A1\" DESCRIPTION=\"Sales\"/>"
                                  "<MENU CODE=\"A2\" DESCRIPTION=\"Stock\"/></MENU>");
        fixture("menus/A1.xml", "<MENU><SESSION CODE=\"S1\" DESCRIPTION=\"Orders\"/></MENU>");

        // The record builds its work tree, shown in the control, and expands the user's node.
        ctrl = new lxTreeCtrl(&window);
        tree = std::make_unique<lxTree>(some_document());
        mirror = std::make_unique<NodeMirror>(tree.get(), record);
        ctrl->set_tree(tree.get());
        record->attach_tree(tree.get());
        user_node = dynamic_cast<lxNode*>(tree->get_root()->get_member(types::user_node));
        ASSERT_NE(user_node, nullptr);
        ASSERT_NE(user_node->get_core_object(), nullptr);
        window.resize(400, 400);
        ctrl->resize(400, 400);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    void TearDown() override
    {
        ctrl->set_tree(nullptr);
        mirror.reset();
        tree.reset();
        ObjectCore::release();
        ObjectCore::frame_link().install(nullptr);
        erpObject::link_finder().install({});
        setting.reset();
        ::unsetenv("LINDRAL_PROGRAM_DIR");
        BackendStandinFixture::TearDown();
    }

    void fixture(const std::string& name, const std::string& text) const
    {
        write_fixture(lxLink_ERP::library, name, text);
    }

    // The functions of the ERP library the stand-in was called with, in order.
    std::vector<std::string> calls() const { return call_texts(lxLink_ERP::library); }

    QTreeWidgetItem* item(cTreeNode* node) const
    {
        return node ? ctrl->item_of(node->get_id()) : nullptr;
    }

    // The labels of an item's children.
    static std::vector<std::string> labels(QTreeWidgetItem* parent)
    {
        std::vector<std::string> out;
        for (int i = 0; parent && i < parent->childCount(); ++i)
            out.push_back(parent->child(i)->text(0).toStdString());
        return out;
    }

    // Clicks the expand button of the node's item as the user does.
    void click_button(cTreeNode* node)
    {
        QTreeWidgetItem* shown = item(node);
        ASSERT_NE(shown, nullptr);
        const QRect button = ctrl->button_rect(shown);
        ASSERT_TRUE(button.isValid());
        QTest::mouseClick(ctrl->viewport(), Qt::LeftButton, Qt::NoModifier, button.center());
    }

    // The node of the child object of the given id under a node; null when none.
    lxNode* child_node(cTreeNode* parent, const char* id) const
    {
        for (int i = 0; parent && i < parent->get_n_members(); ++i)
            if (auto* node = dynamic_cast<lxNode*>(parent->get_member(i));
                node && node->get_value(keys::id).get_string() == std::string(id))
                return node;
        return nullptr;
    }

    // The ERP root's node, which the user's object made as the record built the tree, shown
    // by expanding the user's node.
    lxNode* erp_root_node()
    {
        click_button(user_node);
        return child_node(user_node, "M100");
    }

    std::unique_ptr<LinkSetting> setting;
    Host host;
    Frame frame;
    Answers answers;
    lxLink_ERP erp;
    OC_Document* record = nullptr; // owned by the core
    std::unique_ptr<lxTree> tree;
    std::unique_ptr<NodeMirror> mirror;
    lxNode* user_node = nullptr; // owned by the tree
    QWidget window;
    lxTreeCtrl* ctrl = nullptr; // owned by the window
};

TEST_F(WorkTreeStandinTest, TheErpRootsButtonLoadsItsFoldersFromTheMenuFiles)
{
    lxNode* root = erp_root_node();
    ASSERT_NE(root, nullptr);
    ASSERT_NE(item(root), nullptr);
    EXPECT_EQ(item(root)->text(0).toStdString(), "TevoERP");
    EXPECT_EQ(item(root)->childCount(), 0);
    // Unexpanded, it shows the button it is clicked on.
    EXPECT_EQ(item(root)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);

    click_button(root);
    EXPECT_TRUE(item(root)->isExpanded());
    EXPECT_EQ(labels(item(root)), (std::vector<std::string>{"Sales", "Stock"}));
    const std::string folder = record->get_cache_directory(keys::erp_nodes_directory);
    EXPECT_TRUE(std::filesystem::exists(folder + "/M100.txt"));

    // A folder's own menu file is asked of the back end when that folder expands.
    lxNode* sales = child_node(root, "A1");
    ASSERT_NE(sales, nullptr);
    const auto asked_for_a1 = [this] {
        int n = 0;
        for (const std::string& call : calls())
            n += call.rfind("getMenuDataFile(\"A1\"", 0) == 0;
        return n;
    };
    EXPECT_EQ(asked_for_a1(), 0);
    click_button(sales);
    EXPECT_EQ(asked_for_a1(), 1);
    EXPECT_EQ(labels(item(sales)), std::vector<std::string>{"Orders"});
}

TEST_F(WorkTreeStandinTest, DoubleClickingASessionStartsIt)
{
    lxNode* root = erp_root_node();
    ASSERT_NE(root, nullptr);
    click_button(root);
    lxNode* sales = child_node(root, "A1");
    ASSERT_NE(sales, nullptr);
    click_button(sales);
    lxNode* session = child_node(sales, "S1");
    ASSERT_NE(session, nullptr);
    QTreeWidgetItem* shown = item(session);
    ASSERT_NE(shown, nullptr);
    const auto starts = [this] {
        std::vector<std::string> found;
        for (const std::string& call : calls())
            if (call.rfind("startSession(", 0) == 0)
                found.push_back(call);
        return found;
    };
    EXPECT_TRUE(starts().empty());

    // The first click of the two selects the item; the second, a double click, opens it.
    const QPoint label = ctrl->label_rect(shown).center();
    QTest::mouseClick(ctrl->viewport(), Qt::LeftButton, Qt::NoModifier, label);
    QTest::mouseDClick(ctrl->viewport(), Qt::LeftButton, Qt::NoModifier, label);
    EXPECT_EQ(starts(), std::vector<std::string>{"startSession(\"S1\",7)"});
    // The session's node is the tree's selection, and a session has no children to show.
    EXPECT_EQ(tree->get_selected_node(), session);
    EXPECT_EQ(item(session)->childIndicatorPolicy(),
              QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

} // namespace
