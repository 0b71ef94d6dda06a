// The control as its host meets it: the built library registered in a temporary registry, the
// control made by class id, its window put into a real widget, and everything else done through
// the dispatch interface by name: names and ids, defaults, persistence, the property page, the
// host's connect sequence with a recording callback class, the lifecycle of the window and the
// methods whose results the host sees.
#include "ControlHostKit.h"

#include <sitewalker/core/SitewalkerIds.h>

#include <com/Com.h>

#include <support/PlatformFixture.h>

#include <QApplication>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace control_host;

namespace {

// The tests make controls by class id from the registered library and talk to them through
// interfaces alone. Each test makes its own control and window; the fixture supplies the widgets,
// the registration and the recorder of error prompts.
class SitewalkerHostTest : public PlatformFixture
{
protected:
    void SetUp() override
    {
        PlatformFixture::SetUp();
        CoInitialize();
        // Creating by class id works only after this registration, and the registration goes into
        // the registry that PlatformFixture has set up just before.
        ASSERT_EQ(RegisterServerLibrary(library), S_OK);
        grand = std::make_unique<QWidget>();
        grand->resize(400, 300);
        // The parent is a child widget of its own, so that a test can delete it while the outer
        // window stays.
        parent = new QWidget(grand.get());
        parent->setGeometry(0, 20, 200, 100);
        grand->show();
    }

    void TearDown() override
    {
        // Takes back the failure that the refused-registration test sets, even when that test
        // stopped early at an ASSERT.
        SetActiveObjectFailure(S_OK);
        // Deletes the parent and any control window still inside it while COM is still
        // initialised.
        grand.reset();
        // Downloads a connected control aborted as its window ended are deleted later.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CoUninitialize();
        PlatformFixture::TearDown();
    }

    // A control made by class id, on a site of the parent widget, without a window yet.
    ComPtr<IHostedControl> make_control()
    {
        // EXPECT is used instead of ASSERT because a function that returns a value cannot contain
        // ASSERT. When creation fails, the caller gets an empty pointer.
        ComPtr<IHostedControl> control;
        EXPECT_EQ(CoCreateInstance(CLSID_Sitewalker, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IHostedControl, control.put_void()),
                  S_OK);
        if (control) {
            // The temporary ComPtr gives up its reference at the end of the statement, so the site
            // lives on only by a reference that the control takes.
            EXPECT_EQ(control->SetClientSite(ComPtr<IControlSite>(new Site(parent)).get()), S_OK);
            EXPECT_EQ(control->InitNew(), S_OK);
        }
        return control;
    }

    // The result holds a reference of its own, so the pointer passed in may be a temporary, as in
    // dispatch_of(make_control()).
    static ComPtr<IDispatch> dispatch_of(const ComPtr<IHostedControl>& control)
    {
        ComPtr<IDispatch> dispatch;
        EXPECT_EQ(control.as(dispatch), S_OK);
        return dispatch;
    }

    // What the portal tab does with a fresh control: window, properties, mode, Connect.
    void host_sequence(IDispatch* control, const std::string& sender)
    {
        // The properties come before Connect, which reads the sender id to look up the callback.
        // The control's window has to exist already.
        put(control, "src", VARIANT::Bstr("http://portal.test/kvdc/toolbar.kvdc"));
        put(control, "target", VARIANT::Bstr("ZenLark"));
        put(control, "username", VARIANT::Bstr("u1"));
        put(control, "requestSenderCLSID", VARIANT::Bstr(sender));
        call(control, "SetActiveMode", {VARIANT::I2(0)});
        call(control, "Connect");
    }

    // An absolute path with links resolved. canonical() throws when the module does not exist, so
    // the test then fails while the fixture is being built, before SetUp.
    const std::string library = std::filesystem::canonical(SITEWALKER_MODULE).string();
    std::unique_ptr<QWidget> grand;
    QWidget* parent = nullptr; // owned by grand
    PromptRecorder recorder;
};

} // namespace

TEST_F(SitewalkerHostTest, NamesGiveTheInterfacesIdsAndUnknownNamesNone)
{
    const ComPtr<IDispatch> control = dispatch_of(make_control());
    ASSERT_TRUE(control);
    // The ids are what a host may have bound to, so they must not change. Names are matched
    // without regard to case: three spellings of externalURLHandling all give 4, and "connect"
    // gives 15 although other tests call "Connect".
    const struct
    {
        const char* name;
        DISPID id;
    } cases[] = {
        {"version", 1},
        {"src", 2},
        {"externalURLHandling", 4},
        {"EXTERNALURLHANDLING", 4},
        {"externalUrlHandling", 4},
        {"requestSenderCLSID", 10},
        {"handleKVNP", 11},
        {"GoToUrl", 12},
        {"connect", 15},
        {"AddToolbar", 16},
        {"CallComponent", 20},
        {"AddToolbarSpecial", 22},
        {"SetColorsSet", 23},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DISPID id = 0;
        EXPECT_EQ(DispGetIDOfName(control.get(), c.name, id), S_OK);
        EXPECT_EQ(id, c.id);
    }
    // A failed lookup has to overwrite the 0 with DISPID_UNKNOWN, so that a caller who ignores the
    // result does not go on with an id that looks usable.
    DISPID id = 0;
    EXPECT_EQ(DispGetIDOfName(control.get(), "OnData", id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, DISPID_UNKNOWN);
    VARIANT value;
    // Id 0 is the default member in automation, and this control has none. 24 is the id just after
    // the highest in the table above.
    EXPECT_EQ(DispGetProperty(control.get(), 0, value), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(DispCallMethod(control.get(), 0, {}), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(DispGetProperty(control.get(), 24, value), DISP_E_MEMBERNOTFOUND);
}

TEST_F(SitewalkerHostTest, FreshControlHasItsDefaults)
{
    const ComPtr<IDispatch> control = dispatch_of(make_control());
    ASSERT_TRUE(control);
    EXPECT_EQ(get(control.get(), "lookType").iVal(), 10);
    EXPECT_EQ(get(control.get(), "protocolName").bstrVal(), "http");
    EXPECT_EQ(get(control.get(), "externalUrlHandling").bstrVal(), "_RECEIVER");
    // The sender id starts as the control's own class id, without braces: 36 characters from
    // position 1 of the 38. With its own id the control looks for no callback.
    EXPECT_EQ(get(control.get(), "requestSenderCLSID").bstrVal(),
              StringFromCLSID(CLSID_Sitewalker).substr(1, 36));
    EXPECT_EQ(get(control.get(), "version").lVal(), 0);
    EXPECT_EQ(get(control.get(), "src").bstrVal(), "");
}

TEST_F(SitewalkerHostTest, SavingAndLoadingKeepsAllButVersionAndHandleKvnp)
{
    const ComPtr<IHostedControl> first = make_control();
    const ComPtr<IDispatch> control = dispatch_of(first);
    ASSERT_TRUE(control);
    // IsDirty answers S_OK when there are changes to save and S_FALSE when there are none; both
    // are success codes, so the exact value has to be compared.
    EXPECT_EQ(first->IsDirty(), S_FALSE);
    put(control.get(), "version", VARIANT::I4(7));
    EXPECT_EQ(first->IsDirty(), S_FALSE) << "the version marks nothing";
    put(control.get(), "target", VARIANT::Bstr("frame"));
    EXPECT_EQ(first->IsDirty(), S_OK);
    const struct
    {
        const char* name;
        VARIANT value;
    } values[] = {
        {"src", VARIANT::Bstr("http://p/t.kvdc")},
        {"externalUrlHandling", VARIANT::Bstr("_SELF")},
        {"username", VARIANT::Bstr("anna")},
        {"protocolName", VARIANT::Bstr("https")},
        {"ISAPIDllPath", VARIANT::Bstr("scripts/fwd.dll")},
        {"autoSize", VARIANT::I4(1)},
        {"lookType", VARIANT::I2(15)},
        {"requestSenderCLSID", VARIANT::Bstr("A85CAE89-910D-11d3-9930-00805FC1C6BC")},
        {"handleKVNP", VARIANT::I4(1)},
    };
    for (const auto& v : values)
        put(control.get(), v.name, v.value);
    Bag bag;
    // The second argument asks Save to clear the mark of unsaved changes, which the next check
    // relies on.
    ASSERT_EQ(first->Save(&bag, true), S_OK);
    EXPECT_EQ(first->IsDirty(), S_FALSE);
    EXPECT_EQ(bag.values.count("version"), 0u);
    EXPECT_EQ(bag.values.count("handlekvnp"), 0u);

    // The second control is a fresh one, so a value other than a default can have come only from
    // the bag.
    const ComPtr<IHostedControl> second = make_control();
    const ComPtr<IDispatch> loaded = dispatch_of(second);
    ASSERT_EQ(second->Load(&bag), S_OK);
    EXPECT_EQ(second->IsDirty(), S_FALSE);
    EXPECT_EQ(get(loaded.get(), "target").bstrVal(), "frame");
    for (const auto& v : values) {
        SCOPED_TRACE(v.name);
        VARIANT want = v.value;
        // This property was set to 1 on the first control but is left out of the bag, so the
        // second one still has its default 0.
        if (std::string(v.name) == "handleKVNP")
            want = VARIANT::I4(0);
        VARIANT have = get(loaded.get(), v.name);
        // The values have different types (text, I2, I4), so both sides are turned into text
        // before they are compared; I2(15), for example, becomes "15". The conversion works in
        // place, hence the copy of the table's value.
        ASSERT_EQ(VariantChangeType(have, have, VT_BSTR), S_OK);
        ASSERT_EQ(VariantChangeType(want, want, VT_BSTR), S_OK);
        EXPECT_EQ(have.bstrVal(), want.bstrVal());
    }
    EXPECT_EQ(get(loaded.get(), "version").lVal(), 0);
}

TEST_F(SitewalkerHostTest, AutoSizeStoredAsMinusOneLoadsAsOne)
{
    const ComPtr<IHostedControl> hosted = make_control();
    Bag bag;
    // -1 is how automation stores a true boolean (VARIANT_TRUE). Loading turns it into 1, whether
    // it comes as a number or, as further down, as a real boolean.
    bag.Write("autoSize", VARIANT::I4(-1));
    ASSERT_EQ(hosted->Load(&bag), S_OK);
    EXPECT_EQ(get(dispatch_of(hosted).get(), "autoSize").lVal(), 1);
    bag.Write("autoSize", VARIANT::Bool(true));
    ASSERT_EQ(hosted->Load(&bag), S_OK);
    EXPECT_EQ(get(dispatch_of(hosted).get(), "autoSize").lVal(), 1);
}

TEST_F(SitewalkerHostTest, PropertyPageEditsTheControlsPropertiesByName)
{
    const ComPtr<IDispatch> control = dispatch_of(make_control());
    put(control.get(), "src", VARIANT::Bstr("http://old/t.kvdc"));
    put(control.get(), "ISAPIDllPath", VARIANT::Bstr("fwd.dll"));
    ComPtr<IControlPropertyPage> page;
    ASSERT_EQ(CoCreateInstance(CLSID_SitewalkerPropPage, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IControlPropertyPage, page.put_void()),
              S_OK);
    // The page gets its object before it is activated; the fields found below then already show
    // the control's values.
    ASSERT_EQ(page->SetObject(control.get()), S_OK);
    ASSERT_EQ(page->Activate(parent), S_OK);
    QWidget* window = page->GetPageWindow();
    ASSERT_NE(window, nullptr);
    auto* src = window->findChild<QLineEdit*>("src");
    // The field is spelled "DLL" and the property "Dll". They still meet, because the control
    // finds its names without regard to case.
    auto* isapi = window->findChild<QLineEdit*>("ISAPIDLLPath");
    ASSERT_NE(src, nullptr);
    ASSERT_NE(isapi, nullptr);
    EXPECT_EQ(src->text().toStdString(), "http://old/t.kvdc");
    EXPECT_EQ(isapi->text().toStdString(), "fwd.dll") << "bound by a name of another case";
    EXPECT_EQ(window->findChild<QLineEdit*>("lookType"), nullptr);
    src->setText("http://new/t.kvdc");
    // The result is read back from the control and not from the field, so the check covers the
    // whole way of the edited text through Apply.
    EXPECT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(get(control.get(), "src").bstrVal(), "http://new/t.kvdc");
    // Ends the page's window, and with it the line edits found above; their pointers are not to be
    // used from here on.
    EXPECT_EQ(page->Deactivate(), S_OK);
    EXPECT_EQ(page->GetPageWindow(), nullptr);
}

TEST_F(SitewalkerHostTest, HostSequenceMakesOneCallbackObjectPerConnect)
{
    NavigateLog log;
    // The class has to be registered before the sequence runs, since its Connect creates the
    // callback object at once.
    CallbackClass callbacks(CLSID_SiteWalkNavigate, log);
    const ComPtr<IHostedControl> hosted = make_control();
    ASSERT_EQ(hosted->CreateControlWindow(parent, 0, 0, 200, 100), S_OK);
    const ComPtr<IDispatch> control = dispatch_of(hosted);
    // The sender id is given without braces; the next test shows that the form with braces is
    // refused.
    host_sequence(control.get(), "A85CAE89-910D-11d3-9930-00805FC1C6BC");
    EXPECT_EQ(log.objects, 1);
    call(control.get(), "Connect");
    EXPECT_EQ(log.objects, 2) << "every Connect asks for the callback again";
    EXPECT_EQ(recorder.texts, std::vector<std::string>{});
    EXPECT_EQ(hosted->DestroyControlWindow(), S_OK);
}

TEST_F(SitewalkerHostTest, SenderIdsThatNameNoCallbackAreReported)
{
    NavigateLog log;
    // A working callback class is registered although no case may reach it. The log lives across
    // all cases, so its count of 0 also shows that a refused sender id does not fall back to this
    // class.
    CallbackClass callbacks(CLSID_SiteWalkNavigate, log);
    // Braces make the id invalid and are reported as such. The control's own id, in capitals or
    // small letters, and an empty id mean that no callback is wanted, so nothing is reported. A
    // well-formed id without a registered class passes the format check and fails at creation with
    // 0x80040154, REGDB_E_CLASSNOTREG.
    const struct
    {
        std::string sender;
        std::vector<std::string> errors;
    } cases[] = {
        {"{A85CAE89-910D-11d3-9930-00805FC1C6BC}",
         {"The string universal unique identifier (UUID) "
          "'{A85CAE89-910D-11d3-9930-00805FC1C6BC}' is invalid."}},
        {"8E64C025-80C6-11D0-9263-00C0D15700EA", {}},
        {"8e64c025-80c6-11d0-9263-00c0d15700ea", {}},
        {"", {}},
        {"11111111-2222-3333-4444-555555555555",
         {"Failed to get IID_ISiteWalkNavigate interface (0x80040154)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sender);
        // The recorder belongs to the fixture and would otherwise carry the texts of one case into
        // the next.
        recorder.texts.clear();
        const ComPtr<IHostedControl> hosted = make_control();
        ASSERT_EQ(hosted->CreateControlWindow(parent, 0, 0, 200, 100), S_OK);
        host_sequence(dispatch_of(hosted).get(), c.sender);
        EXPECT_EQ(log.objects, 0) << "no lookup";
        EXPECT_EQ(recorder.texts, c.errors);
        EXPECT_EQ(hosted->DestroyControlWindow(), S_OK);
    }
}

TEST_F(SitewalkerHostTest, ToolbarsNeedAWindow)
{
    const ComPtr<IHostedControl> hosted = make_control();
    const ComPtr<IDispatch> control = dispatch_of(hosted);
    // Called before, during and after the life of the window: -1 means that no toolbar was made,
    // and a handle is greater than 0.
    const auto add = [&control] {
        return call(control.get(), "AddToolbar",
                    {VARIANT::Bstr("http://p/t.kvdc"), VARIANT::Bstr(""), VARIANT::Bstr("u1"),
                     VARIANT::Bstr("http"), VARIANT::Bstr(""), VARIANT::I4(0)})
            .lVal();
    };
    EXPECT_EQ(add(), -1);
    EXPECT_EQ(call(control.get(), "AddToolbarSpecial",
                   {VARIANT::Bstr("11111111-2222-3333-4444-555555555555"), VARIANT::Bstr("")})
                  .lVal(),
              -1);
    ASSERT_EQ(hosted->CreateControlWindow(parent, 0, 0, 200, 100), S_OK);
    const std::int32_t first = add();
    const std::int32_t second = add();
    EXPECT_GT(first, 0);
    EXPECT_GT(second, 0);
    EXPECT_NE(first, second) << "each toolbar has a handle of its own";
    // Activation gives no result that is checked here. What counts is that the window can still be
    // ended in order, also after a made-up handle.
    call(control.get(), "ActivateToolbar", {VARIANT::I4(second)});
    call(control.get(), "ActivateToolbar", {VARIANT::I4(12345678)});
    EXPECT_EQ(hosted->DestroyControlWindow(), S_OK);
    EXPECT_EQ(add(), -1) << "the window has ended";
}

TEST_F(SitewalkerHostTest, AComponentToolbarsWindowShowsWhileItsToolbarIsActive)
{
    const ComPtr<IHostedControl> hosted = make_control();
    ASSERT_EQ(hosted->CreateControlWindow(parent, 0, 0, 200, 100), S_OK);
    const ComPtr<IDispatch> control = dispatch_of(hosted);
    // The component is a control of its own: here another navigator control.
    const std::string id = "{8E64C025-80C6-11D0-9263-00C0D15700EA}";
    // The class id is passed with its braces, and the component's widget carries the same text as
    // its object name, which is how it is found below.
    const std::int32_t special =
        call(control.get(), "AddToolbarSpecial", {VARIANT::Bstr(id), VARIANT::Bstr("")}).lVal();
    ASSERT_GT(special, 0);
    auto* component = parent->findChild<QWidget*>(QString::fromStdString(id));
    ASSERT_NE(component, nullptr);
    // isHidden tells whether the widget itself was hidden. isVisible would also depend on all the
    // widgets around it and could not show what the control did.
    EXPECT_TRUE(component->isHidden()) << "made hidden";
    call(control.get(), "ActivateToolbar", {VARIANT::I4(special)});
    EXPECT_FALSE(component->isHidden());
    const std::int32_t other =
        call(control.get(), "AddToolbar",
             {VARIANT::Bstr("http://p/t.kvdc"), VARIANT::Bstr(""), VARIANT::Bstr(""),
              VARIANT::Bstr("http"), VARIANT::Bstr(""), VARIANT::I4(0)})
            .lVal();
    ASSERT_GT(other, 0);
    // Making the ordinary toolbar active hides the component's window but does not delete it: the
    // same pointer is shown again by the activation that follows.
    call(control.get(), "ActivateToolbar", {VARIANT::I4(other)});
    EXPECT_TRUE(component->isHidden());
    call(control.get(), "ActivateToolbar", {VARIANT::I4(special)});
    EXPECT_FALSE(component->isHidden());
    EXPECT_EQ(hosted->DestroyControlWindow(), S_OK);
}

TEST_F(SitewalkerHostTest, MethodResultsTheHostSees)
{
    const ComPtr<IHostedControl> hosted = make_control();
    ASSERT_EQ(hosted->CreateControlWindow(parent, 0, 0, 200, 100), S_OK);
    const ComPtr<IDispatch> control = dispatch_of(hosted);
    // None of these three kinds is accepted. The E_FAIL arrives as the method's return value
    // inside the variant, where a script in the host would read it.
    for (const std::int16_t kind : {0, 3, -1}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(
            call(control.get(), "RedirectURL", {VARIANT::Bstr("http://x/"), VARIANT::I2(kind)})
                .lVal(),
            E_FAIL);
    }
    // No toolbar was added and Connect was not called, so there is nothing that this address could
    // belong to. The answer is S_FALSE, not a failure code.
    EXPECT_EQ(call(control.get(), "CallComponent",
                   {VARIANT::Bstr("/Action/5"), VARIANT::Bstr("http://nowhere/app/x"),
                    VARIANT::Bstr(""), VARIANT::Bstr(""), VARIANT()})
                  .lVal(),
              S_FALSE);
    // These calls also meet a control without toolbars. Their results are not looked at; they have
    // to return and leave the window in a state in which it can be ended.
    call(control.get(), "SetColorsSet",
         {VARIANT::Bstr("#102030"), VARIANT::Bstr(""), VARIANT::Bstr("")});
    call(control.get(), "RefreshToolbar", {VARIANT::Bstr("nowhere")});
    call(control.get(), "GoToUrl", {VARIANT::Bstr("kvnp://srv/app/page")});
    call(control.get(), "GetNextDataAsync", {VARIANT::Bstr(""), VARIANT::I4(10)});
    EXPECT_EQ(hosted->DestroyControlWindow(), S_OK);
}

TEST_F(SitewalkerHostTest, WindowKeepsTheControlRunningUntilItEnds)
{
    ComPtr<IHostedControl> hosted = make_control();
    ASSERT_EQ(hosted->CreateControlWindow(parent, 0, 0, 200, 100), S_OK);
    // This plain pointer holds no reference. It stays valid after the reset below only because the
    // open window keeps the control alive.
    IHostedControl* raw = hosted.get();
    hosted.reset();
    ComPtr<IUnknown> running;
    ASSERT_EQ(GetActiveObject(CLSID_Sitewalker, nullptr, running.put()), S_OK)
        << "the window's control is the running one and lives on";
    // The reference from GetActiveObject is given back first, so that the control hangs on its
    // window alone when the window ends. After the next call the plain pointer may dangle and must
    // not be used.
    running.reset();
    EXPECT_EQ(raw->DestroyControlWindow(), S_OK);
    EXPECT_EQ(GetActiveObject(CLSID_Sitewalker, nullptr, running.put()), MK_E_UNAVAILABLE);
}

TEST_F(SitewalkerHostTest, RefusedRunningRegistrationTakesAndGivesBackNoLock)
{
    // Set before the window is made, since making it is what registers the control as the running
    // one. The refusal must not stop the window itself from being created.
    SetActiveObjectFailure(E_FAIL);
    ComPtr<IHostedControl> hosted = make_control();
    ASSERT_EQ(hosted->CreateControlWindow(parent, 0, 0, 200, 100), S_OK);
    // AddRef returns the new count, so a pair of AddRef and Release reads the count without
    // changing it. If ending the window released a reference that the refused registration had not
    // taken, the second reading would be one lower, and the test's own pointer would later release
    // a deleted object.
    const ULONG before = hosted->AddRef();
    hosted->Release();
    EXPECT_EQ(hosted->DestroyControlWindow(), S_OK);
    const ULONG after = hosted->AddRef();
    hosted->Release();
    EXPECT_EQ(after, before) << "no reference given back that was never taken";
    ComPtr<IUnknown> running;
    EXPECT_EQ(GetActiveObject(CLSID_Sitewalker, nullptr, running.put()), MK_E_UNAVAILABLE);
}

TEST_F(SitewalkerHostTest, ParentGoingFirstEndsTheWindowOnce)
{
    ComPtr<IHostedControl> hosted = make_control();
    ASSERT_EQ(hosted->CreateControlWindow(parent, 0, 0, 200, 100), S_OK);
    // A control has one window at a time; the second request is refused and the first window
    // stays.
    EXPECT_EQ(hosted->CreateControlWindow(parent, 0, 0, 10, 10), E_UNEXPECTED);
    // Deleting the parent takes the control's window along, without any call to the control. The
    // outer widget drops the deleted child by itself, and the member is cleared so that nothing
    // uses the old address.
    delete parent;
    parent = nullptr;
    // The control has noticed the loss of its window: it gives out no stale pointer and has
    // withdrawn its entry as the running object.
    EXPECT_EQ(hosted->GetControlWindow(), nullptr);
    ComPtr<IUnknown> running;
    EXPECT_EQ(GetActiveObject(CLSID_Sitewalker, nullptr, running.put()), MK_E_UNAVAILABLE);
    // S_FALSE says that there was nothing left to end. A host may therefore still make its usual
    // closing call, even repeatedly, after its widgets have gone.
    EXPECT_EQ(hosted->DestroyControlWindow(), S_FALSE) << "ended already";
    EXPECT_EQ(hosted->DestroyControlWindow(), S_FALSE);
}
