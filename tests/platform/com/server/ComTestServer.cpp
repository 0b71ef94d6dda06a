// A local server for the COM layer's tests. Switches:
//   --args <file>        writes its arguments into <file>, one a line, and its process id into
//                        <file>.pid (added as a line), before anything else
//   --exit-at-once       ends with code 2 before registering
//   --never-register     runs without registering its class object
//   --refuse             its class object refuses every instance (E_ACCESSDENIED)
//   --active             serves one object, registered as the class's running object
// It ends when told to, when its bus goes away, or after two minutes at most.
#include <ComTestIds.h>

#include <com/Com.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

// Raised and lowered by TestObject's constructor and destructor and handed out by Objects, so a
// client can see whether the objects it let go of are really gone.
int live_objects = 0;

class TestObject final : public DispatchObject<>
{
public:
    // The ids are the ones Call switches on. The number starts at 0 for objects made in main and
    // at the parent's number plus one for a Child.
    explicit TestObject(int number)
        : DispatchObject({{"Number", TEST_NUMBER},
                          {"Text", TEST_TEXT},
                          {"Join", TEST_JOIN},
                          {"Sleep", TEST_SLEEP},
                          {"Child", TEST_CHILD},
                          {"CallBack", TEST_CALLBACK},
                          {"Die", TEST_DIE},
                          {"Quit", TEST_QUIT},
                          {"Objects", TEST_OBJECTS},
                          {"Echo", TEST_ECHO},
                          {"Pid", TEST_PID},
                          {"Hold", TEST_HOLD},
                          {"Slow", TEST_SLOW}}),
          number(number)
    {
        ++live_objects;
    }

protected:
    ~TestObject() override { --live_objects; }

    // Runs one member by its id. The properties look at the put flag first, since reading and
    // writing come in under the same id; the methods ignore the flags.
    HRESULT Call(DISPID member, WORD flags, std::vector<VARIANT>& args, VARIANT& result) override
    {
        const bool put = (flags & DISPATCH_PROPERTYPUT) != 0;
        VARIANT a, b;
        switch (member) {
        case TEST_NUMBER:
            if (put) {
                const HRESULT hr = argument(args, 0, VT_I4, a);
                number = a.lVal();
                return hr;
            }
            result = VARIANT::I4(number);
            return S_OK;
        case TEST_TEXT:
            if (put) {
                const HRESULT hr = argument(args, 0, VT_BSTR, a);
                text = a.bstrVal();
                return hr;
            }
            result = VARIANT::Bstr(text);
            return S_OK;
        case TEST_JOIN:
            // Both arguments are fetched before anything is joined. Argument 0 goes in front: "ab"
            // and "cd" give "abcd".
            if (FAILED(argument(args, 0, VT_BSTR, a)) || FAILED(argument(args, 1, VT_BSTR, b)))
                return DISP_E_TYPEMISMATCH;
            result = VARIANT::Bstr(a.bstrVal() + b.bstrVal());
            return S_OK;
        case TEST_SLEEP:
            if (FAILED(argument(args, 0, VT_I4, a)))
                return DISP_E_TYPEMISMATCH;
            // Blocks the thread without running its event loop, so nothing else is served on it
            // meanwhile. The time slept is also the answer.
            QThread::msleep(static_cast<unsigned long>(a.lVal()));
            result = a;
            return S_OK;
        case TEST_CHILD: {
            // A child of the object numbered 0 answers 1, and that child's own child answers 2, so
            // a test can tell them apart.
            ComPtr<IDispatch> child(new TestObject(number + 1));
            result = VARIANT::Dispatch(child.get());
            return S_OK;
        }
        case TEST_CALLBACK:
            if (FAILED(argument(args, 0, VT_DISPATCH, a)) || FAILED(argument(args, 1, VT_I4, b)))
                return DISP_E_TYPEMISMATCH;
            // Reads property b of the object passed in before this call has returned, so a client
            // serving that object must be able to answer while its own call is still open. The
            // inner call's result code is passed on.
            return DispGetProperty(a.pdispVal(), b.lVal(), result);
        // Ends the process on the spot with code 3: no reply, no destructors and none of the
        // clean-up at the end of main.
        case TEST_DIE:
            ::_exit(3);
        case TEST_QUIT:
            // Left to the event loop, so this call returns S_OK before the loop ends and main goes
            // on to its clean-up.
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            return S_OK;
        case TEST_OBJECTS:
            result = VARIANT::I4(live_objects);
            return S_OK;
        case TEST_ECHO:
            // Takes exactly one argument of whatever type, since it is not passed through
            // argument().
            if (args.size() != 1)
                return DISP_E_BADPARAMCOUNT;
            result = args[0];
            return S_OK;
        case TEST_PID:
            // The same number main writes into the .pid file, so a test can match an object to its
            // process.
            result = VARIANT::I4(static_cast<std::int32_t>(::getpid()));
            return S_OK;
        case TEST_HOLD:
            if (FAILED(argument(args, 0, VT_DISPATCH, a)))
                return DISP_E_TYPEMISMATCH;
            // Stays in held until this object is destroyed; no member takes it out again.
            held.push_back(a);
            return S_OK;
        case TEST_SLOW:
            // Waits as many milliseconds as Number holds: 300 sleeps 300 ms and answers 300. A
            // negative number waits not at all; cast to unsigned it would be a huge time.
            QThread::msleep(static_cast<unsigned long>(std::max(number, 0)));
            result = VARIANT::I4(number);
            return S_OK;
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
    }

private:
    int number = 0;
    std::string text;
    std::vector<VARIANT> held;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int args_at = args.indexOf(QStringLiteral("--args"));
    // Index 0 is the program itself and -1 means not found. The second test skips a --args that
    // comes last with no file name after it.
    if (args_at > 0 && args_at + 1 < args.size()) {
        QFile file(args.at(args_at + 1));
        // Opening for writing empties the file, so it shows the latest start only. The list begins
        // after the program's name and includes --args and the file name.
        if (file.open(QIODevice::WriteOnly))
            for (int i = 1; i < args.size(); ++i)
                file.write(args.at(i).toUtf8() + '\n');
        QFile pid(args.at(args_at + 1) + QStringLiteral(".pid"));
        // Appended, unlike the arguments, so a file kept over several starts has one line for
        // each.
        if (pid.open(QIODevice::WriteOnly | QIODevice::Append))
            pid.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n');
    }
    // Placed after the files are written, so a test can still see that the server was started.
    if (args.contains(QStringLiteral("--exit-at-once")))
        return 2;
    const bool refuse = args.contains(QStringLiteral("--refuse"));
    const bool active = args.contains(QStringLiteral("--active"));

    (void)CoInitialize();
    // Stays empty without --active; the factory below tells by it whether to share one object or
    // make new ones.
    ComPtr<IDispatch> single;
    DWORD active_cookie = 0;
    if (active) {
        // Made and registered ahead of the class object, so a client that reaches the factory
        // finds the shared object ready.
        single = ComPtr<IDispatch>(new TestObject(0));
        if (FAILED(RegisterActiveObject(single.get(), CLSID_ComTestServer, ACTIVEOBJECT_STRONG,
                                        &active_cookie)))
            return 4;
    }
    // A refusal goes before the shared object, and that before a new one. Without switches each
    // request gets its own object numbered 0. The lambda holds refuse and single by reference, so
    // both must live as long as the factory is in use.
    ComPtr<IClassFactory> factory(new ClassFactory([&](const IID& riid, void** out) -> HRESULT {
        if (refuse)
            return E_ACCESSDENIED;
        if (single)
            return single->QueryInterface(riid, out);
        ComPtr<IDispatch> object(new TestObject(0));
        return object->QueryInterface(riid, out);
    }));
    DWORD class_cookie = 0;
    // With --never-register the cookie stays 0 and the process runs on, so whoever started it sees
    // a living server that never offers its class.
    if (!args.contains(QStringLiteral("--never-register")) &&
        FAILED(CoRegisterClassObject(CLSID_ComTestServer, factory.get(), CLSCTX_LOCAL_SERVER,
                                     REGCLS_MULTIPLEUSE, &class_cookie)))
        return 5;

    // Never outlive the tests' private bus.
    QTimer watch;
    // Looks at the connection five times a second, so a server whose bus is gone ends soon after.
    QObject::connect(&watch, &QTimer::timeout, &app, [] {
        if (!QDBusConnection::sessionBus().isConnected())
            QCoreApplication::quit();
    });
    watch.start(200);
    QTimer::singleShot(120000, &app, &QCoreApplication::quit);
    const int code = app.exec();

    // A cookie of 0 means nothing was registered, so there is nothing to revoke.
    if (class_cookie)
        (void)CoRevokeClassObject(class_cookie);
    if (active_cookie)
        (void)RevokeActiveObject(active_cookie);
    // Released after revoking, when no new client can come in through the tables, and before
    // CoUninitialize, because COM objects must not be let go after it.
    single.reset();
    factory.reset();
    CoUninitialize();
    return code;
}
