// The demo home as the tests run the program in it: the set-up script makes a home of the
// test's own, the program signs on from the command line, and its main window is grabbed from
// the screen.
#pragma once

#include "AppTestKit.h"

#include <shell/CBackgroundView.h>
#include <shell/CLindralSplitter.h>
#include <shell/CLindralStatusBar.h>
#include <app/CChildFrame.h>
#include <app/CDocTemplate.h>
#include <app/CLindralApp.h>
#include <app/CMainFrame.h>
#include <app/CSplashWnd.h>
#include <app/ProgramServices.h>
#include <app/ShellServices.h>
#include <backend/EnvironmentCheck.h>
#include <dialogs/OnlineDialog.h>
#include <dialogs/SignOnPropertySheet.h>
#include <model/bus/Vocabulary.h>
#include <model/nodes/pxbNode.h>
#include <model/status/BrowserControl.h>
#include <model/status/StatusPanes.h>
#include <panes/HtmlControl.h>
#include <panes/NavigationView.h>
#include <panes/TreeTab.h>
#include <panes/lxTreeCtrl.h>
#include <diagrams/ProcessView.h>
#include <diagrams/sPainter.h>
#include <panes/HistoryView.h>
#include <panes/InformationView.h>
#include <panes/LindralListView.h>
#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <QWindow>
#include <QWizard>
#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace demo_test {

using namespace app_test;

class DemoRunTest : public AppFixture
{
protected:
    void TearDown() override
    {
        if (app) {
            app->ExitInstance();
            app.reset();
        }
        for (const char* name : {"XDG_DOCUMENTS_DIR", "XDG_DESKTOP_DIR", "LINDRAL_DEMO_HOME",
                                 "LINDRAL_PORTAL_ADDRESS"})
            ::unsetenv(name);
        shell_services().install({});
        pxbApplication::gif_converter().install({});
        AppFixture::TearDown();
    }
    // Runs the set-up script into a home of the test's own and takes its settings over.
    void set_up_demo(const std::string& options = "")
    {
        demo = top + "/demo";
        const std::string command = std::string(LINDRAL_SOURCE_DIR) +
                                    "/scripts/demo-setup.sh --fresh " + options + " --home " +
                                    demo + " --build " +
                                    LINDRAL_BUILD_DIR + " >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        std::ifstream env(demo + "/env.sh");
        ASSERT_TRUE(env);
        std::string line;
        while (std::getline(env, line)) {
            if (line.rfind("export ", 0) != 0)
                continue;
            const std::size_t equals = line.find('=');
            ASSERT_NE(equals, std::string::npos);
            // The home's paths hold no character that the script had to quote.
            ::setenv(line.substr(7, equals - 7).c_str(), line.substr(equals + 1).c_str(), 1);
        }
        served.push_back(BackendStandinClsid);
        forget_installation_facts();
    }
    // The program as main() makes it: its own services, the wizard and the files of the build.
    void use_the_program()
    {
        lxPlace bitmaps("", "bitmap_directory");
        std::filesystem::create_directories(bitmaps.get_path());
        for (const char* name : {"LXsplash.bmp", "signon.bmp"})
            std::filesystem::copy_file(std::string(LINDRAL_BITMAPS) + "/" + name,
                                       std::string(bitmaps.get_path()) + "/" + name,
                                       std::filesystem::copy_options::overwrite_existing);
        InstallProgramServices();
    }
    // Starts the program signed on to the demo from the command line: its main window and the
    // document's one child frame, online.
    void sign_on_to_the_demo(CMainFrame*& main, CChildFrame*& frame)
    {
        start_with({"-cfg:Tevo.Application", "-usr:demo", "-com:100", "-ver:1", "-prj:DEMO"},
                   main, frame);
    }
    // Starts the program with these arguments and waits until its one document is online.
    void start_with(const std::vector<std::string>& arguments, CMainFrame*& main,
                    CChildFrame*& frame)
    {
        app = std::make_unique<CLindralApp>(
            *static_cast<QApplication*>(QCoreApplication::instance()));
        ASSERT_TRUE(app->InitInstance(arguments));
        main = app->GetMainFrame();
        ASSERT_NE(main, nullptr);
        ASSERT_TRUE(serve_until([&] { return connection_text() == "Online"; }, 5000));
        const QList<QMdiSubWindow*> children = main->GetMdiArea()->subWindowList();
        ASSERT_EQ(children.size(), 1);
        frame = qobject_cast<CChildFrame*>(children[0]);
        ASSERT_NE(frame, nullptr);
    }
    std::string connection_text() const
    {
        CLindralStatusBar* bar = app->GetMainFrame()->GetStatusBar();
        return bar->GetPaneText(bar->CommandToIndex(status_pane::connection)).trimmed().toStdString();
    }
    std::string message_text() const
    {
        CLindralStatusBar* bar = app->GetMainFrame()->GetStatusBar();
        return bar->GetPaneText(bar->CommandToIndex(status_pane::message)).trimmed().toStdString();
    }
    std::string demo;
    std::unique_ptr<CLindralApp> app;
};

inline QTreeWidgetItem* child_labelled(QTreeWidgetItem* parent, const std::string& label)
{
    for (int i = 0; parent && i < parent->childCount(); ++i)
        if (parent->child(i)->text(0).toStdString() == label)
            return parent->child(i);
    return nullptr;
}

// The main window of the demo as the screen shows it: under xvfb-run with the xcb platform the
// grab is the X server's own picture of the window; offscreen it is the platform's.
class DemoWindowTest : public DemoRunTest
{
protected:
    // Opens the demo document signed on, the splash bitmap in the program's bitmap place.
    void open_demo()
    {
        ASSERT_NO_FATAL_FAILURE(set_up_demo());
        lxPlace bitmaps("", "bitmap_directory");
        std::filesystem::create_directories(bitmaps.get_path());
        std::filesystem::copy_file(std::string(LINDRAL_BITMAPS) + "/LXsplash.bmp",
                                   std::string(bitmaps.get_path()) + "/LXsplash.bmp",
                                   std::filesystem::copy_options::overwrite_existing);
        ASSERT_NO_FATAL_FAILURE(sign_on());
    }
    // Starts the program signed on from the command line: its main window and the document's
    // child frame, online and on screen.
    void sign_on()
    {
        ASSERT_NO_FATAL_FAILURE(sign_on_to_the_demo(main, child));
        ASSERT_TRUE(serve_until([&] { return main->windowHandle()->isExposed(); }, 5000));
        settle();
    }
    // The program's installed bitmaps and the list pane's layouts in their places, as the build
    // and the installation put them beside the program.
    static void install_the_build_files()
    {
        const std::filesystem::path installed = std::string(LINDRAL_BUILD_DIR) + "/resources";
        const std::filesystem::path bitmaps = lxPlace("", "bitmap_directory").get_path();
        std::filesystem::create_directories(bitmaps);
        for (const auto& entry : std::filesystem::directory_iterator(installed))
            std::filesystem::copy_file(entry.path(), bitmaps / entry.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(std::string(LINDRAL_BUILD_DIR) + "/tvm/listview.tvm",
                                   lxPlace("listview.tvm", "metafile").get_path(),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // The information pane's web page in the text browser, as the start-up finds a browser
    // control installed on a desktop; put back by stop_using_the_text_browser.
    void use_the_text_browser()
    {
        NavigationView::set_browser_control_installed(true);
        browser_usable().install(true);
        previous_control = html_control_factory().install(MakeTextBrowserControl);
    }
    void stop_using_the_text_browser()
    {
        if (!previous_control)
            return;
        html_control_factory().install(*previous_control);
        previous_control.reset();
        browser_usable().install(false);
        NavigationView::set_browser_control_installed(false);
    }
    // Expands the work tree's item as the "+" key does, once its selection has settled.
    void expand(QTreeWidgetItem* item)
    {
        ASSERT_NE(item, nullptr);
        tree->setCurrentItem(item);
        QTest::keyClick(tree, Qt::Key_Plus);
        ASSERT_TRUE(serve_until([&] { return !tree->selection_pending(); }, 5000));
        ASSERT_TRUE(item->isExpanded()) << item->text(0).toStdString();
    }
    // Maximizes the windows and expands the work tree down to the process "Order to Pay" of the
    // role "Purchasing" (left collapsed).
    void find_the_process()
    {
        main->showMaximized();
        child->showMaximized();
        settle();
        tree = static_cast<TreeTab*>(child->GetNavigationView()->get_tree_tab())->get_tree_ctrl();
        ASSERT_NE(tree, nullptr);
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        ASSERT_NO_FATAL_FAILURE(expand(tree->topLevelItem(0)));
        QTreeWidgetItem* browser = child_labelled(tree->topLevelItem(0), "Tevo Process Browser");
        ASSERT_NO_FATAL_FAILURE(expand(browser));
        role = child_labelled(browser, "Purchasing");
        ASSERT_NO_FATAL_FAILURE(expand(role));
        process = child_labelled(role, "Order to Pay");
        ASSERT_NE(process, nullptr);
        settle();
    }
    // Lets the window system and the idle updates catch up.
    static void settle()
    {
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents();
        }
        serve_until([] { return false; }, 300);
    }
    // The screen's picture of the main window.
    QImage grab_window() const
    {
        return main->screen()
            ->grabWindow(main->winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    // The widget's rectangle in the main window's coordinates.
    QRect in_main(const QWidget* widget) const
    {
        return QRect(widget->mapTo(main, QPoint(0, 0)), widget->size());
    }
    static bool varied(const QImage& image)
    {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != image.pixel(0, 0))
                    return true;
        return false;
    }

    CMainFrame* main = nullptr;
    CChildFrame* child = nullptr;
    lxTreeCtrl* tree = nullptr;
    QTreeWidgetItem* role = nullptr;
    QTreeWidgetItem* process = nullptr;
    std::optional<HtmlControlFactory> previous_control;
};

// Walks the sign-on wizard as a newcomer does: Next on every page, Finish on the last, noting
// what each page showed.
class WizardWalker
{
public:
    WizardWalker()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] { step(); });
        timer.start(10);
    }
    void step()
    {
        auto* sheet = qobject_cast<SignOnPropertySheet*>(QApplication::activeModalWidget());
        if (!sheet || busy)
            return;
        // Next connects, and the connection serves events: one step at a time.
        busy = true;
        const int page = sheet->currentId();
        if (pages.empty() || pages.back() != page)
            pages.push_back(page);
        if (page == SignOnWelcomePage::IDD) {
            if (auto* text = sheet->findChild<QLabel*>("1186"))
                welcome = text->text().toStdString();
        } else if (page == SignOnConfigPage::IDD) {
            if (auto* list = sheet->findChild<QTreeWidget*>("1177")) {
                if (QTreeWidgetItem* item = list->currentItem())
                    for (int column = 0; column < item->columnCount(); ++column)
                        configuration += item->text(column).toStdString() + "|";
                offered.clear();
                for (int row = 0; row < list->topLevelItemCount(); ++row)
                    offered.push_back(list->topLevelItem(row)->text(0).toStdString());
            }
        } else if (page == SignOnPMXPage::IDD) {
            // The first company, then its first model, as the user picks them.
            for (const char* id : {"1159", "1161"}) {
                auto* list = sheet->findChild<QTreeWidget*>(id);
                if (list && list->topLevelItemCount() > 0 && !list->currentItem()) {
                    list->setCurrentItem(list->topLevelItem(0));
                    busy = false;
                    return;
                }
            }
            for (const char* id : {"1159", "1161"})
                if (auto* list = sheet->findChild<QTreeWidget*>(id))
                    for (int row = 0; row < list->topLevelItemCount(); ++row)
                        for (int column = 0; column < list->columnCount(); ++column)
                            lists += list->topLevelItem(row)->text(column).toStdString() + "|";
        }
        QAbstractButton* finish = sheet->button(QWizard::FinishButton);
        if (finish->isVisible() && finish->isEnabled()) {
            finished = true;
            finish->click();
        } else if (++steps < 20) {
            sheet->next();
        } else {
            sheet->reject();
        }
        busy = false;
    }
    QTimer timer;
    bool busy = false;
    bool finished = false;
    int steps = 0;
    std::vector<int> pages;
    std::string welcome;
    std::string configuration;
    std::vector<std::string> offered; // the file names the configuration page lists
    std::string lists;
};

inline std::vector<std::string> sorted_labels(QTreeWidgetItem* parent)
{
    std::vector<std::string> out;
    for (int i = 0; parent && i < parent->childCount(); ++i)
        out.push_back(parent->child(i)->text(0).toStdString());
    std::sort(out.begin(), out.end());
    return out;
}

// The painters of the type below the root, with their regions.
inline void painters_of(const sElement* root, const sType& type, std::vector<const sPainter*>& found)
{
    for (int i = 0; root && i < root->get_n_members(); ++i) {
        const sElement* member = root->get_member(i);
        const auto* painter = dynamic_cast<const sPainter*>(member);
        if (painter && painter->get_model() && painter->get_model()->is_of_type(type) &&
            painter->get_region() && !painter->get_region()->isEmpty())
            found.push_back(painter);
        painters_of(member, type, found);
    }
}

// How many pixels of the rectangle (clipped to the image) pass the test.
template <class Test>
int count_in(const QImage& image, const QRect& area, Test test)
{
    int found = 0;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            found += test(image.pixel(x, y));
    return found;
}

// A dark pixel: the ink of a text or a line.
inline bool ink(QRgb pixel)
{
    return qRed(pixel) < 110 && qGreen(pixel) < 110 && qBlue(pixel) < 110;
}

} // namespace demo_test
