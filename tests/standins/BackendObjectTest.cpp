// The stand-in program reached as the program reaches the back end's client: by ProgID,
// activation of the registered command line, and calls by dispatch id over the session bus.
#include <support/BackendStandinFixture.h>

#include <platform/RegKey.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <functional>
#include <vector>

namespace {

// With no switches set, this library and text make Execute succeed: result 0, error code 0 and
// return value "0", with the text itself as the reply.
constexpr const char* session_library = "oqzstpextstart";
constexpr const char* start_session_text = R"(tdnp.start.session("S1",2,"a b"))";

// Two outcomes are kept apart here: the HRESULT says whether the call reached the server and came
// back, and the VARIANT holds the number that Execute itself answered. A failed Execute, say -2,
// still comes with S_OK.
HRESULT execute(IDispatch* server, DISPID id, const std::string& library, const std::string& text,
                VARIANT& result)
{
    return DispCallMethod(server, id, {VARIANT::Bstr(library), VARIANT::Bstr(text)}, &result);
}

struct Property
{
    // Starts as a failure, so that a property which was never read cannot pass for a good one.
    HRESULT hr = E_FAIL;
    VARIANT value;
};

Property get(IDispatch* server, DISPID id)
{
    Property property;
    property.hr = DispGetProperty(server, id, property.value);
    return property;
}

// The dispatch ids of the two releases, each with ids that the release does not have.
struct ReleaseIds
{
    int release;
    DISPID timeout, error_code, return_value, reply, execute, quit;
    std::vector<DISPID> absent;
};
// The same number means different members in the two releases: 3 is the error code in release 4
// and the return value in release 5, while 5 is Execute in release 4 and nothing in release 5. The
// columns follow the order of the struct's fields.
const ReleaseIds releases[] = {
    {4, 0, 3, 4, 2, 5, 6, {1, 7, 8}},
    {5, 1, 2, 3, 4, 8, 7, {0, 5, 6}},
};
// install() without settings gives release 5, so the tests that do not name a release use these
// ids.
const ReleaseIds& release5 = releases[1];

class BackendObjectTest : public BackendStandinFixture
{
};

// Goes through the members of each release by number, then compares the journal with the calls
// made. The table of expected entries lists them in the order they are made here, so a call added
// or moved above has to be added or moved there too.
TEST_F(BackendObjectTest, ServesTheMembersOfEachReleaseUnderItsDispatchIds)
{
    for (const ReleaseIds& ids : releases) {
        SCOPED_TRACE(ids.release);
        // Call numbers and entry counts are checked from 1 in each round, so the journal of the
        // round before has to go.
        std::filesystem::remove(journal());
        BackendStandinSettings settings;
        settings.release = ids.release;
        install(settings);
        const ComPtr<IDispatch> server = create();
        ASSERT_TRUE(server);

        EXPECT_EQ(DispPutProperty(server.get(), ids.timeout, VARIANT::I4(1000)), S_OK);
        const Property timeout = get(server.get(), ids.timeout);
        EXPECT_EQ(timeout.hr, S_OK);
        EXPECT_EQ(timeout.value.vt(), VT_I4);
        EXPECT_EQ(timeout.value.lVal(), 1000);

        VARIANT result;
        ASSERT_EQ(execute(server.get(), ids.execute, session_library, start_session_text, result),
                  S_OK);
        EXPECT_EQ(result.vt(), VT_I4);
        EXPECT_EQ(result.lVal(), 0);
        const Property error_code = get(server.get(), ids.error_code);
        const Property reply = get(server.get(), ids.reply);
        const Property return_value = get(server.get(), ids.return_value);
        EXPECT_EQ(error_code.value.vt(), VT_I4);
        EXPECT_EQ(error_code.value.lVal(), 0);
        EXPECT_EQ(reply.value.vt(), VT_BSTR);
        EXPECT_EQ(reply.value.bstrVal(), start_session_text);
        EXPECT_EQ(return_value.value.vt(), VT_BSTR);
        EXPECT_EQ(return_value.value.bstrVal(), "0");

        for (const DISPID absent : ids.absent) {
            SCOPED_TRACE(absent);
            VARIANT value;
            EXPECT_EQ(DispGetProperty(server.get(), absent, value), DISP_E_MEMBERNOTFOUND);
        }
        // Read-only properties take no value.
        EXPECT_EQ(DispPutProperty(server.get(), ids.error_code, VARIANT::I4(5)),
                  DISP_E_MEMBERNOTFOUND);

        EXPECT_EQ(DispCallMethod(server.get(), ids.quit, {}), S_OK);
        // The next round installs another release under the same class, so the process of this
        // round has to be off the bus first.
        EXPECT_TRUE(gone(BackendStandinClsid));

        const struct
        {
            DISPID dispid;
            const char* member;
            const char* kind;
        } expected[] = {
            {ids.timeout, "Timeout", "put"},    {ids.timeout, "Timeout", "get"},
            {ids.execute, "Execute", "method"}, {ids.error_code, "ErrorCode", "get"},
            {ids.reply, "Reply", "get"},        {ids.return_value, "ReturnValue", "get"},
            {ids.absent[0], "", "get"},         {ids.absent[1], "", "get"},
            {ids.absent[2], "", "get"},         {ids.error_code, "ErrorCode", "put"},
            {ids.quit, "Quit", "method"},
        };
        const std::vector<BackendJournalEntry> calls = BackendJournal::calls(journal());
        // Eleven entries: two for the timeout, one Execute, three reads of its outcome, three
        // absent ids, the refused put and Quit.
        ASSERT_EQ(calls.size(), std::size(expected));
        for (std::size_t i = 0; i < calls.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(calls[i].call, static_cast<int>(i + 1));
            EXPECT_EQ(calls[i].dispid, expected[i].dispid);
            EXPECT_EQ(calls[i].member, expected[i].member);
            EXPECT_EQ(calls[i].kind, expected[i].kind);
        }
        EXPECT_EQ(calls[0].value, "1000");
        EXPECT_EQ(calls[2].library, session_library);
        EXPECT_EQ(calls[2].function, start_session_text);
        EXPECT_EQ(calls[2].return_value, "0");
        // Entry 6, counted from 0, is the first of the absent ids: refused calls are journalled
        // along with their error.
        EXPECT_EQ(calls[6].hr, DISP_E_MEMBERNOTFOUND);
        const std::vector<BackendJournalEntry> ends = entries("end");
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends[0].reason, "quit");
    }
}

// All clients share one object, so what one of them sets or executes is what the others read. It
// also outlives its clients: after the first one lets go, a third still finds the timeout of 1000
// and the error code -2.
TEST_F(BackendObjectTest, KeepsOneObjectWithTheLastExecuteForEveryClientUntilQuit)
{
    install();
    ComPtr<IDispatch> first = create();
    const ComPtr<IDispatch> second = create();
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(DispPutProperty(first.get(), release5.timeout, VARIANT::I4(1000)), S_OK);
    EXPECT_EQ(get(second.get(), release5.timeout).value.lVal(), 1000);

    VARIANT result;
    ASSERT_EQ(
        execute(first.get(), release5.execute, session_library, "tdnp.stop.session()", result),
        S_OK);
    // This text makes Execute fail with -2 and no switch set. The error code repeats the result,
    // the reply still echoes the text, and the return value is empty.
    EXPECT_EQ(result.lVal(), -2);
    EXPECT_EQ(get(second.get(), release5.error_code).value.lVal(), -2);
    EXPECT_EQ(get(second.get(), release5.reply).value.bstrVal(), "tdnp.stop.session()");
    EXPECT_EQ(get(second.get(), release5.return_value).value.bstrVal(), "");

    // Clients come and go; the object stays as it was.
    first.reset();
    const ComPtr<IDispatch> third = create();
    ASSERT_TRUE(third);
    EXPECT_EQ(get(third.get(), release5.timeout).value.lVal(), 1000);
    EXPECT_EQ(get(third.get(), release5.error_code).value.lVal(), -2);

    // Three creations but one start: the later clients were given the process that was already
    // running.
    EXPECT_EQ(entries("start").size(), 1u);
    const std::vector<BackendJournalEntry> created = entries("create");
    ASSERT_EQ(created.size(), 3u);
    for (const BackendJournalEntry& entry : created)
        EXPECT_EQ(entry.hr, S_OK);
    EXPECT_EQ(DispCallMethod(third.get(), release5.quit, {}), S_OK);
    EXPECT_TRUE(gone(BackendStandinClsid));
}

// A server started by activation gets the embedding switch and does not register itself as the
// running object. GetActiveObject therefore has nothing to give, although creation works.
TEST_F(BackendObjectTest, ActivationStartsItWithTheConfigurationAndNotAsTheRunningObject)
{
    install();
    ASSERT_TRUE(create());
    const std::vector<BackendJournalEntry> starts = entries("start");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].configuration, configuration());
    EXPECT_TRUE(starts[0].embedding);
    EXPECT_EQ(starts[0].release, 5);
    EXPECT_EQ(starts[0].prog_id, "Tevo.Application");
    EXPECT_EQ(starts[0].clsid, StringFromCLSID(BackendStandinClsid));
    ComPtr<IUnknown> running;
    EXPECT_EQ(GetActiveObject(BackendStandinClsid, nullptr, running.put()), MK_E_UNAVAILABLE);
}

// Started by hand without the embedding switch, the server also registers as the running object. A
// value set through that object is read back through a created one, and the journal has a single
// start, so both lead to the same process.
TEST_F(BackendObjectTest, StartedByAUserItIsTheRunningObjectThatCreationAlsoReaches)
{
    install();
    QProcess user;
    user.start(QStringLiteral(BACKEND_STANDIN),
               {QStringLiteral("/Automation"), QString::fromStdString(configuration())});
    // The process needs time to reach the bus, so the test waits for its name before it asks for
    // the object.
    ASSERT_TRUE(serve_until([] { return owned(ActiveBusName(BackendStandinClsid)); }));

    ComPtr<IUnknown> running;
    ASSERT_EQ(GetActiveObject(BackendStandinClsid, nullptr, running.put()), S_OK);
    ComPtr<IDispatch> server;
    ASSERT_EQ(running.as(server), S_OK);
    EXPECT_EQ(DispPutProperty(server.get(), release5.timeout, VARIANT::I4(1000)), S_OK);
    const ComPtr<IDispatch> created = create();
    ASSERT_TRUE(created);
    EXPECT_EQ(get(created.get(), release5.timeout).value.lVal(), 1000);

    const std::vector<BackendJournalEntry> starts = entries("start");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_FALSE(starts[0].embedding);
    EXPECT_EQ(DispCallMethod(server.get(), release5.quit, {}), S_OK);
    // The server is the test's own child process here, so its end and exit code can be checked
    // directly.
    EXPECT_TRUE(user.waitForFinished(10000));
    EXPECT_EQ(user.exitCode(), 0);
}

// The class id comes either from the configuration, written without braces, or, when the
// configuration leaves it empty, from the registration already there for the ProgID. In both cases
// the default class must stay unused.
TEST_F(BackendObjectTest, ServesTheClassThatItsConfigurationNames)
{
    const struct
    {
        const char* prog_id;
        const char* class_id;   // in the configuration
        const char* registered; // the class id registered for the ProgID beforehand
    } cases[] = {
        {"Tevo.Application.Prod", "8D1A3E52-6B0C-4F7A-9E21-3C5B7D9F0A14", ""},
        {"Tevo.Application.Test", "", "{5E7B2C90-1A4D-4B3E-8F60-9D2C4A6E8B17}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prog_id);
        std::filesystem::remove(journal());
        // Only the second case registers the class beforehand, and it has to do so before
        // install() runs.
        if (*c.registered) {
            RegKey key;
            ASSERT_EQ(key.Create(HKEY_CLASSES_ROOT, std::string(c.prog_id) + "\\CLSID"),
                      ERROR_SUCCESS);
            ASSERT_EQ(key.SetString("", c.registered), ERROR_SUCCESS);
        }
        BackendStandinSettings settings;
        settings.prog_id = c.prog_id;
        settings.class_id = c.class_id;
        install(settings);
        const ComPtr<IDispatch> server = create(c.prog_id);
        ASSERT_TRUE(server);
        VARIANT result;
        EXPECT_EQ(
            execute(server.get(), release5.execute, session_library, start_session_text, result),
            S_OK);
        EXPECT_EQ(result.lVal(), 0);

        const std::vector<BackendJournalEntry> starts = entries("start");
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0].prog_id, c.prog_id);
        // The last class that the fixture served is the one to compare with, since its id differs
        // from case to case.
        EXPECT_EQ(starts[0].clsid, StringFromCLSID(served.back()));
        EXPECT_FALSE(served.back() == BackendStandinClsid);
        EXPECT_FALSE(owned(ClassBusName(BackendStandinClsid)));
        EXPECT_EQ(DispCallMethod(server.get(), release5.quit, {}), S_OK);
        EXPECT_TRUE(gone(served.back()));
    }
}

// A switch left unset keeps the normal answer. The error code follows the result unless it has a
// switch of its own: -10 alone gives -10 twice, and with an error code of 7 it gives -10 and 7. A
// forced failure has an empty return value unless one is set.
TEST_F(BackendObjectTest, SwitchesSetTheExecuteResultErrorCodeAndReturnValue)
{
    struct Case
    {
        const char* name;
        BackendSwitches switches;
        int result;
        int error_code;
        const char* return_value;
        // The journal marks a call as "result" when the result switch was set. A forced return
        // value alone leaves the mark empty, because the function still counts as having run.
        const char* fault;
    };
    // Takes the three values in a fixed order, with {} for one that stays unset. An empty string
    // is a value that has been set, which is what the last case needs.
    const auto with = [](std::optional<int> result, std::optional<int> error_code,
                         std::optional<std::string> return_value) {
        BackendSwitches switches;
        switches.result = result;
        switches.error_code = error_code;
        switches.return_value = std::move(return_value);
        return switches;
    };
    const Case cases[] = {
        {"library not found", with(-1, {}, {}), -1, -1, "", "result"},
        {"function not found", with(-2, {}, {}), -2, -2, "", "result"},
        {"wrong syntax", with(-3, {}, {}), -3, -3, "", "result"},
        {"time-out", with(-10, {}, {}), -10, -10, "", "result"},
        {"error code of its own", with(-10, 7, {}), -10, 7, "", "result"},
        {"other failure with a return value", with(-41, {}, "3"), -41, -41, "3", "result"},
        {"return value of a function that ran", with({}, {}, "-1"), 0, 0, "-1", ""},
        {"return value with blanks", with({}, {}, " 12 "), 0, 0, " 12 ", ""},
        {"empty return value", with({}, {}, ""), 0, 0, "", ""},
    };
    install();
    const ComPtr<IDispatch> server = create();
    ASSERT_TRUE(server);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The server is already running, so these cases also show that a change of switches
        // reaches the next Execute without a restart.
        set_switches(c.switches);
        VARIANT result;
        ASSERT_EQ(
            execute(server.get(), release5.execute, session_library, start_session_text, result),
            S_OK);
        EXPECT_EQ(result.lVal(), c.result);
        EXPECT_EQ(get(server.get(), release5.error_code).value.lVal(), c.error_code);
        EXPECT_EQ(get(server.get(), release5.return_value).value.bstrVal(), c.return_value);
        EXPECT_EQ(get(server.get(), release5.reply).value.bstrVal(), start_session_text);
        // The journal grows over all the cases, so only its last Execute entry belongs to this
        // one.
        const std::vector<BackendJournalEntry> executes =
            BackendJournal::calls(journal(), "Execute");
        ASSERT_FALSE(executes.empty());
        EXPECT_EQ(executes.back().result, c.result);
        EXPECT_EQ(executes.back().fault, c.fault);
    }
}

// The first Execute loses its server in the middle of the call, and the client sees a
// disconnection. The switch goes back to none in the process, so the next server answers normally.
TEST_F(BackendObjectTest, TransportFailureOnceEndsOneServerAndTheNextOneWorks)
{
    BackendSwitches faults;
    faults.transport_failure = BackendSwitches::Transport::Once;
    set_switches(faults);
    install();
    const ComPtr<IDispatch> first = create();
    ASSERT_TRUE(first);
    VARIANT result;
    EXPECT_EQ(execute(first.get(), release5.execute, session_library, start_session_text, result),
              RPC_E_DISCONNECTED);
    // Creating the second client while the first server still held its name could reach the dying
    // process, so the test goes no further until the name is free.
    ASSERT_TRUE(gone(BackendStandinClsid));
    EXPECT_EQ(BackendSwitches::read(switches()).transport_failure,
              BackendSwitches::Transport::None);

    const ComPtr<IDispatch> second = create();
    ASSERT_TRUE(second);
    EXPECT_EQ(execute(second.get(), release5.execute, session_library, start_session_text, result),
              S_OK);
    EXPECT_EQ(result.lVal(), 0);

    const std::vector<BackendJournalEntry> starts = entries("start");
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_NE(starts[0].pid, starts[1].pid);
    const std::vector<BackendJournalEntry> executes = BackendJournal::calls(journal(), "Execute");
    ASSERT_EQ(executes.size(), 2u);
    EXPECT_EQ(executes[0].fault, "transport");
    // The text of the lost call is in the journal, so a call is recorded even when its answer
    // never reaches the client.
    EXPECT_EQ(executes[0].function, start_session_text);
    EXPECT_EQ(executes[1].fault, "");
    const std::vector<BackendJournalEntry> ends = entries("end");
    // One end for two starts: the second server is still running when the journal is read.
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].reason, "transport");
    EXPECT_EQ(ends[0].pid, starts[0].pid);
}

// Setting the timeout works in both rounds, so it is Execute that brings each server down and not
// the first call of any kind. Unlike the setting for one failure, this one stays on for the server
// that follows.
TEST_F(BackendObjectTest, TransportFailureAlwaysEndsEveryServer)
{
    BackendSwitches faults;
    faults.transport_failure = BackendSwitches::Transport::Always;
    set_switches(faults);
    install();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const ComPtr<IDispatch> server = create();
        ASSERT_TRUE(server);
        EXPECT_EQ(DispPutProperty(server.get(), release5.timeout, VARIANT::I4(1000)), S_OK);
        VARIANT result;
        EXPECT_EQ(
            execute(server.get(), release5.execute, session_library, start_session_text, result),
            RPC_E_DISCONNECTED);
        EXPECT_TRUE(gone(BackendStandinClsid));
    }
    EXPECT_EQ(entries("start").size(), 2u);
    EXPECT_EQ(entries("end").size(), 2u);
}

// The two delays act on different calls: one holds back Execute, the other the reading of the
// error code. Each case first times the calls that must stay quick, then the one that must wait.
TEST_F(BackendObjectTest, EachDelayHoldsBackItsOwnAnswerOnly)
{
    install();
    const ComPtr<IDispatch> server = create();
    ASSERT_TRUE(server);
    const auto call_execute = [&] {
        VARIANT result;
        const HRESULT hr =
            execute(server.get(), release5.execute, session_library, start_session_text, result);
        EXPECT_EQ(result.lVal(), 0);
        return hr;
    };
    const auto read_timeout = [&] { return get(server.get(), release5.timeout).hr; };
    const auto read_error_code = [&] { return get(server.get(), release5.error_code).hr; };
    const auto read_reply = [&] { return get(server.get(), release5.reply).hr; };
    const struct
    {
        const char* name;
        // A pointer to a member, so that one loop can set either delay.
        int BackendSwitches::*delay;
        std::function<HRESULT()> held;
        std::vector<std::function<HRESULT()>> others;
    } cases[] = {
        {"delay: Execute", &BackendSwitches::delay_ms, call_execute, {read_timeout}},
        {"answer delay: the error code",
         &BackendSwitches::answer_delay_ms,
         read_error_code,
         {read_timeout, call_execute, read_reply}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BackendSwitches faults;
        // Member access binds tighter than the pointer-to-member operator, so this sets the field
        // that c.delay points to. Every case starts from fresh switches, so the other delay is not
        // carried over.
        faults.*c.delay = 500;
        set_switches(faults);
        QElapsedTimer clock;
        clock.start();
        for (const auto& other : c.others)
            EXPECT_EQ(other(), S_OK);
        // The limit covers all the quick calls together: if just one of them waited the 500 ms,
        // the sum would already break it.
        EXPECT_LT(clock.elapsed(), 500);
        clock.restart();
        EXPECT_EQ(c.held(), S_OK);
        EXPECT_GE(clock.elapsed(), 500);
    }
}

// With a limit of 2 the server answers two calls in full and then ends. The first case makes no
// further call and expects the end all the same; the second calls again and must see a
// disconnection.
TEST_F(BackendObjectTest, DiesAfterTheGivenNumberOfCalls)
{
    const struct
    {
        const char* name;
        bool call_again;
    } cases[] = {{"by itself after the last answer", false}, {"at the next call", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(journal());
        BackendSwitches faults;
        faults.die_after = 2;
        set_switches(faults);
        install();
        const ComPtr<IDispatch> server = create();
        ASSERT_TRUE(server);
        EXPECT_EQ(DispPutProperty(server.get(), release5.timeout, VARIANT::I4(1000)), S_OK);
        EXPECT_EQ(get(server.get(), release5.timeout).value.lVal(), 1000);
        if (c.call_again) {
            EXPECT_EQ(get(server.get(), release5.timeout).hr, RPC_E_DISCONNECTED);
        }
        EXPECT_TRUE(gone(BackendStandinClsid));
        // Still two when a third call was tried: that call never got as far as the journal.
        EXPECT_EQ(BackendJournal::calls(journal()).size(), 2u);
        const std::vector<BackendJournalEntry> ends = entries("end");
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends[0].reason, "died");
    }
}

// The refusal comes from a server that has started, and it does not end that server. Once the
// switch is cleared the same process accepts the next creation, so the journal shows one start and
// two creations.
TEST_F(BackendObjectTest, RefusesCreationWhileTheSwitchIsSet)
{
    BackendSwitches faults;
    faults.refuse_creation = true;
    set_switches(faults);
    install();
    HRESULT hr = S_OK;
    EXPECT_FALSE(create(BackendStandinProgID, &hr));
    EXPECT_EQ(hr, E_ACCESSDENIED);

    // Default switches replace the whole set, which takes back the refusal.
    set_switches(BackendSwitches{});
    EXPECT_TRUE(create(BackendStandinProgID, &hr));
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(entries("start").size(), 1u);
    const std::vector<BackendJournalEntry> created = entries("create");
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(created[0].hr, E_ACCESSDENIED);
    EXPECT_EQ(created[1].hr, S_OK);
}

// The server has to end by itself when the bus goes away. The test runs a bus daemon of its own
// for this, because killing the session's bus would cut off the test as well.
TEST_F(BackendObjectTest, EndsWhenItsBusConnectionGoes)
{
    install();
    // A bus of its own, which the test can take away.
    QProcess daemon;
    // Stays in the foreground, so that the process object controls the daemon itself, and prints
    // its address on standard output, where the test reads it.
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"),
                  QStringLiteral("--print-address=1")});
    ASSERT_TRUE(daemon.waitForStarted(5000));
    ASSERT_TRUE(serve_until([&] { return daemon.canReadLine(); }));
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();

    QProcess standin;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Changes the bus for the child process alone; the test's own environment stays as it was.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    standin.setProcessEnvironment(environment);
    standin.start(QStringLiteral(BACKEND_STANDIN),
                  {QStringLiteral("/Automation"), QString::fromStdString(configuration()),
                   QStringLiteral("-Embedding")});
    {
        // A second connection, made to the private bus by address, since the server's name will
        // not appear on the session bus. The block ends the life of this handle before the
        // connection is closed by its name below.
        QDBusConnection other = QDBusConnection::connectToBus(address, QStringLiteral("other"));
        ASSERT_TRUE(other.isConnected());
        const QString name = QString::fromStdString(ClassBusName(BackendStandinClsid));
        EXPECT_TRUE(serve_until([&] {
            // The query itself can fail, so a reply counts only when it is both valid and true.
            const QDBusReply<bool> reply = other.interface()->isServiceRegistered(name);
            return reply.isValid() && reply.value();
        }));
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("other"));

    daemon.kill();
    ASSERT_TRUE(daemon.waitForFinished(5000));
    EXPECT_TRUE(standin.waitForFinished(10000));
    const std::vector<BackendJournalEntry> ends = entries("end");
    ASSERT_EQ(ends.size(), 1u);
    // This reason sets a lost bus apart from a Quit or a forced death.
    EXPECT_EQ(ends[0].reason, "bus");
}

// Each run makes a failing Execute and then quits, so the exit is checked after real work. A
// normal exit, code 0, no sanitizer text on standard error and a freed bus name are all needed to
// pass.
TEST_F(BackendObjectTest, EndsCleanlyAfterQuitWithoutReportsAtExit)
{
    install();
    // Whatever runs at exit shows as the exit code and on stderr (a leak check's report, in the
    // sanitizer build). libdbus's report at exit came in some runs only: a few runs are made.
    for (int run = 0; run < 6; ++run) {
        SCOPED_TRACE(run);
        QProcess user;
        user.start(QStringLiteral(BACKEND_STANDIN),
                   {QStringLiteral("/Automation"), QString::fromStdString(configuration())});
        ASSERT_TRUE(serve_until([] { return owned(ActiveBusName(BackendStandinClsid)); }));
        {
            // The block lets go of the client's references before the wait for the process to end.
            ComPtr<IUnknown> running;
            ASSERT_EQ(GetActiveObject(BackendStandinClsid, nullptr, running.put()), S_OK);
            ComPtr<IDispatch> server;
            ASSERT_EQ(running.as(server), S_OK);
            VARIANT result;
            ASSERT_EQ(execute(server.get(), release5.execute, session_library,
                              "tdnp.stop.session()", result),
                      S_OK);
            EXPECT_EQ(DispCallMethod(server.get(), release5.quit, {}), S_OK);
        }
        // The wait for Quit serves events, so the process may already be seen to have ended;
        // waitForFinished then answers false.
        ASSERT_TRUE(user.state() == QProcess::NotRunning || user.waitForFinished(10000));
        // Checked along with the code, because the exit code means something only when the process
        // did not crash.
        EXPECT_EQ(user.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(user.exitCode(), 0);
        const std::string said = user.readAllStandardError().toStdString();
        // Sanitizer reports carry this word in their heading. The whole output is added to the
        // failure message, so that the report can be read there.
        EXPECT_EQ(said.find("Sanitizer"), std::string::npos) << said;
        EXPECT_TRUE(gone(BackendStandinClsid));
    }
}

} // namespace
