// The served objects as their callers meet them: the navigator control through the interface
// slots, a foreign program through IDispatch on the private bus, the query link behind the Weft
// server (against the stand-in for the back end), and the registration scripts in the registry.
#include <shell/servers/ComServers.h>

#include <support/BackendStandinFixture.h>
#include <support/TevoTestKit.h>

#include <backend/Tevo5Link.h>
#include <backend/lxLinkHost.h>
#include <backend/lxLink_ERP.h>
#include <model/bus/Vocabulary.h>
#include <model/bus/sEvent.h>
#include <model/bus/sPublisher.h>
#include <model/bus/sSubscriber.h>
#include <model/core/DocumentStamper.h>

#include <com/Com.h>
#include <com/ComPtr.h>

#include <platform/RegKey.h>

#include <QProcess>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

class Host : public lxLinkHost
{
public:
    // The link answers 0 for success, which the host has to turn into true.
    bool connect_back_end() override { return link.connect("Tevo.Application") == 0; }
    // The address of a member is handed out, so the host must stay alive as long as the query link
    // can be reached.
    TevoLink* get_tevo_link() override { return &link; }
    bool is_erp_menu_unavailable() const override { return false; }
    void set_erp_menu_unavailable(bool) override {}
    std::string get_user_startup() override { return {}; }
    Tevo5Link link;
};

// Takes every "open_zl_url" event, anonymously or at one publisher.
class UrlRecorder : public sSubscriber
{
public:
    // A null publisher subscribes to anonymous events; otherwise only the events of that one
    // publisher are taken.
    explicit UrlRecorder(sPublisher* at) { subscribe(types::open_zl_url, at); }
    // Both lists grow by one entry for each event, so the same index in urls and stamps belongs to
    // the same event.
    void process(sEvent& event) override
    {
        urls.push_back(event.get_value(keys::url).get_string());
        stamps.push_back(event.get_value(keys::stamp).get_string());
    }
    std::vector<std::string> urls;
    std::vector<std::string> stamps;
};

// Stamps with the one document of the test.
class Stamper : public DocumentStamper
{
public:
    void stamp(sElement* element) override
    {
        static_cast<void>(element->set_value(keys::stamp, sValue("doc-7")));
    }
};

class ComServersTest : public BackendStandinFixture
{
protected:
    void SetUp() override
    {
        BackendStandinFixture::SetUp();
        setting = std::make_unique<LinkSetting>(top);
        install();
        host = std::make_unique<Host>();
        erp.set_host(host.get());
        // install returns the provider it replaces, which TearDown puts back. The lambda reads
        // document at each call, so a test can take the query link away in the middle by setting
        // it to false.
        previous_link = active_query_link().install([this] { return document ? &erp : nullptr; });
        // Taking a lock adds 1 and giving it back subtracts 1. The count provider below reports
        // the same number, so the served objects and the tests see one state.
        previous_lock = application_lock().install([this](bool lock) { locks += lock ? 1 : -1; });
        previous_count = application_lock_count().install([this] { return locks; });
    }
    // The factory and the object map are revoked while the fixture's providers are still
    // installed, so that locks given back on the way reach this counter. The providers capture
    // this and must be replaced before the fixture goes, and the host is freed only once the query
    // link that points to it can no longer be asked for.
    void TearDown() override
    {
        RevokeSiteWalkNavigateFactory();
        revoke_object_map();
        active_query_link().install(previous_link);
        application_lock().install(previous_lock);
        application_lock_count().install(previous_count);
        host.reset();
        setting.reset();
        BackendStandinFixture::TearDown();
    }
    // Returns the journal's session starts in order. Comparing rfind at position 0 with 0 accepts
    // only entries that begin with the function name, not those that contain it further on.
    std::vector<std::string> sessions() const
    {
        std::vector<std::string> started;
        for (const BackendJournalEntry& entry : entries("call"))
            if (entry.function.rfind("tdnp.start.session", 0) == 0)
                started.push_back(entry.function);
        return started;
    }
    std::unique_ptr<LinkSetting> setting;
    std::unique_ptr<Host> host;
    lxLink_ERP erp;
    bool document = true;
    long locks = 0;
    std::function<lxLink*()> previous_link;
    std::function<void(bool)> previous_lock;
    std::function<long()> previous_count;
};

// Creates the object through its class factory, as a COM client would. The returned pointer keeps
// its own reference, so the object outlives the local factory pointer.
ComPtr<IWeftApp> new_weft()
{
    ComPtr<IClassFactory> factory(CWeft::factory());
    ComPtr<IWeftApp> weft;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IWeftApp, weft.put_void()), S_OK);
    return weft;
}

TEST_F(ComServersTest, EachObjectAnswersItsOwnInterfacesOnly)
{
    // The factory is held by a raw pointer, so the test gives its reference back itself with the
    // Release at the end, after the callback has been reset.
    auto* factory = new CSiteWalkNavigateFactory;
    ComPtr<ISiteWalkNavigate> callback;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_ISiteWalkNavigate, callback.put_void()), S_OK);
    const ComPtr<IWeftApp> weft = new_weft();
    struct Case
    {
        IUnknown* object;
        IID iid;
        HRESULT expected;
    } cases[] = {
        {callback.get(), IID_IClassFactory, E_NOINTERFACE},
        {callback.get(), IID_IWeftQuery, E_NOINTERFACE},
        {callback.get(), IID_IDispatch, S_OK},
        {callback.get(), IID_ISiteWalkNavigate, S_OK},
        {factory, IID_ISiteWalkNavigate, E_NOINTERFACE},
        {factory, IID_IDispatch, E_NOINTERFACE},
        {factory, IID_IClassFactory, S_OK},
        {weft.get(), IID_IWeftData, S_OK},
        {weft.get(), IID_IWeftQuery, S_OK},
        {weft.get(), IID_IDispatch, S_OK},
        {weft.get(), IID_WeftCursorData, E_NOINTERFACE},
        {weft.get(), IID_IClassFactory, E_NOINTERFACE},
    };
    for (const Case& c : cases) {
        // The pointer starts as a valid address instead of null, so the check after a refusal
        // proves that QueryInterface cleared it.
        void* out = &cases;
        EXPECT_EQ(c.object->QueryInterface(c.iid, &out), c.expected) << StringFromCLSID(c.iid);
        // A successful query adds a reference, which has to be given back here or the object would
        // never go away.
        if (c.expected == S_OK)
            static_cast<IUnknown*>(out)->Release();
        else
            EXPECT_EQ(out, nullptr);
    }
    // The Weft object's IDispatch is its IWeftApp.
    void* as_dispatch = nullptr;
    ASSERT_EQ(weft->QueryInterface(IID_IDispatch, &as_dispatch), S_OK);
    // Both sides are compared as plain addresses, with no conversion that could adjust one of
    // them.
    EXPECT_EQ(as_dispatch, static_cast<void*>(weft.get()));
    static_cast<IUnknown*>(as_dispatch)->Release();

    void* aggregated = &cases;
    // A non-null outer object asks for aggregation. The factory has to refuse it and also clear
    // the output, which starts non-null for that reason.
    EXPECT_EQ(factory->CreateInstance(weft.get(), IID_IUnknown, &aggregated),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(aggregated, nullptr);
    callback.reset();
    factory->Release();
}

TEST_F(ComServersTest, NamesAreLookedUpForTheNullInterfaceOnly)
{
    auto* factory = new CSiteWalkNavigateFactory;
    ComPtr<IDispatch> callback;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, callback.put_void()), S_OK);
    const ComPtr<IWeftApp> weft = new_weft();
    // COM reserves the interface id of GetIDsOfNames, and it must be IID_NULL. The callback does
    // have a "Navigate", so its refusal comes from the id and not from the name.
    for (IDispatch* object : {callback.get(), static_cast<IDispatch*>(weft.get())}) {
        const char* name = "Navigate";
        DISPID id = 7;
        EXPECT_EQ(object->GetIDsOfNames(IID_IWeftApp, &name, 1, LOCALE_USER_DEFAULT, &id),
                  DISP_E_UNKNOWNINTERFACE);
    }
    // The name is written in lower case although the method is Navigate, so finding it shows that
    // case is ignored.
    const char* name = "navigate";
    DISPID id = DISPID_UNKNOWN;
    EXPECT_EQ(callback->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id), S_OK);
    EXPECT_NE(id, DISPID_UNKNOWN);
    callback.reset();
    factory->Release();
}

TEST_F(ComServersTest, NavigateShowsWebPagesOnlyToAnonymousSubscribers)
{
    auto* factory = new CSiteWalkNavigateFactory;
    ComPtr<ISiteWalkNavigate> callback;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_ISiteWalkNavigate, callback.put_void()), S_OK);
    Stamper stamper;
    // Declared after the stamper, so the service is put back before the stamper it points to is
    // destroyed.
    ScopedService<DocumentStamper*> stamping(document_stamper(), &stamper);
    sPublisher some_publisher;
    UrlRecorder anonymous(nullptr);
    UrlRecorder bound(&some_publisher);
    struct Case
    {
        const char* url;
        HRESULT expected;
    } cases[] = {{"", S_OK},
                 {"HTTP://h/x", S_OK},
                 {"https://portal/item?id=4", S_OK},
                 {"file:///etc/passwd", E_INVALIDARG},
                 {"javascript:x", E_INVALIDARG},
                 {"httpx://h", E_INVALIDARG},
                 {"portal/page", E_INVALIDARG}};
    std::vector<std::string> shown;
    for (const Case& c : cases) {
        VARIANT none, frame = VARIANT::Bstr("_top"), post, headers;
        EXPECT_EQ(callback->Navigate(c.url, &none, &frame, &post, &headers), c.expected) << c.url;
        if (c.expected == S_OK)
            shown.push_back(c.url);
    }
    EXPECT_EQ(anonymous.urls, shown);
    EXPECT_EQ(anonymous.stamps, std::vector<std::string>(shown.size(), "doc-7"));
    // The navigation is published without a publisher, so a subscriber bound to one does not hear
    // it.
    EXPECT_TRUE(bound.urls.empty());
    callback.reset();
    factory->Release();
}

TEST_F(ComServersTest, StartApplicationSendsOnlyTextsThatFitTheCall)
{
    const ComPtr<IWeftApp> weft = new_weft();
    ComPtr<IWeftQuery> query;
    ASSERT_EQ(weft->QueryInterface(IID_IWeftQuery, query.put_void()), S_OK);
    // The third argument becomes the second one of the call and is sent as a bare number: "SES01",
    // "a=1" and "2" give ("SES01",2,"a=1").
    EXPECT_EQ(query->StartApplication("SES01", "a=1", "2"), S_OK);
    // The quotation mark would end the quoted text early and turn the rest into further arguments,
    // so the text is refused and not sent.
    EXPECT_EQ(query->StartApplication("x\",9,\"y", "", "1"), E_INVALIDARG);
    EXPECT_EQ(query->StartApplication("SES02", "a\"b", "1"), E_INVALIDARG);
    EXPECT_EQ(query->StartApplication("SES03", "line\nbreak", "1"), E_INVALIDARG);
    // Without a document the query link is null. The caller still gets S_OK, but no session is
    // started.
    document = false;
    EXPECT_EQ(query->StartApplication("SES04", "", "1"), S_OK);
    EXPECT_EQ(sessions(), (std::vector<std::string>{R"(tdnp.start.session("SES01",2,"a=1"))"}));
}

TEST_F(ComServersTest, TextsTooLongToForwardAreRefusedAtOnce)
{
    const ComPtr<IWeftApp> weft = new_weft();
    ComPtr<IWeftQuery> query;
    ASSERT_EQ(weft->QueryInterface(IID_IWeftQuery, query.put_void()), S_OK);
    const std::string huge(50 * 1024 * 1024, 'S');
    // A text of 4096 characters is still forwarded whole, as the session call below shows.
    const std::string longest(4096, 'S');
    // The huge text is tried in each of the three positions, so no argument may go without its own
    // check on length.
    EXPECT_EQ(query->StartApplication(huge.c_str(), "", "1"), E_INVALIDARG);
    EXPECT_EQ(query->StartApplication("SES01", huge.c_str(), "1"), E_INVALIDARG);
    EXPECT_EQ(query->StartApplication("SES01", "", huge.c_str()), E_INVALIDARG);
    EXPECT_EQ(query->StartApplication(longest.c_str(), "", "1"), S_OK);
    EXPECT_EQ(sessions(),
              (std::vector<std::string>{"tdnp.start.session(\"" + longest + "\",1,\"\")"}));

    // Through the dispatch interface, as a caller on the bus sends it.
    const char* name = "StartApplication";
    DISPID id = DISPID_UNKNOWN;
    ASSERT_EQ(weft->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id), S_OK);
    // Invoke takes its arguments last to first, so the huge text at index 2 is the first parameter
    // and "3" is the third.
    VARIANT args[3] = {VARIANT::Bstr("3"), VARIANT::Bstr(""), VARIANT::Bstr(huge)};
    DISPPARAMS params;
    params.rgvarg = args;
    params.cArgs = 3;
    EXPECT_EQ(weft->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr),
              E_INVALIDARG);
    // The one session is the start with the longest text above; the refused Invoke has added none.
    EXPECT_EQ(sessions().size(), 1u);

    auto* factory = new CSiteWalkNavigateFactory;
    ComPtr<ISiteWalkNavigate> callback;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_ISiteWalkNavigate, callback.put_void()), S_OK);
    UrlRecorder anonymous(nullptr);
    VARIANT none;
    // The scheme is one that Navigate accepts, so the refusal can only come from the length.
    EXPECT_EQ(callback->Navigate(("https://portal/" + huge).c_str(), &none, &none, &none, &none),
              E_INVALIDARG);
    EXPECT_TRUE(anonymous.urls.empty());
    callback.reset();
    factory->Release();
}

TEST_F(ComServersTest, WeftMembersAnswerByNameWithoutEffectExceptTheStart)
{
    const ComPtr<IWeftApp> weft = new_weft();
    ComPtr<IWeftData> data;
    ASSERT_EQ(weft->QueryInterface(IID_IWeftData, data.put_void()), S_OK);
    // Both calls report success, but the comparison of sessions further down shows that neither
    // starts a session.
    EXPECT_EQ(data->SetData("app", "table", "value", "1"), S_OK);
    EXPECT_EQ(weft->Login("jdoe", "secret"), S_OK);
    const char* name = "StartApplication";
    DISPID id = DISPID_UNKNOWN;
    ASSERT_EQ(weft->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id), S_OK);
    // In reverse order again: "SES05" is the first parameter, the empty text the second and "3"
    // the third, which gives ("SES05",3,"").
    VARIANT args[3] = {VARIANT::Bstr("3"), VARIANT::Bstr(""), VARIANT::Bstr("SES05")};
    DISPPARAMS params;
    params.rgvarg = args;
    params.cArgs = 3;
    EXPECT_EQ(weft->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr),
              S_OK);
    EXPECT_EQ(sessions(), (std::vector<std::string>{R"(tdnp.start.session("SES05",3,""))"}));
    // Nothing of the login is kept in the log.
    for (const LoggedEntry& entry : setting->log())
        EXPECT_EQ(entry.params.find("secret"), std::string::npos);
}

TEST_F(ComServersTest, ANewCallbackReleasesTheLastOneAndLocksFollowTheApplication)
{
    RegisterSiteWalkNavigateFactory();
    auto* factory = new CSiteWalkNavigateFactory;
    ComPtr<ISiteWalkNavigate> first;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_ISiteWalkNavigate, first.put_void()), S_OK);
    // The callback itself holds one application lock for as long as it exists.
    EXPECT_EQ(locks, 1);
    first.reset(); // the program still holds it as the last callback
    EXPECT_EQ(locks, 1);
    ComPtr<ISiteWalkNavigate> second;
    // The second callback takes a lock and the first, now replaced as the last one, gives its lock
    // back, so the count stays at 1.
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_ISiteWalkNavigate, second.put_void()), S_OK);
    EXPECT_EQ(locks, 1); // the first one is gone
    EXPECT_EQ(last_site_walk_navigate(), second.get());
    // The lock on the server is counted on its own and also taken from the application: one for
    // the callback and one for the server make 2.
    EXPECT_EQ(factory->LockServer(true), S_OK);
    EXPECT_EQ(site_walk_server_locks(), 1);
    EXPECT_EQ(locks, 2);
    EXPECT_EQ(factory->LockServer(false), S_OK);
    EXPECT_EQ(factory->LockServer(false), S_OK); // none held: nothing given back
    EXPECT_EQ(site_walk_server_locks(), 0);
    EXPECT_EQ(locks, 1);
    second.reset();
    // After the reset above only the program still holds the second callback. Revoking lets it go,
    // which brings the count to 0 even though the factory is still alive.
    RevokeSiteWalkNavigateFactory();
    EXPECT_EQ(last_site_walk_navigate(), nullptr);
    EXPECT_EQ(locks, 0);
    factory->Release();
}

TEST_F(ComServersTest, AForeignProgramNavigatesThroughTheBus)
{
    RegisterSiteWalkNavigateFactory();
    UrlRecorder anonymous(nullptr);
    // Runs the foreign program with one address and returns what it prints, the result code in
    // hexadecimal.
    const auto call = [](const std::string& url) {
        QProcess caller;
        caller.start(FOREIGN_CALLER, {QString::fromStdString(url)});
        // The caller's request is answered by this very process, so it has to keep serving the bus
        // while it waits; simply blocking until the program ends would leave the request without
        // an answer.
        EXPECT_TRUE(serve_until([&] { return caller.state() == QProcess::NotRunning; }, 20000));
        return caller.readAllStandardOutput().trimmed().toStdString();
    };
    EXPECT_EQ(call("http://portal/x"), "00000000");
    // 80070057 is E_INVALIDARG, so the refusal reaches the other process as the same code that a
    // direct call gets.
    EXPECT_EQ(call("file:///etc/passwd"), "80070057");
    EXPECT_EQ(anonymous.urls, (std::vector<std::string>{"http://portal/x"}));
}

// Reads a text below HKEY_CLASSES_ROOT, the key's default value when no name is given. A key that
// can't be opened and a value that can't be read give different texts, so a test can tell a
// missing key from one that exists without a value.
std::string value_of(const std::string& key, const std::string& name = "")
{
    RegKey opened;
    std::string text;
    if (opened.Open(HKEY_CLASSES_ROOT, key) != ERROR_SUCCESS)
        return "<no key>";
    if (opened.QueryString(name, text) != ERROR_SUCCESS)
        return "<no value>";
    return text;
}

TEST_F(ComServersTest, AProgramPathWithABlankStillActivatesTheServer)
{
    // Both the folder and the program name contain a blank, so a command line cut at either one
    // would name a file that does not exist.
    const std::filesystem::path folder = top + "/my programs";
    std::filesystem::create_directories(folder);
    const std::filesystem::path program = folder / "lindral server";
    std::filesystem::copy_file(FOREIGN_CALLER, program);
    register_servers(program.string());
    ComPtr<IDispatch> weft;
    // CLSCTX_LOCAL_SERVER asks for a server in a process of its own, so the activation has to
    // start the program from the path just registered.
    ASSERT_EQ(CoCreateInstance(CLSID_Weft, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                               weft.put_void()),
              S_OK);
    const char* name = "SetData";
    DISPID id = DISPID_UNKNOWN;
    ASSERT_EQ(weft->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id), S_OK);
    // Last to first once more, so the call reads SetData("app", "t", "v", "1").
    VARIANT args[4] = {VARIANT::Bstr("1"), VARIANT::Bstr("v"), VARIANT::Bstr("t"),
                       VARIANT::Bstr("app")};
    DISPPARAMS params;
    params.rgvarg = args;
    params.cArgs = 4;
    EXPECT_EQ(weft->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr),
              S_OK);
    // The server ends with its last object.
    weft.reset();
    EXPECT_TRUE(gone(CLSID_Weft, 20000));
}

TEST_F(ComServersTest, RegistrationWritesBothScriptsAndUnregistrationKeepsTheShared)
{
    const std::string clsid = "CLSID\\{94A37A53-B527-11D2-B913-00105AAFE402}";
    const std::string app = "AppID\\{5CB636BA-1287-11D3-8285-00104B7E7DD1}";
    RegKey other;
    // A class that belongs to someone else, put there to show that unregistering removes the
    // program's own keys and not the whole CLSID branch.
    ASSERT_EQ(other.Create(HKEY_CLASSES_ROOT, "CLSID\\{00000000-1111-2222-3333-444444444444}"),
              ERROR_SUCCESS);
    // A stale member of the class key does not survive a new registration.
    RegKey stale;
    ASSERT_EQ(stale.Create(HKEY_CLASSES_ROOT, clsid + "\\InprocServer32"), ERROR_SUCCESS);
    register_servers("/opt/my programs/lindral");
    // All values are read while the list is built, straight after registration. "<no value>" for
    // Programmable means that the key exists but is empty, while "<no key>" for InprocServer32
    // means that the stale key is gone.
    const std::vector<std::pair<std::string, std::string>> written = {
        {value_of("Lindral.Weft.1"), "Weft Class"},
        {value_of("Lindral.Weft.1\\CLSID"), "{94A37A53-B527-11D2-B913-00105AAFE402}"},
        {value_of("Lindral.Weft\\CurVer"), "Lindral.Weft.1"},
        {value_of("Lindral.Weft\\CLSID"), "{94A37A53-B527-11D2-B913-00105AAFE402}"},
        {value_of(clsid), "Weft Class"},
        {value_of(clsid, "AppID"), "{94A37A51-B527-11D2-B913-00105AAFE402}"},
        {value_of(clsid, "TypeLib"), "{94A37A50-B527-11D2-B913-00105AAFE402}"},
        {value_of(clsid + "\\ProgID"), "Lindral.Weft.1"},
        {value_of(clsid + "\\VersionIndependentProgID"), "Lindral.Weft"},
        {value_of(clsid + "\\LocalServer32"), "\"/opt/my programs/lindral\""},
        {value_of(clsid + "\\Programmable"), "<no value>"},
        {value_of(clsid + "\\InprocServer32"), "<no key>"},
        {value_of(app), "Lindral"},
        {value_of("AppID\\Lindral.EXE", "AppID"), "{5CB636BA-1287-11D3-8285-00104B7E7DD1}"},
    };
    for (const auto& [found, expected] : written)
        EXPECT_EQ(found, expected);
    // The quoted path still names the program whole.
    EXPECT_EQ(SplitCommandLine(value_of(clsid + "\\LocalServer32")).front(),
              "/opt/my programs/lindral");

    unregister_servers();
    for (const std::string& gone : {std::string("Lindral.Weft.1"), std::string("Lindral.Weft"),
                                    clsid, app, std::string("AppID\\Lindral.EXE")})
        EXPECT_EQ(value_of(gone), "<no key>") << gone;
    // These shared keys only have to exist. Having no default value is fine, since "<no value>"
    // differs from "<no key>".
    EXPECT_NE(value_of("CLSID"), "<no key>");
    EXPECT_NE(value_of("AppID"), "<no key>");
    EXPECT_NE(value_of("CLSID\\{00000000-1111-2222-3333-444444444444}"), "<no key>");
}

} // namespace
