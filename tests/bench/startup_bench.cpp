// The program's start-up against an empty Qt main window: both programs are started alternately,
// each in a fresh process in the demo home with the same display and bus, and each notes when
// its main window was painted at the end of its start-up; the measure is the time from starting
// the process to that moment. The program reopens a saved workplace document that names the
// back-end stand-in, so its start-up connects, reads the menus and fills the Work tab with the
// document's work tree before that paint. Reported: the median of the per-pair ratios
// (program / empty window), goal at most 2, and the medians of both times.
#include <app/CLindralApp.h>
#include <app/CLindralDoc.h>

#include <model/bus/Vocabulary.h>
#include <document/OC_Document.h>
#include <model/places/Installation.h>

#include <kesto/sElement.h>

#include <platform/Prompt.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QProcess>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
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
    return !read_setting_string(true, "Settings", "LastDocName").empty();
}

// Starts the program and answers the nanoseconds until its main window was painted at the end of
// its start-up; -1 when it noted nothing.
std::int64_t first_paint(const std::string& program)
{
    const std::string probe = demo_home() + "/first-show.txt";
    std::filesystem::remove(probe);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LINDRAL_STARTUP_PROBE", QString::fromStdString(probe));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const std::int64_t started = now_ns();
    process.start(QString::fromStdString(program), {});
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    std::ifstream in(probe);
    std::int64_t painted = -1;
    if (!(in >> painted))
        return -1;
    return painted - started;
}

void BM_StartupAgainstEmptyWindow(benchmark::State& state)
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
        const std::int64_t anchor = first_paint(STARTUP_EMPTY_WINDOW);
        const std::int64_t measured = first_paint(LINDRAL_PROGRAM);
        if (anchor <= 0 || measured <= 0) {
            state.SkipWithError("a program noted no first paint");
            return;
        }
        ratios.push_back(double(measured) / double(anchor));
        program_ms.push_back(double(measured) / 1e6);
        empty_ms.push_back(double(anchor) / 1e6);
    }
    std::sort(ratios.begin(), ratios.end());
    std::sort(program_ms.begin(), program_ms.end());
    std::sort(empty_ms.begin(), empty_ms.end());
    state.counters["startup_ratio"] = ratios[ratios.size() / 2];
    state.counters["program_ms"] = program_ms[program_ms.size() / 2];
    state.counters["empty_window_ms"] = empty_ms[empty_ms.size() / 2];
    state.counters["goal"] = 2;
}
BENCHMARK(BM_StartupAgainstEmptyWindow)->Iterations(9)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Both programs need a session bus (the program's automation classes and the stand-in) and
    // draw offscreen unless a display is named.
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
        std::vector<char*> args{const_cast<char*>("dbus-run-session"), const_cast<char*>("--")};
        args.insert(args.end(), argv, argv + argc);
        args.push_back(nullptr);
        ::execvp("dbus-run-session", args.data());
        return 127;
    }
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The information pane's web engine runs no sandbox for root, as the run script has it.
    if (::geteuid() == 0)
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
