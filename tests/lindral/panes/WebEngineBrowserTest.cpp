// The web browser frame over the web engine, which only the plain build has: pages of a loopback
// server, scripts on them, the status text and the Back and Forward states the engine reports.
#include <panes/CAddressBar.h>
#include <panes/CLindralBrowser.h>
#include <panes/HtmlControl.h>
#include <panes/TextView.h>

#include <model/bus/Vocabulary.h>
#include <model/core/lxEvent.h>
#include <model/status/BrowserControl.h>

#include <support/LoopbackHttpServer.h>
#include <support/StatusPaneRecorder.h>

#include <QComboBox>
#include <QTest>
#include <QWebEngineView>

#include <gtest/gtest.h>

namespace {

class Sender : public sPublisher
{
};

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
    Sender sender;
    for (const char* path : {"/one.html", "/two.html"}) {
        lxEvent event(types::open_zl_url);
        static_cast<void>(
            event.set_value(keys::url, sValue(server.url(path).toUtf8().constData())));
        status.texts.clear();
        sender.publish(event);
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

} // namespace
