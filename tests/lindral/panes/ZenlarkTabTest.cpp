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

#include <kesto/sElement.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

using namespace pane_test;

namespace {

// Every call the control gets, by member name with its arguments as text.
std::vector<std::string> calls;
int& windows_made = RecordingNavigator::windows_made;
bool& refuse_window = RecordingNavigator::refuse_window;

void record_call(const std::string& member, const std::vector<const VARIANT*>& args)
{
    std::string entry = member;
    for (const VARIANT* arg : args)
        entry += " " + (arg->vt() == VT_BSTR ? arg->bstrVal()
                                            : "I" + std::to_string(arg->vt() == VT_I2 ? 2 : 0) +
                                                  ":" + std::to_string(arg->iVal()));
    calls.push_back(entry);
}

// The active document's portal settings.
class Core : public DocumentCore
{
public:
    Core() : sct(types::tdn), gct(types::tdn) { document_core().install(this); }

    OC_Document* find_document(CLindralDoc*) override { return record; }
    void attach_tree(lxTree*) override {}
    sElement* get_user_node(OC_Document*) override { return nullptr; }
    sElement* get_pxb_root(OC_Document*) override { return nullptr; }
    sElement* get_erp_root(OC_Document*) override { return nullptr; }
    OC_Document* get_active_record() override { return record; }
    sElement* get_record_settings(OC_Document* of, const sType& kind,
                                  std::initializer_list<sType> path) override
    {
        if (of != record || path.size() != 1 || *path.begin() != types::tdn)
            return nullptr;
        return kind == types::sct ? &sct : kind == types::gct ? &gct : nullptr;
    }

    OC_Document* record = reinterpret_cast<OC_Document*>(0x20);
    sElement sct;
    sElement gct;
};

class PortalTab : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(CoInitialize(), S_OK);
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
        unregister_control();
        RecordingNavigator::record = {};
        NavigationView::set_browser_control_installed(false);
        NavigationView::set_sitewalker_available(false);
        CoUninitialize();
    }

    void register_control()
    {
        ComPtr<IClassFactory> factory(ClassFactory::of<RecordingNavigator>());
        ASSERT_EQ(CoRegisterClassObject(CSitewalker::control_class, factory.get(),
                                        CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
                  S_OK);
    }
    void unregister_control()
    {
        if (cookie)
            static_cast<void>(CoRevokeClassObject(cookie));
        cookie = 0;
    }

    Core core;
    PromptRecorder prompts;
    DWORD cookie = 0;
};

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
        view.connect_portal();
        EXPECT_TRUE(calls.empty());
        if (!c.registered)
            register_control();
    }
}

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
    QPointer<QWidget> control_window = view.get_portal_tab()->get_control();
    ASSERT_FALSE(control_window.isNull());
    view.select_tab(0);
    view.remove_portal_tab();
    EXPECT_EQ(view.get_portal_tab(), nullptr);
    EXPECT_EQ(view.get_tab_count(), 1);
    EXPECT_TRUE(control_window.isNull());
    view.remove_portal_tab();
    EXPECT_EQ(view.get_tab_count(), 1);
}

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
    EXPECT_GT(control_window().height(), 400);
    view.select_tab(0);
    EXPECT_FALSE(tab->isVisible());
}

// A pane made while document 3 is active, with its portal tab, and the diagnostic log in a
// folder of its own.
class PaneEvents : public PortalTab
{
protected:
    void publish(long document, const sType& type, const sKey& key, const sValue& value)
    {
        ActiveDocument active(document);
        sPublisher someone;
        lxEvent event(type);
        static_cast<void>(event.set_value(key, value));
        someone.publish(event);
    }
    std::string log() const
    {
        QFile file(logs.filePath(LogFileName));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }

    QTemporaryDir logs;
    ScopedService<std::function<std::string()>> logging{
        log_folder_source(), [this] { return logs.path().toStdString(); }};
    ActiveDocument made_in{3};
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
    const Case cases[] = {{"navigator item", 3, keys::dropped_kvnp, 1},
                          {"process", 3, keys::dropped_process, 0},
                          {"navigator item again", 3, keys::dropped_kvnp, 1},
                          {"workplace document", 3, keys::dropped_lindraldoc, 0},
                          {"another document's navigator item", 4, keys::dropped_kvnp, 0},
                          {"something else", 3, keys::dropped_kvnp, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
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

TEST_F(PaneEvents, AModeChangeReachesThePortalTabOrIsLogged)
{
    publish(3, types::set_active_mode_event, keys::mode, sValue(1L));
    EXPECT_NE(log().find("Error 024"), std::string::npos);
    EXPECT_TRUE(calls.empty());

    ASSERT_EQ(view.add_portal_tab(), 1);
    calls.clear();
    publish(4, types::set_active_mode_event, keys::mode, sValue(1L));
    EXPECT_TRUE(calls.empty());
    publish(3, types::set_active_mode_event, keys::mode, sValue(1L));
    EXPECT_EQ(calls, std::vector<std::string>{"SetActiveMode I2:1"});
}

} // namespace
