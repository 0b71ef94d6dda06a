// The automation link's algorithms against server objects inside the test process, which answer
// at once and can be inspected (references, dispatch ids); TevoLinkStandinTest runs the link
// against the stand-in server over the bus.
#include <support/TevoTestKit.h>

#include <backend/Tevo4Link.h>
#include <backend/Tevo5Link.h>
#include <backend/TevoLink.h>

#include <com/Com.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Drives the link through whole connections and compares what each side recorded. A test registers
// a class in the registry, a class object in this process makes the server objects, and the link
// finds them by ProgID just as it would find a real one. The servers write the calls that reach
// them to a shared journal, while the tests read that journal, the error log, the status texts and
// the request's fields. Journal and log keep growing until they are taken or cleared, so a test
// empties them right before the step it checks.
constexpr CLSID CLSID_FakeTevo = make_guid("5D2C8E41-7B3A-4C19-9E06-2F4A8B1C3D57");
const std::string FakeClassId = StringFromCLSID(CLSID_FakeTevo);

// The dispatch ids of the server's interface, release by release, as the server defines them.
struct ServerIds
{
    // The initializers below are positional, so this order matters: in {0, 3, 4, 2, 5, 6} the 4 is
    // the return value and the 2 is the reply.
    DISPID timeout, error_code, return_value, reply, execute, quit;
};
constexpr ServerIds release4_ids{0, 3, 4, 2, 5, 6};
// Execute and quit do not keep their order between the releases: 5 and 6 in release 4, but 8 and 7
// here.
constexpr ServerIds release5_ids{1, 2, 3, 4, 8, 7};

// What the servers of one test share, as the stand-in's processes share its switches and
// journal: one journal line per call, "<server>:get <id>", "<server>:put <id>=<n>" or
// "<server>:call <id>(<args>)".
struct FakeBackend
{
    std::vector<std::string> journal;
    int result = 0;
    int error_code = 0;
    std::string reply = "getCompany(\"   7\")";
    std::string return_value = "7";
    int failing_executes = 0; // the next executes that end their server unanswered; -1: all
    bool fail_quit = false;   // quit ends the server without an answer
};

// One server object. After it ended (quit, a transport failure) every call fails as a call on a
// server process that is gone.
class FakeTevoServer final : public DispatchObject<>
{
public:
    // Keeps references to the backend and the ids, so both must outlive the server. The ids are
    // constants, and the backend belongs to the fixture.
    FakeTevoServer(FakeBackend& backend, const ServerIds& ids, int number)
        : DispatchObject({}), backend(backend), ids(ids), number(number)
    {
    }
    // Open to the tests, which set it to play a server that went away and read it to see whether a
    // quit arrived.
    bool ended = false;

protected:
    HRESULT Call(DISPID member, WORD flags, std::vector<VARIANT>& args, VARIANT& result) override
    {
        // Comes before any journal line, so calls on a dead server leave no trace. After a
        // reconnect the journal therefore starts with the new server's number.
        if (ended)
            return RPC_E_DISCONNECTED;
        const std::string who = std::to_string(number) + ":";
        const std::string id = std::to_string(member);
        // Time-out is the one property that can be set. A put to another id, or with a wrong
        // number of arguments, is refused without a journal line.
        if (flags & DISPATCH_PROPERTYPUT) {
            if (member != ids.timeout || args.size() != 1)
                return DISP_E_MEMBERNOTFOUND;
            timeout = args[0].lVal();
            backend.journal.push_back(who + "put " + id + "=" + std::to_string(timeout));
            return S_OK;
        }
        if (member == ids.execute || member == ids.quit) {
            std::string text;
            // Joins the arguments with commas in the order they arrive, so "lib" and "f()" become
            // "lib,f()". A quit has none and is written as "()".
            for (const VARIANT& arg : args)
                text += (text.empty() ? "" : ",") + arg.bstrVal();
            // Written before the outcome is decided, so an execute or quit that fails still counts
            // as one that reached the server.
            backend.journal.push_back(who + "call " + id + "(" + text + ")");
            if (member == ids.quit) {
                // Set whether or not the quit is answered: with fail_quit the server is gone too,
                // and only the answer differs.
                ended = true;
                return backend.fail_quit ? RPC_E_DISCONNECTED : S_OK;
            }
            // A positive count runs down across all servers of the test: with 1, the first execute
            // ends its server and the next server answers. -1 is never counted down, so each
            // execute fails.
            if (backend.failing_executes != 0) {
                if (backend.failing_executes > 0)
                    --backend.failing_executes;
                ended = true;
                return RPC_E_DISCONNECTED;
            }
            // The answer is copied here, at a successful execute, and the property reads return
            // the copy. A new server has error code 0 and empty texts until its first execute,
            // whatever the backend holds.
            error_code = backend.error_code;
            reply = backend.reply;
            return_value = backend.return_value;
            result = VARIANT::I4(backend.result);
            return S_OK;
        }
        // Precedes the id check, so a read of an unknown id is also seen in the journal.
        backend.journal.push_back(who + "get " + id);
        if (member == ids.timeout)
            result = VARIANT::I4(timeout);
        else if (member == ids.error_code)
            result = VARIANT::I4(error_code);
        else if (member == ids.reply)
            result = VARIANT::Bstr(reply);
        else if (member == ids.return_value)
            result = VARIANT::Bstr(return_value);
        else
            return DISP_E_MEMBERNOTFOUND;
        return S_OK;
    }

private:
    FakeBackend& backend;
    const ServerIds& ids;
    int number;
    // Starts at 0, so the 1000 seen in the journals can only come from the link.
    int timeout = 0;
    int error_code = 0;
    std::string reply;
    std::string return_value;
};

// Release returns the count that remains, so a matched pair reads it without changing it: with 2
// holders, AddRef makes 3 and Release returns 2.
ULONG reference_count(IUnknown* object)
{
    object->AddRef();
    return object->Release();
}

// The ProgID "Tevo.Application" registered for a class whose objects this process makes: the
// class object keeps one server until it ended (as the stand-in keeps one object until Quit),
// then the next creation makes the next server.
class TevoLinkTest : public TevoFixture
{
protected:
    // The class object must stand before a test connects, and the two files must exist because the
    // link looks for the paths named in the registered command line.
    void SetUp() override
    {
        TevoFixture::SetUp();
        client = top + "/install/bin/tw";
        configuration = top + "/install/client.twc";
        std::filesystem::create_directories(top + "/install/bin");
        write_file(client, "");
        write_file(configuration, "");
        register_class();
        // Release, refusal flag and server list are read at each creation, not when the factory is
        // made, so a test can change them between two connections.
        factory = ComPtr<IClassFactory>(new ClassFactory([this](const IID& riid, void** out) {
            if (refuse_creation)
                return E_ACCESSDENIED;
            // A living server is handed out again, which is how two links come to share one. Ended
            // servers stay in the list, so after server 1 ended the next is number 1 + 1 = 2.
            if (servers.empty() || servers.back()->ended)
                servers.emplace_back(new FakeTevoServer(
                    backend, release == 4 ? release4_ids : release5_ids, int(servers.size()) + 1));
            // Gives the caller a reference of its own; the list keeps another, so tests can
            // inspect a server after the link let go of it.
            return servers.back()->QueryInterface(riid, out);
        }));
        // Multiple use lets this one registration serve all creations of a test, including those
        // after a server ended.
        ASSERT_EQ(CoRegisterClassObject(CLSID_FakeTevo, factory.get(), CLSCTX_INPROC_SERVER,
                                        REGCLS_MULTIPLEUSE, &class_cookie),
                  S_OK);
    }

    void TearDown() override
    {
        // The strong registration holds a reference to the running server until it is revoked; 0
        // means that the test registered none.
        if (active_cookie)
            (void)RevokeActiveObject(active_cookie);
        (void)CoRevokeClassObject(class_cookie);
        factory.reset();
        // The servers refer to the fixture's backend, so they are let go while it still exists.
        servers.clear();
        TevoFixture::TearDown();
    }

    // Writes all values anew, so calling it again repairs what an earlier case deleted or changed.
    // Another ProgID leads to the same class id, whose ProgID value then names the new one.
    void register_class(const std::string& prog_id = TevoLink::default_prog_id)
    {
        set_class_value(prog_id + "\\CLSID", FakeClassId);
        // The link compares this text with case: "OLE32.DLL" is reported as a finding.
        set_class_value("CLSID\\" + FakeClassId + "\\InprocHandler32", "ole32.dll");
        set_class_value("CLSID\\" + FakeClassId + "\\LocalServer32",
                        client + " /Automation \"" + configuration + "\"");
        set_class_value("CLSID\\" + FakeClassId + "\\ProgID", prog_id);
    }

    // Link and server must be of the same release, as both follow the same field. The link comes
    // back unconnected.
    std::unique_ptr<TevoLink> make_link() const
    {
        if (release == 4)
            return std::make_unique<Tevo4Link>();
        return std::make_unique<Tevo5Link>();
    }

    // A server that runs before any link connects, registered as the class's running object.
    ComPtr<FakeTevoServer> run_active_server()
    {
        // Number 0 sets it apart in the journal from created servers, which count from 1. It has
        // the ids of release 5, so it suits only links of that release.
        ComPtr<FakeTevoServer> running(new FakeTevoServer(backend, release5_ids, 0));
        EXPECT_TRUE(SUCCEEDED(RegisterActiveObject(running.get(), CLSID_FakeTevo,
                                                   ACTIVEOBJECT_STRONG, &active_cookie)));
        return running;
    }

    // Returns the lines so far and leaves the journal empty, so two calls in a row never show the
    // same line twice.
    std::vector<std::string> take_journal() { return std::exchange(backend.journal, {}); }

    int release = 5;
    std::string client;
    std::string configuration;
    FakeBackend backend;
    bool refuse_creation = false;
    std::vector<ComPtr<FakeTevoServer>> servers;
    ComPtr<IClassFactory> factory;
    DWORD class_cookie = 0;
    DWORD active_cookie = 0;
};

using Journal = std::vector<std::string>;

} // namespace

TEST_F(TevoLinkTest, NewConnectionReadsThenSetsTheTimeOutAndALiveOneIsKept)
{
    auto link = make_link();
    EXPECT_FALSE(link->is_connected());
    ASSERT_EQ(link->connect(""), 0);
    EXPECT_TRUE(link->is_connected());
    EXPECT_EQ(link->get_last_prog_id(), "Tevo.Application");
    // The read shows that the server answers; only then is the connection's time-out of 1000 set.
    EXPECT_EQ(take_journal(), (Journal{"1:get 1", "1:put 1=1000"}));
    const auto texts = setting->status.texts.size();

    // Connected and alive: one liveness read, no registry finding, no status text.
    EXPECT_EQ(link->connect("Tevo.Application"), 0);
    EXPECT_EQ(take_journal(), (Journal{"1:get 1"}));
    EXPECT_EQ(setting->status.texts.size(), texts);
    // Nothing cleared the log in between, so this covers both connections.
    EXPECT_EQ(log(), std::vector<LoggedEntry>{});
    EXPECT_EQ(setting->status.cursor_level, 0);
}

TEST_F(TevoLinkTest, EmptyProgIdTakesTheLastConnectedOne)
{
    // Both names lead to the same class; deleting the default one makes it visible which name an
    // empty argument stands for.
    register_class("Tevo.Application.other");
    delete_class_key("Tevo.Application");
    auto link = make_link();
    // Before a first connection the empty name means the default ProgID, which is gone here.
    EXPECT_EQ(link->connect(""), TevoLink::prog_id_not_registered);
    ASSERT_EQ(link->connect("Tevo.Application.other"), 0);
    // Makes the link find its connection dead and the factory create server 2.
    servers.back()->ended = true; // the server went away
    take_journal();

    EXPECT_EQ(link->connect(""), 0);
    EXPECT_EQ(link->get_last_prog_id(), "Tevo.Application.other");
    EXPECT_EQ(take_journal(), (Journal{"2:get 1", "2:put 1=1000"}));
    EXPECT_TRUE(setting->status.shown(39145, "Reconnecting to Server..."));
}

TEST_F(TevoLinkTest, EachReleaseCallsItsOwnDispatchIdsInTheCallOrder)
{
    const struct
    {
        int release;
        // Both rows show the same steps under different ids: liveness read, execute, error code,
        // reply, return value, then the liveness read and quit of the destructor.
        Journal journal;
    } cases[] = {
        {4,
         {"1:get 0", "1:call 5(oqzdllreadmenu,getCompany(\"    \"))", "1:get 3", "1:get 2",
          "1:get 4", "1:get 0", "1:call 6()"}},
        {5,
         {"1:get 1", "1:call 8(oqzdllreadmenu,getCompany(\"    \"))", "1:get 2", "1:get 4",
          "1:get 3", "1:get 1", "1:call 7()"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.release);
        release = c.release;
        // Restarts the numbering, so both rows can expect server 1, and makes sure that the server
        // is created with this release's ids.
        servers.clear();
        // An error code beside result 0: the execute counts as successful, and the code still has
        // to reach the request.
        backend.error_code = 12;
        auto link = make_link();
        ASSERT_EQ(link->connect(""), 0);
        take_journal();

        TevoRequest request("getCompany(\"    \")", "oqzdllreadmenu", -1);
        EXPECT_EQ(link->execute(request), 0);
        EXPECT_EQ(request.result, 0);
        EXPECT_EQ(request.error_code, 12);
        EXPECT_EQ(request.reply, "getCompany(\"   7\")");
        EXPECT_EQ(request.return_value, "7");
        link.reset(); // the server this link started is asked to quit
        EXPECT_EQ(take_journal(), c.journal);
    }
}

TEST_F(TevoLinkTest, ServerResultsAreReturnedAndLogged)
{
    const struct
    {
        int result;
        // The result is logged as 32-bit hexadecimal: -41 is 0x100000000 - 0x29 = 0xffffffd7, and
        // 100 is 0x64.
        std::vector<LoggedEntry> by_execute;
        LoggedEntry by_report; // what a caller's report_error adds
    } cases[] = {
        {0, {}, {}},
        {-1, {{10, "oqzdllreadmenu,getCompany(),0xffffffff"}}, {4, ""}},
        {-2, {{10, "oqzdllreadmenu,getCompany(),0xfffffffe"}}, {5, ""}},
        {-3, {{10, "oqzdllreadmenu,getCompany(),0xfffffffd"}}, {6, ""}},
        // A time-out is one failure: its own entry, which names the call.
        {-10, {{7, "oqzdllreadmenu,getCompany()"}}, {7, ""}},
        {-41, {{10, "oqzdllreadmenu,getCompany(),0xffffffd7"}}, {9, ""}},
        {100, {{10, "oqzdllreadmenu,getCompany(),0x64"}}, {9, ""}},
    };
    // Not connected here: the first execute has to connect by itself, and the empty log expected
    // for result 0 shows that this leaves no entry.
    auto link = make_link();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        clear_log();
        backend.result = c.result;
        TevoRequest request("getCompany()", "oqzdllreadmenu", -1);
        EXPECT_EQ(link->execute(request), c.result);
        EXPECT_EQ(request.result, c.result);
        EXPECT_EQ(log(), c.by_execute);
        TevoLink::report_error(request.result);
        std::vector<LoggedEntry> all = c.by_execute;
        // Code 0 in the table means that report_error adds no entry, as for result 0.
        if (c.by_report.code != 0)
            all.push_back(c.by_report);
        EXPECT_EQ(log(), all);
    }
}

TEST_F(TevoLinkTest, RequestTimeOutIsSetForTheCallAndRestoredAfterIt)
{
    auto link = make_link();
    ASSERT_EQ(link->connect(""), 0);
    take_journal();
    // A time-out of -1 keeps the connection's own, so no put appears around the call.
    TevoRequest kept("f()", "lib", -1);
    EXPECT_EQ(link->execute(kept), 0);
    EXPECT_EQ(take_journal(),
              (Journal{"1:get 1", "1:call 8(lib,f())", "1:get 2", "1:get 4", "1:get 3"}));

    TevoRequest own("f()", "lib", 50);
    EXPECT_EQ(link->execute(own), 0);
    Journal timeouts;
    // Drops the property reads, so only the order of puts and execute is compared.
    for (const std::string& line : take_journal())
        if (line.rfind("1:put", 0) == 0 || line.rfind("1:call", 0) == 0)
            timeouts.push_back(line);
    // The 50 has to be in force before the call, and the 1000 back afterwards, or later requests
    // with -1 would run under this one's limit.
    EXPECT_EQ(timeouts, (Journal{"1:put 1=50", "1:call 8(lib,f())", "1:put 1=1000"}));
}

TEST_F(TevoLinkTest, LinkThatCannotConnectAnswersItsCodeAndLeavesTheRequest)
{
    const struct
    {
        const char* name;
        bool unregister;
        bool refuse;
        int code;
        std::vector<LoggedEntry> logged; // by execute
    } cases[] = {
        {"ProgID not registered", true, false, TevoLink::prog_id_not_registered, {{1, ""}}},
        {"creation refused", false, true, TevoLink::no_server, {{3, ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Restores the key that the case before may have deleted.
        register_class();
        if (c.unregister)
            delete_class_key("Tevo.Application");
        refuse_creation = c.refuse;
        auto link = make_link();
        EXPECT_EQ(link->connect(""), c.code);
        EXPECT_FALSE(link->is_connected());
        // 1 says that there was nothing to disconnect; a real disconnect answers 0.
        EXPECT_EQ(link->disconnect(), 1);

        clear_log();
        TevoRequest request("f()", "lib", -1);
        // Marker values: a request that never reached a server must come back untouched, and the
        // failure shows in the return value alone.
        request.result = 99;
        request.error_code = 98;
        EXPECT_EQ(link->execute(request), TevoLink::not_connected);
        EXPECT_EQ(request.result, 99);
        EXPECT_EQ(request.error_code, 98);
        EXPECT_EQ(request.reply, "");
        EXPECT_EQ(log(), c.logged);
        EXPECT_EQ(link->get_timeout(), -1);
    }
}

TEST_F(TevoLinkTest, RunningServerIsTakenFirstAndReleasedButNotQuit)
{
    ComPtr<FakeTevoServer> running = run_active_server();
    // Taken after the registration, so it includes the reference held there; later counts show
    // just what the link adds.
    const ULONG before = reference_count(running.get());
    auto link = make_link();
    ASSERT_EQ(link->connect(""), 0);
    EXPECT_TRUE(servers.empty()); // nothing was created
    // Exactly one more: a reference left over from looking the server up would show here.
    EXPECT_EQ(reference_count(running.get()), before + 1);

    EXPECT_EQ(link->disconnect(), 0);
    EXPECT_FALSE(link->is_connected());
    EXPECT_EQ(reference_count(running.get()), before);
    // Disconnecting still reads once whether the server lives, but sends no quit, because the link
    // did not start it.
    EXPECT_EQ(take_journal(), (Journal{"0:get 1", "0:put 1=1000", "0:get 1"}));
    EXPECT_FALSE(running->ended);

    ASSERT_EQ(link->connect(""), 0);
    // The same through the destructor instead of disconnect.
    link.reset();
    EXPECT_EQ(reference_count(running.get()), before);
    for (const std::string& line : take_journal())
        EXPECT_EQ(line.find("call 7"), std::string::npos) << line;
}

TEST_F(TevoLinkTest, OnlyTheLastLinkOfAServerThisProgramStartedQuitsIt)
{
    auto first = make_link();
    auto second = make_link();
    ASSERT_EQ(first->connect(""), 0);
    ASSERT_EQ(second->connect(""), 0);
    ASSERT_EQ(servers.size(), 1u);
    // Includes one reference from each link, hence held - 1 after the first disconnect and held -
    // 2 after the second.
    const ULONG held = reference_count(servers.front().get());

    EXPECT_EQ(first->disconnect(), 0);
    // The first link caused the creation, yet its disconnect must not quit: the second would lose
    // its server.
    EXPECT_FALSE(servers.front()->ended);
    EXPECT_EQ(reference_count(servers.front().get()), held - 1);
    EXPECT_EQ(second->disconnect(), 0);
    EXPECT_TRUE(servers.front()->ended);
    EXPECT_EQ(take_journal().back(), "1:call 7()");
    EXPECT_EQ(reference_count(servers.front().get()), held - 2);
}

TEST_F(TevoLinkTest, DeadOrFailingServerDoesNotStopTheDisconnect)
{
    auto dead = make_link();
    ASSERT_EQ(dead->connect(""), 0);
    // The liveness read now fails, so disconnect sends no quit and logs nothing.
    servers.back()->ended = true;
    EXPECT_EQ(dead->disconnect(), 0); // forgotten without a quit
    EXPECT_FALSE(dead->is_connected());
    EXPECT_EQ(log(), std::vector<LoggedEntry>{});

    // This server passes the liveness read and fails only at the quit, so the quit is tried and
    // its failure is logged.
    backend.fail_quit = true;
    auto failing = make_link();
    ASSERT_EQ(failing->connect(""), 0);
    take_journal();
    failing.reset(); // the quit fails inside the destructor
    EXPECT_EQ(take_journal(), (Journal{"2:get 1", "2:call 7()"}));
    EXPECT_EQ(log(), (std::vector<LoggedEntry>{{11, ""}}));
}

TEST_F(TevoLinkTest, LostCallIsRetriedOnceOnANewConnection)
{
    auto link = make_link();
    ASSERT_EQ(link->connect(""), 0);
    take_journal();
    // Server 1 ends at its execute, which uses up the count, so the retry on server 2 succeeds.
    backend.failing_executes = 1;
    TevoRequest request("f()", "lib", -1);
    EXPECT_EQ(link->execute(request), 0);
    // The retry is a full new connection, with its liveness read and time-out, before the same
    // call is sent again.
    EXPECT_EQ(take_journal(), (Journal{"1:get 1", "1:call 8(lib,f())", "2:get 1", "2:put 1=1000",
                                       "2:call 8(lib,f())", "2:get 2", "2:get 4", "2:get 3"}));
    EXPECT_EQ(request.reply, "getCompany(\"   7\")");
    // A loss that the retry made good is not logged.
    EXPECT_EQ(log(), std::vector<LoggedEntry>{});
}

TEST_F(TevoLinkTest, CallLostOnEveryAttemptIsADefinedFailure)
{
    auto link = make_link();
    ASSERT_EQ(link->connect(""), 0);
    take_journal();
    backend.failing_executes = -1;
    TevoRequest request("f()", "lib", -1);
    request.result = 0; // must not read as success
    EXPECT_EQ(link->execute(request), TevoLink::not_connected);
    // Unlike a request that was never sent, this one gets its result overwritten. The logged
    // 0xffffffec is the same failure as a 32-bit number: -0x14, or -20.
    EXPECT_EQ(request.result, TevoLink::not_connected);
    EXPECT_FALSE(link->is_connected());
    int calls = 0;
    // Matches any server number, since the two attempts reach different servers.
    for (const std::string& line : take_journal())
        calls += line.find("call 8") != std::string::npos;
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(log(), (std::vector<LoggedEntry>{{11, ""}, {10, "lib,f(),0xffffffec"}}));

    // The next call connects again.
    backend.failing_executes = 0;
    // Reuses the failed request: neither it nor the link keeps the failure.
    EXPECT_EQ(link->execute(request), 0);
}

TEST_F(TevoLinkTest, ServerThatNeverAnswersIsNoConnection)
{
    // Found running but dead from the start: connecting again and again would never end.
    ComPtr<FakeTevoServer> running = run_active_server();
    // It stays registered as the running object, so the link finds it first, and its first read
    // fails.
    running->ended = true;
    auto link = make_link();
    // The class object could have made a working server; the link does not turn to it once the
    // running one fails to answer.
    EXPECT_EQ(link->connect(""), TevoLink::no_server);
    EXPECT_FALSE(link->is_connected());
    TevoRequest request("f()", "lib", -1);
    EXPECT_EQ(link->execute(request), TevoLink::not_connected);
    // One entry for two attempts: connect only returns its code, and execute writes the entry.
    EXPECT_EQ(log(), (std::vector<LoggedEntry>{{3, ""}}));
}

TEST_F(TevoLinkTest, StartSessionSendsPlainTextsAsTheyAreAndRefusesTextsThatChangeTheCall)
{
    const struct
    {
        const char* name;
        // Goes between quotes in the call text. In the second case its own quote closes them
        // early, so tdnp.other would be run as a call of its own.
        std::string session;
        std::string arguments;
        std::string sent; // the call text that reaches the server; empty: none
        // A refused text is logged with the call it would have made and 0xfffffffd, which is -3.
        // Control characters are written out, a line break as \x0a.
        std::vector<LoggedEntry> logged;
    } cases[] = {
        {"plain", "tdsmm0110m000", "a b", R"(tdnp.start.session("tdsmm0110m000",2,"a b"))", {}},
        {"a second call in the session",
         R"(tdsmm0110m000",9,"x")+tdnp.other(")",
         "",
         "",
         {{10, R"(oqzstpextstart,tdnp.start.session("tdsmm0110m000",9,"x")+tdnp.other("",2,""),)"
               "0xfffffffd"}}},
        {"a quote in the arguments",
         "tdsmm0110m000",
         R"(a"b)",
         "",
         {{10, R"(oqzstpextstart,tdnp.start.session("tdsmm0110m000",2,"a"b"),0xfffffffd)"}}},
        {"a line break",
         "tdsmm0110m000\n",
         "",
         "",
         {{10, R"(oqzstpextstart,tdnp.start.session("tdsmm0110m000\x0a",2,""),0xfffffffd)"}}},
        {"a control character in the arguments",
         "tdsmm0110m000",
         std::string("a\x7f"),
         "",
         {{10, R"(oqzstpextstart,tdnp.start.session("tdsmm0110m000",2,"a\x7f"),0xfffffffd)"}}},
    };
    auto link = make_link();
    ASSERT_EQ(link->connect(""), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clear_log();
        take_journal();
        link->start_session(c.session, 2, c.arguments);
        std::vector<std::string> sent;
        // Keeps the executes alone; a refused text must leave none, even if the link read other
        // properties.
        for (const std::string& line : take_journal())
            if (line.rfind("1:call 8(", 0) == 0)
                sent.push_back(line);
        EXPECT_EQ(sent, c.sent.empty()
                            ? std::vector<std::string>{}
                            : std::vector<std::string>{"1:call 8(oqzstpextstart," + c.sent + ")"});
        EXPECT_EQ(log(), c.logged);
        EXPECT_TRUE(setting->status.shown(39145, "Starting Application..."));
    }
}

TEST_F(TevoLinkTest, RegistrationFindingsAreLoggedAndTheConnectionStillFollows)
{
    // Findings are logged with the full registry path, while the helpers take the path below the
    // classes root.
    const std::string key = "HKEY_CLASSES_ROOT\\CLSID\\" + FakeClassId;
    const std::string server = "CLSID\\" + FakeClassId;
    const struct
    {
        const char* name;
        // Applied to a complete registration, so each case differs from the working state in one
        // respect.
        std::function<void()> change;
        // Only a missing class id stops the connection; the other findings are logged, and connect
        // still answers 0.
        int code;
        // An overlong command line (300 characters) is logged like a missing key. One without the
        // automation switch yields no client path, hence the two entries with empty text.
        std::vector<LoggedEntry> logged;
    } cases[] = {
        {"whole", [] {}, 0, {}},
        {"no class id",
         [&] { delete_class_key("Tevo.Application\\CLSID"); },
         TevoLink::prog_id_not_registered,
         {{1, "HKEY_CLASSES_ROOT\\Tevo.Application\\CLSID could not be opened"}}},
        {"no handler",
         [&] { delete_class_key(server + "\\InprocHandler32"); },
         0,
         {{1, key + "\\InprocHandler32 could not be opened"}}},
        {"other handler",
         [&] { set_class_value(server + "\\InprocHandler32", "OLE32.DLL"); },
         0,
         {{1, key + "\\InprocHandler32 does not equal ole32.dll"}}},
        {"no local server",
         [&] { delete_class_key(server + "\\LocalServer32"); },
         0,
         {{1, key + "\\LocalServer32 could not be opened"}}},
        {"local server too long",
         [&] { set_class_value(server + "\\LocalServer32", std::string(300, 'x')); },
         0,
         {{1, key + "\\LocalServer32 could not be opened"}}},
        {"client missing",
         [&] {
             // The two blanks before the switch must not end up in the logged path.
             set_class_value(server + "\\LocalServer32",
                             top + "/gone/tw  /Automation \"" + configuration + "\"");
         },
         0,
         // Not local: the deployed client is looked for too, with no "tw.exe" to replace.
         {{33, top + "/gone/tw"}, {35, top + "/gone/tw"}}},
        {"configuration missing",
         [&] {
             // The blank after the closing quote must not become part of the configuration's name.
             set_class_value(server + "\\LocalServer32",
                             client + " /Automation \"" + top + "/gone.twc\" ");
         },
         0,
         {{34, top + "/gone.twc"}}},
        {"no automation switch",
         [&] { set_class_value(server + "\\LocalServer32", "\"" + configuration + "\""); },
         0,
         {{33, ""}, {35, ""}}},
        {"central client without its deployed twin",
         [&] {
             // The deployed client is sought beside the central one with the file name replaced:
             // bin/tw.exe becomes bin/rvw32.exe, which does not exist here.
             write_file(top + "/install/bin/tw.exe", "");
             set_class_value(server + "\\LocalServer32",
                             top + "/install/bin/tw.exe /Automation \"" + configuration + "\"");
         },
         0,
         {{35, top + "/install/bin/rvw32.exe"}}},
        {"central client with its deployed twin",
         [&] {
             write_file(top + "/install/bin/tw.exe", "");
             write_file(top + "/install/bin/rvw32.exe", "");
             set_class_value(server + "\\LocalServer32",
                             top + "/install/bin/tw.exe /Automation \"" + configuration + "\"");
         },
         0,
         {}},
        {"central client quoted as the installation registers it",
         [&] {
             write_file(top + "/install/bin/tw.exe", "");
             write_file(top + "/install/bin/rvw32.exe", "");
             // The quotes around the client must be taken off before the file is looked for, or
             // both files would seem to be missing.
             set_class_value(server + "\\LocalServer32", "\"" + top +
                                 "/install/bin/tw.exe\" /Automation \"" + configuration + "\"");
         },
         0,
         {}},
        {"other ProgID",
         [&] { set_class_value(server + "\\ProgID", "tevo.application"); },
         0,
         {{1, key + "\\ProgID is incorrect"}}},
        {"no ProgID",
         [&] { delete_class_key(server + "\\ProgID"); },
         0,
         {{1, key + "\\ProgID could not be opened"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes what the cases with a central client wrote; removing a file that is not there
        // does no harm.
        std::filesystem::remove(top + "/install/bin/tw.exe");
        std::filesystem::remove(top + "/install/bin/rvw32.exe");
        register_class();
        c.change();
        clear_log();
        // A new link for each case, because one that is still connected would skip the registry
        // findings.
        auto link = make_link();
        EXPECT_EQ(link->connect("Tevo.Application"), c.code);
        EXPECT_EQ(log(), c.logged);
    }
}

TEST_F(TevoLinkTest, LocalInstallationDoesNotAskForTheDeployedClient)
{
    RegKey product;
    ASSERT_EQ(product.Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tevo\\Lindral"), ERROR_SUCCESS);
    // Names the folder that holds the registered client, which makes this a local installation.
    ASSERT_EQ(product.SetString("Location", top + "/install"), ERROR_SUCCESS);
    // Has to follow the registry change, so that the link's next look sees the new location.
    forget_installation_facts();
    // Without rvw32.exe beside it, the same command line gives entry 35 in the findings test; here
    // the log must stay empty.
    write_file(top + "/install/bin/tw.exe", "");
    set_class_value("CLSID\\" + FakeClassId + "\\LocalServer32",
                    top + "/install/bin/tw.exe /Automation \"" + configuration + "\"");
    auto link = make_link();
    EXPECT_EQ(link->connect("Tevo.Application"), 0);
    EXPECT_EQ(log(), std::vector<LoggedEntry>{});
}
