// A what-if of the start-up benchmark: a plain Qt program that puts on screen what the program's
// start-up shows at its paint with the document open, without the program's own model: the
// splash first, the main window with the same menu bar (the program's own menu table), the same
// toolbars, the status bar with its five panes, the document's window in the MDI area with its
// four panes (the shortcut bar, the tab strip with the Work tab's tree of three items, the
// information pane with its Process, Information and History tabs, the list of the selected
// item), the style's icons read as PNG and the font database filled on a thread of its own as
// the program has them, and the same 37 calls of the back end, whose server it starts as the
// program does, before the window is built (none with "--windows-only"), under the wait cursor the
// program shows meanwhile. It carries the program's icon and maps the libraries the program maps
// beside Qt's. It then paints and notes that moment as the empty window does.
// With LINDRAL_STARTUP_COUNTS set, it tells the widgets and actions it made on the error output,
// as the program does, so that the two can be compared.
#include "BackEndCalls.h"

#include <app/MainMenu.h>
#include <app/StartupCounts.h>
#include <shell/PngIcon.h>
#include <shell/StandardIconStyle.h>

#include <com/ComPtr.h>
#include <com/Guid.h>
#include <com/ServerStart.h>

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QFontDatabase>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>

namespace {

// The splash: the bitmap centred on the screen, repainted every 25 ms while it shows.
class Splash : public QWidget
{
public:
    explicit Splash(QWidget* parent, QPixmap bitmap)
        : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), image(std::move(bitmap))
    {
        setFixedSize(image.size());
        if (QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->geometry().center() - QPoint(image.width() / 2, image.height() / 2));
        startTimer(25);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawPixmap(0, 0, image); }
    void timerEvent(QTimerEvent*) override { update(); }

private:
    QPixmap image;
};

// Paints the window and notes that moment into the file LINDRAL_STARTUP_PROBE names (the
// monotonic clock in nanoseconds), then ends the program.
void note_first_paint(QMainWindow& window)
{
    const char* probe = std::getenv("LINDRAL_STARTUP_PROBE");
    const std::string file = probe ? probe : "";
    QTimer::singleShot(0, &window, [&window, file] {
        window.repaint();
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        if (!file.empty())
            std::ofstream(file) << (std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec) << "\n";
        startup_counts::report();
        window.close();
    });
}

QAction* add_action(QWidget* owner, QMenu* menu, const QString& text, const QKeySequence& keys)
{
    auto* action = new QAction(text, owner);
    action->setShortcut(keys);
    if (menu)
        menu->addAction(action);
    return action;
}

// Clears `menu` and fills it with `items`, an empty text being a separator.
void refill(QMenu* menu, QWidget* owner, std::initializer_list<const char*> items)
{
    qDeleteAll(menu->actions());
    for (const char* item : items) {
        if (!*item)
            menu->addSeparator();
        else
            add_action(owner, menu, item, {});
    }
}

void make_toolbars(QMainWindow& window, QMenuBar& bar)
{
    auto icon = [&](QStyle::StandardPixmap which) { return window.style()->standardIcon(which); };
    QMenu* file = find_menu(bar, {"&File"});
    QMenu* help = find_menu(bar, {"&Help"});
    QToolBar* standard = window.addToolBar("Standard");
    const QList<QAction*> file_items = file->actions();
    const QStyle::StandardPixmap images[] = {QStyle::SP_FileIcon, QStyle::SP_DialogOpenButton,
                                             QStyle::SP_DialogSaveButton};
    for (int i = 0; i < 3; ++i) {
        file_items[i]->setIcon(icon(images[i]));
        standard->addAction(file_items[i]);
    }
    standard->addSeparator();
    QAction* about = help->actions().back();
    about->setIcon(icon(QStyle::SP_MessageBoxInformation));
    standard->addAction(about);

    QToolBar* worklist = window.addToolBar("Tevo Worklist Browser");
    worklist->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    worklist->addAction(add_action(&window, nullptr, "W&orklist Browser", {}));
    worklist->hide();

    QToolBar* run = window.addToolBar("Run Program");
    auto* label = new QLabel("&Session :", run);
    run->addWidget(label);
    auto* box = new QComboBox(run);
    box->setEditable(true);
    box->setMinimumWidth(150);
    label->setBuddy(box);
    run->addWidget(box);
    QAction* open = add_action(&window, nullptr, "Open the session", {});
    open->setIcon(icon(QStyle::SP_MediaPlay));
    run->addAction(open);
    QAction* shortcut = add_action(&window, nullptr, "Create Shortcut", {});
    shortcut->setIcon(icon(QStyle::SP_FileLinkIcon));
    run->addAction(shortcut);
}

void make_status_bar(QMainWindow& window)
{
    auto* bar = new QStatusBar(&window);
    window.setStatusBar(bar);
    const int widths[] = {130, 130, 95, 130, 86};
    const char* texts[] = {"Ready", "", "", "", "        Online"};
    for (int i = 0; i < 5; ++i) {
        auto* pane = new QLabel(texts[i], bar);
        pane->setTextFormat(Qt::PlainText);
        if (i == 0) {
            pane->setMinimumWidth(widths[i]);
            bar->addWidget(pane, 1);
        } else {
            pane->setFixedWidth(widths[i]);
            bar->addPermanentWidget(pane);
        }
    }
}

// A pane of tabs: the strip above the page of each tab, only the first shown; a page is put in a
// holder of its own unless it is one already.
struct TabPage
{
    QString text;
    QWidget* page;
    bool held = true;
};
QWidget* tab_pane(const QList<TabPage>& tabs, const QIcon& icon)
{
    auto* pane = new QWidget;
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* strip = new QTabBar(pane);
    layout->addWidget(strip);
    for (const auto& [text, page, held] : tabs) {
        strip->addTab(icon, text);
        QWidget* holder = page;
        if (held) {
            holder = new QWidget(pane);
            auto* inner = new QVBoxLayout(holder);
            inner->setContentsMargins(0, 0, 0, 0);
            inner->addWidget(page);
        }
        layout->addWidget(holder, 1);
        holder->setVisible(strip->count() == 1);
    }
    return pane;
}

// The browser page of the information pane, hidden until it is chosen: its view, its navigation
// bar with six buttons, its address bar with its box and label.
QWidget* browser_page(QWidget* owner)
{
    auto* page = new QWidget;
    auto* view = new QWidget(page);
    new QWidget(view);
    auto* rebar = new QWidget(page);
    auto* navigation = new QToolBar(rebar);
    for (const char* text : {"Back", "Forward", "Home", "Search", "Stop", "Refresh"})
        navigation->addAction(add_action(owner, nullptr, text, {}));
    auto* address = new QToolBar(rebar);
    auto* box = new QComboBox(address);
    box->setEditable(true);
    address->addWidget(box);
    new QLabel("Address", rebar);
    return page;
}

void make_document_window(QMainWindow& window, QMdiArea& area)
{
    auto* child = new QMdiSubWindow;
    child->setWindowTitle("Untitled1.lxd");
    // An icon the style reads as PNG outright, as the program reads its items' bitmaps: the
    // folder icon's files, named to QIcon, would load every image format plug-in, which the
    // program's start-up does not.
    const QIcon item_icon = window.style()->standardIcon(QStyle::SP_FileIcon);
    auto* outer = new QSplitter(Qt::Horizontal);
    outer->setChildrenCollapsible(false);
    auto* bar_holder = new QWidget;
    auto* work_bar = new QWidget(bar_holder);
    work_bar->setAutoFillBackground(true);
    outer->addWidget(bar_holder);

    auto* tree = new QTreeWidget;
    tree->setHeaderHidden(true);
    auto* user = new QTreeWidgetItem(tree, {"jdoe"});
    user->setIcon(0, item_icon);
    for (const char* name : {"TevoERP", "Tevo Process Browser"})
        (new QTreeWidgetItem(user, {name}))->setIcon(0, item_icon);
    tree->setCurrentItem(user);
    outer->addWidget(tab_pane({{"Work ", tree}}, item_icon));

    auto* inner = new QSplitter(Qt::Vertical);
    inner->setChildrenCollapsible(false);
    auto* history = new QTreeWidget;
    history->setHeaderLabels({"", "Description", "Time"});
    inner->addWidget(tab_pane({{"Process", new QAbstractScrollArea},
                               {"Information", browser_page(&window), false},
                               {"History", history}},
                              item_icon));
    auto* list = new QTreeWidget;
    list->setHeaderLabels({"Description"});
    for (const char* name : {"TevoERP", "Tevo Process Browser"})
        (new QTreeWidgetItem(list, {name}))->setIcon(0, item_icon);
    inner->addWidget(list);
    outer->addWidget(inner);
    outer->setSizes({51, 194, 368});
    child->setWidget(outer);
    area.addSubWindow(child);
    child->showMaximized();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // With "--windows-only" the back end is left out: what the windows alone take.
    const bool with_back_end = !(argc > 1 && std::string(argv[1]) == "--windows-only");
    // The font database filled beside the steps before the first text, as the program fills it.
    std::jthread fonts([] { static_cast<void>(QFontDatabase::families()); });
    // The style's icons read as PNG outright, as the program has them: named to QIcon, they
    // would first be offered to every image format plug-in.
    StandardIconStyle::Install();
    // The program's icon at its seven sizes, read ahead as the program reads it and naming the
    // sizes up to 64 to the window manager, as the program's does.
    QApplication::setWindowIcon(PngIconReadAhead(QStringLiteral(":/lindral/lindral-%1.png"),
                                                 SquarePngFiles({16, 24, 32, 48, 64, 128, 256}),
                                                 QSize(64, 64)));
    // The document's back end is started first, as the program starts it ahead of its windows.
    CLSID clsid;
    if (with_back_end) {
        if (FAILED(CoInitialize()) || FAILED(CLSIDFromProgID("Tevo.Application", clsid)))
            return 1;
        static_cast<void>(CoStartLocalServer(clsid));
    }

    QMainWindow window;
    window.setWindowTitle("Lindral - [Untitled1.lxd]");
    auto* area = new QMdiArea(&window);
    window.setCentralWidget(area);
    make_status_bar(window);
    QMenuBar& bar = *window.menuBar();
    build_main_menu(bar, [&](QMenu* menu, int, const QString& text, const QKeySequence& keys) {
        return add_action(&window, menu, text, keys);
    });
    window.addAction(add_action(&window, nullptr, QString(), QKeySequence(Qt::Key_F1)));
    make_toolbars(window, bar);

    Splash* splash = nullptr;
    QImageReader reader(QStringLiteral(STARTUP_SPLASH_BITMAP), "bmp");
    // Read by Qt's own BMP reader outright, as the program reads it with its own: otherwise the
    // reader offers the file to every image format plug-in first, loading them all.
    reader.setAutoDetectImageFormat(false);
    const QImage splash_image = reader.read();
    if (!splash_image.isNull()) {
        splash = new Splash(&window, QPixmap::fromImage(splash_image));
        splash->show();
        splash->repaint();
    }
    window.resize(621, 533);
    window.show();

    make_document_window(window, *area);
    refill(find_menu(bar, {"&View", "Tre&e"}), &window,
           {"&Help", "&URL", "&Supp&ort Applications", "App&lications", "Manual A&ctivities",
            "&File Based Activities", "&Repeating Applications", "", "&Only Main Processes"});
    refill(find_menu(bar, {"&View", "Active Business &Process"}), &window,
           {"&Help", "&URL", "Support App&lication(s)", "", "A&ctual Size", "&Fit in Window",
            "Zoom &In", "Zoom &Out", "", "Show Pare&nt Process", "Show Pro&cess Header",
            "Show &External Codes", "", "&Role(s)", "&Properties"});
    // The connection: the running object first, then the server started above.
    ComPtr<IUnknown> object;
    ComPtr<IDispatch> dispatch;
    bool created = false;
    if (with_back_end) {
        // The wait cursor over the calls, as the program shows it while it connects.
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        created = FAILED(GetActiveObject(clsid, nullptr, object.put()));
        if (created &&
            FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, object.put_void())))
            return 2;
        if (FAILED(object.as(dispatch)) || !make_start_up_calls(dispatch.get()))
            return 3;
        QGuiApplication::restoreOverrideCursor();
    }
    delete splash;
    window.show();
    note_first_paint(window);
    const int result = app.exec();
    // The server this program started ends with it, as the program's does at its close; a
    // running one stays.
    constexpr DISPID quit_method = 7;
    if (created)
        static_cast<void>(DispCallMethod(dispatch.get(), quit_method, {}));
    dispatch.reset();
    object.reset();
    if (with_back_end)
        CoUninitialize();
    return result;
}
