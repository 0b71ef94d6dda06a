#include "PaneTestKit.h"

#include <support/PromptRecorder.h>
#include <support/RecordingNavigator.h>

#include <panes/NavigationView.h>
#include <panes/ZenlarkTab.h>
#include <shell/servers/CSitewalker.h>

#include <model/bus/Vocabulary.h>
#include <model/core/DocumentCore.h>
#include <model/core/lxEvent.h>
#include <model/places/LogError.h>
#include <platform/Prompt.h>

#include <com/ClassFactory.h>
#include <com/ComApi.h>
#include <com/ControlHosting.h>
#include <com/DispatchObject.h>
#include <com/InprocServer.h>
#include <com/NavigatorInterfaces.h>

#include <standins/PortalStandin.h>
#include <support/PlatformFixture.h>
#include <support/PortalTreeKit.h>

#include <kesto/sElement.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace pane_test;

namespace {

// Every call the control gets, by member name with its arguments as text.
std::vector<std::string> calls;
// These are references to the recording control's own statics, so setting refuse_window in a test
// changes how the control behaves.
int& windows_made = RecordingNavigator::windows_made;
bool& refuse_window = RecordingNavigator::refuse_window;

// Makes one line of a call: the member name, then each argument after a space. A string goes in as
// it is and a VT_I2 number as "I2:" and its value, so SetActiveMode with the short 2 becomes
// "SetActiveMode I2:2". Another type is written as "I0:", so an argument passed with the wrong
// type fails the exact comparisons below.
void record_call(const std::string& member, const std::vector<const VARIANT*>& args)
{
    std::string entry = member;
    // GCC 12 warns falsely here (its bug 105651): std::string's operator+ on a literal, once
    // inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
    for (const VARIANT* arg : args)
        entry += " " + (arg->vt() == VT_BSTR ? arg->bstrVal()
                                            : "I" + std::to_string(arg->vt() == VT_I2 ? 2 : 0) +
                                                  ":" + std::to_string(arg->iVal()));
#pragma GCC diagnostic pop
    calls.push_back(entry);
}

// The active document's portal settings.
class Core : public DocumentCore
{
public:
    // Installing in the constructor puts the core in place as soon as the fixture object exists,
    // before SetUp and before a pane that a derived fixture holds as a member.
    Core() : sct(types::tdn), gct(types::tdn) { document_core().install(this); }

    OC_Document* find_document(CLindralDoc*) override { return record; }
    void attach_tree(lxTree*) override {}
    sElement* get_user_node(OC_Document*) override { return nullptr; }
    sElement* get_pxb_root(OC_Document*) override { return nullptr; }
    sElement* get_erp_root(OC_Document*) override { return nullptr; }
    OC_Document* get_active_record() override { return record; }
    // Answers only for the core's own record and for a path of exactly one step, types::tdn;
    // another record, path or kind gets null. The kind then picks the element: server and port are
    // kept in sct; user, mode and enabled in gct.
    sElement* get_record_settings(OC_Document* of, const sType& kind,
                                  std::initializer_list<sType> path) override
    {
        if (of != record || path.size() != 1 || *path.begin() != types::tdn)
            return nullptr;
        return kind == types::sct ? &sct : kind == types::gct ? &gct : nullptr;
    }

    // A made-up address that stands for an open document. There is no object behind it, so it may
    // be compared and passed on but not dereferenced.
    OC_Document* record = reinterpret_cast<OC_Document*>(0x20);
    sElement sct;
    sElement gct;
};

class PortalTab : public ::testing::Test
{
protected:
    // Leaves the portal fully usable: both switches on, the class registered and the settings
    // enabled. A test then spoils only what it is about, before it adds the tab.
    void SetUp() override
    {
        ASSERT_EQ(CoInitialize(), S_OK);
        // The list is at namespace scope and still holds the calls of the test before.
        calls.clear();
        windows_made = 0;
        refuse_window = false;
        RecordingNavigator::record = record_call;
        register_control();
        NavigationView::set_browser_control_installed(true);
        NavigationView::set_sitewalker_available(true);
        static_cast<void>(core.sct.set_value(keys::server, sValue("S")));
        static_cast<void>(core.sct.set_value(keys::port, sValue("P")));
        static_cast<void>(core.gct.set_value(keys::user, sValue("ann")));
        static_cast<void>(core.gct.set_value(keys::mode, sValue(2L)));
        static_cast<void>(core.gct.set_value(keys::enabled, sValue(1L)));
    }
    void TearDown() override
    {
        // The class is revoked while COM is still running; CoUninitialize has to stay last.
        unregister_control();
        RecordingNavigator::record = {};
        NavigationView::set_browser_control_installed(false);
        NavigationView::set_sitewalker_available(false);
        CoUninitialize();
    }

    // Registers the recording control under the class id of the real one, so the tab creates it
    // without knowing the difference. The cookie is kept for revoking it.
    void register_control()
    {
        ComPtr<IClassFactory> factory(ClassFactory::of<RecordingNavigator>());
        ASSERT_EQ(CoRegisterClassObject(CSitewalker::control_class, factory.get(),
                                        CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
                  S_OK);
    }
    void unregister_control()
    {
        // Zero means that nothing is registered. Together with the reset below, this lets a test
        // unregister the class itself and TearDown call this again.
        if (cookie)
            static_cast<void>(CoRevokeClassObject(cookie));
        cookie = 0;
    }

    Core core;
    PromptRecorder prompts;
    DWORD cookie = 0;
};

// The whole list is compared, so a missing, additional or reordered call fails the test. Connect
// has to come last, after the source, target, user name, mode and sender id are set.
TEST_F(PortalTab, ConfiguresAndConnectsTheControlInOrder)
{
    NavigationView view;
    EXPECT_EQ(view.add_portal_tab(), 1);
    ASSERT_NE(view.get_portal_tab(), nullptr);
    EXPECT_EQ(view.get_tab_count(), 2);
    EXPECT_EQ(view.get_tab(1), view.get_portal_tab());
    EXPECT_EQ(view.get_current_tab(), view.get_tree_tab()); // adding selects tab 0
    const std::vector<std::string> expected{
        "src http://S:P/toolbar.kvdc", "target Desktop", "username ann", "SetActiveMode I2:2",
        "requestSenderCLSID A85CAE89-910D-11d3-9930-00805FC1C6BC", "Connect"};
    EXPECT_EQ(calls, expected);
    EXPECT_TRUE(prompts.texts.empty());

    // A mode change is passed on without reconnecting.
    calls.clear();
    view.get_portal_tab()->set_active_mode(1);
    EXPECT_EQ(calls, std::vector<std::string>{"SetActiveMode I2:1"});
}

TEST_F(PortalTab, EmptyServerAndPortStandAsTheyAre)
{
    static_cast<void>(core.sct.set_value(keys::server, sValue("")));
    static_cast<void>(core.sct.set_value(keys::port, sValue("")));
    NavigationView view;
    ASSERT_EQ(view.add_portal_tab(), 1);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "src http://:/toolbar.kvdc");
}

// Each case breaks one of the four conditions and keeps the other three, so a missing tab can be
// put down to that one.
TEST_F(PortalTab, IsOfferedOnlyWhenEnabledAndUsable)
{
    struct Case
    {
        const char* what;
        bool enabled, browser, sitewalker, registered;
    };
    const Case cases[] = {{"disabled", false, true, true, true},
                          {"no browser control", true, false, true, true},
                          {"navigator not available", true, true, false, true},
                          {"class not registered", true, true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All three switches are written again in each round, so no case inherits what the one
        // before turned off.
        static_cast<void>(core.gct.set_value(keys::enabled, sValue(c.enabled ? 1L : 0L)));
        NavigationView::set_browser_control_installed(c.browser);
        NavigationView::set_sitewalker_available(c.sitewalker);
        if (!c.registered)
            unregister_control();
        prompts.texts.clear();
        calls.clear();
        NavigationView view;
        // An unregistered class fails the tab with a message; the other cases do nothing.
        EXPECT_EQ(view.add_portal_tab(), c.registered ? 1 : 0);
        EXPECT_EQ(view.get_tab_count(), 1);
        EXPECT_EQ(view.get_portal_tab(), nullptr);
        EXPECT_TRUE(calls.empty());
        EXPECT_EQ(prompts.texts.size(), c.registered ? 0u : 1u);
        // Connecting a pane that has no portal tab must be a quiet no-op.
        view.connect_portal();
        EXPECT_TRUE(calls.empty());
        // Restores the registration, so that a case added after this one starts with the class in
        // place.
        if (!c.registered)
            register_control();
    }
}

// Here the class is registered and the failure comes later, when the control has no window. The
// pane must still end up with the tree tab alone.
TEST_F(PortalTab, AControlWithoutAWindowFailsWithTheMessage)
{
    refuse_window = true;
    NavigationView view;
    EXPECT_EQ(view.add_portal_tab(), 0);
    EXPECT_EQ(view.get_tab_count(), 1);
    EXPECT_EQ(view.get_portal_tab(), nullptr);
    EXPECT_EQ(prompts.texts, std::vector<std::string>{"Error: failed to create the Zenlark tab."});
}

TEST_F(PortalTab, RemovingTwiceIsHarmlessAndEndsTheControlWindow)
{
    NavigationView view;
    ASSERT_EQ(view.add_portal_tab(), 1);
    // A QPointer turns null when its widget is destroyed, which lets the test see the deletion
    // without touching a dead object.
    QPointer<QWidget> control_window = view.get_portal_tab()->get_control();
    ASSERT_FALSE(control_window.isNull());
    view.select_tab(0);
    view.remove_portal_tab();
    EXPECT_EQ(view.get_portal_tab(), nullptr);
    EXPECT_EQ(view.get_tab_count(), 1);
    // Checked right after the removal, with no events processed by the test in between, so a
    // deletion merely queued for later would be noticed.
    EXPECT_TRUE(control_window.isNull());
    view.remove_portal_tab();
    EXPECT_EQ(view.get_tab_count(), 1);
}

// The inner block ends the pane's life while the QPointer outside it lives on to tell whether the
// tab went with it.
TEST_F(PortalTab, ThePaneDeletesItsPortalTabOnce)
{
    QPointer<QWidget> tab;
    {
        NavigationView view;
        ASSERT_EQ(view.add_portal_tab(), 1);
        tab = view.get_portal_tab();
    }
    EXPECT_TRUE(tab.isNull());
}

// A tab built directly has no control yet. Showing it must leave it hidden, moving it must not
// change its geometry, and focus and connect must pass without a call.
TEST_F(PortalTab, ATabWithoutControlIgnoresShowMovesAndFocus)
{
    ZenlarkTab tab;
    tab.show();
    EXPECT_FALSE(tab.isVisible());
    tab.set_window_pos(QRect(5, 6, 70, 80));
    EXPECT_NE(tab.geometry(), QRect(5, 6, 70, 80));
    EXPECT_FALSE(tab.isVisible());
    tab.set_focus();
    tab.connect();
    EXPECT_TRUE(calls.empty());
}

TEST_F(PortalTab, ShowingTheTabPlacesTheControlInItsClientArea)
{
    NavigationView view;
    view.resize(240, 320);
    view.show();
    ASSERT_EQ(view.add_portal_tab(), 1);
    view.select_tab(1);
    ZenlarkTab* tab = view.get_portal_tab();
    EXPECT_TRUE(tab->isVisible());
    EXPECT_FALSE(view.get_tree_tab()->isVisible());
    // The control's position is relative to the tab, so it starts at 0,0 and takes only the size
    // of the contents rectangle.
    EXPECT_EQ(tab->get_control()->geometry(), QRect(QPoint(0, 0), tab->contentsRect().size()));
    EXPECT_TRUE(tab->get_control()->isVisible());
    // The control's own window fills the wrapper, also after the pane grew.
    const auto control_window = [&] {
        const auto children = tab->get_control()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        return children.isEmpty() ? QRect() : children.front()->geometry();
    };
    EXPECT_EQ(control_window(), tab->get_control()->rect());
    view.resize(400, 500);
    EXPECT_EQ(control_window(), tab->get_control()->rect());
    // The comparison above would also hold if neither window had grown. The pane was 320 high and
    // is now 500, so a height above 400 shows that the new size came through.
    EXPECT_GT(control_window().height(), 400);
    view.select_tab(0);
    EXPECT_FALSE(tab->isVisible());
}

// A pane made while document 3 is active, with its portal tab, and the diagnostic log in a
// folder of its own.
class PaneEvents : public PortalTab
{
protected:
    // Sends one event with a single key and value while the given document is the active one. The
    // pane was made under document 3, so publishing under 4 plays an event that belongs to another
    // document.
    void publish(long document, const sType& type, const sKey& key, const sValue& value)
    {
        ActiveDocument active(document);
        sPublisher someone;
        lxEvent event(type);
        static_cast<void>(event.set_value(key, value));
        someone.publish(event);
    }
    // Gives an empty text when the log cannot be opened, as when nothing has been logged yet, so a
    // search in it simply finds nothing.
    std::string log() const
    {
        QFile file(logs.filePath(LogFileName));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }

    // The order of these members matters, as they are built from top to bottom: the folder before
    // the log source that names it, and the active document before the pane made under it.
    QTemporaryDir logs;
    ScopedService<std::function<std::string()>> logging{
        log_folder_source(), [this] { return logs.path().toStdString(); }};
    ActiveDocument made_in{3};
    // As a member the pane is built before SetUp starts COM and registers the control, so the
    // tests add the portal tab themselves.
    NavigationView view;
};

TEST_F(PaneEvents, ADragBringsTheTabThatTakesTheDataToTheFront)
{
    ASSERT_EQ(view.add_portal_tab(), 1);
    view.resize(200, 300);
    view.show();
    struct Case
    {
        const char* what;
        long document;
        const sKey& key;
        int shown; // the tab in front afterwards
    };
    // The cases build on each other, each starting with the tab the last one left in front. The
    // fourth brings tab 0 forward, so the last two, which expect 0, prove that their drags did not
    // switch to the portal tab.
    const Case cases[] = {{"navigator item", 3, keys::dropped_kvnp, 1},
                          {"process", 3, keys::dropped_process, 0},
                          {"navigator item again", 3, keys::dropped_kvnp, 1},
                          {"workplace document", 3, keys::dropped_lindraldoc, 0},
                          {"another document's navigator item", 4, keys::dropped_kvnp, 0},
                          {"something else", 3, keys::dropped_kvnp, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The empty value is chosen by the case's label, so renaming that case would change what
        // it tests. Its key is the navigator item's, but a key without content must not count as a
        // drag of one.
        const bool empty = std::string(c.what) == "something else";
        publish(c.document, types::start_drag, c.key, sValue(empty ? "" : "x"));
        EXPECT_EQ(view.get_current_tab(), view.get_tab(c.shown));
    }
}

TEST_F(PaneEvents, ANavigatorDragWithoutPortalTabChangesNothing)
{
    view.show();
    view.select_tab(0);
    publish(3, types::start_drag, keys::dropped_kvnp, sValue("x"));
    EXPECT_EQ(view.get_current_tab(), view.get_tree_tab());
    EXPECT_TRUE(view.get_tree_tab()->isVisible());
}

// Without a portal tab the change for the pane's own document has nowhere to go and leaves an
// error in the log. With one, the same event reaches the control, while that of document 4 is
// ignored.
TEST_F(PaneEvents, AModeChangeReachesThePortalTabOrIsLogged)
{
    publish(3, types::set_active_mode_event, keys::mode, sValue(1L));
    EXPECT_NE(log().find("Error 024"), std::string::npos);
    EXPECT_TRUE(calls.empty());

    ASSERT_EQ(view.add_portal_tab(), 1);
    // Adding the tab has already recorded the configuring calls, a SetActiveMode among them.
    calls.clear();
    publish(4, types::set_active_mode_event, keys::mode, sValue(1L));
    EXPECT_TRUE(calls.empty());
    publish(3, types::set_active_mode_event, keys::mode, sValue(1L));
    EXPECT_EQ(calls, std::vector<std::string>{"SetActiveMode I2:1"});
}

} // namespace

namespace {

// The program's navigation callback: what the control asks it to show, as "url target".
std::vector<std::string> navigated;

class QuietNavigate final : public DispatchObject<ISiteWalkNavigate>
{
public:
    QuietNavigate() : DispatchObject({}) {}
    // A null address, or a target that is missing or not a string, is recorded as empty text, so
    // the entry keeps its form of two parts around a space.
    HRESULT Navigate(const char* url, VARIANT*, VARIANT* target, VARIANT*, VARIANT*) override
    {
        navigated.push_back(std::string(url ? url : "") + " " +
                            (target && target->vt() == VT_BSTR ? target->bstrVal() : ""));
        return S_OK;
    }

protected:
    // Calls made by dispatch id are refused, so a navigation is recorded only when the control
    // calls Navigate itself.
    HRESULT Call(DISPID, WORD, std::vector<VARIANT>&, VARIANT&) override
    {
        return DISP_E_MEMBERNOTFOUND;
    }
};

// The portal tab of a pane in a main window, with the navigator control the build made,
// registered as the installer registers it, connected to the portal stand-in's demo.
class RealPortalTab : public PlatformFixture
{
protected:
    void SetUp() override
    {
        PlatformFixture::SetUp();
        navigated.clear();
        ASSERT_EQ(CoInitialize(), S_OK);
        // canonical gives an absolute path without links and throws if the module does not exist,
        // so a missing build product shows up here and not as a tab that fails later.
        ASSERT_EQ(RegisterServerLibrary(std::filesystem::canonical(SITEWALKER_MODULE).string()),
                  S_OK);
        ComPtr<IClassFactory> callbacks(ClassFactory::of<QuietNavigate>());
        ASSERT_EQ(CoRegisterClassObject(CLSID_SiteWalkNavigate, callbacks.get(),
                                        CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
                  S_OK);
        write_file(top + "/routes.json", "{}");
        ASSERT_TRUE(standin.start(PORTAL_STANDIN, PORTAL_DEMO_FIXTURES, top + "/routes.json",
                                  top + "/journal.jsonl"));
        NavigationView::set_browser_control_installed(true);
        NavigationView::set_sitewalker_available(true);
        static_cast<void>(core.sct.set_value(keys::server, sValue("127.0.0.1")));
        static_cast<void>(
            core.sct.set_value(keys::port, sValue(std::to_string(standin.port()).c_str())));
        static_cast<void>(core.gct.set_value(keys::user, sValue("ann")));
        static_cast<void>(core.gct.set_value(keys::mode, sValue(0L)));
        static_cast<void>(core.gct.set_value(keys::enabled, sValue(1L)));
    }
    void TearDown() override
    {
        main_window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        standin.stop();
        NavigationView::set_browser_control_installed(false);
        NavigationView::set_sitewalker_available(false);
        if (cookie)
            static_cast<void>(CoRevokeClassObject(cookie));
        CoUninitialize();
        PlatformFixture::TearDown();
    }

    Core core;
    PromptRecorder prompts;
    DWORD cookie = 0;
    PortalStandin standin;
    std::unique_ptr<QWidget> main_window;

    // The pane in a main window of 400 x 800 with its portal tab in front, and the real
    // control's tree once the demo toolbar is in it.
    void show_portal_tab()
    {
        main_window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(main_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto* view = new NavigationView;
        // The pane is made without a parent; the layout gives it to the main window, which deletes
        // it.
        layout->addWidget(view);
        main_window->resize(400, 800);
        main_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main_window.get()));
        ASSERT_EQ(view->add_portal_tab(), 1);
        view->select_tab(1);
        ZenlarkTab* tab = view->get_portal_tab();
        ASSERT_NE(tab, nullptr);
        // control_window reads this member without a check, so it must be set before the first
        // call below.
        wrapper = tab->get_control();
        ASSERT_NE(wrapper, nullptr);
        ASSERT_NE(control_window(), nullptr);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const auto trees = control_window()->findChildren<QTreeWidget*>();
                tree = trees.isEmpty() ? nullptr : trees.front();
                return tree && tree->isVisible() && tree->topLevelItemCount() > 0;
            },
            10000))
            << "the demo toolbar fills the tree";
    }
    QWidget* control_window() const
    {
        const auto children = wrapper->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        return children.isEmpty() ? nullptr : children.front();
    }

    // Both point into the main window's widgets and are valid only until TearDown resets it.
    QWidget* wrapper = nullptr;
    QTreeWidget* tree = nullptr;
};

} // namespace

TEST_F(RealPortalTab, TheToolbarsTreeFillsTheControlInThePortalTabAtEverySize)
{
    // An ASSERT that fails inside a helper leaves only the helper. This wrapper stops the test as
    // well, before it uses a tree that was not found.
    ASSERT_NO_FATAL_FAILURE(show_portal_tab());
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "Sales");
    EXPECT_TRUE(prompts.shown.empty());

    // The sizes go up and then below the first, so both growing and shrinking are covered.
    for (const QSize size : {QSize(400, 800), QSize(520, 900), QSize(300, 640)}) {
        SCOPED_TRACE(size.width());
        main_window->resize(size);
        ASSERT_TRUE(QTest::qWaitFor([&] { return main_window->size() == size; }));
        QCoreApplication::processEvents();
        QWidget* window = control_window();
        EXPECT_EQ(window->geometry(), wrapper->rect());
        // Equal rectangles alone could both be too small. For the 800 high window the control must
        // be more than 600 high.
        EXPECT_GT(window->height(), size.height() * 3 / 4);
        EXPECT_EQ(tree->geometry(), window->rect());
        // On screen the tree's own picture reaches the control's far corner.
        const QImage shown = window->grab().toImage();
        const QImage own = tree->grab().toImage();
        // Four pixels in from the lower right corner, the place that stays uncovered first when
        // the tree is too small. mapFrom turns the point into the tree's own coordinates for its
        // picture.
        const QPoint corner(window->width() - 4, window->height() - 4);
        EXPECT_EQ(shown.pixel(corner), own.pixel(tree->mapFrom(window, corner)));
        EXPECT_TRUE(tree->rect().contains(tree->mapFrom(window, corner)));
    }
}

TEST_F(RealPortalTab, TheDemoToolbarShowsItsImagesAndAClickOpensTheAtomsPageThroughTheProgram)
{
    ASSERT_NO_FATAL_FAILURE(show_portal_tab());
    QTreeWidgetItem* sales = tree->topLevelItem(0);
    ASSERT_EQ(sales->text(0), "Sales");
    tree->expandItem(sales);
    QTreeWidgetItem* customers = portal_tree::child_named(sales, "Customers");
    ASSERT_NE(customers, nullptr);
    // The opened folder's atoms show the images the portal gave them (the demo's customer
    // image is filled with this colour).
    const QRgb customer_colour = qRgb(150, 50, 150);
    // The images come separately from the rows, so the test waits for the colour to be drawn.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return portal_tree::row_shows_colour(*tree, customers, customer_colour); }, 10000))
        << "the atom's image is drawn in its row";

    portal_tree::click_text(*tree, customers);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !navigated.empty(); }, 5000));
    const std::string server = standin.address();
    // The user name at the end is the "ann" of the settings, so the check covers its way through
    // the control into the address.
    const std::string url =
        "http://" + server + "/kvnp$30000/" + server + "/Action/104?USERNAME=ann";
    EXPECT_EQ(navigated, std::vector<std::string>{url + " Desktop"});
    // The page the program's view then shows.
    QNetworkAccessManager network;
    // Declared after the manager and so destroyed before it. The manager is the reply's parent,
    // and would otherwise delete it a first time.
    std::unique_ptr<QNetworkReply> reply(
        network.get(QNetworkRequest(QUrl(QString::fromStdString(url)))));
    // The body is complete only once the reply has finished; reading earlier could give part of
    // the page.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 5000));
    EXPECT_TRUE(reply->readAll().contains("<h1>Customers</h1>"));
    EXPECT_TRUE(prompts.shown.empty());
}
