/*
 * Exercises a server in a process of its own: how it is started from its registered command line,
 * how calls, values and objects cross in both directions, and what the client sees when the server
 * hangs, dies or never becomes ready. A test usually registers the server, creates an object and
 * works through the proxy it gets. Lifetimes are checked by counting, with TEST_OBJECTS for
 * objects in the server and reference_count for local ones. What the server gives back arrives as
 * messages, so such checks wait in serve_until instead of looking once.
 */
#include "ComFixture.h"

#include <com/Com.h>

#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Gives the lines of a file without the empty ones. A file that cannot be opened gives no lines,
// which the tests take to mean that no server has written it.
std::vector<std::string> lines_of(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    std::vector<std::string> lines;
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.isEmpty())
            lines.push_back(line.toStdString());
    return lines;
}

using LocalServerTest = ComFixture;

} // namespace

TEST_F(LocalServerTest, ActivationRunsTheRegisteredCommandLineWithTheEmbeddingSwitch)
{
    // The quoted path has a blank in it, so it arrives as one argument only if the command line is
    // split by its quotes.
    register_test_server("/Automation \"" + top + "/client one.twc\"");
    HRESULT hr = E_FAIL;
    ComPtr<IDispatch> server = create_test_server(&hr);
    ASSERT_EQ(hr, S_OK);
    // The registered switches keep their order, and -Embedding, which was not among them, comes
    // last.
    EXPECT_EQ(lines_of(args_file()),
              (std::vector<std::string>{"--args", args_file(), "/Automation",
                                        top + "/client one.twc", "-Embedding"}));

    EXPECT_EQ(DispPutProperty(server.get(), TEST_NUMBER, VARIANT::I4(1000)), S_OK);
    VARIANT value;
    EXPECT_EQ(DispGetProperty(server.get(), TEST_NUMBER, value), S_OK);
    EXPECT_EQ(value.vt(), VT_I4);
    EXPECT_EQ(value.lVal(), 1000);
    EXPECT_EQ(DispCallMethod(server.get(), TEST_JOIN,
                             {VARIANT::Bstr("oqzdllreadmenu"), VARIANT::Bstr("getCompany()")},
                             &value),
              S_OK);
    EXPECT_EQ(value.bstrVal(), "oqzdllreadmenugetCompany()");
    DISPID id = 0;
    EXPECT_EQ(DispGetIDOfName(server.get(), "join", id), S_OK);
    EXPECT_EQ(id, TEST_JOIN);
    EXPECT_EQ(DispGetIDOfName(server.get(), "nothing", id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(DispGetProperty(server.get(), 99, value), DISP_E_MEMBERNOTFOUND);
}

TEST_F(LocalServerTest, ARunningServerServesTheNextCreationToo)
{
    register_test_server();
    ComPtr<IDispatch> first = create_test_server();
    ASSERT_TRUE(first);
    ComPtr<IDispatch> second = create_test_server();
    ASSERT_TRUE(second);
    EXPECT_EQ(pid_of(first.get()), pid_of(second.get()));
    EXPECT_NE(first.get(), second.get()); // a new instance of the running server
    VARIANT objects;
    EXPECT_EQ(DispGetProperty(second.get(), TEST_OBJECTS, objects), S_OK);
    // Both objects are still held here, and both live in the one process.
    EXPECT_EQ(objects.lVal(), 2);
}

TEST_F(LocalServerTest, ServerThatCannotBeStartedIsAnExecutionFailure)
{
    // The second value limits the wait for a started server to register. At 1500 ms the row that
    // never registers still ends well within the 5000 ms checked below.
    CoSetTimeouts(ComTimeouts{-1, 1500});
    const struct
    {
        const char* name;
        std::string program;
        std::string switches;
    } cases[] = {
        {"missing program", top + "/no such server", ""},
        {"ends before registering", COM_TEST_SERVER, "--exit-at-once"},
        {"never registers", COM_TEST_SERVER, "--never-register"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row registers a different command line, so a failure remembered from the row before
        // cannot answer for this one.
        register_test_server(c.switches, c.program);
        QElapsedTimer clock;
        clock.start();
        HRESULT hr = S_OK;
        EXPECT_FALSE(create_test_server(&hr));
        EXPECT_EQ(hr, CO_E_SERVER_EXEC_FAILURE);
        EXPECT_LT(clock.elapsed(), 5000);
        // A program that could not be started leaves no such file. Otherwise the process named in
        // it is killed so that it does not outlive the row, and the file is removed so that the
        // next row does not read an old id.
        const std::vector<std::string> pid = lines_of(args_file() + ".pid");
        if (!pid.empty())
            ::kill(std::stoi(pid.front()), SIGKILL);
        std::filesystem::remove(args_file() + ".pid");
    }
}

TEST_F(LocalServerTest, ClassWithoutServerAndRefusedCreationAreReported)
{
    HRESULT hr = S_OK;
    // Nothing is registered yet in this test, so the class is unknown.
    EXPECT_FALSE(create_test_server(&hr));
    EXPECT_EQ(hr, REGDB_E_CLASSNOTREG);

    register_test_server("--refuse");
    EXPECT_FALSE(create_test_server(&hr));
    // The server was started but refused the creation; its own code reaches the caller instead of
    // a general execution failure.
    EXPECT_EQ(hr, E_ACCESSDENIED);
}

TEST_F(LocalServerTest, DeadServerIsDisconnectedAndTheNextCreationStartsAnother)
{
    register_test_server();
    ComPtr<IDispatch> server = create_test_server();
    ASSERT_TRUE(server);
    const int first_pid = pid_of(server.get());
    VARIANT value;
    // The server ends in the middle of this call, and the caller learns of it as a disconnection.
    // The proxy stays dead afterwards: the next call gives the same code and starts no new server.
    EXPECT_EQ(DispCallMethod(server.get(), TEST_DIE, {}, &value), RPC_E_DISCONNECTED);
    EXPECT_EQ(DispGetProperty(server.get(), TEST_NUMBER, value), RPC_E_DISCONNECTED);

    ComPtr<IDispatch> again = create_test_server();
    ASSERT_TRUE(again);
    EXPECT_NE(pid_of(again.get()), first_pid);
    // This server is killed between two calls, not during one as before; the next call has to
    // report the same code.
    const int second_pid = pid_of(again.get());
    ::kill(second_pid, SIGKILL);
    EXPECT_EQ(DispGetProperty(again.get(), TEST_NUMBER, value), RPC_E_DISCONNECTED);
    // A server that ended stays behind as no zombie of this process: its end is collected.
    for (const int pid : {first_pid, second_pid}) {
        // The /proc entry of an ended child stays until its parent has waited for it, so only its
        // disappearance shows that the end was collected.
        const std::string entry = "/proc/" + std::to_string(pid);
        EXPECT_TRUE(serve_until([&] { return !std::filesystem::exists(entry); }, 3000)) << pid;
    }
}

TEST_F(LocalServerTest, ValuesCrossUnchanged)
{
    register_test_server();
    ComPtr<IDispatch> server = create_test_server();
    ASSERT_TRUE(server);
    // The numbers are the lowest of their types; the I4 is written as a subtraction because
    // 2147483648 does not fit an int before the minus is applied. The text that is not UTF-8 has a
    // zero byte inside, so its length of 4 is given, and it survives only if text travels by
    // length.
    const struct
    {
        const char* name;
        VARIANT value;
    } cases[] = {
        {"empty", VARIANT()},
        {"I2", VARIANT::I2(-32768)},
        {"I4", VARIANT::I4(-2147483647 - 1)},
        {"true", VARIANT::Bool(true)},
        {"false", VARIANT::Bool(false)},
        {"empty text", VARIANT::Bstr("")},
        {"UTF-8 text", VARIANT::Bstr("Gr\xC3\xBC\xC3\x9F"
                                     "e \"quoted\"\n")},
        {"bytes that are not UTF-8", VARIANT::Bstr(std::string("a\xFF\0b", 4))},
        {"null dispatch", VARIANT::Dispatch(nullptr)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VARIANT back;
        ASSERT_EQ(DispCallMethod(server.get(), TEST_ECHO, {c.value}, &back), S_OK);
        EXPECT_EQ(back.vt(), c.value.vt());
        // Each accessor is compared whatever the type of the row, so a value that ended up in the
        // wrong field shows as well.
        EXPECT_EQ(back.iVal(), c.value.iVal());
        EXPECT_EQ(back.lVal(), c.value.lVal());
        EXPECT_EQ(back.boolVal(), c.value.boolVal());
        EXPECT_EQ(back.bstrVal(), c.value.bstrVal());
        EXPECT_EQ(back.pdispVal(), nullptr);
    }
}

TEST_F(LocalServerTest, DispatchResultIsAProxyThatGivesItsReferenceBack)
{
    register_test_server();
    ComPtr<IDispatch> server = create_test_server();
    ASSERT_TRUE(server);
    // With 41 here the child has to answer 42, which tells it apart from the object that made it.
    ASSERT_EQ(DispPutProperty(server.get(), TEST_NUMBER, VARIANT::I4(41)), S_OK);
    VARIANT child, value;
    ASSERT_EQ(DispCallMethod(server.get(), TEST_CHILD, {}, &child), S_OK);
    ASSERT_EQ(child.vt(), VT_DISPATCH);
    ASSERT_NE(child.pdispVal(), nullptr);
    EXPECT_EQ(DispGetProperty(child.pdispVal(), TEST_NUMBER, value), S_OK);
    EXPECT_EQ(value.lVal(), 42);
    ComPtr<IClassFactory> factory;
    EXPECT_EQ(ComPtr<IDispatch>(child.pdispVal()).as(factory), E_NOINTERFACE);

    EXPECT_EQ(DispGetProperty(server.get(), TEST_OBJECTS, value), S_OK);
    // The first object and its child; the count falls to 1 once the child is given back.
    EXPECT_EQ(value.lVal(), 2);
    child.Clear();
    // The release travels before the next call on the same connection.
    EXPECT_EQ(DispGetProperty(server.get(), TEST_OBJECTS, value), S_OK);
    EXPECT_EQ(value.lVal(), 1);
    // A result the caller does not take is given back as well.
    EXPECT_EQ(DispCallMethod(server.get(), TEST_CHILD, {}, nullptr), S_OK);
    EXPECT_EQ(DispGetProperty(server.get(), TEST_OBJECTS, value), S_OK);
    EXPECT_EQ(value.lVal(), 1);
}

TEST_F(LocalServerTest, OwnObjectCrossesAndComesBackAsItself)
{
    register_test_server();
    ComPtr<IDispatch> server = create_test_server();
    ASSERT_TRUE(server);
    auto* local = new LocalObject(7);
    ComPtr<IDispatch> mine(local);
    VARIANT back;
    ASSERT_EQ(DispCallMethod(server.get(), TEST_ECHO, {VARIANT::Dispatch(mine.get())}, &back),
              S_OK);
    // An object of this process comes back as the original pointer, not as a proxy for itself.
    EXPECT_EQ(back.pdispVal(), mine.get());
    back.Clear();

    // The server calls our object while we wait for its answer.
    VARIANT value;
    // Waiting for an answer has to include serving incoming calls. Otherwise this process would
    // wait for the server while the server waits for property 1 of our object.
    ASSERT_EQ(DispCallMethod(server.get(), TEST_CALLBACK,
                             {VARIANT::Dispatch(mine.get()), VARIANT::I4(1)}, &value),
              S_OK);
    EXPECT_EQ(value.lVal(), 7);
    // Exactly one: the callback. The echo before it passed the object along without calling it.
    EXPECT_EQ(local->calls, 1);
    // Only our own reference is left once the server has given back what it received.
    EXPECT_TRUE(serve_until([&] { return reference_count(mine.get()) == 1; }));
}

TEST_F(LocalServerTest, ServerThatDiesGivesBackWhatItHeld)
{
    register_test_server();
    ComPtr<IDispatch> server = create_test_server();
    ASSERT_TRUE(server);
    ComPtr<IDispatch> mine(new LocalObject(1));
    ASSERT_EQ(DispCallMethod(server.get(), TEST_HOLD, {VARIANT::Dispatch(mine.get())}), S_OK);
    // One reference is ours, the other is kept on behalf of the server.
    EXPECT_EQ(reference_count(mine.get()), 2u);
    EXPECT_EQ(DispCallMethod(server.get(), TEST_DIE, {}), RPC_E_DISCONNECTED);
    // A dead server can send no release, so this process has to drop the reference itself when it
    // notices that the server is gone.
    EXPECT_TRUE(serve_until([&] { return reference_count(mine.get()) == 1; }));
}

TEST_F(LocalServerTest, CallOverItsTimeOutIsRetryLater)
{
    register_test_server();
    ComPtr<IDispatch> server = create_test_server();
    ASSERT_TRUE(server);
    // The first value limits a call, here to 300 ms against a server that blocks for 1500 ms.
    CoSetTimeouts(ComTimeouts{300, 30000});
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(DispCallMethod(server.get(), TEST_SLEEP, {VARIANT::I4(1500)}),
              RPC_E_SERVERCALL_RETRYLATER);
    // Less than the 1500 ms of the sleep, so the call ended because of its limit and not because
    // the server had finished.
    EXPECT_LT(clock.elapsed(), 1400);
    // The server is still blocked for about 1200 ms. The limit has to be lifted before the next
    // call, or that call would time out as well.
    CoSetTimeouts(ComTimeouts{});
    VARIANT value;
    EXPECT_EQ(DispGetProperty(server.get(), TEST_NUMBER, value), S_OK); // once it is free again
}

TEST_F(LocalServerTest, RunningObjectOfAnotherProcessIsFoundByItsClass)
{
    IUnknown* found = nullptr;
    // Looking for a running object starts no server; without one the lookup simply fails.
    EXPECT_EQ(GetActiveObject(CLSID_ComTestServer, nullptr, &found), MK_E_UNAVAILABLE);

    register_test_server("--active");
    ComPtr<IDispatch> created = create_test_server();
    ASSERT_TRUE(created);
    ASSERT_EQ(DispPutProperty(created.get(), TEST_NUMBER, VARIANT::I4(5)), S_OK);
    ASSERT_EQ(GetActiveObject(CLSID_ComTestServer, nullptr, &found), S_OK);
    ComPtr<IUnknown> running;
    // Takes over the reference that GetActiveObject handed out without adding another, so that it
    // is released exactly once.
    running.attach(found);
    ComPtr<IDispatch> dispatch;
    ASSERT_EQ(running.as(dispatch), S_OK);
    VARIANT value;
    EXPECT_EQ(DispGetProperty(dispatch.get(), TEST_NUMBER, value), S_OK);
    EXPECT_EQ(value.lVal(), 5); // the same object
    EXPECT_EQ(pid_of(dispatch.get()), pid_of(created.get()));
}

TEST_F(LocalServerTest, ClassOwnedByAnotherProcessCannotBeRegisteredHere)
{
    register_test_server();
    ComPtr<IDispatch> server = create_test_server();
    ASSERT_TRUE(server);
    // This factory fails if it is asked for an object, but the registration is refused before that
    // can matter.
    ComPtr<IClassFactory> factory(
        new ClassFactory([](const IID&, void**) -> HRESULT { return E_FAIL; }));
    DWORD cookie = 0;
    EXPECT_EQ(CoRegisterClassObject(CLSID_ComTestServer, factory.get(), CLSCTX_LOCAL_SERVER,
                                    REGCLS_MULTIPLEUSE, &cookie),
              CO_E_OBJISREG);
    // A refused registration leaves nothing behind: no cookie to revoke and no reference to the
    // factory.
    EXPECT_EQ(cookie, 0u);
    EXPECT_EQ(reference_count(factory.get()), 1u);
}

namespace {

// True while the process exists and has not ended (a zombie has ended).
bool process_running(int pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The program name stands in parentheses and may itself contain blanks or a closing one, so
    // the search runs from the end. In "12 (a) b) S 1" the last parenthesis is the one after b,
    // and the state letter S follows two characters later.
    const int close = line.lastIndexOf(')');
    return close >= 0 && close + 2 < line.size() && line.at(close + 2) != 'Z' &&
           line.at(close + 2) != 'X';
}

// COM tells objects apart by their IUnknown pointer. The reference is given back on return, so the
// result is good only for comparing while the caller still holds the object.
const IUnknown* identity_of(IDispatch* object)
{
    ComPtr<IUnknown> unknown;
    return SUCCEEDED(object->QueryInterface(IID_IUnknown, unknown.put_void())) ? unknown.get()
                                                                               : nullptr;
}

} // namespace

TEST_F(LocalServerTest, ServerThatNeverRegistersIsEndedAndNotStartedAgainUntilRetried)
{
    // A server gets only 300 ms to register, which keeps the failing rows short.
    CoSetTimeouts(ComTimeouts{-1, 300});
    const std::string pids = args_file() + ".pid";
    // The rows build on each other and must stay in this order, as starts is the total so far and
    // not the count of one row. Creating again after a failure starts nothing, so the total stays
    // 1; a retry allows one more start, making 2; a changed command line is tried afresh and makes
    // 3.
    const struct
    {
        const char* name;
        std::function<void()> change;
        HRESULT hr;
        std::size_t starts;
    } cases[] = {
        {"first creation", [&] { register_test_server("--never-register"); },
         CO_E_SERVER_EXEC_FAILURE, 1},
        {"created again", [] {}, CO_E_SERVER_EXEC_FAILURE, 1},
        {"retried", [] { CoRetryActivation(CLSID_ComTestServer); }, CO_E_SERVER_EXEC_FAILURE, 2},
        {"created again after the retry", [] {}, CO_E_SERVER_EXEC_FAILURE, 2},
        {"another command line", [&] { register_test_server(); }, S_OK, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        HRESULT hr = E_FAIL;
        const ComPtr<IDispatch> server = create_test_server(&hr);
        EXPECT_EQ(hr, c.hr);
        EXPECT_EQ(lines_of(pids).size(), c.starts);
        // The test kills nothing here: a server that missed its time has to be ended by the
        // activation. The last row is left out because its server is meant to keep running.
        if (FAILED(c.hr)) {
            for (const std::string& pid : lines_of(pids)) {
                EXPECT_TRUE(serve_until([&] { return !process_running(std::stoi(pid)); }, 3000))
                    << pid;
            }
        }
    }
}

TEST_F(LocalServerTest, RemoteObjectKeepsItsIdentityAndItsReferencesWhenReceivedAgain)
{
    register_test_server();
    ComPtr<IDispatch> server = create_test_server();
    ASSERT_TRUE(server);
    VARIANT child, again, other, value;
    ASSERT_EQ(DispCallMethod(server.get(), TEST_CHILD, {}, &child), S_OK);
    ASSERT_EQ(DispCallMethod(server.get(), TEST_ECHO, {child}, &again), S_OK);
    ASSERT_EQ(DispCallMethod(server.get(), TEST_CHILD, {}, &other), S_OK);
    ASSERT_EQ(again.vt(), VT_DISPATCH);
    // Both children have the Number 1, so only their identity shows which object a proxy stands
    // for.
    EXPECT_EQ(identity_of(again.pdispVal()), identity_of(child.pdispVal()));
    EXPECT_NE(identity_of(other.pdispVal()), identity_of(child.pdispVal()));

    // The second copy holds no reference of its own on the server: one release each is enough,
    // and the first release leaves the object alive for the second copy.
    child.Clear();
    EXPECT_EQ(DispGetProperty(again.pdispVal(), TEST_NUMBER, value), S_OK);
    EXPECT_EQ(value.lVal(), 1);
    again.Clear();
    other.Clear();
    EXPECT_EQ(DispGetProperty(server.get(), TEST_OBJECTS, value), S_OK);
    // Only the first object is left, so the object received twice was released completely.
    EXPECT_EQ(value.lVal(), 1);
}

namespace {

// The resident memory of a process, in KiB; 0 when it cannot be read.
long resident_kib(int pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // A line such as "VmRSS:   1234 kB" loses its label of six characters and the blanks around
    // the rest; the first word of "1234 kB" is then 1234.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

} // namespace

TEST_F(LocalServerTest, AHugeNameLookupIsRefusedAndTheServerKeepsNoCopiesOfIt)
{
    register_test_server();
    ComPtr<IDispatch> server = create_test_server();
    ASSERT_TRUE(server);
    const int pid = pid_of(server.get());
    ASSERT_GT(pid, 0);
    // Only the growth from here on is judged, since the size of a fresh server varies.
    const long before = resident_kib(pid);
    ASSERT_GT(before, 0);

    // A million names of the length of a member's name, and one over the bound.
    const std::string name = "AMemberName";
    const struct
    {
        const char* what;
        std::size_t count;
    } cases[] = {{"a million", 1000000}, {"one over", MaxCallNames + 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The entries share one string, so on this side a million names cost only their pointers
        // until the call is made.
        const std::vector<const char*> names(c.count, name.c_str());
        // Filled with 7 so that DISPID_UNKNOWN must have been written by the refused call.
        std::vector<DISPID> ids(c.count, 7);
        EXPECT_EQ(server->GetIDsOfNames(IID_NULL, names.data(), static_cast<unsigned>(c.count),
                                        LOCALE_USER_DEFAULT, ids.data()),
                  E_INVALIDARG);
        EXPECT_EQ(ids.front(), DISPID_UNKNOWN);
    }
    // The server answers as before. Of the million names it keeps at most what the bus library
    // may keep of the message that brought them (about 8 MiB of it), not the copies and the
    // answer a looked-up call builds (above 120 MiB).
    VARIANT pid_again;
    EXPECT_EQ(DispGetProperty(server.get(), TEST_PID, pid_again), S_OK);
#if !defined(__SANITIZE_ADDRESS__)
    // (The address sanitizer's allocator keeps freed memory in quarantine.)
    EXPECT_TRUE(serve_until([&] { return resident_kib(pid) - before < 64 * 1024; }, 5000))
        << resident_kib(pid) << " KiB, " << before << " KiB before";
#endif
}
