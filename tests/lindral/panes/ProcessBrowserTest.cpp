// The process browser end to end: a record whose user has "PB", its work tree shown in the Work
// tab's control offscreen, answered by the back-end stand-in from the demo's process-model
// fixtures. Expanding the browser shows the roles, opening a process fetches its diagram and
// shows it, and an application shows its component's icon converted from the back end's GIF.
#include <support/PmxRecordFixture.h>
#include <support/PromptRecorder.h>
#include <support/RecordFakes.h>
#include <support/TevoTestKit.h>

#include "PaneTestKit.h"

#include <backend/Tevo5Link.h>
#include <backend/lxLink_ERP.h>
#include <model/bus/Vocabulary.h>
#include <model/core/lxEvent.h>
#include <document/DocumentRefresherHost.h>
#include <document/FrameLink.h>
#include <document/OC_Document.h>
#include <document/ObjectCore.h>
#include <model/core/CoreObject.h>
#include <model/core/ObjectContainer.h>
#include <model/nodes/lxNode.h>
#include <model/nodes/lxTree.h>
#include <model/nodes/pxbNode.h>
#include <model/places/Installation.h>
#include <model/status/UserNotice.h>
#include <panes/LindralListView.h>
#include <panes/lxTreeCtrl.h>
#include <platform/RegKey.h>
#include <shell/CImage.h>

#include <QImage>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using record_test::some_document;
using MainFrame = record_test::QuietFrame;

// Whatever is published with the type, from anywhere.
class Published : public sSubscriber
{
public:
    explicit Published(const sType& type) { subscribe(type, nullptr); }
    void process(sEvent& event) override { copies.push_back(std::make_unique<sElement>(event)); }
    std::vector<std::unique_ptr<sElement>> copies;
};

QTreeWidgetItem* child_labelled(QTreeWidgetItem* parent, const std::string& label)
{
    for (int i = 0; parent && i < parent->childCount(); ++i)
        if (parent->child(i)->text(0).toStdString() == label)
            return parent->child(i);
    return nullptr;
}

std::vector<std::string> labels(QTreeWidgetItem* parent)
{
    std::vector<std::string> out;
    for (int i = 0; parent && i < parent->childCount(); ++i)
        out.push_back(parent->child(i)->text(0).toStdString());
    return out;
}

// Elements of the type anywhere in the subtree, the root included.
int count_of_type(const sElement* root, const sType& type)
{
    int n = root->get_type() == type ? 1 : 0;
    for (int i = 0; i < root->get_n_members(); ++i)
        n += count_of_type(root->get_member(i), type);
    return n;
}

class ProcessBrowserTest : public PmxRecordFixture<MainFrame>
{
protected:
    void SetUp() override
    {
        PmxRecordFixture::SetUp();
        if (HasFatalFailure())
            return;
        std::filesystem::copy(LINDRAL_DEMO_PMX_FIXTURES, top + "/backend/fixtures/oabrtlindral",
                              std::filesystem::copy_options::recursive);
        pxbApplication::gif_converter().install(ConvertGifToBmp);
        record->set_tevo_link(&link);
        sElement* options =
            record->get_settings(types::sct, {types::general, types::user_startup_options});
        static_cast<void>(options->set_value(keys::user_startup_options, sValue("PB")));
        tree = std::make_unique<lxTree>(some_document());
        record->attach_tree(tree.get());
        ctrl = std::make_unique<lxTreeCtrl>();
        ctrl->resize(400, 600);
        ctrl->set_tree(tree.get());
        ctrl->QWidget::show();
    }
    void TearDown() override
    {
        if (ctrl)
            ctrl->set_tree(nullptr);
        ctrl.reset();
        tree.reset();
        pxbApplication::gif_converter().install({});
        PmxRecordFixture::TearDown();
    }
    // Expands the item as the user does from the keyboard.
    void expand(QTreeWidgetItem* item)
    {
        ASSERT_NE(item, nullptr);
        ctrl->setCurrentItem(item);
        QTest::keyClick(ctrl.get(), Qt::Key_Plus);
        ASSERT_TRUE(item->isExpanded()) << item->text(0).toStdString();
    }
    QTreeWidgetItem* browser_item() const
    {
        return child_labelled(ctrl->topLevelItem(0), "Tevo Process Browser");
    }

    std::unique_ptr<lxTree> tree;
    std::unique_ptr<lxTreeCtrl> ctrl;
    DocumentRefresherHost refresher_host;
};

TEST_F(ProcessBrowserTest, ExpandingTheBrowserShowsTheRoles)
{
    ASSERT_EQ(ctrl->topLevelItemCount(), 1);
    expand(ctrl->topLevelItem(0));
    QTreeWidgetItem* browser = browser_item();
    ASSERT_NE(browser, nullptr);
    expand(browser);
    EXPECT_EQ(labels(browser), (std::vector<std::string>{"Purchasing", "Sales"}));
    EXPECT_TRUE(notices.empty());
}

TEST_F(ProcessBrowserTest, OpeningAProcessFetchesItsDiagramAndShowsIt)
{
    expand(ctrl->topLevelItem(0));
    expand(browser_item());
    QTreeWidgetItem* role = child_labelled(browser_item(), "Purchasing");
    expand(role);
    QTreeWidgetItem* process = child_labelled(role, "Order to Pay");
    ASSERT_NE(process, nullptr);
    Published shown(types::show_process);
    ctrl->setCurrentItem(process);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !ctrl->selection_pending(); }, 10000));
    ASSERT_EQ(ctrl->get_selected_node(), ctrl->node_of(process));
    ctrl->OnOpenTreeItem();
    ASSERT_EQ(shown.copies.size(), 1u);
    const std::string diagram = shown.copies[0]->get_value(keys::pathname).get_string();
    EXPECT_EQ(std::filesystem::path(diagram).extension(), ".tpd");
    EXPECT_EQ(std::filesystem::path(diagram).parent_path(),
              std::filesystem::path(record->get_cache_directory("process_directory")));
    EXPECT_TRUE(std::filesystem::exists(diagram));
    // The process view remembers it.
    sElement* view = record->get_settings(types::gct, {types::process_view});
    EXPECT_EQ(view->get_n_members(), 1);
    EXPECT_TRUE(notices.empty());
}

TEST_F(ProcessBrowserTest, TheListPaneLabelsTheRowsOfTheBrowsedObjectsWithTheirDescriptions)
{
    expand(ctrl->topLevelItem(0));
    expand(browser_item());
    QTreeWidgetItem* role = child_labelled(browser_item(), "Purchasing");
    expand(role);
    ASSERT_FALSE(labels(role).empty());
    LindralListView list;
    list.resize(400, 300);
    list.initialize(record->get_settings(types::gct, {types::list_view}), nullptr);
    // The browser folder lists its roles, a role its processes: each row under the label its
    // node has in the tree.
    for (QTreeWidgetItem* item : {browser_item(), role}) {
        SCOPED_TRACE(item->text(0).toStdString());
        auto* node = dynamic_cast<lxNode*>(ctrl->node_of(item));
        ASSERT_NE(node, nullptr);
        auto* object = dynamic_cast<sElement*>(node->get_core_object());
        ASSERT_NE(object, nullptr);
        list.show(object);
        ASSERT_EQ(list.columnCount(), 1);
        EXPECT_EQ(list.headerItem()->text(0).toStdString(), "Description");
        std::vector<std::string> rows;
        for (int i = 0; i < list.topLevelItemCount(); ++i)
            rows.push_back(list.topLevelItem(i)->text(0).toStdString());
        std::sort(rows.begin(), rows.end());
        std::vector<std::string> expected = labels(item);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(rows, expected);
    }
    // The field definitions stay in the metamodel: no object read holds any.
    EXPECT_EQ(count_of_type(record->get_container(), types::fields), 0);
}

TEST_F(ProcessBrowserTest, AnApplicationShowsItsComponentIconConvertedFromTheGif)
{
    expand(ctrl->topLevelItem(0));
    expand(browser_item());
    QTreeWidgetItem* role = child_labelled(browser_item(), "Purchasing");
    expand(role);
    QTreeWidgetItem* process = child_labelled(role, "Order to Pay");
    expand(process);
    QTreeWidgetItem* application = child_labelled(process, "Enter Invoice");
    ASSERT_NE(application, nullptr);
    const std::string folder = record->get_cache_directory("component_icons_directory");
    EXPECT_TRUE(std::filesystem::exists(folder + "/100_AP16.bmp"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/100_AP32.bmp"));
    // The icon's green and red show in the control; the plain application bitmap has neither.
    ctrl->scrollToItem(application);
    QCoreApplication::processEvents();
    const QRect row = ctrl->visualItemRect(application);
    ASSERT_FALSE(row.isEmpty());
    const QImage grab = ctrl->viewport()
                            ->grab(QRect(0, row.top(), ctrl->viewport()->width(), row.height()))
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    bool green = false;
    bool red = false;
    for (int y = 0; y < grab.height(); ++y)
        for (int x = 0; x < grab.width(); ++x) {
            const QRgb pixel = grab.pixel(x, y);
            green = green || pixel == qRgb(0, 160, 0);
            red = red || pixel == qRgb(200, 0, 0);
        }
    EXPECT_TRUE(green);
    EXPECT_TRUE(red);
    // "Post Ledger" has no icon from the back end: no bitmap made for it.
    EXPECT_FALSE(std::filesystem::exists(folder + "/100_GL16.bmp"));
}

TEST_F(ProcessBrowserTest, RefreshingTheBrowserReopensTheRoleAndTheProcessShown)
{
    expand(ctrl->topLevelItem(0));
    expand(browser_item());
    expand(child_labelled(browser_item(), "Purchasing"));
    QTreeWidgetItem* process = child_labelled(child_labelled(browser_item(), "Purchasing"),
                                              "Order to Pay");
    ASSERT_NE(process, nullptr);
    ctrl->setCurrentItem(process);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !ctrl->selection_pending(); }, 10000));
    ctrl->OnOpenTreeItem();
    ASSERT_NE(ctrl->node_of(process), nullptr);
    const int old_id = ctrl->node_of(process)->get_id();
    Published shown(types::show_process);

    lxEvent refresh(types::refresh_pxb_event);
    record->stamp(&refresh);
    record->publish(refresh);

    // New nodes in the same places: the role open, the process selected and shown again.
    QTreeWidgetItem* role = child_labelled(browser_item(), "Purchasing");
    ASSERT_NE(role, nullptr);
    EXPECT_TRUE(role->isExpanded());
    EXPECT_FALSE(child_labelled(browser_item(), "Sales")->isExpanded());
    process = child_labelled(role, "Order to Pay");
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(ctrl->currentItem(), process);
    EXPECT_EQ(tree->get_selected_node(), ctrl->node_of(process));
    EXPECT_GT(ctrl->node_of(process)->get_id(), old_id);
    ASSERT_EQ(shown.copies.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(shown.copies[0]->get_value(keys::pathname).get_string()));
    EXPECT_TRUE(notices.empty());
    // The component icons were forgotten, to be fetched again, in their one place.
    sElement* pmx = record->get_settings(types::gct, {types::pmx});
    for (int i = 0; i < pmx->get_n_members(); ++i)
        EXPECT_TRUE(pmx->get_member(i)->get_type() != sType()) << "an untyped element in pmx";
    record->stamp(&refresh);
    record->publish(refresh);
    int icon_elements = 0;
    for (int i = 0; i < pmx->get_n_members(); ++i)
        icon_elements += pmx->get_member(i)->get_type() == types::component_icons;
    EXPECT_EQ(icon_elements, 1);
}

// The browser and a role expanded in the work tree when the document was saved: reopened, the
// folder's object holds each role once, and the tree and the list pane show each role and each
// of the role's processes once.
TEST_F(ProcessBrowserTest, AReopenedDocumentHasTheRolesOfAnExpandedBrowserOnce)
{
    // What the reopened document tells of its components is answered, not waited on.
    PromptRecorder prompts{PromptRecorder::first_button};
    // The back end still grants the browser when the document opens again.
    write_fixture(lxLink_ERP::library, "resource_lindral_trees.txt", "PB");
    RegKey installation;
    ASSERT_EQ(installation.Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tevo\\Lindral"), ERROR_SUCCESS);
    ASSERT_EQ(installation.SetString("Location", top + "/install"), ERROR_SUCCESS);
    forget_installation_facts();
    const std::string path = top + "/install/Documents/plan.lxd";
    std::filesystem::create_directories(top + "/install/Documents");
    record->set_path(path);
    expand(ctrl->topLevelItem(0));
    expand(browser_item());
    expand(child_labelled(browser_item(), "Purchasing"));
    const std::vector<std::string> roles = {"Purchasing", "Sales"};
    ASSERT_EQ(labels(browser_item()), roles);
    const std::vector<std::string> processes = labels(child_labelled(browser_item(), "Purchasing"));
    ASSERT_FALSE(processes.empty());
    ASSERT_EQ(record->save(), 0);

    // Closed, as its frame closes: the tree first, then the record; then opened again.
    ctrl->set_tree(nullptr);
    tree.reset();
    ObjectCore::instance().close_document(some_document(), false);
    OC_Document::set_pending_path(path);
    record = ObjectCore::instance().create_document(some_document());
    OC_Document::set_pending_path(OC_Document::placeholder_path);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->get_path_name(), path);
    record->set_tevo_link(&link);
    tree = std::make_unique<lxTree>(some_document());
    record->attach_tree(tree.get());
    ctrl->set_tree(tree.get());

    for (const std::string& text : prompts.texts)
        ADD_FAILURE() << "asked on reopening: " << text;
    prompts.clear();
    ASSERT_EQ(ctrl->topLevelItemCount(), 1);
    if (!ctrl->topLevelItem(0)->isExpanded())
        expand(ctrl->topLevelItem(0));
    QTreeWidgetItem* browser = browser_item();
    ASSERT_NE(browser, nullptr) << ::testing::PrintToString(labels(ctrl->topLevelItem(0)));
    if (!browser->isExpanded())
        expand(browser);
    EXPECT_EQ(labels(browser), roles);
    QTreeWidgetItem* role = child_labelled(browser, "Purchasing");
    ASSERT_NE(role, nullptr);
    if (!role->isExpanded())
        expand(role);
    EXPECT_EQ(labels(role), processes);
    auto* folder = dynamic_cast<sElement*>(record->get_pxb_root());
    ASSERT_NE(folder, nullptr);
    auto* folder_object = dynamic_cast<sElement*>(dynamic_cast<lxNode*>(folder)->get_core_object());
    ASSERT_NE(folder_object, nullptr);
    EXPECT_EQ(folder_object->get_n_members(), 2);
    EXPECT_EQ(count_of_type(folder_object, types::role), 2);
    auto* role_node = dynamic_cast<lxNode*>(ctrl->node_of(role));
    ASSERT_NE(role_node, nullptr);
    auto* role_object = dynamic_cast<sElement*>(role_node->get_core_object());
    ASSERT_NE(role_object, nullptr);
    EXPECT_EQ(role_object->get_n_members(), int(processes.size()));
    LindralListView list(ctrl.get());
    list.initialize(nullptr, folder_object);
    EXPECT_EQ(list.topLevelItemCount(), 2);
    EXPECT_TRUE(notices.empty());
    for (const std::string& text : prompts.texts)
        ADD_FAILURE() << "asked on reopening: " << text;
}

} // namespace

