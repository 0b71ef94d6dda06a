// The program in the demo home, as scripts/run.sh starts it: the set-up script makes the home,
// and the program, signed on from the command line, connects to the back-end stand-in that the
// script registered. Its main window is grabbed as the user would see it, captioned "Lindral",
// with the document's child and "Online" in the status bar.
#include "DemoKit.h"

#include <document/OC_Document.h>
#include <model/core/DocumentCore.h>
#include <panes/Tab.h>
#include <panes/ZenlarkTab.h>

#include <standins/PortalStandin.h>
#include <support/PortalTreeKit.h>

#include <com/ComApi.h>
#include <com/InprocServer.h>

#include <filesystem>
#include <map>

using namespace demo_test;

namespace {

// Notes every splash window that was shown.
class SplashSpy : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<CSplashWnd*>(watched))
            ++shown;
        return false;
    }
    int shown = 0;
};

TEST_F(DemoRunTest, SignedOnFromTheCommandLineTheDemoShowsItsDocumentOnline)
{
    ASSERT_NO_FATAL_FAILURE(set_up_demo());
    app = std::make_unique<CLindralApp>(*static_cast<QApplication*>(QCoreApplication::instance()));
    ASSERT_TRUE(app->InitInstance(
        {"-cfg:Tevo.Application", "-usr:demo", "-com:100", "-ver:1", "-prj:DEMO"}));
    CMainFrame* frame = app->GetMainFrame();
    ASSERT_NE(frame, nullptr);
    CLindralStatusBar* bar = frame->GetStatusBar();
    const int pane = bar->CommandToIndex(status_pane::connection);
    ASSERT_GE(pane, 0);
    EXPECT_TRUE(serve_until([&] { return bar->GetPaneText(pane).trimmed() == "Online"; }, 5000));
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->windowTitle(), "Lindral");
    const QList<QMdiSubWindow*> children = frame->GetMdiArea()->subWindowList();
    ASSERT_EQ(children.size(), 1);
    EXPECT_EQ(children[0]->windowTitle(), "demo");
    EXPECT_TRUE(children[0]->isVisible());
    EXPECT_TRUE(prompts.texts.empty());
    int created = 0;
    for (const BackendJournalEntry& entry : BackendJournal::read(demo + "/journal.jsonl"))
        created += entry.event == "create";
    EXPECT_EQ(created, 1);

    const QImage shot = frame->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), frame->size());
    // The connection pane is painted: its area holds more than one colour.
    const QRect area = bar->GetPane(pane)->geometry().translated(bar->mapTo(frame, QPoint(0, 0)));
    const QImage pane_shot = shot.copy(area);
    bool varied = false;
    for (int y = 0; y < pane_shot.height() && !varied; ++y)
        for (int x = 0; x < pane_shot.width() && !varied; ++x)
            varied = pane_shot.pixel(x, y) != pane_shot.pixel(0, 0);
    EXPECT_TRUE(varied);
    EXPECT_TRUE(shot.save(QString::fromStdString(demo + "/screenshot.png")));
}

TEST_F(DemoRunTest, SignedOnFromTheCommandLineTheWorkTabLabelsTheUserOnceTheBackEndNamesHim)
{
    ASSERT_NO_FATAL_FAILURE(set_up_demo());
    app = std::make_unique<CLindralApp>(*static_cast<QApplication*>(QCoreApplication::instance()));
    ASSERT_TRUE(app->InitInstance(
        {"-cfg:Tevo.Application", "-usr:demo", "-com:100", "-ver:1", "-prj:DEMO"}));
    ASSERT_TRUE(serve_until([&] { return connection_text() == "Online"; }, 5000));
    NavigationView* pane = NavigationView::get_instance();
    ASSERT_NE(pane, nullptr);
    lxTreeCtrl* control = static_cast<TreeTab*>(pane->get_tree_tab())->get_tree_ctrl();
    ASSERT_GE(control->topLevelItemCount(), 1);
    // The stand-in's display name of "demo", as the record holds it and the tree shows it.
    EXPECT_TRUE(serve_until([&] { return control->topLevelItem(0)->text(0) == "Demo User"; }, 2000))
        << control->topLevelItem(0)->text(0).toStdString();
    OC_Document* record = ObjectCore::instance().get_active_record();
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->get_user_node(), nullptr);
    EXPECT_STREQ(record->get_user_node()->get_value(keys::description).get_string(), "Demo User");
}

} // namespace

namespace {

TEST_F(DemoRunTest, ANewcomerSignsOnThroughTheWizardAndLaterRunsReopenTheDocument)
{
    ASSERT_NO_FATAL_FAILURE(set_up_demo());
    // The stand-in also serves the desktop client that the portal's launcher atoms start.
    CLSID desktop_client;
    ASSERT_EQ(CLSIDFromProgID("Tevo.DesktopClient", desktop_client), S_OK);
    EXPECT_EQ(desktop_client, make_guid("00000000-5000-11CE-AAA8-00608C50C597"));
    use_the_program();
    SplashSpy splash;
    qApp->installEventFilter(&splash);
    // The first run: no per-user settings yet.
    ASSERT_TRUE(setting("First Time").empty());
    {
        WizardWalker walker;
        app = std::make_unique<CLindralApp>(
            *static_cast<QApplication*>(QCoreApplication::instance()));
        ASSERT_TRUE(app->InitInstance({}));
        EXPECT_TRUE(walker.finished);
        ASSERT_GE(walker.pages.size(), 3u);
        EXPECT_EQ(walker.pages[0], SignOnWelcomePage::IDD);
        EXPECT_EQ(walker.pages[1], SignOnConfigPage::IDD);
        EXPECT_EQ(walker.pages[2], SignOnPMXPage::IDD);
        EXPECT_NE(walker.welcome.find("This is the first time"), std::string::npos)
            << walker.welcome;
        EXPECT_NE(walker.configuration.find("demo.twc"), std::string::npos) << walker.configuration;
        // The desktop client's configuration, which the launcher atoms use, is none of the
        // client environment's: the user is offered only the environment's own.
        EXPECT_EQ(walker.offered, std::vector<std::string>{"demo.twc"});
        for (const char* shown : {"|Tevo Demo Ltd|", "|M1|V1|1|"})
            EXPECT_NE(walker.lists.find(shown), std::string::npos) << walker.lists;
    }
    EXPECT_GE(splash.shown, 1);
    EXPECT_EQ(setting("First Time"), "0");
    CMainFrame* frame = app->GetMainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->windowTitle(), "Lindral");
    QList<QMdiSubWindow*> children = frame->GetMdiArea()->subWindowList();
    ASSERT_EQ(children.size(), 1);
    EXPECT_EQ(children[0]->windowTitle(), "Untitled1.lxd");
    EXPECT_TRUE(serve_until([&] { return connection_text() == "Online"; }, 5000))
        << connection_text();
    EXPECT_TRUE(serve_until([&] { return message_text() == "Ready"; }, 5000)) << message_text();
    EXPECT_TRUE(prompts.texts.empty());
    // What the wizard chose is the document's own.
    CLindralDoc* doc = app->GetActiveDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(text_of(dataset(doc), keys::company), "100");
    EXPECT_EQ(text_of(dataset(doc), keys::model), "M1");
    EXPECT_EQ(text_of(dataset(doc), keys::version), "V1");
    // The work tree names the user the wizard signed on as: the demo back end gives "jdoe" no
    // display name.
    NavigationView* pane = NavigationView::get_instance();
    ASSERT_NE(pane, nullptr);
    lxTreeCtrl* control = static_cast<TreeTab*>(pane->get_tree_tab())->get_tree_ctrl();
    ASSERT_GE(control->topLevelItemCount(), 1);
    EXPECT_TRUE(serve_until([&] { return control->topLevelItem(0)->text(0) == "jdoe"; }, 2000))
        << control->topLevelItem(0)->text(0).toStdString();
    // The program ends; the new document is saved where it was named.
    prompts.answers.push_back(IDYES);
    app->ExitInstance();
    app.reset();
    const std::string saved = setting("LastDocName");
    ASSERT_NE(saved, "-");
    EXPECT_TRUE(std::filesystem::exists(saved)) << saved;

    // A later run reopens it online, without the wizard.
    prompts.texts.clear();
    {
        WizardWalker walker;
        app = std::make_unique<CLindralApp>(
            *static_cast<QApplication*>(QCoreApplication::instance()));
        ASSERT_TRUE(app->InitInstance({}));
        EXPECT_TRUE(walker.pages.empty());
    }
    children = app->GetMainFrame()->GetMdiArea()->subWindowList();
    ASSERT_EQ(children.size(), 1);
    EXPECT_EQ(children[0]->windowTitle(), "Untitled1.lxd");
    EXPECT_TRUE(serve_until([&] { return connection_text() == "Online"; }, 5000))
        << connection_text();
    EXPECT_TRUE(prompts.texts.empty());
    app->ExitInstance();
    app.reset();

    // Without the stand-in the connection fails: Cancel opens the document offline.
    end_standins();
    const std::string unregister = std::string(BACKEND_STANDIN) + " /UnregServer /Automation " +
                                   demo + "/tevo/lib/user/demo.twc";
    ASSERT_EQ(std::system(unregister.c_str()), 0);
    prompts.texts.clear();
    app = std::make_unique<CLindralApp>(*static_cast<QApplication*>(QCoreApplication::instance()));
    ASSERT_TRUE(app->InitInstance({}));
    children = app->GetMainFrame()->GetMdiArea()->subWindowList();
    ASSERT_EQ(children.size(), 1);
    EXPECT_EQ(children[0]->windowTitle(), "Untitled1.lxd");
    // The question says which server is missing.
    int failures = 0;
    for (const std::string& text : prompts.texts)
        failures += text == OnlineDialog::text + std::string("\n\n") +
                                "Tevo Automation not registered correctly.\nTevo.Application";
    EXPECT_EQ(failures, 1) << (prompts.texts.empty() ? "" : prompts.texts.front());
    EXPECT_TRUE(serve_until([&] { return connection_text() == "Offline"; }, 5000))
        << connection_text();
    qApp->removeEventFilter(&splash);
}

TEST_F(DemoWindowTest, TheDemoShowsThreeColumnsAndTwoRowsAtTheirProportionsBelowTheToolbars)
{
    ASSERT_NO_FATAL_FAILURE(open_demo());
    CLindralSplitter* outer = child->GetOuterSplitter();
    CLindralSplitter* inner = child->GetInnerSplitter();
    ASSERT_EQ(outer->GetColumnCount(), 3);
    ASSERT_EQ(inner->GetRowCount(), 2);
    EXPECT_TRUE(inner->IsRowsMode());
    for (Pane pane : CChildFrame::all_panes)
        EXPECT_TRUE(child->GetPane(pane)->isVisible()) << static_cast<int>(pane);

    // The columns share the frame's width 10, 30, 60 and the rows its height 70, 30, each pane
    // filling its cell, side by side and one above the other.
    const QList<int> columns = outer->sizes();
    const QList<int> rows = inner->sizes();
    ASSERT_EQ(columns.size(), 3);
    ASSERT_EQ(rows.size(), 2);
    const double width = columns[0] + columns[1] + columns[2];
    const double height = rows[0] + rows[1];
    const std::pair<double, double> shares[] = {{columns[0] / width, 0.10},
                                                {columns[1] / width, 0.30},
                                                {columns[2] / width, 0.60},
                                                {rows[0] / height, 0.70},
                                                {rows[1] / height, 0.30}};
    for (const auto& [share, expected] : shares)
        EXPECT_NEAR(share, expected, 0.02);
    const QRect work_bar = in_main(child->GetPane(Pane::work_bar));
    const QRect navigation = in_main(child->GetPane(Pane::navigation));
    const QRect information = in_main(child->GetPane(Pane::information));
    const QRect list = in_main(child->GetPane(Pane::list));
    EXPECT_EQ(work_bar.width(), columns[0]);
    EXPECT_EQ(navigation.width(), columns[1]);
    EXPECT_EQ(information.width(), columns[2]);
    EXPECT_EQ(list.width(), columns[2]);
    EXPECT_EQ(information.height(), rows[0]);
    EXPECT_EQ(list.height(), rows[1]);
    EXPECT_LT(work_bar.right(), navigation.left());
    EXPECT_LT(navigation.right(), information.left());
    EXPECT_EQ(information.left(), list.left());
    EXPECT_LT(information.bottom(), list.top());
    EXPECT_EQ(work_bar.height(), information.height() + list.height() + inner->handleWidth());
    const QRect client = in_main(outer);
    EXPECT_TRUE(client.contains(work_bar.united(list))) << client.width() << "x" << client.height();
    EXPECT_TRUE(in_main(main->GetMdiArea()).contains(client));

    // The toolbars above the document: the standard bar shown, the worklist bar hidden.
    QToolBar* standard = main->GetToolBar(bar_number::standard);
    ASSERT_NE(standard, nullptr);
    EXPECT_TRUE(standard->isVisible());
    EXPECT_FALSE(main->GetToolBar(bar_number::worklist)->isVisible());
    EXPECT_LE(in_main(standard).bottom(), in_main(main->GetMdiArea()).top());

    const QImage shot = grab_window();
    ASSERT_EQ(shot.size(), main->size());
    // The grab holds the toolbar's images and the panes where their widgets are: the
    // navigation pane's tree and the list pane are painted, and their rectangles differ from
    // the neighbouring column's.
    EXPECT_TRUE(varied(shot.copy(in_main(standard))));
    for (const QRect& area : {navigation, list})
        EXPECT_TRUE(varied(shot.copy(area)));
    EXPECT_NE(shot.copy(navigation.adjusted(0, 0, 0, -navigation.height() / 2)),
              shot.copy(work_bar.adjusted(0, 0, navigation.width() - work_bar.width(),
                                          -navigation.height() / 2)));
    EXPECT_TRUE(shot.save(QString::fromStdString(demo + "/window.png")));
}

TEST_F(DemoWindowTest, WithEveryPaneHiddenTheSplashBitmapFillsTheArea)
{
    ASSERT_NO_FATAL_FAILURE(open_demo());
    for (Pane pane : CChildFrame::all_panes)
        child->HidePane(pane);
    settle();
    CLindralSplitter* outer = child->GetOuterSplitter();
    CBackgroundView* placeholder = outer->GetPlaceholder();
    ASSERT_NE(placeholder, nullptr);
    ASSERT_FALSE(placeholder->GetImage().IsNull());
    EXPECT_TRUE(placeholder->isVisible());
    for (Pane pane : CChildFrame::all_panes)
        EXPECT_FALSE(child->GetPane(pane)->isVisible()) << static_cast<int>(pane);
    const QRect area = in_main(placeholder);
    EXPECT_EQ(area, in_main(outer));
    ASSERT_GT(area.width(), 100);
    ASSERT_GT(area.height(), 100);

    // The grab shows the bitmap stretched over the area: read by Qt's own reader, each sampled
    // point's colour is one of the bitmap's pixels around the point it maps to.
    const QImage bitmap =
        QImage(QString(LINDRAL_BITMAPS) + "/LXsplash.bmp").convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(bitmap.isNull());
    const QImage shot = grab_window().copy(area);
    ASSERT_EQ(shot.size(), area.size());
    for (int j = 1; j < 12; ++j) {
        for (int i = 1; i < 12; ++i) {
            const int x = area.width() * i / 12;
            const int y = area.height() * j / 12;
            const int bx = x * bitmap.width() / area.width();
            const int by = y * bitmap.height() / area.height();
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx) {
                    const int px = std::clamp(bx + dx, 0, bitmap.width() - 1);
                    const int py = std::clamp(by + dy, 0, bitmap.height() - 1);
                    found = bitmap.pixel(px, py) == shot.pixel(x, y);
                }
            EXPECT_TRUE(found) << x << "," << y << " shows " << std::hex << shot.pixel(x, y);
        }
    }
    // The bitmap is not one colour, so neither is the area.
    EXPECT_TRUE(varied(shot));
    // One pane shown again: the bitmap goes.
    child->ShowPane(Pane::navigation);
    settle();
    EXPECT_EQ(outer->GetPlaceholder(), nullptr);
    EXPECT_TRUE(child->GetPane(Pane::navigation)->isVisible());
}

TEST_F(DemoRunTest, WithTheReleaseFourEnvironmentTheWizardSignsOnToReleaseFour)
{
    ASSERT_NO_FATAL_FAILURE(set_up_demo("--release4"));
    // The release-4 environment's own automation class.
    served.push_back(make_guid("00000000-4000-11CE-AAA8-00608C50C597"));
    use_the_program();
    WizardWalker walker;
    app = std::make_unique<CLindralApp>(*static_cast<QApplication*>(QCoreApplication::instance()));
    ASSERT_TRUE(app->InitInstance({}));
    EXPECT_TRUE(walker.finished);
    // The client of version "T40c" reads as the newest: its configuration comes first.
    EXPECT_NE(walker.configuration.find("demo4.twc|Demo4|T40c|"), std::string::npos)
        << walker.configuration;
    EXPECT_TRUE(serve_until([&] { return connection_text() == "Online"; }, 5000))
        << connection_text();
    OC_Document* record = ObjectCore::instance().get_active_record();
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->is_release4());
    EXPECT_TRUE(prompts.texts.empty());
}

TEST_F(DemoRunTest, TheClientsVersionRecordReadsAsTheEnvironmentCheckReadsIt)
{
    ASSERT_NO_FATAL_FAILURE(set_up_demo());
    FileVersionInfo record;
    ASSERT_TRUE(ReadFileVersionInfo(demo + "/tevo/bin/tw.exe", record));
    EXPECT_EQ(record.fixed.high, 8u << 16 | 1u);
    EXPECT_EQ(record.fixed.low, 0u);
    EXPECT_EQ(record.file_version, "8.1.0.0");
    EXPECT_EQ(record.original_filename, "tw.exe");
    EXPECT_EQ(record.product_name, "Tevo Windows");
    // The sign-on wizard accepts the client of that version.
    EXPECT_TRUE(CheckClientVersion(record.file_version));
}

TEST_F(DemoRunTest, TheWorkTabFillsTheListPaneAndAnOpenedProcessIsDrawnAndRemembered)
{
    ASSERT_NO_FATAL_FAILURE(set_up_demo());
    // The list pane's built-in layouts beside the metamodel, as the build puts them.
    std::filesystem::copy_file(std::string(LINDRAL_SOURCE_DIR) + "/lindral/res/tvm/listview.tvm",
                               lxPlace("listview.tvm", "metafile").get_path(),
                               std::filesystem::copy_options::overwrite_existing);
    CMainFrame* main = nullptr;
    CChildFrame* frame = nullptr;
    ASSERT_NO_FATAL_FAILURE(sign_on_to_the_demo(main, frame));
    auto* work = dynamic_cast<TreeTab*>(frame->GetNavigationView()->get_tree_tab());
    ASSERT_NE(work, nullptr);
    lxTreeCtrl* tree = work->get_tree_ctrl();
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    const auto expand = [&](QTreeWidgetItem* item) {
        ASSERT_NE(item, nullptr);
        tree->setCurrentItem(item);
        QTest::keyClick(tree, Qt::Key_Plus);
        ASSERT_TRUE(serve_until([&] { return !tree->selection_pending(); }, 5000));
        ASSERT_TRUE(item->isExpanded()) << item->text(0).toStdString();
    };
    ASSERT_NO_FATAL_FAILURE(expand(tree->topLevelItem(0)));
    QTreeWidgetItem* browser = child_labelled(tree->topLevelItem(0), "Tevo Process Browser");
    ASSERT_NO_FATAL_FAILURE(expand(browser));
    QTreeWidgetItem* role = child_labelled(browser, "Purchasing");
    ASSERT_NO_FATAL_FAILURE(expand(role));

    // The selected role's processes are the list pane's rows, under their names.
    LindralListView* list = frame->GetListView();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(serve_until([&] { return list->topLevelItemCount() > 0; }, 5000));
    std::vector<std::string> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows.push_back(list->topLevelItem(i)->text(0).toStdString());
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, sorted_labels(role));
    EXPECT_NE(std::find(rows.begin(), rows.end(), "Order to Pay"), rows.end());

    // Opening a process draws its diagram in the process view and adds it to the history.
    InformationView* information = frame->GetInformationView();
    ASSERT_NE(information, nullptr);
    HistoryView* history = information->GetHistoryView();
    ASSERT_NE(history, nullptr);
    const int history_rows = history->topLevelItemCount();
    QTreeWidgetItem* process = child_labelled(role, "Order to Pay");
    ASSERT_NE(process, nullptr);
    // With the history in front, the diagram brings its own page to the front, named after it.
    ASSERT_TRUE(information->select_page(InformationView::Page::history));
    Tab* process_page = information->get_page(InformationView::Page::process);
    ASSERT_NE(process_page, nullptr);
    ASSERT_NE(information->get_current_tab(), process_page);
    tree->setCurrentItem(process);
    ASSERT_TRUE(serve_until([&] { return !tree->selection_pending(); }, 5000));
    tree->OnOpenTreeItem();
    ProcessView* view = information->GetProcessView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(serve_until([&] { return !view->has_no_diagram(); }, 5000));
    ASSERT_TRUE(serve_until([&] { return information->get_current_tab() == process_page; }, 5000));
    EXPECT_EQ(process_page->get_name(), "Order to Pay");
    ASSERT_TRUE(view->isVisible());
    // Painters make their regions as they first draw.
    const QImage shot = view->viewport()->grab().toImage();
    // The paper: the colour most of the view shows.
    const QRgb background = QColor(255, 255, 217).rgb() & 0xffffff;
    std::map<QRgb, int> colours;
    for (int y = 0; y < shot.height(); y += 4)
        for (int x = 0; x < shot.width(); x += 4)
            ++colours[shot.pixel(x, y) & 0xffffff];
    const auto most =
        std::max_element(colours.begin(), colours.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    ASSERT_NE(most, colours.end());
    EXPECT_EQ(QColor(most->first), QColor(background)) << "the paper";
    std::vector<const sPainter*> activities;
    painters_of(view->get_painter_root(), sType("activity"), activities);
    ASSERT_FALSE(activities.empty());
    // Each activity's outline is drawn: along the top of its box, nearly every column has a
    // pixel other than the background in the first rows (the label sits lower down).
    int drawn = 0;
    for (const sPainter* painter : activities) {
        const QRect box = view->device_transform().mapRect(painter->get_region()->boundingRect());
        if (!shot.rect().contains(box))
            continue;
        int marked = 0;
        for (int x = box.left() + 2; x <= box.right() - 2; ++x) {
            bool any = false;
            for (int y = box.top(); y <= box.top() + 2 && !any; ++y)
                any = (shot.pixel(x, y) & 0xffffff) != background;
            marked += any;
        }
        drawn += marked * 5 >= (box.width() - 4) * 4;
    }
    ASSERT_GT(drawn, 0);
    EXPECT_TRUE(serve_until([&] { return history->topLevelItemCount() == history_rows + 1; }, 5000))
        << history->topLevelItemCount();
    bool remembered = false;
    std::string shown_labels;
    for (int i = 0; i < history->get_entry_count(); ++i) {
        const char* text = history->get_entry(i)->get_label().get();
        const std::string label = text ? text : "";
        shown_labels += label + "|";
        remembered = remembered || label == "Order to Pay";
    }
    EXPECT_TRUE(remembered) << shown_labels;
    EXPECT_TRUE(prompts.texts.empty());
    EXPECT_TRUE(main->grab().save(QString::fromStdString(demo + "/process-screenshot.png")));
}

} // namespace

TEST_F(DemoRunTest, ThePortalTabShowsTheDemoToolbarAndAClickedAtomsPageOpensInTheInformationPane)
{
    ASSERT_NO_FATAL_FAILURE(set_up_demo());
    // The portal stand-in as scripts/run.sh starts it, on a port of its own (another run may
    // hold the one the home keeps): the back end names it as the portal server, and the
    // navigator control is registered as that script registers it.
    PortalStandin standin;
    ASSERT_TRUE(standin.start(PORTAL_STANDIN, PORTAL_DEMO_FIXTURES,
                              std::string(PORTAL_DEMO_FIXTURES) + "/routes.json",
                              top + "/portal-journal.jsonl"));
    const std::string portal = standin.address();
    ::setenv("LINDRAL_PORTAL_ADDRESS", portal.c_str(), 1);
    write_file(demo + "/tevo/fixtures/oqzdllreadmenu/tdnp_server.txt", portal + "\n");
    ASSERT_EQ(RegisterServerLibrary(std::filesystem::canonical(SITEWALKER_LIBRARY).string()), S_OK);
    // The program's own services: the installed controls decide whether there is a portal tab.
    use_the_program();
    CMainFrame* main = nullptr;
    CChildFrame* frame = nullptr;
    ASSERT_NO_FATAL_FAILURE(sign_on_to_the_demo(main, frame));
    NavigationView* navigation = frame->GetNavigationView();
    ASSERT_NE(navigation, nullptr);
    // The user turns the portal tab on: the options page takes the portal's address from the
    // back end, and the dialog then adds the tab.
    if (!navigation->get_portal_tab()) {
        DocumentCore* core = document_core().get();
        ASSERT_NE(core, nullptr);
        OC_Document* record = core->get_active_record();
        ASSERT_NE(record, nullptr);
        record->update_navigator_server();
        EXPECT_EQ(record->get_navigator_host() + ":" + record->get_navigator_port(), portal);
        sElement* portal_settings = core->get_record_settings(record, types::gct, {types::tdn});
        ASSERT_NE(portal_settings, nullptr);
        static_cast<void>(portal_settings->set_value(keys::enabled, sValue(1L)));
        ASSERT_EQ(navigation->add_portal_tab(), 1);
    }
    ZenlarkTab* tab = navigation->get_portal_tab();
    ASSERT_NE(tab, nullptr);
    navigation->select_tab(1);

    // The demo toolbar in the real control's tree, its folders first.
    QTreeWidget* tree = nullptr;
    ASSERT_TRUE(serve_until([&] {
        const auto trees = tab->findChildren<QTreeWidget*>();
        tree = trees.isEmpty() ? nullptr : trees.front();
        return tree && tree->isVisible() && tree->topLevelItemCount() == 2;
    })) << "the demo toolbar fills the portal tab"
        << [&] {
               std::string seen;
               for (const PortalJournalEntry& entry : standin.journal())
                   seen += entry.target + " " + std::to_string(entry.status) + "; ";
               return seen + (tree ? " tree " + std::to_string(tree->topLevelItemCount()) +
                                         (tree->isVisible() ? " visible" : " hidden")
                                   : " no tree");
           }();
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "Sales");
    EXPECT_EQ(tree->topLevelItem(1)->text(0), "Reports");
    QTreeWidgetItem* sales = tree->topLevelItem(0);
    tree->expandItem(sales);
    QTreeWidgetItem* customers = portal_tree::child_named(sales, "Customers");
    ASSERT_NE(customers, nullptr);
    // The atom's image as the portal gave it (the demo's customer image is of this colour).
    const QRgb customer_colour = qRgb(150, 50, 150);
    ASSERT_TRUE(serve_until([&] {
        return portal_tree::row_shows_colour(*tree, customers, customer_colour);
    })) << "the atom's image is drawn in its row";

    // A click opens the atom's page of the portal in the information pane's web view.
    portal_tree::click_text(*tree, customers);
    const std::string page = "/kvnp$30000/" + portal + "/Action/104";
    const auto page_shown = [&] {
        for (const PortalJournalEntry& entry : standin.journal())
            if (entry.path == page && entry.status == 200 && entry.complete)
                return true;
        return false;
    };
    EXPECT_TRUE(serve_until(page_shown, 20000)) << "the web view asked the portal for the page";
    InformationView* information = frame->GetInformationView();
    ASSERT_NE(information, nullptr);
    EXPECT_TRUE(notices.empty()) << ::testing::PrintToString(notices);
}
