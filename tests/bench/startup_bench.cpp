// The program's start-up against an empty Qt main window, as the user sees them on an X display
// (one of its own under xvfb-run unless DISPLAY names one): both programs are started alternately,
// each in a fresh process in the demo home with the same display and bus, and a watcher outside
// them (ScreenWatch.h) notes on the display when the empty window is mapped and when the program
// last draws into its windows before it ends. The program reopens a saved workplace document that
// names the back-end stand-in, so its start-up connects, reads the menus and fills the Work tab
// with the document's work tree before that last paint, and then ends by itself. The measure is
// the time from starting the process to the program's last drawing, the anchor the time from
// starting the empty window's process to its map. Reported: the median of the per-pair ratios
// (program / empty window), goal at most 2, and the medians of both times.
// A what-if row times, in this process, the 37 calls that the start-up makes of the back end (the
// connection's liveness read and time-out set, and for each of its seven queries the liveness
// read, the call, and its three answers read together), as that many reads of the time-out
// property made the same way (BackEndCalls.h), against the empty window: the part of the figure
// that the back end's protocol alone takes.
// A second row times the same start-up where the back end's client program already runs, as a
// user who works in it has it: the stand-in is started beforehand as a user starts it (not timed)
// and the program connects to that running object instead of starting a server of its own.
// A third, also a what-if, times the skeleton (startup_skeleton.cpp: plain Qt putting the same
// windows on screen and making the same calls of a server it starts as the program does) beside
// the empty window and the program: the part of the figure that what the start-up shows and its
// protocol take, and the program's own part above it; then with the back end already running;
// then its windows alone, without the back end.
#include <app/CLindralApp.h>
#include <app/CLindralDoc.h>

#include <model/bus/Vocabulary.h>
#include <document/OC_Document.h>
#include <model/places/Installation.h>

#include <kesto/sElement.h>

#include <platform/Prompt.h>
#include <platform/RegKey.h>

#include <com/ComApi.h>
#include <com/ComPtr.h>
#include <com/DispCall.h>
#include <com/Guid.h>

#include "BackEndCalls.h"
#include "Median.h"
#include "ScreenWatch.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::string demo_home()
{
    return std::string(LINDRAL_BUILD_DIR) + "/bench-demo";
}

std::int64_t now_ns()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Takes the demo home's settings over (as env.sh would).
bool use_demo_home()
{
    std::ifstream env(demo_home() + "/env.sh");
    std::string line;
    bool any = false;
    while (std::getline(env, line)) {
        if (line.rfind("export ", 0) != 0)
            continue;
        const std::size_t equals = line.find('=');
        ::setenv(line.substr(7, equals - 7).c_str(), line.substr(equals + 1).c_str(), 1);
        any = true;
    }
    return any;
}

// A fresh demo home with one saved workplace document that the program reopens.
bool prepare(std::string& problem)
{
    // The programs started later begin in the build folder, not in a folder of the demo home that
    // a fresh set-up removes (the program's start-up moves into its documents' folder).
    std::filesystem::current_path(LINDRAL_BUILD_DIR);
    const std::string setup = std::string(LINDRAL_SOURCE_DIR) +
                              "/scripts/demo-setup.sh --fresh --home " + demo_home() + " --build " +
                              LINDRAL_BUILD_DIR + " >/dev/null";
    if (std::system(setup.c_str()) != 0 || !use_demo_home()) {
        problem = "the demo set-up did not complete";
        return false;
    }
    write_setting_string(true, "Settings", "First Time", "0");
    write_setting_string(true, "Settings", "LastDocName", "-");
    write_setting_int(true, "Settings", "LindralClosedCorrectly", 1);
    CLindralDoc::sign_on_wizard().install([](CLindralDoc&, QWidget*) { return IDOK; });
    {
        CLindralApp app(*static_cast<QApplication*>(QCoreApplication::instance()));
        if (!app.InitInstance({})) {
            problem = "the program did not start";
            return false;
        }
        app.OnFileNew();
        CLindralDoc* doc = app.GetActiveDocument();
        // The document keeps the start-up options the demo back end grants, as the sign-on
        // wizard leaves them; otherwise every reopening would first tell of the changed grant.
        if (doc && doc->GetCoreDocument()) {
            if (sElement* options = doc->GetCoreDocument()->get_settings(
                    types::sct, {types::general, types::user_startup_options}))
                static_cast<void>(
                    options->set_value(keys::user_startup_options, sValue("PB;MB")));
        }
        if (!doc || !doc->DoFileSave()) {
            problem = "no document was saved";
            return false;
        }
        app.ExitInstance();
    }
    CLindralDoc::sign_on_wizard().install({});
    std::filesystem::current_path(LINDRAL_BUILD_DIR);
    return !read_setting_string(true, "Settings", "LastDocName").empty();
}

// Waits (at most five seconds) until no server of the back end is left on the bus: the one a run
// before started may still be ending, and a run must start its own.
void wait_for_back_end_gone()
{
    CLSID clsid;
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    if (!bus || FAILED(CLSIDFromProgID("Tevo.Application", clsid)))
        return;
    const QString names[] = {QString::fromStdString(ClassBusName(clsid)),
                             QString::fromStdString(ActiveBusName(clsid))};
    for (int i = 0; i < 1000; ++i) {
        if (!bus->isServiceRegistered(names[0]).value() &&
            !bus->isServiceRegistered(names[1]).value())
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The display's watcher, made in main() once the display is there.
ScreenWatch* screen = nullptr;

// What a run is timed to, seen on the display: the first map of a top-level window (the empty
// window's), or the last drawing into one before the program ended (the program's main window
// painted with the document open and its Work tab filled: the program ends by itself then).
enum class Seen { first_map, last_draw };

// Starts the program and answers the nanoseconds from its start to what `until` names, seen on the
// display; -1 when the display showed nothing of it or the program did not note its end.
std::int64_t first_paint(const std::string& program, const QStringList& arguments = {},
                         Seen until = Seen::last_draw)
{
    const std::string probe = demo_home() + "/first-show.txt";
    std::filesystem::remove(probe);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The programs end themselves once their start-up is painted.
    environment.insert("LINDRAL_STARTUP_PROBE", QString::fromStdString(probe));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    screen->catch_up();
    screen->reset();
    const std::int64_t started = now_ns();
    process.start(QString::fromStdString(program), arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    screen->catch_up();
    if (!std::filesystem::exists(probe))
        return -1;
    const std::int64_t seen = until == Seen::first_map ? screen->first_mapped()
                                                        : screen->last_drawn();
    return seen < 0 ? -1 : seen - started;
}

// The empty window's start-up to its map.
std::int64_t empty_window_mapped()
{
    return first_paint(STARTUP_EMPTY_WINDOW, {}, Seen::first_map);
}

// Starts the back end's client program as a user does, without the embedding switch, so that it
// is the running object of its class; true once it has taken that name on the bus.
bool start_running_back_end(QProcess& server)
{
    CLSID clsid;
    RegKey key;
    std::string command;
    if (FAILED(CLSIDFromProgID("Tevo.Application", clsid)) ||
        key.Open(HKEY_CLASSES_ROOT, "CLSID\\" + StringFromCLSID(clsid) + "\\LocalServer32") !=
            ERROR_SUCCESS ||
        key.QueryString("", command) != ERROR_SUCCESS)
        return false;
    const std::vector<std::string> words = SplitCommandLine(command);
    if (words.empty())
        return false;
    QStringList args;
    for (std::size_t i = 1; i < words.size(); ++i)
        args << QString::fromStdString(words[i]);
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QString::fromStdString(words.front()), args);
    if (!server.waitForStarted(10000))
        return false;
    const QString name = QString::fromStdString(ActiveBusName(clsid));
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    for (int i = 0; i < 2000; ++i) {
        if (bus && bus->isServiceRegistered(name).value())
            return true;
        if (server.state() != QProcess::Running)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Ends the back end's client program that start_running_back_end started.
void end_back_end(QProcess& server)
{
    server.terminate();
    if (!server.waitForFinished(5000)) {
        server.kill();
        server.waitForFinished();
    }
}

// Pairs of the empty window and the program, each in a fresh process; with `running_back_end`
// the back end is started before each of the program's runs and ended after it.
void startup_pairs(benchmark::State& state, bool running_back_end)
{
    std::string problem;
    if (!prepare(problem)) {
        state.SkipWithError(problem.c_str());
        return;
    }
    std::vector<double> ratios;
    std::vector<double> program_ms;
    std::vector<double> empty_ms;
    for (auto _ : state) {
        const std::int64_t anchor = empty_window_mapped();
        wait_for_back_end_gone();
        QProcess server;
        if (running_back_end && !start_running_back_end(server)) {
            state.SkipWithError("the back end did not start");
            return;
        }
        const std::int64_t measured = first_paint(LINDRAL_PROGRAM);
        // The program leaves a client program it did not start running; the user would end it.
        if (running_back_end)
            end_back_end(server);
        if (anchor <= 0 || measured <= 0) {
            state.SkipWithError("a program noted no first paint");
            return;
        }
        ratios.push_back(double(measured) / double(anchor));
        program_ms.push_back(double(measured) / 1e6);
        empty_ms.push_back(double(anchor) / 1e6);
    }
    state.counters["startup_ratio"] = median(ratios);
    state.counters["program_ms"] = median(program_ms);
    state.counters["empty_window_ms"] = median(empty_ms);
    state.counters["goal"] = 2;
}

void BM_StartupAgainstEmptyWindow(benchmark::State& state)
{
    startup_pairs(state, false);
}
BENCHMARK(BM_StartupAgainstEmptyWindow)->Iterations(9)->Unit(benchmark::kMillisecond);

void BM_StartupWithRunningBackEndAgainstEmptyWindow(benchmark::State& state)
{
    startup_pairs(state, true);
}
BENCHMARK(BM_StartupWithRunningBackEndAgainstEmptyWindow)
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);

// The skeleton beside the empty window and the program, the three each in a fresh process in turn:
// what the windows the start-up shows and its calls of the back end take without the program's
// own model, and how much more the program takes than that.
// With `running_back_end` the back end is started before the skeleton's and the program's runs and
// ended after each.
void BM_Skeleton(benchmark::State& state, bool running_back_end)
{
    std::string problem;
    if (!prepare(problem)) {
        state.SkipWithError(problem.c_str());
        return;
    }
    std::vector<double> ratios;
    std::vector<double> over_skeleton;
    std::vector<double> skeleton_ms;
    std::vector<double> program_ms;
    std::vector<double> empty_ms;
    for (auto _ : state) {
        const std::int64_t anchor = empty_window_mapped();
        std::int64_t took[2] = {};
        const char* programs[2] = {STARTUP_SKELETON, LINDRAL_PROGRAM};
        for (int i = 0; i < 2; ++i) {
            wait_for_back_end_gone();
            QProcess server;
            if (running_back_end && !start_running_back_end(server)) {
                state.SkipWithError("the back end did not start");
                return;
            }
            took[i] = first_paint(programs[i]);
            if (running_back_end)
                end_back_end(server);
        }
        const std::int64_t skeleton = took[0];
        const std::int64_t program = took[1];
        if (anchor <= 0 || skeleton <= 0 || program <= 0) {
            state.SkipWithError("a program noted no first paint");
            return;
        }
        ratios.push_back(double(skeleton) / double(anchor));
        over_skeleton.push_back(double(program) / double(skeleton));
        skeleton_ms.push_back(double(skeleton) / 1e6);
        program_ms.push_back(double(program) / 1e6);
        empty_ms.push_back(double(anchor) / 1e6);
    }
    state.counters["skeleton_ratio"] = median(ratios);
    state.counters["program_over_skeleton_ratio"] = median(over_skeleton);
    state.counters["skeleton_ms"] = median(skeleton_ms);
    state.counters["program_ms"] = median(program_ms);
    state.counters["empty_window_ms"] = median(empty_ms);
}

BENCHMARK_CAPTURE(BM_Skeleton, AgainstEmptyWindow, false)
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Skeleton, WithRunningBackEndAgainstEmptyWindow, true)
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);

// The skeleton's windows alone, without the back end, beside the empty window.
void BM_SkeletonWindowsAgainstEmptyWindow(benchmark::State& state)
{
    std::vector<double> ratios;
    std::vector<double> windows_ms;
    for (auto _ : state) {
        const std::int64_t anchor = empty_window_mapped();
        const std::int64_t windows = first_paint(STARTUP_SKELETON, {"--windows-only"});
        if (anchor <= 0 || windows <= 0) {
            state.SkipWithError("a program noted no first paint");
            return;
        }
        ratios.push_back(double(windows) / double(anchor));
        windows_ms.push_back(double(windows) / 1e6);
    }
    state.counters["skeleton_windows_ratio"] = median(ratios);
    state.counters["skeleton_windows_ms"] = median(windows_ms);
}
BENCHMARK(BM_SkeletonWindowsAgainstEmptyWindow)->Iterations(9)->Unit(benchmark::kMillisecond);

// The start-up's calls of a running back end, timed alone, beside the empty window's start-up.
void BM_BackEndRoundTripsAgainstEmptyWindow(benchmark::State& state)
{
    std::string problem;
    if (!prepare(problem)) {
        state.SkipWithError(problem.c_str());
        return;
    }
    constexpr DISPID quit_method = 7;
    std::vector<double> ratios;
    std::vector<double> calls_ms;
    for (auto _ : state) {
        const std::int64_t anchor = empty_window_mapped();
        wait_for_back_end_gone();
        QProcess server;
        CLSID clsid;
        ComPtr<IUnknown> running;
        ComPtr<IDispatch> dispatch;
        if (!start_running_back_end(server) || FAILED(CoInitialize()) ||
            FAILED(CLSIDFromProgID("Tevo.Application", clsid)) ||
            FAILED(GetActiveObject(clsid, nullptr, running.put())) ||
            FAILED(running.as(dispatch))) {
            state.SkipWithError("the running back end could not be reached");
            return;
        }
        const std::int64_t started = now_ns();
        const bool failed = !make_start_up_calls(dispatch.get());
        const std::int64_t took = now_ns() - started;
        if (failed) {
            state.SkipWithError("a call of the back end failed");
            return;
        }
        static_cast<void>(DispCallMethod(dispatch.get(), quit_method, {}));
        dispatch.reset();
        running.reset();
        CoUninitialize();
        if (!server.waitForFinished(10000)) {
            server.kill();
            server.waitForFinished();
        }
        if (anchor <= 0) {
            state.SkipWithError("the empty window noted no first paint");
            return;
        }
        ratios.push_back(double(took) / double(anchor));
        calls_ms.push_back(double(took) / 1e6);
    }
    state.counters["round_trips_ratio"] = median(ratios);
    state.counters["round_trips_ms"] = median(calls_ms);
}
BENCHMARK(BM_BackEndRoundTripsAgainstEmptyWindow)->Iterations(9)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The programs are watched on an X display: one of its own unless one is named.
    if (!std::getenv("DISPLAY")) {
        std::vector<char*> args{const_cast<char*>("xvfb-run"), const_cast<char*>("-a"),
                                const_cast<char*>("-s"),
                                const_cast<char*>("-screen 0 1280x1024x24")};
        args.insert(args.end(), argv, argv + argc);
        args.push_back(nullptr);
        ::execvp("xvfb-run", args.data());
        return 127;
    }
    // Both programs need a session bus (the program's automation classes and the stand-in).
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
        std::vector<char*> args{const_cast<char*>("dbus-run-session"), const_cast<char*>("--")};
        args.insert(args.end(), argv, argv + argc);
        args.push_back(nullptr);
        ::execvp("dbus-run-session", args.data());
        return 127;
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    // The information pane's web engine runs no sandbox for root, as the run script has it.
    if (::geteuid() == 0)
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    QApplication app(argc, argv);
    ScreenWatch watch;
    if (!watch.is_usable()) {
        std::fputs("The X display has no damage extension to watch the programs with.\n", stderr);
        return 1;
    }
    screen = &watch;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
