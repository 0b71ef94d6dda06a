#include <panes/HtmlControl.h>

#include <model/text/StringIds.h>
#include <model/text/cResString.h>
#include <panes/PageFetcher.h>

#include <platform/ProgramModule.h>

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTextBrowser>
#include <QUrl>

#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

Service<HtmlControlFactory>& html_control_factory()
{
    static Service<HtmlControlFactory> factory;
    return factory;
}

namespace {

// QTextBrowser resolves only local files by itself; web pages are fetched here and handed to it
// as their text, and its own history is not used so that Back and Forward cover both kinds.
class TextBrowserControl : public HtmlControl
{
public:
    TextBrowserControl(QWidget* parent, HtmlControlSite* site)
        : browser(new QTextBrowser(parent)), site(site)
    {
        browser->setOpenLinks(false);
        QObject::connect(browser, &QTextBrowser::anchorClicked, browser, [this](const QUrl& url) {
            navigate(browser->source().resolved(url).toString());
        });
    }

    QWidget* widget() const override { return browser; }

    void navigate(const QString& url) override
    {
        site->OnBeforeNavigate2(url);
        if (position + 1 < int(history.size()))
            history.erase(history.begin() + position + 1, history.end());
        history.push_back(url);
        position = int(history.size()) - 1;
        load(url);
    }

    void go_back() override
    {
        if (position > 0)
            step(position - 1);
    }

    void go_forward() override
    {
        if (position + 1 < int(history.size()))
            step(position + 1);
    }

    void refresh() override
    {
        if (position >= 0)
            load(history[position]);
    }

    void stop() override
    {
        if (fetcher)
            fetcher->stop();
    }

    QString location() const override { return position >= 0 ? history[position] : QString(); }

    void fetch_text(std::function<void(const QString&)> done) const override
    {
        done(browser->toPlainText());
    }

private:
    void step(int to)
    {
        site->OnBeforeNavigate2(history[to]);
        position = to;
        load(history[to]);
    }

    void load(const QString& text)
    {
        stop();
        report_commands();
        const QUrl url(text);
        const QString scheme = url.scheme().toLower();
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
            QString reasons;
            if (!fetcher && !(fetcher = make_fetcher(reasons))) {
                browser->setPlainText(reasons);
                completed();
                return;
            }
            const QPointer<QTextBrowser> shown = browser;
            fetcher->get(url, [this, shown](const QByteArray& body, const QString& error) {
                if (!shown)
                    return;
                if (!error.isEmpty() && body.isEmpty())
                    browser->setPlainText(error);
                else
                    browser->setHtml(QString::fromUtf8(body));
                completed();
            });
            return;
        }
        browser->setSource(url);
        completed();
    }

    void completed()
    {
        site->OnStatusTextChange(QString::fromUtf8(cResString(string_ids::Completed).get_text()));
    }

    void report_commands()
    {
        site->OnCommandStateChange(HtmlControlSite::navigate_back, position > 0);
        site->OnCommandStateChange(HtmlControlSite::navigate_forward,
                                   position + 1 < int(history.size()));
    }

    // The network module's fetcher; null when the module did not load, with the reasons.
    static std::unique_ptr<PageFetcher> make_fetcher(QString& reasons)
    {
        using Maker = PageFetcher* (*)();
        const auto maker = reinterpret_cast<Maker>(ResolveProgramModule(
            QStringLiteral("liblindralnetwork.so"), "lindral_make_page_fetcher", &reasons));
        if (!maker) {
            reasons.prepend(QStringLiteral("The network module did not load:"));
            return nullptr;
        }
        return std::unique_ptr<PageFetcher>(maker());
    }

    QTextBrowser* browser;                // Qt child of the parent
    std::unique_ptr<PageFetcher> fetcher; // made when the first web page is fetched
    HtmlControlSite* site;                // not owned
    std::vector<QString> history;    // every URL visited, oldest first
    int position = -1;               // the page shown in history
};

} // namespace

std::unique_ptr<HtmlControl> MakeTextBrowserControl(QWidget* parent, HtmlControlSite* site)
{
    return std::make_unique<TextBrowserControl>(parent, site);
}

// The web engine's module lies beside the program in the build, among the private libraries
// (<prefix>/lib/lindral) when installed; a build without the web engine has none.
namespace {

using WebEngineMaker = HtmlControl* (*)(QWidget*, HtmlControlSite*, const QString&);

// While it lives, Qt's warning that shared GL contexts are asked for after the application was
// made is not passed on: the program asks for them only when the web engine is first loaded, and
// makes the shared context then, as the engine itself does when it is set up late. Every other
// message goes on to the handler before.
class LateSharedContexts
{
public:
    LateSharedContexts() { previous = qInstallMessageHandler(pass_on); }
    ~LateSharedContexts() { qInstallMessageHandler(previous); }
    LateSharedContexts(const LateSharedContexts&) = delete;
    LateSharedContexts& operator=(const LateSharedContexts&) = delete;

private:
    static void pass_on(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (type == QtWarningMsg && message.contains(QLatin1String("AA_ShareOpenGLContexts")) &&
            message.contains(QLatin1String("must be set before QCoreApplication is created")))
            return;
        if (previous)
            previous(type, context, message);
        else
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }

    static inline QtMessageHandler previous = nullptr;
};

WebEngineMaker web_engine_maker()
{
#if LINDRAL_WEB_ENGINE
    static const WebEngineMaker maker = [] {
        // The engine's library checks on loading that the contexts are to be shared; the shared
        // context itself is made by the module before its first view (the application made none
        // at start-up, so that no GL loads before the first window).
        {
            const LateSharedContexts late;
            QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        }
        QString reasons;
        const auto made = reinterpret_cast<WebEngineMaker>(ResolveProgramModule(
            QStringLiteral("liblindralwebengine.so"), "lindral_make_web_engine_control",
            &reasons));
        // Pages still show, but without scripts: whoever wonders why should find the reason.
        if (!made)
            qWarning().noquote() << "The web engine's module did not load; the information pane "
                                    "shows pages in the text browser." << reasons;
        return made;
    }();
    return maker;
#else
    return nullptr;
#endif
}

} // namespace

std::unique_ptr<HtmlControl> MakeWebEngineControl(QWidget* parent, HtmlControlSite* site)
{
    const WebEngineMaker maker = web_engine_maker();
    if (!maker)
        return nullptr;
    // The first control makes the shared context.
    const LateSharedContexts late;
    return std::unique_ptr<HtmlControl>(
        maker(parent, site, QString::fromUtf8(cResString(string_ids::Completed).get_text())));
}

bool HasWebEngine()
{
#if LINDRAL_WEB_ENGINE
    return true;
#else
    return false;
#endif
}

namespace {

// The web engine made only when its window is first shown: starting the engine costs more than
// the rest of the program's start-up, and the information page seldom stands in front at first.
// Until then a navigation waits as the pending one; Back, Forward, Refresh and Stop have nothing
// to act on.
class DeferredWebEngineControl : public HtmlControl
{
public:
    DeferredWebEngineControl(QWidget* parent, HtmlControlSite* site)
        : holder(new Holder(parent, this)), site(site)
    {
    }
    ~DeferredWebEngineControl() override
    {
        engine.reset();
        delete holder;
    }
    DeferredWebEngineControl(const DeferredWebEngineControl&) = delete;
    DeferredWebEngineControl& operator=(const DeferredWebEngineControl&) = delete;

    QWidget* widget() const override { return holder; }
    void navigate(const QString& url) override
    {
        if (engine) {
            engine->navigate(url);
            return;
        }
        pending = url;
        if (holder->isVisible())
            make_engine();
    }
    void go_back() override { run(engine.get(), &HtmlControl::go_back); }
    void go_forward() override { run(engine.get(), &HtmlControl::go_forward); }
    void refresh() override { run(engine.get(), &HtmlControl::refresh); }
    void stop() override { run(engine.get(), &HtmlControl::stop); }
    QString location() const override { return engine ? engine->location() : pending; }
    void fetch_text(std::function<void(const QString&)> done) const override
    {
        if (engine)
            engine->fetch_text(std::move(done));
        else
            done(QString());
    }

private:
    // The engine's parent, which fills the HTML view and tells when it is first shown.
    class Holder : public QWidget
    {
    public:
        Holder(QWidget* parent, DeferredWebEngineControl* owner) : QWidget(parent), owner(owner) {}

    protected:
        void showEvent(QShowEvent* event) override
        {
            QWidget::showEvent(event);
            owner->make_engine();
        }
        void resizeEvent(QResizeEvent* event) override
        {
            QWidget::resizeEvent(event);
            if (owner->engine)
                owner->engine->widget()->setGeometry(rect());
        }

    private:
        DeferredWebEngineControl* owner;
    };

    void make_engine()
    {
        if (engine)
            return;
        engine = MakeWebEngineControl(holder, site);
        // Without its module the pages still show, in the text browser.
        if (!engine)
            engine = MakeTextBrowserControl(holder, site);
        engine->widget()->setGeometry(holder->rect());
        engine->widget()->show();
        if (!pending.isEmpty())
            engine->navigate(std::exchange(pending, QString()));
    }

    Holder* holder; // Qt child of the parent; it owns the engine's widget
    HtmlControlSite* site;
    std::unique_ptr<HtmlControl> engine;
    QString pending;
};

} // namespace

std::unique_ptr<HtmlControl> MakeDeferredWebEngineControl(QWidget* parent, HtmlControlSite* site)
{
    if (!HasWebEngine())
        return nullptr;
    return std::make_unique<DeferredWebEngineControl>(parent, site);
}
