// lindral-standin-backend: takes the place of the back end's client program as an automation
// server (see <standins/BackendStandin.h> for its command line and settings). It serves one
// object of its class over the session bus until Quit, and ends when its bus connection goes,
// so that it never outlives a test's private bus.
#include "BackendObject.h"
#include "FunctionTable.h"

#include <standins/BackendJournal.h>
#include <standins/BackendStandin.h>
#include <standins/BackendSwitches.h>

#include <com/Com.h>

#include <platform/ErrorCodes.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#if defined(__SANITIZE_ADDRESS__)
#define STANDIN_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STANDIN_LEAK_CHECKED 1
#endif
#endif

#ifdef STANDIN_LEAK_CHECKED
// At exit Qt's bus thread may still hold messages that libdbus queued for a connection that was
// closed in order (a reply read while registering, a match removed by a service watcher); libdbus
// frees them only with the connection's last reference, which the thread gives back after the
// process is gone. That report is libdbus's own and not a leak of ours: it alone is silenced.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}
// Silenced means no word at exit either.
extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0";
}
#endif

namespace {

enum class Mode { Serve, Register, Unregister };

struct Arguments
{
    Mode mode = Mode::Serve;
    std::string configuration;
    bool embedding = false;
};

bool is_switch(const QString& arg, const char* name)
{
    return (arg.startsWith(QLatin1Char('/')) || arg.startsWith(QLatin1Char('-'))) &&
           arg.mid(1).compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

Arguments parse(const QStringList& args)
{
    Arguments parsed;
    for (int i = 1; i < args.size(); ++i) {
        if (is_switch(args[i], "Automation") && i + 1 < args.size())
            parsed.configuration = args[++i].toStdString();
        else if (is_switch(args[i], "Embedding"))
            parsed.embedding = true;
        else if (is_switch(args[i], "RegServer"))
            parsed.mode = Mode::Register;
        else if (is_switch(args[i], "UnregServer"))
            parsed.mode = Mode::Unregister;
    }
    return parsed;
}

int registration(const Arguments& args, const BackendStandinSettings& settings, const CLSID& clsid)
{
    const char* registry = std::getenv("LINDRAL_REGISTRY_DIR");
    if (!registry || !*registry) {
        std::fprintf(stderr, "lindral-standin-backend: LINDRAL_REGISTRY_DIR names no registry; "
                             "nothing registered\n");
        return 6;
    }
    const std::string program = QCoreApplication::applicationFilePath().toStdString();
    const std::string configuration = args.configuration.empty()
                                          ? std::string()
                                          : std::filesystem::absolute(args.configuration).string();
    const long code =
        args.mode == Mode::Register
            ? register_backend_standin(program, configuration, settings.prog_id, clsid)
            : unregister_backend_standin(settings.prog_id, clsid);
    if (code != ERROR_SUCCESS) {
        std::fprintf(stderr, "lindral-standin-backend: registry error %ld\n", code);
        return 6;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const Arguments args = parse(app.arguments());
    const BackendStandinSettings settings = BackendStandinSettings::read(args.configuration);
    CLSID clsid;
    if (!settings.served_class(clsid) || (settings.release != 4 && settings.release != 5)) {
        std::fprintf(stderr, "lindral-standin-backend: %s names no class id or release 4 or 5\n",
                     args.configuration.c_str());
        return 2;
    }
    if (args.mode != Mode::Serve)
        return registration(args, settings, clsid);

    const BackendJournal journal(settings.journal);
    BackendJournalEntry start;
    start.event = "start";
    start.pid = ::getpid();
    start.release = settings.release;
    start.prog_id = settings.prog_id;
    start.clsid = StringFromCLSID(clsid);
    start.configuration = args.configuration;
    start.embedding = args.embedding;
    journal.append(start);

    (void)CoInitialize();
    const FunctionTable table = FunctionTable::standard();
    ComPtr<BackendObject> object(new BackendObject(settings, table));
    ComPtr<IClassFactory> factory(new ClassFactory([&](const IID& riid, void** out) -> HRESULT {
        const HRESULT hr = BackendSwitches::read(settings.switches).refuse_creation
                               ? E_ACCESSDENIED
                               : object->QueryInterface(riid, out);
        BackendJournalEntry created;
        created.event = "create";
        created.pid = ::getpid();
        created.hr = hr;
        journal.append(created);
        return hr;
    }));
    DWORD class_cookie = 0;
    if (FAILED(CoRegisterClassObject(clsid, factory.get(), CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE,
                                     &class_cookie))) {
        std::fprintf(stderr, "lindral-standin-backend: cannot serve the class on the bus\n");
        return 5;
    }
    // Started by a user rather than by activation, the client program is the running object
    // that programs connect to first.
    DWORD active_cookie = 0;
    if (!args.embedding && FAILED(RegisterActiveObject(static_cast<IDispatch*>(object.get()), clsid,
                                                       ACTIVEOBJECT_STRONG, &active_cookie))) {
        std::fprintf(stderr, "lindral-standin-backend: cannot register the running object\n");
        return 4;
    }

    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &app, [&] {
        if (QDBusConnection::sessionBus().isConnected())
            return;
        journal.append_end("bus");
        QCoreApplication::quit();
    });
    watch.start(200);
    const int code = app.exec();

    if (active_cookie)
        (void)RevokeActiveObject(active_cookie);
    (void)CoRevokeClassObject(class_cookie);
    factory.reset();
    object.reset();
    CoUninitialize();
    return code;
}
