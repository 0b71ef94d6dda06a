// The web browser frame in a tabbed pane, in a real window on an X server (run under xvfb-run):
// a help page written from a back-end help file shows in it, and the screen is saved as
// help-page.png in the working folder for a look by eye; then the same through the web engine the
// program loads when the page is first shown, after the application was made without shared GL
// contexts (as the program makes it).
#include <panes/CLindralBrowser.h>
#include <panes/HtmlControl.h>
#include <panes/Tab.h>
#include <panes/TabView.h>
#include <panes/TextView.h>

#include <model/bus/Vocabulary.h>
#include <model/core/lxEvent.h>
#include <model/places/lxPlace.h>
#include <model/status/BrowserControl.h>

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

class HelpSource : public sElement, public sPublisher
{
};

// The information pane as the child frame holds it, on screen: the web browser frame on its tab
// beside a History tab. A help page goes to it as an object of the model asks for one.
struct InformationPane
{
    void open()
    {
        pane.setWindowTitle(QStringLiteral("Information"));
        frame = new TextView; // owned by the pane
        ASSERT_EQ(frame->create(QRect(0, 0, 600, 400), &pane, &pane), 1);
        pane.add_tab(new Tab(QStringLiteral("History")));
        pane.resize(640, 480);
        pane.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    }
    // Writes the back end's help file and has "Order entry" ask for its page, with another tab
    // in front: the frame's tab comes to the front.
    void show_help(const std::string& help_path, const char* help_file)
    {
        std::ofstream(help_path) << help_file;
        auto* source = new HelpSource; // owned by the parent
        static_cast<void>(parent.insert(source));
        static_cast<void>(source->set_value(keys::description, sValue("Order entry")));
        lxEvent event(types::show_help_event);
        static_cast<void>(event.set_value(keys::pathname, sValue(help_path.c_str())));
        pane.select_tab(1);
        source->publish(event);
        ASSERT_EQ(pane.current_item(), frame->get_tab_item());
    }

    TabView pane;
    TextView* frame = nullptr;
    sElement parent; // gone before the pane, as the model's objects go before the windows
};

TEST(HelpPageWindowTest, TheInformationPageShowsAHelpPageOnScreen)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run under xvfb-run";
    QTemporaryDir cache;
    ASSERT_TRUE(cache.isValid());
    const std::string cache_path = cache.path().toStdString();
    ScopedService<lxPlace::CacheFolderFinder> folder(lxPlace::cache_folder_finder(),
                                                     [cache_path] { return cache_path; });
    ScopedService<HtmlControlFactory> text_control(html_control_factory(), MakeTextBrowserControl);
    ScopedService<bool> installed(browser_usable(), true);

    InformationPane info;
    ASSERT_NO_FATAL_FAILURE(info.open());
    TabView& pane = info.pane;
    TextView* frame = info.frame;
    ASSERT_NO_FATAL_FAILURE(info.show_help(
        cache_path + "/help.txt", "<model_help>\nOrders are entered line by line.\n</model_help>\n"
                                  "<repos_help>\nSee the sales handbook.\n</repos_help>\n"));
    QTest::qWait(300);

    const QImage shot = pane.screen()->grabWindow(0).toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QDir::current().filePath("help-page.png")));
    // The page's background colour fills much of the browser.
    const QRect browser(frame->GetBrowser()->mapToGlobal(QPoint(0, 0)),
                        frame->GetBrowser()->size());
    int background = 0;
    for (int y = browser.top(); y < browser.bottom(); y += 4)
        for (int x = browser.left(); x < browser.right(); x += 4)
            background += shot.valid(x, y) && shot.pixelColor(x, y) == QColor(0xFE, 0xF5, 0xE4);
    EXPECT_GT(background, 1000);
    QString shown;
    frame->GetBrowser()->get_control()->fetch_text([&](const QString& text) { shown = text; });
    EXPECT_TRUE(shown.contains("Order entry")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("Orders are entered line by line.")) << shown.toStdString();
}

// Every warning Qt gives while it lives.
class WarningRecorder
{
public:
    WarningRecorder()
    {
        recorder = this;
        previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
                if (type != QtDebugMsg && type != QtInfoMsg)
                    recorder->warnings << message;
                if (recorder->previous)
                    recorder->previous(type, context, message);
            });
    }
    ~WarningRecorder()
    {
        qInstallMessageHandler(previous);
        recorder = nullptr;
    }
    WarningRecorder(const WarningRecorder&) = delete;
    WarningRecorder& operator=(const WarningRecorder&) = delete;

    QStringList warnings;

private:
    static inline WarningRecorder* recorder = nullptr;
    QtMessageHandler previous = nullptr;
};

TEST(HelpPageWindowTest, TheWebEngineLoadedWhenThePageIsFirstShownShowsTheHelpPageOnScreen)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run under xvfb-run";
    if (!HasWebEngine())
        GTEST_SKIP() << "a build without the web engine";
    // The application was made as the program makes it: without shared contexts, so without GL.
    ASSERT_FALSE(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
    WarningRecorder qt;
    QTemporaryDir cache;
    ASSERT_TRUE(cache.isValid());
    const std::string cache_path = cache.path().toStdString();
    ScopedService<lxPlace::CacheFolderFinder> folder(lxPlace::cache_folder_finder(),
                                                     [cache_path] { return cache_path; });
    // No factory installed: the HTML view's own choice, as in the program.
    ScopedService<HtmlControlFactory> own_choice(html_control_factory(), HtmlControlFactory{});
    ScopedService<bool> installed(browser_usable(), true);

    InformationPane info;
    ASSERT_NO_FATAL_FAILURE(info.open());
    TabView& pane = info.pane;
    TextView* frame = info.frame;
    ASSERT_NO_FATAL_FAILURE(info.show_help(
        cache_path + "/help.txt", "<model_help>\nOrders are entered line by line.\n</model_help>\n"));

    // The engine tells the page's text when it has it; asked again until it is the help page's.
    QString shown;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            bool told = false;
            frame->GetBrowser()->get_control()->fetch_text([&](const QString& text) {
                shown = text;
                told = true;
            });
            static_cast<void>(QTest::qWaitFor([&] { return told; }, 5000));
            return shown.contains("Orders are entered line by line.");
        },
        20000))
        << shown.toStdString();
    int views = 0;
    for (const QWidget* widget : frame->findChildren<QWidget*>())
        views += QLatin1String(widget->metaObject()->className()) == "QWebEngineView";
    EXPECT_EQ(views, 1);
    // On screen: the page's background colour fills much of the browser.
    int background = 0;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QImage shot = pane.screen()->grabWindow(0).toImage();
            const QRect browser(frame->GetBrowser()->mapToGlobal(QPoint(0, 0)),
                                frame->GetBrowser()->size());
            background = 0;
            for (int y = browser.top(); y < browser.bottom(); y += 4)
                for (int x = browser.left(); x < browser.right(); x += 4)
                    background +=
                        shot.valid(x, y) && shot.pixelColor(x, y) == QColor(0xFE, 0xF5, 0xE4);
            return background > 1000;
        },
        10000))
        << background;
    // The engine found the contexts shared as it needs them, made when it was loaded.
    EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
    for (const QString& warning : qt.warnings) {
        EXPECT_FALSE(warning.contains("OpenGL") || warning.contains("WebEngine") ||
                     warning.contains("initialize"))
            << warning.toStdString();
    }
}

} // namespace
