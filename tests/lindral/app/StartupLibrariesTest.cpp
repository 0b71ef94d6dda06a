// The program started on its workplace document, as the user reopens it, to the first paint of
// its window: Qt's network and print support libraries stay unloaded until a web page is fetched
// or something is printed, as do the program's modules behind them; Qt's XML library is never
// loaded (the list of recent files is read with Qt Core's reader); no image format plug-in is
// loaded, nor Qt's SVG library behind one of them: the style's icons of the bars, the program's
// icon and the splash bitmap are read without offering their files to every plug-in.
#include "DemoKit.h"

#include <app/CLindralDoc.h>
#include <document/OC_Document.h>
#include <model/places/Installation.h>
#include <model/places/lxPlace.h>

#include <platform/Prompt.h>

#include <kesto/sElement.h>

#include <QProcess>

#include <algorithm>
#include <functional>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace demo_test;

namespace {

// Every line of the dynamic loader's "files" trace whose file names `library` (a file's name or
// a part of its path).
std::vector<std::string> lines_naming(const std::string& trace, const std::string& library)
{
    std::vector<std::string> found;
    std::istringstream lines(trace);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t file = line.find("file=");
        if (file != std::string::npos && line.find(library, file) != std::string::npos)
            found.push_back(line);
    }
    return found;
}

// The demo home with a workplace document saved by a first run, which the next start reopens.
class DemoReopenTest : public DemoRunTest
{
protected:
    void save_a_document_to_reopen();
};

void DemoReopenTest::save_a_document_to_reopen()
{
    ASSERT_NO_FATAL_FAILURE(set_up_demo());
    use_the_program();
    // A first run makes the document, online, and saves it; the program run below reopens it.
    write_setting_string(true, "Settings", "First Time", "0");
    write_setting_string(true, "Settings", "LastDocName", "-");
    write_setting_int(true, "Settings", "LindralClosedCorrectly", 1);
    CLindralDoc::sign_on_wizard().install([](CLindralDoc&, QWidget*) { return IDOK; });
    app = std::make_unique<CLindralApp>(*static_cast<QApplication*>(QCoreApplication::instance()));
    ASSERT_TRUE(app->InitInstance({}));
    app->OnFileNew();
    CLindralDoc* doc = app->GetActiveDocument();
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(doc->GetCoreDocument(), nullptr);
    // The start-up options the demo back end grants, as the wizard leaves them.
    sElement* options = doc->GetCoreDocument()->get_settings(
        types::sct, {types::general, types::user_startup_options});
    ASSERT_NE(options, nullptr);
    static_cast<void>(options->set_value(keys::user_startup_options, sValue("PB;MB")));
    ASSERT_TRUE(doc->DoFileSave());
    app->ExitInstance();
    app.reset();
    CLindralDoc::sign_on_wizard().install({});
    ASSERT_NE(setting("LastDocName"), "-");
}

TEST_F(DemoReopenTest,
       ReopeningItsDocumentTheProgramPaintsWithoutQtsNetworkPrintXmlSvgOrImagePlugins)
{
    ASSERT_NO_FATAL_FAILURE(save_a_document_to_reopen());
    const std::string probe = top + "/first-paint.txt";
    const std::string trace = top + "/loader";
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LINDRAL_STARTUP_PROBE", QString::fromStdString(probe));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("LD_DEBUG", "files");
    environment.insert("LD_DEBUG_OUTPUT", QString::fromStdString(trace));
    if (::geteuid() == 0)
        environment.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    program.setProcessEnvironment(environment);
    program.start(LINDRAL_PROGRAM, {});
    ASSERT_TRUE(program.waitForStarted());
    const qint64 pid = program.processId();
    // The program ends by itself once its window is painted.
    ASSERT_TRUE(serve_until([&] { return program.state() == QProcess::NotRunning; }, 60000))
        << program.readAllStandardError().toStdString();
    EXPECT_TRUE(std::filesystem::exists(probe)) << program.readAllStandardError().toStdString();

    std::ifstream in(trace + "." + std::to_string(pid));
    ASSERT_TRUE(in);
    const std::string loaded((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    // The trace is the loader's own: it names the widgets library the window is made with.
    ASSERT_FALSE(lines_naming(loaded, "libQt6Widgets.so").empty()) << loaded.substr(0, 2000);
    for (const char* unloaded :
         {"libQt6Network.so", "libQt6PrintSupport.so", "libQt6Xml.so", "liblindralprint.so",
          "liblindralnetwork.so", "liblindralwebengine.so"}) {
        const std::vector<std::string> named = lines_naming(loaded, unloaded);
        EXPECT_TRUE(named.empty()) << unloaded << ": " << named.front();
    }
    for (const char* unloaded : {"libQt6Svg.so", "/imageformats/", "libjpeg.so"}) {
        const std::vector<std::string> named = lines_naming(loaded, unloaded);
        EXPECT_TRUE(named.empty()) << unloaded << ": " << named.front();
    }
    // The splash bitmap the start-up shows is there to be read.
    EXPECT_TRUE(std::filesystem::exists(lxPlace("LXsplash.bmp", "bitmap").get_path()));
}

// Hears every event of the application while it lives.
class EventSpy final : public QObject
{
public:
    explicit EventSpy(std::function<void(QObject*, QEvent*)> heard) : heard(std::move(heard))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~EventSpy() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        heard(watched, event);
        return false;
    }

private:
    std::function<void(QObject*, QEvent*)> heard;
};

// The processes this process started whose command line runs `program` with `word` among its
// arguments.
std::vector<int> children_running(const std::string& program, const std::string& word)
{
    std::vector<int> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream fields(line.substr(close + 2));
        char state = 0;
        int parent = 0;
        fields >> state >> parent;
        if (parent != ::getpid() || state == 'Z')
            continue;
        std::ifstream cmdline(entry.path() / "cmdline");
        std::vector<std::string> words;
        for (std::string part; std::getline(cmdline, part, '\0');)
            words.push_back(part);
        if (!words.empty() && words.front() == program &&
            std::find(words.begin() + 1, words.end(), word) != words.end())
            found.push_back(std::stoi(name));
    }
    return found;
}

// The back end's server that the reopened document connects to comes up while the windows are
// built: it runs, started for embedding, by the time the main frame is first shown, and it is
// the one server of the run, the one the document's connection created its object in.
TEST_F(DemoReopenTest, TheReopenedDocumentsBackEndRunsWhenTheMainFrameIsFirstShown)
{
    ASSERT_NO_FATAL_FAILURE(save_a_document_to_reopen());
    const std::string journal = demo + "/journal.jsonl";
    std::filesystem::remove(journal);
    std::vector<int> at_first_show;
    bool shown = false;
    EventSpy spy([&](QObject* watched, QEvent* event) {
        if (!shown && event->type() == QEvent::Show && dynamic_cast<CMainFrame*>(watched)) {
            shown = true;
            at_first_show = children_running(BACKEND_STANDIN, "-Embedding");
        }
    });
    app = std::make_unique<CLindralApp>(*static_cast<QApplication*>(QCoreApplication::instance()));
    ASSERT_TRUE(app->InitInstance({}));
    ASSERT_TRUE(shown);
    ASSERT_EQ(at_first_show.size(), 1u);
    CLindralDoc* doc = app->GetActiveDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetConnectionState(), CLindralDoc::online);

    std::ifstream in(journal);
    std::vector<std::string> starts;
    std::vector<std::string> creations;
    for (std::string line; std::getline(in, line);) {
        if (line.find("\"event\":\"start\"") != std::string::npos)
            starts.push_back(line);
        if (line.find("\"event\":\"create\"") != std::string::npos)
            creations.push_back(line);
    }
    const std::string pid = "\"pid\":" + std::to_string(at_first_show.front()) + ",";
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_NE(starts.front().find(pid), std::string::npos) << starts.front();
    EXPECT_NE(starts.front().find("\"embedding\":true"), std::string::npos) << starts.front();
    ASSERT_FALSE(creations.empty());
    for (const std::string& creation : creations)
        EXPECT_NE(creation.find(pid), std::string::npos) << creation;
}

} // namespace

