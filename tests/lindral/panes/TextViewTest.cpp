// The web browser frame and its HTML view over the text-browser control, which every build has:
// address completion, the frame's events in their order of tests, status texts and the Back and
// Forward states, creation failures, a page from a loopback server, help pages and their
// printout.
#include <panes/CAddressBar.h>
#include <panes/CLindralBrowser.h>
#include <panes/HtmlControl.h>
#include <panes/Tab.h>
#include <panes/TabView.h>
#include <panes/TextView.h>

#include <model/bus/Vocabulary.h>
#include <model/core/lxEvent.h>
#include <model/places/LogError.h>
#include <model/places/lxPlace.h>
#include <model/status/BrowserControl.h>
#include <model/status/StatusPanes.h>

#include <platform/PrintDialog.h>
#include <platform/Prompt.h>

#include <support/LoopbackHttpServer.h>
#include <support/PromptRecorder.h>
#include <support/StatusPaneRecorder.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// Answers the print dialog without a user: it turns the printer to a PDF file at the given path
// and accepts, so the test can examine what was printed.
class PdfPrinter : public PrintDialogPresenter
{
public:
    explicit PdfPrinter(QString path) : path(std::move(path)) {}
    bool present(QPrinter& printer, QWidget*) override
    {
        ++shown;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return true;
    }
    QString path;
    // Counts the dialogs, so a test can tell that one print request asked exactly once.
    int shown = 0;
};

const sType& explorer()
{
    static const sType type("event_explorer");
    return type;
}

// Returns a reference to one lasting object because send() takes the address of its keys.
const sKey& command()
{
    static const sKey key("command_explorer");
    return key;
}

// A publisher that stands for the rest of the program.
class Sender : public sPublisher
{
};

// A help object of the process browser: an element that publishes its help event.
class HelpSource : public sElement, public sPublisher
{
};

// Puts a browser frame and a second tab into a visible pane. The order of the members matters: the
// services are set before the pane exists and, as members are destroyed in reverse, stay set until
// the pane and the frame in it are gone.
class Frame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cache.isValid());
        frame = new TextView;
        // create() returns 1 on success and 0 on failure. It adds the frame's tab, which must come
        // before the other one: the tests rely on the browser being tab 0 and "Other" tab 1.
        ASSERT_EQ(frame->create(QRect(0, 0, 500, 300), &pane, &pane), 1);
        pane.add_tab(other);
        pane.resize(600, 400);
        pane.show();
    }

    QString address() const { return frame->get_address(); }

    // Publishes as the given publisher, or as the neutral sender when there is none. The choice
    // matters: the frame ignores an open_url of its own, and a help event is about the object that
    // publishes it. Tests check the outcome straight after the call, so they rely on delivery
    // within publish().
    void send(const sType& type, std::initializer_list<std::pair<const sKey*, const char*>> values,
              sPublisher* from = nullptr)
    {
        lxEvent event(type);
        for (const auto& [key, value] : values)
            static_cast<void>(event.set_value(*key, sValue(value)));
        (from ? *from : sender).publish(event);
    }

    bool browser_in_front() const { return pane.current_item() == frame->get_tab_item(); }

    QTemporaryDir cache;
    // Must stand after the folder it is taken from and before the finder that reads it.
    std::string cache_path = cache.path().toStdString();
    ScopedService<lxPlace::CacheFolderFinder> cache_folder{lxPlace::cache_folder_finder(),
                                                           [this] { return cache_path; }};
    ScopedService<HtmlControlFactory> text_control{html_control_factory(), MakeTextBrowserControl};
    ScopedService<bool> installed{browser_usable(), true};
    StatusPaneRecorder status;
    Sender sender;
    TabView pane;
    TextView* frame = nullptr;                     // owned by its tab item in the pane
    Tab* other = new Tab(QStringLiteral("Other")); // owned by the pane
};

TEST(CLindralBrowserTest, CompletesOnlyAddressesWithoutAKnownSchemeOrPath)
{
    const struct
    {
        const char* typed;
        const char* wanted;
    } cases[] = {
        {"http://h/a", "http://h/a"},
        {"HTTP://h/a", "HTTP://h/a"},
        {"FTP:x", "FTP:x"},
        {"ftp:x", "ftp:x"},
        {"File:x", "File:x"},
        {"fILE:x", "fILE:x"},
        {"HTTPS:x", "HTTPS:x"},
        {"https:x", "https:x"},
        {"c:\\x", "c:\\x"},
        {"\\\\srv\\x", "\\\\srv\\x"},
        {"/home/u/x", "/home/u/x"},
        {"www.x.com/a", "http://www.x.com/a"},
        {"", "http://"},
        {"h", "http://h"},
        {"ht", "http://ht"},
        {"httpx://a", "http://httpx://a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(CLindralBrowser::complete_address(QString::fromUtf8(c.typed)).toStdString(),
                  c.wanted);
    }
}

TEST_F(Frame, ExplorerCommandsAreCaseSensitiveAndAlwaysBringTheBrowserForward)
{
    // The pane showed the frame when it took its tab: the start page came first.
    EXPECT_EQ(address(), TextView::start_page_url());
    EXPECT_FALSE(frame->can_go_back());
    // Two more pages make the history start page, one, two, with the frame standing on two. The
    // files need not exist, as only the address is checked.
    frame->navigate(QStringLiteral("file:///nonexistent/one.html"));
    frame->navigate(QStringLiteral("file:///nonexistent/two.html"));
    ASSERT_TRUE(frame->can_go_back());

    // The other tab is put in front first, otherwise the browser coming forward could not be seen.
    pane.select_tab(1);
    ASSERT_FALSE(browser_in_front());
    // The capital letter makes this an unknown word: the frame stays on page two but still comes
    // to the front.
    send(explorer(), {{&command(), "Back"}});
    EXPECT_TRUE(browser_in_front());
    EXPECT_EQ(address(), QStringLiteral("file:///nonexistent/two.html"));

    pane.select_tab(1);
    send(explorer(), {{&command(), "back"}});
    EXPECT_TRUE(browser_in_front());
    EXPECT_EQ(address(), QStringLiteral("file:///nonexistent/one.html"));
    EXPECT_TRUE(frame->can_go_forward());
    // The second step back reaches the start page, the oldest entry, so Back must now be off.
    send(explorer(), {{&command(), "back"}});
    EXPECT_EQ(address(), TextView::start_page_url());
    EXPECT_FALSE(frame->can_go_back());
    send(explorer(), {{&command(), "forward"}});

    // With the step before, this goes from the start page over one to two, so going back has not
    // dropped the later entries.
    send(explorer(), {{&command(), "forward"}});
    EXPECT_EQ(address(), QStringLiteral("file:///nonexistent/two.html"));
    send(explorer(), {{&command(), "search"}});
    EXPECT_EQ(address(), TextView::start_page_url()) << "search has no page of its own: home";
}

TEST_F(Frame, OpenUrlOfThisDocumentFromAnotherPublisherIsNavigatedUnchangedAndRemembered)
{
    const struct
    {
        const char* label;
        const char* stamp; // null: the frame's own (none, no document is active)
        bool from_frame;
        bool navigated;
    } cases[] = {
        {"another document", "other-document", false, false},
        {"published by the frame", nullptr, true, false},
        {"this document", nullptr, false, true},
    };
    // Both event types must follow the same rules, so each runs through the whole table.
    for (const sType* type : {&types::open_url, &types::open_zl_url}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(*type == types::open_url ? "open_url, " : "open_zl_url, ") +
                         c.label);
            const QString before = address();
            pane.select_tab(1);
            const std::string url = std::string("http://127.0.0.1:1/") + c.label;
            lxEvent event(*type);
            static_cast<void>(event.set_value(keys::url, sValue(url.c_str())));
            // A row without a stamp leaves the key unset instead of setting an empty value.
            if (c.stamp)
                static_cast<void>(event.set_value(keys::stamp, sValue(c.stamp)));
            (c.from_frame ? static_cast<sPublisher&>(*frame) : sender).publish(event);
            QComboBox* box = frame->GetAddressBar()->GetComboBox();
            if (c.navigated) {
                EXPECT_EQ(address().toStdString(), url);
                EXPECT_TRUE(browser_in_front());
                ASSERT_GT(box->count(), 0);
                // The newest address stands first in the list.
                EXPECT_EQ(box->itemText(0).toStdString(), url);
            } else {
                EXPECT_EQ(address(), before);
                EXPECT_FALSE(browser_in_front());
                // An ignored event must leave no trace in the address list either.
                EXPECT_TRUE(box->findText(QString::fromStdString(url)) < 0);
            }
        }
    }
}

TEST_F(Frame, OpenUrlShowsOnlyWebPagesAndTheProgramsOwnPages)
{
    // The program's own pages: the start page and the help page it writes.
    const QString help_page = QString::fromUtf8(lxPlace("temp.htm", "help_file").get_path());
    QDir().mkpath(QFileInfo(help_page).absolutePath());
    // Leaves an empty file behind: the temporary QFile closes it at the end of the statement.
    QFile(help_page).open(QIODevice::WriteOnly);
    const struct
    {
        QString url;
        bool opened;
    } cases[] = {
        {QStringLiteral("javascript:document.body.textContent='scripted'"), false},
        {QStringLiteral("JavaScript:alert(1)"), false},
        {QStringLiteral(" javascript:alert(1)"), false},
        {QStringLiteral("data:text/html,<p>data page</p>"), false},
        {QStringLiteral("file:///etc/hostname"), false},
        {QStringLiteral("file://") + cache.filePath("other.html"), false},
        {QStringLiteral("ftp://ftp.x.com/a"), false},
        {QStringLiteral("vbscript:msgbox(1)"), false},
        {QStringLiteral("www.x.com/no-scheme"), false},
        {QStringLiteral("http:///no-host"), false},
        {QStringLiteral("http://127.0.0.1:8080/page"), true},
        {QStringLiteral("HTTPS://127.0.0.1:1/secure"), true},
        {TextView::start_page_url(), true},
        {QStringLiteral("file://") + help_page, true},
    };
    for (const sType* type : {&types::open_url, &types::open_zl_url}) {
        for (const auto& c : cases) {
            SCOPED_TRACE((*type == types::open_url ? "open_url, " : "open_zl_url, ") +
                         c.url.toStdString());
            // Gives every row the same starting page, so a refusal shows as an address that has
            // not moved.
            frame->navigate(QStringLiteral("http://127.0.0.1:1/before"));
            // Hides the browser again, since an accepted row before this one has brought it
            // forward.
            pane.select_tab(1);
            send(*type, {{&keys::url, c.url.toUtf8().constData()}});
            QComboBox* box = frame->GetAddressBar()->GetComboBox();
            if (c.opened) {
                EXPECT_EQ(address().toStdString(), c.url.toStdString());
                EXPECT_TRUE(browser_in_front());
                // The program's own pages are remembered like web pages when they come by event.
                EXPECT_GE(box->findText(c.url), 0);
            } else {
                EXPECT_EQ(address().toStdString(), "http://127.0.0.1:1/before");
                EXPECT_FALSE(browser_in_front());
                EXPECT_LT(box->findText(c.url), 0);
            }
        }
    }
}

TEST_F(Frame, TheStartPageLoadsOnTheFirstShowUnlessAnEventCameFirst)
{
    frame->show();
    EXPECT_EQ(address(), TextView::start_page_url());
    EXPECT_TRUE(TextView::start_page_url().startsWith("file:///"));
    EXPECT_TRUE(TextView::start_page_url().endsWith("/startup.html"));
    frame->navigate(QStringLiteral("file:///nonexistent/a.html"));
    // Showing the frame again must not replace the page it has moved on to.
    frame->show();
    EXPECT_EQ(address(), QStringLiteral("file:///nonexistent/a.html"));

    // A second frame that has not been shown yet, so its start page is still pending when the
    // event arrives.
    TextView late;
    ASSERT_EQ(late.create(QRect(0, 0, 200, 100), nullptr, nullptr), 1);
    send(explorer(), {{&command(), "none"}}); // any delivered event, even one that does nothing
    EXPECT_FALSE(late.start_page_pending());
    late.show();
    // The event has used up the pending start page without loading another, so the address stays
    // empty.
    EXPECT_EQ(late.get_address(), QString());
}

TEST_F(Frame, StatusTextsGoToTheStatusBarAndTheCommandStatesToTheToolbar)
{
    CLindralBrowser* browser = frame->GetBrowser();
    // Only the exact word "Completed" and the empty text turn into "Ready". With a small first
    // letter the word passes through like any other text.
    const struct
    {
        const char* text;
        const char* shown;
    } cases[] = {{"Completed", "Ready"},
                 {"", "Ready"},
                 {"completed", "completed"},
                 {"Opening page http://h/", "Opening page http://h/"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The recorder keeps adding texts, so it is emptied for each row to make the count of one
        // meaningful.
        status.texts.clear();
        browser->OnStatusTextChange(QString::fromUtf8(c.text));
        ASSERT_EQ(status.texts.size(), 1u);
        EXPECT_EQ(status.texts[0].first, status_pane::message);
        EXPECT_EQ(status.texts[0].second, c.shown);
    }

    browser->OnCommandStateChange(HtmlControlSite::navigate_back, true);
    browser->OnCommandStateChange(HtmlControlSite::navigate_forward, false);
    // A command id that is neither Back nor Forward must change nothing: Forward, switched off
    // just before, has to stay off.
    browser->OnCommandStateChange(3, true);
    EXPECT_TRUE(browser->can_go_back());
    EXPECT_FALSE(browser->can_go_forward());
    // The states travel from the control's report through the HTML view to the frame and its
    // buttons, so each of these stations is checked.
    EXPECT_TRUE(frame->can_go_back());
    EXPECT_TRUE(frame->GetCommand(TextView::Back)->isEnabled());
    EXPECT_FALSE(frame->GetCommand(TextView::Forward)->isEnabled());
    // These four do not depend on the history and stay enabled whatever the control reports.
    for (int id : {TextView::Home, TextView::Search, TextView::Stop, TextView::Refresh})
        EXPECT_TRUE(frame->GetCommand(id)->isEnabled()) << id;
}

TEST_F(Frame, ToolbarButtonsPublishTheirWordThroughTheHtmlViewInButtonOrder)
{
    // Copies the word and the publisher out of each event while it is being delivered, to compare
    // them once all buttons have been pressed.
    struct Listener : sSubscriber
    {
        void process(sEvent& event) override
        {
            words.push_back(event.get_value(command()).get_string());
            publishers.push_back(event.getPublisher());
        }
        std::vector<std::string> words;
        std::vector<sPublisher*> publishers;
    } listener;
    listener.subscribe(explorer(), nullptr);
    QToolBar* bar = frame->GetNavigationBar();
    // Separators count as actions too, so six means the buttons and nothing between them.
    ASSERT_EQ(bar->actions().size(), 6);
    std::vector<int> ids;
    std::vector<std::string> tips;
    for (QAction* action : bar->actions()) {
        ids.push_back(action->data().toInt());
        tips.push_back(action->toolTip().toStdString());
        EXPECT_FALSE(action->icon().isNull());
        // A disabled action ignores trigger(), and Back and Forward may be off because there is no
        // history.
        action->setEnabled(true);
        action->trigger();
    }
    // The ids do not rise with the position: Search has 39174 but stands fourth, before Stop with
    // 39172.
    EXPECT_EQ(ids, (std::vector<int>{39169, 39170, 39171, 39174, 39172, 39173}));
    EXPECT_EQ(tips,
              (std::vector<std::string>{"Back", "Forward", "Home", "Search", "Stop", "Refresh"}));
    EXPECT_EQ(listener.words,
              (std::vector<std::string>{"back", "forward", "home", "search", "stop", "refresh"}));
    // The publisher must be the HTML view and not the frame, which ignores open events that it
    // publishes itself. The cast brings the pointer to the same base type before comparing.
    for (sPublisher* publisher : listener.publishers)
        EXPECT_EQ(publisher, static_cast<sPublisher*>(frame->GetBrowser()));
    // The bar strip lies above the HTML view, across the frame.
    EXPECT_LE(bar->mapTo(frame, QPoint(0, 0)).y() + bar->height(), frame->GetBrowser()->y());
    EXPECT_EQ(frame->GetBrowser()->width(), frame->width());
}

// Makes the toolbar step of create() fail while everything else stays as it is.
class NoToolBarFrame : public TextView
{
protected:
    bool LoadToolBar(QToolBar*, int) override { return false; }
};

TEST(TextViewCreateTest, FailuresLeaveTheFrameIncomplete)
{
    QTemporaryDir logs;
    ASSERT_TRUE(logs.isValid());
    const std::string folder = logs.path().toStdString();
    // Sends the error log to a folder of this test, so the file read below holds nothing from
    // elsewhere.
    ScopedService<std::function<std::string()>> in_folder(log_folder_source(),
                                                          [folder] { return folder; });
    PromptRecorder prompts;
    ScopedService<HtmlControlFactory> text_control(html_control_factory(), MakeTextBrowserControl);
    {
        NoToolBarFrame frame;
        EXPECT_EQ(frame.create(QRect(0, 0, 300, 200), nullptr, nullptr), 0);
        std::ostringstream log;
        // Copies the whole file into the string. If the file is missing nothing is copied, and the
        // check below fails with an empty text.
        log << std::ifstream(folder + "/" + LogFileName).rdbuf();
        EXPECT_NE(log.str().find("Error 020 : Failed to create toolbar."), std::string::npos)
            << log.str();
        // A missing toolbar is only logged, while a missing HTML view is told to the user, as the
        // next block shows.
        EXPECT_TRUE(prompts.texts.empty());
    }
    {
        // Replaces the working factory for this block with one that returns no control.
        ScopedService<HtmlControlFactory> failing(
            html_control_factory(),
            [](QWidget*, HtmlControlSite*) { return std::unique_ptr<HtmlControl>(); });
        TabView pane;
        // Declared after the pane so that it is destroyed first: a Qt parent deletes the children
        // it still has, which must not happen to an object on the stack.
        TextView frame;
        EXPECT_EQ(frame.create(QRect(0, 0, 300, 200), &pane, &pane), 0);
        ASSERT_EQ(prompts.texts.size(), 1u);
        EXPECT_EQ(prompts.texts[0], "Internet Explorer is not installed. You cannot run Tevo Data "
                                    "Navigator sessions, view Help, or other information.");
        EXPECT_EQ(frame.GetBrowser(), nullptr);
        // A frame that failed must not leave a tab behind in the pane.
        EXPECT_EQ(pane.get_tab_count(), 0);
        // Without an HTML view the frame ignores what it is sent.
        lxEvent event(types::open_url);
        static_cast<void>(event.set_value(keys::url, sValue("file:///x.html")));
        Sender sender;
        sender.publish(event);
        EXPECT_EQ(frame.get_address(), QString());
    }
}

TEST_F(Frame, APageOfALoopbackServerShowsWithReadyInTheStatusBar)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.add_page("/page.html", "<html><body><p>Loopback page text</p></body></html>");
    // The event carries no stamp, which matches the frame while no document is active.
    send(types::open_zl_url, {{&keys::url, server.url("/page.html").toUtf8().constData()}});
    QString shown;
    // Runs the event loop between the tries, which the server and the control both need to make
    // progress. The text is kept outside the lambda, so an answer that comes late still counts at
    // the next try.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            frame->GetBrowser()->get_control()->fetch_text(
                [&](const QString& text) { shown = text; });
            return shown.contains("Loopback page text");
        },
        5000))
        << shown.toStdString();
    // The page must be fetched once, not again for the address bar or the history.
    EXPECT_EQ(server.requests, 1);
    // Has to stop the test when it fails, because back() on an empty list is undefined.
    ASSERT_FALSE(status.texts.empty());
    EXPECT_EQ(status.texts.back().second, "Ready");
    EXPECT_EQ(frame->GetAddressBar()->GetComboBox()->currentText(), server.url("/page.html"));
}

// A help object under its parent, as the process browser has them, and a help file of the
// back end's tagged text.
struct HelpFixture
{
    explicit HelpFixture(const QString& folder)
    {
        // From here on the parent owns the source, so the destructor deletes only the parent.
        static_cast<void>(parent->insert(source));
        // The description becomes the heading of the help page. Its markup characters show whether
        // it is escaped on the way there.
        static_cast<void>(source->set_value(keys::description, sValue("<b>x</b> & y")));
        help_path = (folder + "/help.txt").toStdString();
        // The temporary stream closes at the end of the statement, so the file is complete before
        // an event names it.
        std::ofstream(help_path) << "<model_help>\nFirst line\n</model_help>\n";
    }
    ~HelpFixture() { delete parent; }

    sElement* parent = new sElement;     // owns the source
    HelpSource* source = new HelpSource; // owned by the parent
    std::string help_path;
};

// Gives an empty string both for an empty file and for one that cannot be opened, so a test for an
// empty page must check separately that the file exists.
std::string read_all(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

TEST_F(Frame, AHelpPageIsWrittenToTheHelpFileAndShown)
{
    // The parent's component bitmap is used as a path, with only a final ".bmp" turned into
    // ".gif": in "/icons/a.bmp/order.bmp" the folder keeps its name. Without one, the bitmap name
    // gives a picture of the installation, "process" becoming "process32.gif".
    const struct
    {
        const char* component_bitmap; // "" : none
        const char* bitmap;
        std::string wanted;
    } cases[] = {
        {"/icons/a.bmp/order.bmp", "", "/icons/a.bmp/order.gif"},
        {"/icons/order.png", "", "/icons/order.png"},
        {"", "process", lxPlace("process32.gif", "bitmap").get_path()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wanted);
        HelpFixture help(cache.path());
        // An empty entry leaves the key unset, which is how an object without a component bitmap
        // looks.
        if (*c.component_bitmap)
            static_cast<void>(
                help.parent->set_value(keys::component_bitmap, sValue(c.component_bitmap)));
        static_cast<void>(help.parent->set_value(keys::bitmap, sValue(c.bitmap)));
        pane.select_tab(1);
        // The help object itself has to publish this, because the heading comes from its
        // description and the picture from its parent.
        send(types::show_help_event, {{&keys::pathname, help.help_path.c_str()}}, help.source);

        const QString file = frame->get_help_file_name();
        EXPECT_EQ(file.toStdString(), lxPlace("temp.htm", "help_file").get_path());
        const std::string page = read_all(file);
        EXPECT_NE(page.find("<img src=\"" + c.wanted + "\" width=\"32\""), std::string::npos)
            << page;
        EXPECT_NE(page.find("&lt;b&gt;x&lt;/b&gt; &amp; y</h1>"), std::string::npos);
        EXPECT_NE(page.find("First line<br>"), std::string::npos);
        EXPECT_TRUE(browser_in_front());
        // The path begins with a slash, so the address has three slashes after "file:".
        EXPECT_EQ(address(), QStringLiteral("file://") + file);
        // The help page is one of the browser's own: the address bar does not show it.
        EXPECT_EQ(frame->GetAddressBar()->GetComboBox()->currentText(), QString());
    }
}

TEST_F(Frame, AHelpFileThatCannotBeOpenedGivesAnEmptyPage)
{
    HelpFixture help(cache.path());
    send(types::show_help_event, {{&keys::pathname, "/nonexistent/help.txt"}}, help.source);
    // Checked first, since read_all would return the same empty string for a missing file.
    EXPECT_TRUE(QFile::exists(frame->get_help_file_name()));
    EXPECT_EQ(read_all(frame->get_help_file_name()), "");
    // The empty page is still shown, so no earlier help text stays in view.
    EXPECT_EQ(address(), QStringLiteral("file://") + frame->get_help_file_name());
}

TEST_F(Frame, PrintingAHelpTextPrintsEveryPageUnderTheProgramsName)
{
    const std::string path = cache.filePath("long.txt").toStdString();
    {
        std::ofstream out(path);
        out << "<repos_help>\n";
        // Enough lines to need more than one page, so a printout that stops after the first page
        // is noticed.
        for (int line = 1; line <= 240; ++line)
            out << "Help line " << line << "\n";
        out << "</repos_help>\n";
    }
    PdfPrinter printer(cache.filePath("help.pdf"));
    // Lets the PDF printer answer in place of the dialog until the end of the test.
    ScopedService<PrintDialogPresenter*> answered(print_dialog_presenter(), &printer);
    send(types::print_helptext_event,
         {{&keys::pathname, path.c_str()}, {&keys::description, "Order entry"}});
    ASSERT_EQ(printer.shown, 1);

    QProcess info;
    // Needs the pdfinfo tool, and further down pdftotext, on the machine. If one cannot be
    // started, the wait returns false and the test stops there.
    info.start("pdfinfo", {printer.path});
    ASSERT_TRUE(info.waitForFinished(20000));
    const QString facts = QString::fromUtf8(info.readAllStandardOutput());
    // The title joins the program's name and the event's description. The pattern allows several
    // blanks because the tool lines up its columns.
    EXPECT_TRUE(facts.contains(QRegularExpression("Title: +Lindral - Order entry\n")))
        << facts.toStdString();
    const auto pages = QRegularExpression("Pages: +(\\d+)").match(facts);
    ASSERT_TRUE(pages.hasMatch()) << facts.toStdString();
    EXPECT_GT(pages.captured(1).toInt(), 1);

    QProcess text;
    // The "-" makes the tool write the text to its standard output instead of a file.
    text.start("pdftotext", {printer.path, "-"});
    ASSERT_TRUE(text.waitForFinished(20000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    for (const char* line : {"General Help", "Help line 1\n", "Help line 120\n", "Help line 240\n"})
        EXPECT_TRUE(printed.contains(line)) << line;
}

} // namespace
