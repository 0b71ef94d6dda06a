// The program's own menu bar: every command of the child frame's table at its path with its
// accelerator, enabled exactly as its update rule says, and its keys reaching the command.
#include "AppTestKit.h"

#include <app/CChildFrame.h>
#include <app/CLindralApp.h>
#include <app/CMainFrame.h>

#include <diagrams/ProcessView.h>
#include <model/bus/Vocabulary.h>
#include <model/bus/sEvent.h>
#include <model/bus/sSubscriber.h>
#include <model/process/lxObject.h>
#include <panes/InformationView.h>
#include <panes/LindralListView.h>
#include <panes/NavigationView.h>
#include <panes/SearchDialog.h>
#include <panes/Tab.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace app_test;

namespace {

// A command of the table: its menu path (the texts of the menus and of the item, "/" between
// them) and its accelerator. The tree and process items are those of a release-5 document.
struct Row
{
    int id;
    const char* path;
    const char* keys;
};
const Row table[] = {
    {57600, "&File/&New...", "Ctrl+N"},
    {57602, "&File/&Close", ""},
    {57603, "&File/&Save", "Ctrl+S"},
    {57604, "&File/Save &As...", ""},
    {57607, "&File/&Print Business Process...", "Ctrl+P"},
    {39185, "&File/Print Pre&view...", ""},
    {39037, "&File/Propert&ies", ""},
    {57634, "&Edit/&Copy Business Process", "Ctrl+C"},
    {39141, "&View/Shortcut &Bar", ""},
    {39142, "&View/&Navigation Pane", ""},
    {39143, "&View/&Work Pane", ""},
    {39028, "&View/Pr&operties Pane", ""},
    {39115, "&View/T&abs/&Work Tab", "Alt+1"},
    {39116, "&View/T&abs/&Pull-and-Link Tab", "Alt+2"},
    {39117, "&View/T&abs/&Process  Tab", "Alt+3"},
    {39118, "&View/T&abs/&Information Tab", "Alt+4"},
    {39119, "&View/T&abs/&History Tab", "Alt+5"},
    {39006, "&View/&Refresh/&All", "F5"},
    {39027, "&View/&Refresh/Tevo&ERP", ""},
    {39025, "&View/&Refresh/Tevo &Process Browser", ""},
    {39077, "&View/&Toolbars and Status Bar/&Worklist Browser", ""},
    {39017, "&View/Tre&e/&Help", ""},
    {39132, "&View/Tre&e/Manual A&ctivities", ""},
    {39134, "&View/Tre&e/App&lications", ""},
    {39135, "&View/Tre&e/&File Based Activities", ""},
    {39136, "&View/Tre&e/&Supp&ort Applications", ""},
    {39133, "&View/Tre&e/&URL", ""},
    {39033, "&View/Tre&e/&Repeating Applications", ""},
    {39018, "&View/Tre&e/&Only Main Processes", ""},
    {39196, "&View/Selected Tree &Item/E&xpand All", ""},
    {39197, "&View/Selected Tree &Item/&Collapse All", ""},
    {39112, "&View/Selected Tree &Item/&Properties", ""},
    {39113, "&View/Selected Tree &Item/&Role(s)", ""},
    {39016, "&View/Active Business &Process/&Help", ""},
    {39106, "&View/Active Business &Process/&URL", ""},
    {39107, "&View/Active Business &Process/Support App&lication(s)", ""},
    {39158, "&View/Active Business &Process/A&ctual Size", ""},
    {39155, "&View/Active Business &Process/&Fit in Window", ""},
    {39157, "&View/Active Business &Process/Zoom &In", ""},
    {39156, "&View/Active Business &Process/Zoom &Out", ""},
    {39020, "&View/Active Business &Process/Show Pare&nt Process", ""},
    {39108, "&View/Active Business &Process/Show Pro&cess Header", ""},
    {39023, "&View/Active Business &Process/Show &External Codes", ""},
    {39109, "&View/Active Business &Process/&Role(s)", ""},
    {39110, "&View/Active Business &Process/&Properties", ""},
    {39036, "&View/&Customize Properties Pane...", ""},
    {39175, "&Go/&Back", ""},
    {39176, "&Go/&Forward", ""},
    {39194, "&Go/&Open Tree Item", ""},
    {39188, "&Tools/&Find...", "F3"},
    {39024, "&Tools/&Change Company...", ""},
    {39074, "&Tools/&Run Program...", ""},
    {39097, "&Window/&Next", ""},
    {39098, "&Window/&Previous", ""},
};

// The item at a path of the program's menu bar, with the menu that holds it; null when the path
// leads nowhere.
QAction* item_at(QMenuBar* bar, const char* path, QMenu** holder)
{
    QStringList texts = QString::fromUtf8(path).split('/');
    const QString item = texts.takeLast();
    QList<QAction*> actions = bar->actions();
    QMenu* menu = nullptr;
    for (const QString& text : texts) {
        menu = nullptr;
        for (QAction* action : actions)
            if (action->menu() && action->text() == text)
                menu = action->menu();
        if (!menu)
            return nullptr;
        actions = menu->actions();
    }
    *holder = menu;
    for (QAction* action : actions)
        if (!action->menu() && action->text() == item)
            return action;
    return nullptr;
}

class MainMenuTest : public MainFrameFixture
{
protected:
    MainMenuTest() { open_maximized = true; }
    // The application object handles its own commands (File New among them).
    void SetUp() override
    {
        MainFrameFixture::SetUp();
        app = std::make_unique<CLindralApp>(
            *static_cast<QApplication*>(QCoreApplication::instance()));
    }
    void TearDown() override
    {
        MainFrameFixture::TearDown();
        app.reset();
    }
    std::unique_ptr<CLindralApp> app;
    // The enabling of every item as the menus show it when they open.
    std::map<int, bool> enabled_items()
    {
        std::map<int, bool> enabled;
        for (const Row& row : table) {
            QMenu* menu = nullptr;
            QAction* item = item_at(main->menuBar(), row.path, &menu);
            if (!item)
                continue;
            emit menu->aboutToShow();
            enabled[row.id] = item->isEnabled();
        }
        return enabled;
    }
};

TEST_F(MainMenuTest, EveryCommandOfTheTableHasItsItemAndAccelerator)
{
    open("PB;MB");
    for (const Row& row : table) {
        SCOPED_TRACE(row.path);
        QMenu* menu = nullptr;
        QAction* item = item_at(main->menuBar(), row.path, &menu);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->data().toInt(), row.id);
        EXPECT_EQ(item->shortcut(), QKeySequence(QString::fromUtf8(row.keys)));
    }
}

TEST_F(MainMenuTest, EachItemIsEnabledExactlyAsItsUpdateRuleSays)
{
    // The menu browser only, on a central installation, one document, no diagram, nothing
    // selected, no history, no pull-and-link tab, every pane shown.
    open("MB");
    const std::map<int, bool> menu_browser = enabled_items();
    const std::vector<int> enabled_with_menu_browser = {57602, 57603, 39037, 39141, 39142, 39143,
                                                        39028, 39115, 39118, 39119, 39006, 39027,
                                                        39036, 39194, 39188, 39024, 39074};
    for (const Row& row : table) {
        SCOPED_TRACE(row.path);
        ASSERT_EQ(menu_browser.count(row.id), 1u);
        const bool expected =
            std::find(enabled_with_menu_browser.begin(), enabled_with_menu_browser.end(), row.id) !=
            enabled_with_menu_browser.end();
        EXPECT_EQ(menu_browser.at(row.id), expected);
    }

    // The process browser only, on the local installation, a second document, its tree bound
    // and the list pane hidden.
    make_local();
    CChildFrame* frame = open("PB");
    frame->GetNavigationView()->attach_document(docs.back());
    frame->HidePane(Pane::list);
    const std::map<int, bool> process_browser = enabled_items();
    const std::map<int, bool> changed = {
        {57600, true},  {57604, true},  {39117, true},  {39025, true}, {39027, false},
        {39024, false}, {39074, false}, {39017, true},  {39132, true}, {39134, true},
        {39135, true},  {39136, true},  {39133, true},  {39033, true}, {39018, true},
        {39108, true},  {39023, true},  {39036, false}, {39097, true}, {39098, true}};
    for (const Row& row : table) {
        SCOPED_TRACE(row.path);
        const auto found = changed.find(row.id);
        EXPECT_EQ(process_browser.at(row.id),
                  found != changed.end() ? found->second : menu_browser.at(row.id));
    }
}

// Keeps the type of every event the frame's commands publish.
class Published : public sSubscriber
{
public:
    Published()
    {
        for (const char* type : {"refresh_all_event", "print_process"})
            subscribe(sType(type), nullptr);
    }
    ~Published() override { unsubscribeAll(); }
    void process(sEvent& event) override
    {
        for (const char* type : {"refresh_all_event", "print_process"})
            if (event.is_of_type(sType(type)))
                types.push_back(type);
    }
    std::vector<std::string> types;
};

TEST_F(MainMenuTest, TheKeysReachTheirCommands)
{
    CChildFrame* frame = open("PB;MB");
    // Each key as the user presses it in the active main window, the list pane having the focus.
    QWidget* focus = frame->GetListView();
    auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
        focus->setFocus();
        QTest::keyClick(focus, key, modifiers);
    };
    Published published;
    press(Qt::Key_F5, Qt::NoModifier);
    EXPECT_EQ(published.types, std::vector<std::string>{"refresh_all_event"});

    press(Qt::Key_F3, Qt::NoModifier);
    ASSERT_NE(docs.back()->GetSearchDialog(), nullptr);
    EXPECT_TRUE(docs.back()->GetSearchDialog()->isVisible());
    docs.back()->HideSearchDialog();

    InformationView* information = frame->GetInformationView();
    const struct
    {
        Qt::Key key;
        const char* front;
    } tabs[] = {{Qt::Key_5, "History"}, {Qt::Key_3, "Process"}};
    for (const auto& tab : tabs) {
        SCOPED_TRACE(tab.front);
        press(tab.key, Qt::AltModifier);
        ASSERT_NE(information->get_current_tab(), nullptr);
        EXPECT_EQ(information->get_current_tab()->get_name().toStdString(), tab.front);
    }
    NavigationView* navigation = frame->GetNavigationView();
    navigation->select_tab(99); // every page hidden
    ASSERT_NE(navigation->get_current_tab(), nullptr);
    ASSERT_FALSE(navigation->get_current_tab()->isVisible());
    press(Qt::Key_1, Qt::AltModifier);
    ASSERT_NE(navigation->get_current_tab(), nullptr);
    EXPECT_TRUE(navigation->get_current_tab()->isVisible());

    // Without a diagram Ctrl+P prints nothing and Ctrl+C copies nothing.
    QApplication::clipboard()->clear();
    press(Qt::Key_P, Qt::ControlModifier);
    press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(published.types, std::vector<std::string>{"refresh_all_event"});
    const QMimeData* nothing = QApplication::clipboard()->mimeData();
    EXPECT_TRUE(!nothing || !nothing->hasImage());

    // With one shown, Ctrl+P asks for the process to be printed and Ctrl+C copies the diagram.
    information->select_page(InformationView::Page::process);
    lxDiagram diagram;
    ProcessView* view = information->GetProcessView();
    view->show_diagram(&diagram, nullptr);
    QApplication::processEvents();
    ASSERT_TRUE(view->HasDiagram());
    press(Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(published.types, (std::vector<std::string>{"refresh_all_event", "print_process"}));
    press(Qt::Key_C, Qt::ControlModifier);
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(copied->hasImage());
    view->show_diagram(nullptr, nullptr);
}

// After Hide Shortcut Bar its View item shows the bar again.
TEST_F(MainMenuTest, TheShortcutBarComesBackFromTheViewMenu)
{
    CChildFrame* frame = open("PB;MB");
    QMenu* view = nullptr;
    QAction* item = item_at(main->menuBar(), "&View/Shortcut &Bar", &view);
    ASSERT_NE(item, nullptr);
    frame->HidePane(Pane::work_bar); // as the bar's own Hide does
    emit view->aboutToShow();
    EXPECT_TRUE(item->isEnabled());
    EXPECT_FALSE(item->isChecked());
    item->trigger();
    EXPECT_TRUE(frame->IsPaneVisible(Pane::work_bar));
    emit view->aboutToShow();
    EXPECT_TRUE(item->isChecked());
    // As last left: the document's layout records the bar shown, and a frame restored from it
    // shows it.
    frame->SavePaneLayout();
    EXPECT_EQ(text_of(record->get_settings(types::gct, {types::shortcutbar}), sKey("visible")),
              "1");
    frame->HidePane(Pane::work_bar);
    frame->RestorePaneLayout();
    EXPECT_TRUE(frame->IsPaneVisible(Pane::work_bar));
}

} // namespace
