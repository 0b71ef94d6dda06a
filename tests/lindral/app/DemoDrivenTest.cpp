// The demo driven as a user drives it, on an X server of its own: the mouse and the keys come
// from xdotool, through the X server, to the program's real windows, menus and dialogs, and what
// the user must see is then read off the widgets on screen and the screen's own picture.
#include "DemoKit.h"

#include <shell/workbar/CBarFolder.h>
#include <shell/workbar/CBarItem.h>
#include <shell/workbar/CWorkBar.h>
#include <shell/workbar/LindralBarView.h>

#include <shell/CLindralTabCtrl.h>

#include <panes/CAddressBar.h>
#include <panes/HtmlControl.h>
#include <panes/TabView.h>
#include <panes/TextView.h>

#include <model/status/BrowserControl.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QUrl>

#include <functional>
#include <iterator>
#include <memory>
#include <optional>

using namespace demo_test;

namespace {

// The text of a menu item or button as the user reads it: without mnemonic marks and shortcut.
QString shown_text(QString text)
{
    text = text.section(QLatin1Char('\t'), 0, 0);
    text.remove(QLatin1Char('&'));
    return text.trimmed();
}

// A user's session at the keyboard and the mouse: steps that each wait until what the user
// waits for is on screen, then hand xdotool what the user does. The steps go on inside the
// program's own modal loops (menus, dialogs, drags), since they run from a timer.
class UserAtTheScreen : public QObject
{
public:
    using Ready = std::function<bool()>;
    using Act = std::function<QStringList()>;

    // When `ready` holds, xdotool runs with what `act` answers (nothing to run when empty).
    UserAtTheScreen& then(const std::string& what, Ready ready, Act act)
    {
        steps.push_back({what, std::move(ready), std::move(act)});
        return *this;
    }
    // Runs every step; false (the step waited for named in `stuck`) when one did not come in
    // time.
    bool run(int ms = 30000)
    {
        next = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [this] { tick(); });
        timer.start(50);
        const bool done = serve_until([this] { return next == steps.size() && idle(); }, ms);
        timer.stop();
        if (!done) {
            stuck = next < steps.size() ? steps[next].what : "the last xdotool call";
            if (running) {
                running->kill();
                running->waitForFinished(2000);
            }
        }
        running.reset();
        steps.clear();
        return done;
    }
    std::string stuck;

private:
    struct Step
    {
        std::string what;
        Ready ready;
        Act act;
    };
    bool idle() const { return !running || running->state() == QProcess::NotRunning; }
    void tick()
    {
        if (!idle() || next >= steps.size() || !steps[next].ready())
            return;
        const QStringList arguments = steps[next].act();
        ++next;
        if (arguments.isEmpty())
            return;
        running = std::make_unique<QProcess>();
        running->start(QStringLiteral("xdotool"), arguments);
    }
    std::vector<Step> steps;
    std::size_t next = 0;
    std::unique_ptr<QProcess> running;
};

// The pointer's moves are not awaited (--sync): a move to where the pointer stands already
// never reports, and the X server takes the click after the move anyway.
QStringList click_at(QPoint global)
{
    return {"mousemove", QString::number(global.x()), QString::number(global.y()),
            "sleep", "0.1", "click", "1"};
}

// Presses the left button at `from`, moves in steps as a hand does, and lets go at `to`.
QStringList drag(QPoint from, QPoint to)
{
    const auto at = [](QPoint p) {
        return QStringList{"mousemove", QString::number(p.x()), QString::number(p.y()), "sleep",
                           "0.3"};
    };
    QStringList arguments = at(from);
    arguments << "mousedown" << "1" << "sleep" << "0.3";
    arguments << at(from + QPoint(12, 8)) << at(from + QPoint(40, 20)) << at((from + to) / 2)
              << at(to - QPoint(6, 6)) << at(to);
    arguments << "mouseup" << "1";
    return arguments;
}

QStringList click_on(const QWidget* widget)
{
    return click_at(widget->mapToGlobal(widget->rect().center()));
}

// The popup menu shown in front, or null.
QMenu* shown_menu()
{
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

QAction* item_of(const QMenu* menu, const QString& text)
{
    if (!menu)
        return nullptr;
    for (QAction* action : menu->actions())
        if (shown_text(action->text()) == text)
            return action;
    return nullptr;
}

// The popup whose items include `text`, when it is in front and laid out.
QMenu* menu_with(const QString& text)
{
    QMenu* menu = shown_menu();
    return menu && menu->isVisible() && item_of(menu, text) ? menu : nullptr;
}

QStringList click_item(const QString& text)
{
    QMenu* menu = menu_with(text);
    return click_at(menu->mapToGlobal(menu->actionGeometry(item_of(menu, text)).center()));
}

template <class Widget>
Widget* child_shown(const QWidget* parent, const QString& text)
{
    if (!parent)
        return nullptr;
    for (Widget* widget : parent->findChildren<Widget*>())
        if (widget->isVisible() && shown_text(widget->text()) == text)
            return widget;
    return nullptr;
}

bool white(QRgb pixel)
{
    return qRed(pixel) > 220 && qGreen(pixel) > 220 && qBlue(pixel) > 220;
}

class DemoDrivenTest : public DemoWindowTest
{
protected:
    void SetUp() override
    {
        // xdotool reaches the program through an X server only: DemoDrivenUnderXvfb runs these
        // on one of their own.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "driven through the X server, under xvfb-run";
        DemoWindowTest::SetUp();
        set_up = true;
    }
    void TearDown() override
    {
        if (!set_up)
            return;
        DemoWindowTest::TearDown();
        CChildFrame::SetWorkBarMaker({});
        stop_using_the_text_browser();
    }
    // The demo signed on from the command line, maximized, the process "Order to Pay" of the
    // role "Purchasing" expanded in the work tree.
    void open_demo_tree(bool program_services = true)
    {
        ASSERT_NO_FATAL_FAILURE(install_the_demo(program_services));
        ASSERT_NO_FATAL_FAILURE(sign_on());
        ASSERT_NO_FATAL_FAILURE(show_the_process());
    }
    // The demo home, and the program as main() makes it with the files the build installs.
    void install_the_demo(bool program_services = true)
    {
        ASSERT_NO_FATAL_FAILURE(set_up_demo());
        install_the_build_files();
        if (program_services)
            use_the_program();
    }
    // Starts the program without arguments, as the desktop starts it: the sign-on wizard on the
    // first run (walked through as a newcomer does), the last document later.
    void start_from_the_desktop()
    {
        {
            WizardWalker walker;
            ASSERT_NO_FATAL_FAILURE(start_with({}, main, child));
        }
        ASSERT_TRUE(serve_until([&] { return main->windowHandle()->isExposed(); }, 5000));
        settle();
        ASSERT_NO_FATAL_FAILURE(show_the_process());
    }
    // The work tree open down to "Order to Pay", and the process expanded.
    void show_the_process()
    {
        ASSERT_NO_FATAL_FAILURE(find_the_process());
        ASSERT_NO_FATAL_FAILURE(expand(process));
        settle();
    }
    // Clicks the menu bar's title, as the user does to open the menu.
    QStringList click_title(const QString& title) const
    {
        QMenuBar* bar = main->menuBar();
        for (QAction* action : bar->actions())
            if (shown_text(action->text()) == title)
                return click_at(bar->mapToGlobal(bar->actionGeometry(action).center()));
        ADD_FAILURE() << "no menu " << title.toStdString();
        return {};
    }
    // Goes through the menu bar and the submenus to the item, clicking each.
    void choose(UserAtTheScreen& user, const QStringList& path) const
    {
        user.then("the main window", [] { return true; },
                  [this, title = path.front()] { return click_title(title); });
        for (int i = 1; i < path.size(); ++i)
            user.then("the menu holding " + path[i].toStdString(),
                      [text = path[i]] { return menu_with(text) != nullptr; },
                      [text = path[i]] { return click_item(text); });
    }
    // The labels of the items the tree shows on screen, top to bottom.
    std::vector<std::string> labels_in_sight() const
    {
        std::vector<std::string> out;
        const QRect area = tree->viewport()->rect();
        for (QTreeWidgetItem* item = tree->itemAt(4, 2); item; item = tree->itemBelow(item)) {
            const QRect row = tree->visualItemRect(item);
            if (!row.intersects(area))
                break;
            out.push_back(item->text(0).toStdString());
        }
        return out;
    }
    QImage grab_of(const QWidget* widget) const
    {
        const QRect area = in_main(widget);
        return main->screen()
            ->grabWindow(main->winId(), area.x(), area.y(), area.width(), area.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    bool set_up = false;
};

bool contains(const std::vector<std::string>& labels, const std::string& label)
{
    return std::find(labels.begin(), labels.end(), label) != labels.end();
}

// The tree's menu item that hides and shows the process browser's manual activities, checked
// while they are shown.
TEST_F(DemoDrivenTest, TheTreeMenuHidesTheManualActivitiesAndShowsThemAgain)
{
    ASSERT_NO_FATAL_FAILURE(open_demo_tree());
    const std::vector<std::string> before = labels_in_sight();
    ASSERT_TRUE(contains(before, "Check Delivery Note")) << testing::PrintToString(before);
    ASSERT_TRUE(contains(before, "Enter Invoice")) << testing::PrintToString(before);
    const QImage shown = grab_of(tree->viewport());

    const QString item = QStringLiteral("Manual Activities");
    bool checked_before = false;
    UserAtTheScreen user;
    choose(user, {"View", "Tree"});
    user.then("the tree menu", [&] {
        QAction* action = item_of(menu_with(item), item);
        if (action)
            checked_before = action->isChecked();
        return action != nullptr;
    }, [&] { return click_item(item); });
    ASSERT_TRUE(user.run()) << user.stuck;
    EXPECT_TRUE(checked_before) << "the item is checked while the activities are shown";
    ASSERT_TRUE(serve_until([&] { return !contains(labels_in_sight(), "Check Delivery Note"); },
                            5000));
    settle();
    const std::vector<std::string> hidden = labels_in_sight();
    EXPECT_FALSE(contains(hidden, "Check Delivery Note")) << testing::PrintToString(hidden);
    EXPECT_FALSE(contains(hidden, "Sign Off")) << testing::PrintToString(hidden);
    // The other kinds stay.
    for (const char* kept : {"Order to Pay", "Enter Invoice", "Post Ledger", "Approve Invoice"})
        EXPECT_TRUE(contains(hidden, kept)) << kept << " " << testing::PrintToString(hidden);
    EXPECT_EQ(hidden.size() + 1, before.size()) << testing::PrintToString(hidden);
    EXPECT_NE(grab_of(tree->viewport()), shown) << "the screen still shows the tree as it was";

    // The item now stands unchecked; choosing it again brings the activities back where they
    // were.
    bool checked_then = true;
    choose(user, {"View", "Tree"});
    user.then("the tree menu again", [&] {
        QAction* action = item_of(menu_with(item), item);
        if (action)
            checked_then = action->isChecked();
        return action != nullptr;
    }, [&] { return click_item(item); });
    ASSERT_TRUE(user.run()) << user.stuck;
    EXPECT_FALSE(checked_then) << "the item is unchecked while the activities are hidden";
    ASSERT_TRUE(serve_until([&] { return contains(labels_in_sight(), "Check Delivery Note"); },
                            5000));
    settle();
    EXPECT_EQ(labels_in_sight(), before);
}

// Tools/Options, the View page: the navigation pane's tabs go to the bottom on OK, and the next
// start lays the pane out so again from the user's settings.
TEST_F(DemoDrivenTest, TheOptionsSheetPutsTheNavigationTabsAtTheBottomForThisRunAndTheNext)
{
    ASSERT_NO_FATAL_FAILURE(install_the_demo());
    ASSERT_NO_FATAL_FAILURE(start_from_the_desktop());
    NavigationView* navigation = child->GetNavigationView();
    const auto strip_below_the_tree = [&] {
        const QWidget* strip = navigation->get_tab_ctrl();
        const QWidget* page = tree;
        return strip->isVisible() &&
               strip->mapToGlobal(QPoint(0, 0)).y() >=
                   page->mapToGlobal(QPoint(0, page->height() - 1)).y();
    };
    ASSERT_TRUE(navigation->has_tabs_on_top());
    ASSERT_FALSE(strip_below_the_tree());

    UserAtTheScreen user;
    choose(user, {"Tools", "Options..."});
    const auto sheet = [] { return qobject_cast<QDialog*>(QApplication::activeModalWidget()); };
    user.then("the options sheet", [&] {
        return sheet() && sheet()->isVisible() && child_shown<QRadioButton>(sheet(), "Tabs Bottom");
    }, [&] { return click_on(child_shown<QRadioButton>(sheet(), "Tabs Bottom")); });
    user.then("the radio button checked", [&] {
        return child_shown<QRadioButton>(sheet(), "Tabs Bottom")->isChecked();
    }, [&] { return click_on(child_shown<QPushButton>(sheet(), "OK")); });
    user.then("the sheet closed", [&] { return !sheet(); }, [] { return QStringList(); });
    ASSERT_TRUE(user.run()) << user.stuck;
    settle();
    EXPECT_FALSE(navigation->has_tabs_on_top());
    EXPECT_TRUE(strip_below_the_tree());
    // The strip's labels are drawn where it now stands.
    EXPECT_GT(count_in(grab_of(navigation->get_tab_ctrl()),
                       navigation->get_tab_ctrl()->rect(), ink), 20);

    // The program ends, the document saved as the user asks, and starts again.
    prompts.answers.push_back(IDYES);
    app->ExitInstance();
    app.reset();
    bool written = false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(demo)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        // The navigation pane's element of the user's settings, with its tabs at the bottom.
        const std::size_t begin = text.find("<navigation_pane");
        const std::size_t end = text.find("</navigation_pane", begin);
        if (begin == std::string::npos || end == std::string::npos)
            continue;
        const std::string pane = text.substr(begin, end - begin);
        written = written || pane.find("\"tabs\">bottom<") != std::string::npos;
    }
    EXPECT_TRUE(written) << "no settings file of the demo home keeps the tabs at the bottom";
    ASSERT_NO_FATAL_FAILURE(start_from_the_desktop());
    navigation = child->GetNavigationView();
    EXPECT_FALSE(navigation->has_tabs_on_top());
    EXPECT_TRUE(strip_below_the_tree());
}

// File/Print Business Process, to the PDF printer the print dialog offers: the file named in
// the dialog holds the diagram's labels.
TEST_F(DemoDrivenTest, PrintingTheProcessToAPdfFileWritesItsLabels)
{
    ASSERT_NO_FATAL_FAILURE(open_demo_tree());
    UserAtTheScreen user;
    user.then("the process in the tree", [] { return true; }, [&] {
        const QRect row = tree->visualItemRect(process);
        QStringList arguments = click_at(tree->viewport()->mapToGlobal(row.center()));
        arguments << "sleep" << "0.05" << "click" << "1";
        return arguments;
    });
    ASSERT_TRUE(user.run()) << user.stuck;
    ProcessView* view = nullptr;
    ASSERT_TRUE(serve_until([&] {
        view = child->GetInformationView()->GetProcessView();
        return view && !view->has_no_diagram() && view->isVisible();
    }, 10000)) << "the double click opened no diagram";
    settle();

    const std::string pdf = top + "/printed/order-to-pay.pdf";
    std::filesystem::create_directories(top + "/printed");
    choose(user, {"File", "Print Business Process..."});
    const auto dialog = [] { return qobject_cast<QDialog*>(QApplication::activeModalWidget()); };
    const auto file_field = [&]() -> QLineEdit* {
        QDialog* shown = dialog();
        QLineEdit* field = shown ? shown->findChild<QLineEdit*>(QStringLiteral("filename")) : nullptr;
        return field && field->isVisible() && field->isEnabled() ? field : nullptr;
    };
    user.then("the print dialog with its output file", [&] { return file_field() != nullptr; },
              [&] {
                  QStringList arguments = click_on(file_field());
                  arguments << "key" << "ctrl+a" << "type" << "--delay" << "20"
                            << QString::fromStdString(pdf);
                  return arguments;
              });
    user.then("the file named", [&] {
        return file_field() && file_field()->text() == QString::fromStdString(pdf);
    }, [&] { return click_on(child_shown<QPushButton>(dialog(), "Print")); });
    user.then("the dialog closed", [&] { return !dialog(); }, [] { return QStringList(); });
    ASSERT_TRUE(user.run(60000)) << user.stuck;
    ASSERT_TRUE(serve_until([&] { return std::filesystem::exists(pdf) &&
                                         std::filesystem::file_size(pdf) > 0; }, 10000)) << pdf;
    const std::string text_file = top + "/printed/order-to-pay.txt";
    ASSERT_EQ(std::system(("pdftotext -layout '" + pdf + "' '" + text_file + "'").c_str()), 0);
    std::ifstream in(text_file);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // The diagram file's labels; a word may be broken across lines in its box.
    text = QString::fromStdString(text).simplified().toStdString();
    for (const char* label : {"Enter", "Invoice", "Check", "Delivery", "Approve", "Post Ledger"})
        EXPECT_NE(text.find(label), std::string::npos) << label << " in: " << text;
}

// A node of the work tree dragged with the mouse onto the work bar becomes a shortcut there,
// labelled with the node's name and drawn with its icon.
TEST_F(DemoDrivenTest, ATreeNodeDraggedOntoTheWorkBarBecomesAShortcut)
{
    ASSERT_NO_FATAL_FAILURE(open_demo_tree());
    LindralBarView* view = LindralBarView::GetInstance();
    ASSERT_NE(view, nullptr);
    CWorkBar* bar = view->GetWorkBar();
    ASSERT_TRUE(bar->isVisible());
    CBarFolder* folder = bar->GetCurrentFolder();
    ASSERT_NE(folder, nullptr);
    const int before = folder->GetItemCount();
    QTreeWidgetItem* node = child_labelled(process, "Enter Invoice");
    ASSERT_NE(node, nullptr);

    UserAtTheScreen user;
    user.then("the node and the bar", [] { return true; }, [&] {
        return drag(tree->viewport()->mapToGlobal(tree->visualItemRect(node).center()),
                    bar->mapToGlobal(bar->GetItemArea().center()));
    });
    ASSERT_TRUE(user.run()) << user.stuck;
    ASSERT_TRUE(serve_until([&] { return folder->GetItemCount() == before + 1; }, 5000))
        << "the bar holds " << folder->GetItemCount() << " shortcuts";
    settle();
    const int index = folder->GetItemCount() - 1;
    EXPECT_EQ(folder->GetItem(index)->GetLabel(), "Enter Invoice");
    // On screen: the label's white letters on the bar's grey and an icon of more than one
    // colour.
    const QImage shown = grab_of(bar);
    EXPECT_GT(count_in(shown, bar->GetLabelRect(index), white), 20);
    EXPECT_TRUE(varied(shown.copy(bar->GetIconRect(index))));
}

// What another program drags onto the work bar: one file becomes a shortcut labelled with the
// file's name; a web link is no file, and the bar refuses it.
TEST_F(DemoDrivenTest, AFileDraggedFromAnotherProgramBecomesAShortcutAndAWebLinkIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(open_demo_tree());
    CWorkBar* bar = LindralBarView::GetInstance()->GetWorkBar();
    CBarFolder* folder = bar->GetCurrentFolder();
    ASSERT_NE(folder, nullptr);
    const std::string file = demo + "/home/Documents/payment-run.txt";
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    struct Case
    {
        const char* what;
        QString url;
        const char* label;  // of the new shortcut; null when none is made
        const char* answer; // what the drag source hears
    };
    const Case cases[] = {
        {"a text file", QUrl::fromLocalFile(QString::fromStdString(file)).toString(),
         "payment-run.txt", "dropped link"},
        {"a web link", "http://intranet.example/apps/invoices.html", nullptr, "dropped none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = folder->GetItemCount();
        QProcess source;
        source.start(QStringLiteral(DRAG_SOURCE), {c.url});
        QByteArray heard;
        const auto hear = [&] {
            heard += source.readAllStandardOutput();
            return heard;
        };
        ASSERT_TRUE(serve_until([&] { return hear().contains("ready"); }, 10000))
            << "the drag source did not come up";
        // Its window, from xwininfo's answer, is where the drag starts.
        QRect from;
        {
            QProcess info;
            info.start(QStringLiteral("xdotool"),
                       {"search", "--sync", "--name", "^Drag source$", "getwindowgeometry"});
            ASSERT_TRUE(serve_until([&] { return info.state() == QProcess::NotRunning; }, 10000));
            const QString answer = QString::fromUtf8(info.readAllStandardOutput());
            const QRegularExpressionMatch place =
                QRegularExpression(QStringLiteral("Position: (\\d+),(\\d+)")).match(answer);
            const QRegularExpressionMatch size =
                QRegularExpression(QStringLiteral("Geometry: (\\d+)x(\\d+)")).match(answer);
            ASSERT_TRUE(place.hasMatch() && size.hasMatch()) << answer.toStdString();
            from = QRect(place.captured(1).toInt(), place.captured(2).toInt(),
                         size.captured(1).toInt(), size.captured(2).toInt());
        }
        UserAtTheScreen user;
        user.then("the source and the bar", [] { return true; },
                  [&] { return drag(from.center(), bar->mapToGlobal(bar->GetItemArea().center())); });
        ASSERT_TRUE(user.run()) << user.stuck;
        ASSERT_TRUE(serve_until([&] { return hear().contains("dropped"); }, 10000))
            << "the drag did not end: " << heard.toStdString();
        EXPECT_TRUE(heard.contains(c.answer)) << heard.toStdString();
        source.kill();
        source.waitForFinished(5000);
        settle();
        if (!c.label) {
            EXPECT_EQ(folder->GetItemCount(), before);
            continue;
        }
        ASSERT_EQ(folder->GetItemCount(), before + 1);
        const int index = folder->GetItemCount() - 1;
        EXPECT_EQ(folder->GetItem(index)->GetLabel(), c.label);
        const QImage shown = grab_of(bar);
        EXPECT_GT(count_in(shown, bar->GetLabelRect(index), white), 20);
        EXPECT_TRUE(varied(shown.copy(bar->GetIconRect(index))));
    }
}

// The web page's address box: a typed address without a scheme is completed with "http://"
// and goes into the box's list; a typed prefix of a known address completes to it; the list
// shows the known addresses, the newest first, and a click on one goes there.
TEST_F(DemoDrivenTest, TheAddressBoxCompletesTypedAddressesAndOffersTheKnownOnes)
{
    ASSERT_NO_FATAL_FAILURE(use_the_text_browser());
    ASSERT_NO_FATAL_FAILURE(open_demo_tree(false));
    TextView* page = child->GetInformationView()->GetTextView();
    ASSERT_NE(page, nullptr);
    QComboBox* box = nullptr;
    UserAtTheScreen user;
    choose(user, {"View", "Tabs", "Information Tab"});
    user.then("the address box", [&] {
        box = page->GetAddressBar() ? page->GetAddressBar()->GetComboBox() : nullptr;
        return box && box->isVisible();
    }, [] { return QStringList(); });
    ASSERT_TRUE(user.run()) << user.stuck;
    const auto type_into_the_box = [&](const QString& text, bool enter) {
        // The text typed is the last of xdotool's arguments: "type" takes all that follow.
        user.then("the box's edit field", [] { return true; }, [&, text] {
            QStringList arguments = click_on(box->lineEdit());
            arguments << "key" << "ctrl+a" << "type" << "--delay" << "30" << text;
            return arguments;
        });
        if (enter)
            user.then("the text typed", [&, text] { return box->lineEdit()->text() == text; },
                      [] { return QStringList{"key", "Return"}; });
        return user.run();
    };
    const QStringList known = {"intranet.example/apps/invoices.html",
                               "intranet.example/processes/p10.html"};
    for (const QString& address : known) {
        SCOPED_TRACE(address.toStdString());
        ASSERT_TRUE(type_into_the_box(address, true)) << user.stuck;
        EXPECT_TRUE(serve_until([&] { return page->get_address() == "http://" + address; }, 5000))
            << page->get_address().toStdString();
        EXPECT_EQ(box->itemText(0), address);
    }
    ASSERT_EQ(box->count(), 2);

    // A prefix of a known address: the edit field completes it to the known one it begins.
    ASSERT_TRUE(type_into_the_box("intranet.example/p", false)) << user.stuck;
    EXPECT_TRUE(serve_until([&] { return box->lineEdit()->text() == known[1]; }, 5000))
        << box->lineEdit()->text().toStdString();
    ASSERT_TRUE(type_into_the_box("intranet.example/a", false)) << user.stuck;
    EXPECT_TRUE(serve_until([&] { return box->lineEdit()->text() == known[0]; }, 5000))
        << box->lineEdit()->text().toStdString();

    // The list, opened by its arrow, shows the known addresses; a click on the older one goes
    // there.
    QStringList listed;
    user.then("the box", [] { return true; }, [&] {
        return click_at(box->mapToGlobal(QPoint(box->width() - 8, box->height() / 2)));
    });
    user.then("the box's list", [&] { return box->view()->isVisible(); }, [&] {
        for (int row = 0; row < box->count(); ++row)
            listed << box->view()->model()->index(row, 0).data().toString();
        const int older = box->findText(known[0]);
        const QRect rect = box->view()->visualRect(box->view()->model()->index(older, 0));
        return click_at(box->view()->viewport()->mapToGlobal(rect.center()));
    });
    user.then("the list closed", [&] { return !box->view()->isVisible(); },
              [] { return QStringList(); });
    ASSERT_TRUE(user.run()) << user.stuck;
    EXPECT_EQ(listed, (QStringList{known[1], known[0]}));
    EXPECT_TRUE(serve_until([&] { return page->get_address() == "http://" + known[0]; }, 5000))
        << page->get_address().toStdString();
}

} // namespace
