// The web browser frame over the web engine, which only the plain build has: pages of a loopback
// server, scripts on them, the status text and the Back and Forward states the engine reports,
// and the addresses from outside that the frame refuses, with the program's own pages that run
// no script but show the local pictures they name.
#include <panes/CAddressBar.h>
#include <panes/CLindralBrowser.h>
#include <panes/HtmlControl.h>
#include <panes/TextView.h>

#include <document/pxbUrlObject.h>

#include <model/bus/Vocabulary.h>
#include <model/core/lxEvent.h>
#include <model/places/lxPlace.h>
#include <model/status/BrowserControl.h>

#include <support/LoopbackHttpServer.h>
#include <support/StatusPaneRecorder.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <functional>

namespace {

class Sender : public sPublisher
{
};

// Asks, as the navigator control does, to open the URL.
void open_zl_url(const QString& url)
{
    Sender sender;
    lxEvent event(types::open_zl_url);
    static_cast<void>(event.set_value(keys::url, sValue(url.toUtf8().constData())));
    sender.publish(event);
}

QString page_text(const TextView& frame)
{
    QString shown;
    bool done = false;
    frame.GetBrowser()->get_control()->fetch_text([&](const QString& text) {
        shown = text;
        done = true;
    });
    static_cast<void>(QTest::qWaitFor([&] { return done; }, 5000));
    return shown;
}

TEST(WebEngineBrowserTest, LoopbackPagesRunTheirScriptsAndGoBackAndForward)
{
    ASSERT_TRUE(HasWebEngine());
    ScopedService<HtmlControlFactory> engine(html_control_factory(), MakeWebEngineControl);
    ScopedService<bool> installed(browser_usable(), true);
    StatusPaneRecorder status;
    LoopbackHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.add_page("/one.html", "<html><body><p>Loopback page one</p></body></html>");
    server.add_page("/two.html", "<html><body><p id='t'>static</p><script>"
                                 "document.getElementById('t').textContent = 'Written by a script';"
                                 "</script></body></html>");

    TextView frame;
    ASSERT_EQ(frame.create(QRect(0, 0, 640, 480), nullptr, nullptr), 1);
    static_cast<QWidget&>(frame).show();
    for (const char* path : {"/one.html", "/two.html"}) {
        status.texts.clear();
        open_zl_url(server.url(path));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !status.texts.empty() && status.texts.back().second == "Ready"; }, 15000))
            << path;
        EXPECT_EQ(frame.GetAddressBar()->GetComboBox()->currentText(), server.url(path));
    }
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return page_text(frame).contains("Written by a script"); }, 10000))
        << page_text(frame).toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame.can_go_back(); }, 5000));
    EXPECT_FALSE(frame.can_go_forward());

    frame.GetBrowser()->go_back();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return page_text(frame).contains("Loopback page one"); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame.can_go_forward(); }, 5000));
    EXPECT_FALSE(frame.can_go_back());
}

TEST(WebEngineBrowserTest, TheProgramsEngineStartsWhenTheFrameIsFirstShownWithThePendingPage)
{
    // No factory installed: the HTML view's own choice, as in the program.
    ScopedService<HtmlControlFactory> none(html_control_factory(), HtmlControlFactory{});
    ScopedService<bool> installed(browser_usable(), true);
    StatusPaneRecorder status;
    LoopbackHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.add_page("/late.html", "<html><body><p>Shown once the frame is</p></body></html>");

    QWidget window;
    window.resize(640, 480);
    TextView frame;
    ASSERT_EQ(frame.create(QRect(0, 0, 640, 480), &window, nullptr), 1);
    frame.GetBrowser()->navigate_unchanged(server.url("/late.html"));
    // Hidden, the frame keeps the page waiting and makes no engine.
    EXPECT_EQ(frame.GetBrowser()->get_control()->location(), server.url("/late.html"));
    EXPECT_TRUE(frame.findChildren<QWebEngineView*>().isEmpty());
    EXPECT_EQ(server.requests, 0);

    window.show();
    static_cast<QWidget&>(frame).show();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return page_text(frame).contains("Shown once the frame is"); }, 15000))
        << page_text(frame).toStdString();
    EXPECT_EQ(frame.findChildren<QWebEngineView*>().size(), 1);
}

// Waits until the page shown holds the text; the text of the page at the end.
QString wait_for_text(const TextView& frame, const QString& wanted)
{
    static_cast<void>(QTest::qWaitFor([&] { return page_text(frame).contains(wanted); }, 15000));
    return page_text(frame);
}

// A process URL as the process browser has it: the process's "proc.url" opened by its URL object,
// which publishes "open_url".
void open_as_url_node(const QString& url)
{
    CoreObject process;
    process.set_type(types::process);
    static_cast<void>(process.set_value(keys::proc_url, sValue(url.toUtf8().constData())));
    auto* object = new pxbUrlObject();
    object->set_type(types::process_url);
    static_cast<void>(object->set_value(keys::activation_event_type, sValue("open_url")));
    ASSERT_EQ(process.insert(object), 0);
    object->refresh_from_parent();
    object->activate();
}

// The frame's control over the web engine, with the program's cache folder in a folder of the
// test's own, where the program writes its help page.
struct ProgramPages
{
    // The help page's path, its folder made (empty when it cannot be).
    QString help_page() const
    {
        const QString page = QString::fromUtf8(lxPlace("temp.htm", "help_file").get_path());
        return QDir().mkpath(QFileInfo(page).absolutePath()) ? page : QString();
    }

    ScopedService<HtmlControlFactory> engine{html_control_factory(), MakeWebEngineControl};
    ScopedService<bool> installed{browser_usable(), true};
    StatusPaneRecorder status;
    QTemporaryDir cache;
    std::string cache_path = cache.path().toStdString();
    ScopedService<lxPlace::CacheFolderFinder> cache_folder{lxPlace::cache_folder_finder(),
                                                           [this] { return cache_path; }};
};

TEST(WebEngineBrowserTest, OnlyWebPagesAndTheProgramsOwnPagesOpenAndScriptsOnThemReadNoFile)
{
    ProgramPages pages;
    ASSERT_TRUE(pages.cache.isValid());
    LoopbackHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.add_page("/first.html", "<html><body><p>First web page</p></body></html>");
    server.add_page("/page.html", "<html><body><p id='t'>static</p><script>"
                                  "document.getElementById('t').textContent = 'Web page script';"
                                  "</script></body></html>");
    // A file that no page of the program may read, and the help page the program writes, here
    // with a script that tries to read it.
    const QString secret = pages.cache.filePath("secret.txt");
    {
        QFile file(secret);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("secret contents");
    }
    const QString help_page = pages.help_page();
    ASSERT_FALSE(help_page.isEmpty());
    {
        QFile file(help_page);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<html><body><p id='t'>Help page</p><script>"
                   "var t = document.getElementById('t'); t.textContent = 'Script ran';"
                   "var r = new XMLHttpRequest(); r.open('GET', 'file://" +
                   secret.toUtf8() +
                   "', false); r.send(); t.textContent = 'Read: ' + r.responseText;"
                   "</script></body></html>");
    }

    TextView frame;
    ASSERT_EQ(frame.create(QRect(0, 0, 640, 480), nullptr, nullptr), 1);
    static_cast<QWidget&>(frame).show();
    const struct
    {
        const char* route;
        std::function<void(const QString&)> open;
    } routes[] = {{"open_zl_url", open_zl_url}, {"URL node", open_as_url_node}};
    for (const auto& route : routes) {
        SCOPED_TRACE(route.route);
        route.open(server.url("/first.html"));
        ASSERT_TRUE(wait_for_text(frame, "First web page").contains("First web page"));
        for (const QString& refused :
             {QStringLiteral("javascript:document.body.textContent='Scripted'"),
              QStringLiteral("data:text/html,<p>Data page</p>"),
              QStringLiteral("file:///etc/hostname"), QStringLiteral("file://") + secret}) {
            SCOPED_TRACE(refused.toStdString());
            route.open(refused);
            QTest::qWait(300);
            EXPECT_EQ(page_text(frame).trimmed().toStdString(), "First web page");
            EXPECT_EQ(frame.get_address().toStdString(), server.url("/first.html").toStdString());
            EXPECT_LT(frame.GetAddressBar()->GetComboBox()->findText(refused), 0);
        }
        route.open(server.url("/page.html"));
        EXPECT_TRUE(wait_for_text(frame, "Web page script").contains("Web page script"));
        EXPECT_EQ(frame.get_address().toStdString(), server.url("/page.html").toStdString());
    }

    // The help page opens, but its script never runs, let alone reads the file.
    open_zl_url(QStringLiteral("file://") + help_page);
    const QString shown = wait_for_text(frame, "Help page");
    EXPECT_TRUE(shown.contains("Help page")) << shown.toStdString();
    QTest::qWait(300);
    EXPECT_FALSE(page_text(frame).contains("secret contents"));
    EXPECT_FALSE(page_text(frame).contains("Script ran"));
    // Back on a web page, scripts run again.
    open_zl_url(server.url("/page.html"));
    EXPECT_TRUE(wait_for_text(frame, "Web page script").contains("Web page script"));
}

// A help page as the program writes it names the installation's pictures by their paths, in a
// folder other than its own: the page shows them, though it runs no script of its own.
TEST(WebEngineBrowserTest, TheProgramsHelpPageShowsTheLocalPicturesItNames)
{
    ProgramPages pages;
    ASSERT_TRUE(pages.cache.isValid());
    QTemporaryDir installation;
    ASSERT_TRUE(installation.isValid());
    const QString picture = installation.filePath("process32.png");
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(picture, "PNG"));
    const QString help_page = pages.help_page();
    ASSERT_FALSE(help_page.isEmpty());
    {
        QFile file(help_page);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<html><body><h1><img src=\"" + picture.toUtf8() +
                   "\" width=\"32\" height=\"32\">Order to Pay</h1></body></html>");
    }

    TextView frame;
    ASSERT_EQ(frame.create(QRect(0, 0, 640, 480), nullptr, nullptr), 1);
    static_cast<QWidget&>(frame).show();
    open_zl_url(QStringLiteral("file://") + help_page);
    ASSERT_TRUE(wait_for_text(frame, "Order to Pay").contains("Order to Pay"));
    const auto views = frame.findChildren<QWebEngineView*>();
    ASSERT_EQ(views.size(), 1);
    // The picture's own width once it has loaded (0 for one the page could not read), asked in
    // the program's own script world, which the page's settings do not govern.
    const auto natural_width = [&] {
        int width = -1;
        views.front()->page()->runJavaScript(
            QStringLiteral("var i = document.images[0]; i && i.complete ? i.naturalWidth : -1"),
            QWebEngineScript::ApplicationWorld, [&](const QVariant& value) {
                width = value.isValid() ? value.toInt() : -2;
            });
        static_cast<void>(QTest::qWaitFor([&] { return width != -1; }, 2000));
        return width;
    };
    int width = -1;
    static_cast<void>(QTest::qWaitFor([&] { return (width = natural_width()) >= 0; }, 10000));
    EXPECT_EQ(width, 32);
}

} // namespace
