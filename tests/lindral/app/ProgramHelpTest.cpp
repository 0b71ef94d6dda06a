// Help by command in the program: the main frame tells help where its parts are on the screen,
// F1 on a menu item and elsewhere, and What's This followed by a click open the help window on
// the topic of the command or of what was clicked.
#include "AppTestKit.h"

#include <app/CChildFrame.h>
#include <app/CLindralApp.h>
#include <app/CMainFrame.h>
#include <app/MainMenu.h>
#include <app/ShellServices.h>

#include <backend/EnvironmentCheck.h>
#include <panes/InformationView.h>
#include <panes/LindralListView.h>
#include <panes/NavigationView.h>
#include <shell/CLindralStatusBar.h>
#include <shell/help/HelpSystem.h>
#include <shell/help/HelpWindow.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace app_test;

namespace {

// Runs help inside a real main frame and checks which page the help window ends up on. The fixture
// copies the help pages into place, marks help as usable and routes the shell's help services to
// the real functions; each test then triggers a command, key or click and reads the page, or asks
// help_topic_at for a topic number. The installed hooks and the help window are shared by the
// whole process, so they are set or emptied around each test.
class HelpSystemInTheProgramTest : public MainFrameFixture
{
protected:
    HelpSystemInTheProgramTest() { open_maximized = true; }
    void SetUp() override
    {
        MainFrameFixture::SetUp();
        // The program's English pages in the "lang" place; help usable.
        lxPlace lang("", "lang");
        const std::filesystem::path folder = std::filesystem::path(lang.get_path()) / "hlpLX20";
        std::filesystem::create_directories(folder);
        // The recursive copy puts the contents of the source folder into this one, and overwriting
        // lets it succeed when pages are already there, where it would otherwise throw.
        std::filesystem::copy(std::string(LINDRAL_SOURCE_DIR) + "/lindral/res/help/hlpLX20", folder,
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        InstalledControls usable;
        usable.browser_usable = true;
        usable.help_usable = true;
        installed_controls().install(usable);
        ShellServices services;
        // Inside the lambda the name means the free function, not the member being assigned, so
        // the call does not loop back into the service.
        services.ShowHelpForCommand = [](int id) { ShowHelpForCommand(id); };
        services.ShowHelpAtCursor = [] { ShowHelpAtCursor(); };
        shell_services().install(services);
    }
    void TearDown() override
    {
        // A window left open would let the next test's shown_page() report this test's page.
        // Deleting null is harmless, so a test that showed no help passes here too.
        delete HelpWindow::existing();
        help_cursor_position().install({});
        shell_services().install({});
        installed_controls().install({});
        MainFrameFixture::TearDown();
    }
    // Gives the bare file name, so the checks do not depend on where the pages were copied. An
    // absent or hidden window gives "", which therefore means that no help is on show.
    static std::string shown_page()
    {
        HelpWindow* window = HelpWindow::existing();
        if (!window || !window->isVisible())
            return {};
        return std::filesystem::path(window->current_page()).filename().string();
    }
    // Screen coordinates, because the regions are measured on the screen too.
    static QPoint centre_of(QWidget* widget)
    {
        return widget->mapToGlobal(widget->rect().center());
    }
};

TEST_F(HelpSystemInTheProgramTest, TheMainFrameInstallsWhereItsPartsAre)
{
    // Holds the function, not its result: each call measures the frame afresh, so the same
    // reference serves before and after a document opens.
    const auto& regions = help_screen_regions().get();
    ASSERT_TRUE(regions);
    EXPECT_FALSE(regions().has_active_document);
    EXPECT_EQ(regions().main_window, main->frameGeometry());
    EXPECT_EQ(help_topic_at(centre_of(main->GetStatusBar()), regions()), 14);

    CChildFrame* frame = open("PB;MB");
    // Pending layout has to run first, or the snapshot and the points below could be taken from
    // panes not yet in their final places.
    QApplication::processEvents();
    const HelpScreenRegions now = regions();
    EXPECT_TRUE(now.has_active_document);
    QTabBar* strip = frame->GetNavigationView()->get_tab_ctrl();
    // A tab's rectangle is relative to the strip, so the strip itself must map it to the screen.
    const QPoint first_tab = strip->mapToGlobal(strip->tabRect(0).center());
    const struct
    {
        const char* part;
        QPoint at;
        int topic;
    } cases[] = {
        {"status bar", centre_of(main->GetStatusBar()), 14},
        {"work bar", centre_of(frame->GetPane(Pane::work_bar)), 15},
        {"list pane", centre_of(frame->GetListView()), 16},
        {"the Work tab", first_tab, 8},
        {"the tree", centre_of(frame->GetNavigationView()), 8},
        {"the Process tab's page", centre_of(frame->GetInformationView()), 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        EXPECT_EQ(help_topic_at(c.at, now), c.topic);
    }
    // A hidden pane is no region.
    frame->HidePane(Pane::work_bar);
    // Asks again instead of using the snapshot, which still holds the bar's old rectangle.
    EXPECT_TRUE(regions().work_bar.isEmpty());
}

TEST_F(HelpSystemInTheProgramTest, F1OnAMenuItemShowsItsCommandsTopic)
{
    open("PB;MB");
    QMenu* file = find_menu(*main->menuBar(), {"&File"});
    ASSERT_NE(file, nullptr);
    // popup() returns at once, unlike exec(), so the test can go on to send keys to the open menu.
    file->popup(main->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
    // Makes the item current without a mouse; F1 takes its command from there.
    file->setActiveAction(main->action_of(command_id::FileClose));
    QTest::keyClick(file, Qt::Key_F1);
    EXPECT_EQ(shown_page(), "documents.html");
    EXPECT_FALSE(file->isVisible());

    // A View command: topic 3.
    QMenu* view = find_menu(*main->menuBar(), {"&View"});
    view->popup(main->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    view->setActiveAction(main->action_of(command_id::ViewShortcutBar));
    QTest::keyClick(view, Qt::Key_F1);
    EXPECT_EQ(shown_page(), "view.html");
}

// The application's help hook takes the framework's help data: a command's id above 0x10000.
TEST_F(HelpSystemInTheProgramTest, TheApplicationsHelpHookShowsTheCommandsTopic)
{
    CLindralApp app(*static_cast<QApplication*>(QCoreApplication::instance()));
    app.WinHelp(0x10000 + command_id::FileOpen, 0);
    EXPECT_EQ(shown_page(), "documents.html");
    // The window is already open on the documents page, so this also shows that a second request
    // moves it to another topic.
    app.WinHelp(0x10000 + command_id::HelpIndex, 0);
    EXPECT_EQ(shown_page(), "help.html");
}

TEST_F(HelpSystemInTheProgramTest, F1ElsewhereShowsTheTopicOfTheRegionUnderTheCursor)
{
    CChildFrame* frame = open("PB;MB");
    QApplication::processEvents();
    const QPoint over_tree = centre_of(frame->GetNavigationView());
    // A fixed point stands in for the real mouse position. It lies over the tree, which gives
    // topic 8 in the region test, and that topic's page is worktab.html.
    help_cursor_position().install([over_tree] { return over_tree; });
    QAction* help = main->action_of(command_id::Help);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->shortcut(), QKeySequence(Qt::Key_F1));
    help->trigger();
    EXPECT_EQ(shown_page(), "worktab.html");
}

TEST_F(HelpSystemInTheProgramTest, WhatsThisThenAClickShowsTheTopicOfWhatWasClicked)
{
    CChildFrame* frame = open("PB;MB");
    QApplication::processEvents();
    // What's This? (the application's command) enters the frame's mode.
    main->enter_context_help();
    ASSERT_TRUE(main->in_context_help());
    QWidget* tree = frame->GetNavigationView();
    QTest::mouseClick(tree, Qt::LeftButton, {}, tree->rect().center());
    EXPECT_FALSE(main->in_context_help());
    EXPECT_EQ(shown_page(), "worktab.html");

    // A menu item chosen in the mode gives its command's help instead of running it.
    HelpWindow::existing()->hide();
    main->activateWindow();
    QMenu* help_menu = find_menu(*main->menuBar(), {"&Help"});
    help_menu->popup(main->mapToGlobal(QPoint(10, 10)));
    QApplication::processEvents();
    ASSERT_TRUE(help_menu->isVisible());
    // Entered once the menu is open, so the next click is the one on the item.
    main->enter_context_help();
    QAction* contents = main->action_of(command_id::HelpContents);
    QTest::mouseClick(help_menu, Qt::LeftButton, {}, help_menu->actionGeometry(contents).center());
    EXPECT_FALSE(main->in_context_help());
    EXPECT_EQ(shown_page(), "help.html");

    // Escape leaves the mode and shows nothing.
    HelpWindow::existing()->hide();
    main->enter_context_help();
    // The key goes to a pane, not to the main window, so the mode has to catch Escape wherever it
    // arrives.
    QTest::keyClick(frame->GetListView(), Qt::Key_Escape);
    EXPECT_FALSE(main->in_context_help());
    EXPECT_EQ(shown_page(), "");
}

} // namespace
