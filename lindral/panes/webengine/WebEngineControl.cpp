// The browser control over the web engine, a module of its own that the HTML view loads when it
// first shows a page: the web engine's libraries take longer to load than the rest of the
// program's start-up. It depends on Qt alone (and the control's interface, which is header-only).
#include <panes/HtmlControl.h>

#include <QAction>
#include <QOpenGLContext>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

// The page reports each main-frame navigation before it begins, as the control's site expects.
// Local pages are the program's own (the start page, help pages it writes from the back end's
// text): they run no script and may not reach the network, so that nothing that reached such a
// page can carry the user's files anywhere; they show the local pictures they name (the
// installation's bitmaps and background of a help page). Web pages keep their scripts.
class ReportingPage : public QWebEnginePage
{
public:
    ReportingPage(QObject* parent, HtmlControlSite* site) : QWebEnginePage(parent), site(site)
    {
        settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
        settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    }

    // Scripts run only on web pages; set before each main-frame navigation, so that the page
    // about to load is the one the setting is for.
    void allow_scripts_for(const QUrl& url)
    {
        const QString scheme = url.scheme();
        settings()->setAttribute(QWebEngineSettings::JavascriptEnabled,
                                 scheme == QLatin1String("http") ||
                                     scheme == QLatin1String("https"));
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool main_frame) override
    {
        if (main_frame) {
            allow_scripts_for(url);
            site->OnBeforeNavigate2(url.toString());
        }
        return true;
    }

private:
    HtmlControlSite* site; // not owned
};

class WebEngineControl : public HtmlControl
{
public:
    WebEngineControl(QWidget* parent, HtmlControlSite* site, const QString& completed)
        : view(new QWebEngineView(parent)), page(new ReportingPage(view, site))
    {
        view->setPage(page);
        QObject::connect(page->action(QWebEnginePage::Back), &QAction::changed, view, [this, site] {
            site->OnCommandStateChange(HtmlControlSite::navigate_back,
                                       page->action(QWebEnginePage::Back)->isEnabled());
        });
        QObject::connect(
            page->action(QWebEnginePage::Forward), &QAction::changed, view, [this, site] {
                site->OnCommandStateChange(HtmlControlSite::navigate_forward,
                                           page->action(QWebEnginePage::Forward)->isEnabled());
            });
        QObject::connect(page, &QWebEnginePage::linkHovered, view,
                         [site](const QString& url) { site->OnStatusTextChange(url); });
        QObject::connect(page, &QWebEnginePage::loadFinished, view,
                         [site, completed](bool) { site->OnStatusTextChange(completed); });
    }

    QWidget* widget() const override { return view; }
    void navigate(const QString& url) override
    {
        const QUrl target(url);
        page->allow_scripts_for(target);
        view->setUrl(target);
    }
    void go_back() override { view->back(); }
    void go_forward() override { view->forward(); }
    void refresh() override { view->reload(); }
    void stop() override { view->stop(); }
    QString location() const override
    {
        const QUrl url = page->requestedUrl().isEmpty() ? view->url() : page->requestedUrl();
        return url.isEmpty() ? QString() : url.toString();
    }
    void fetch_text(std::function<void(const QString&)> done) const override
    {
        page->toPlainText([done](const QString& text) { done(text); });
    }

private:
    QWebEngineView* view; // Qt child of the parent
    ReportingPage* page;  // Qt child of the view
};

} // namespace

// The engine's own set-up of the GL context its views share with the widgets: what it does when
// its library is loaded before the application is made. The program loads it later, so that no
// GL driver loads at start-up, and calls it before the first view.
namespace QtWebEngineCore {
Q_DECL_IMPORT void initialize();
} // namespace QtWebEngineCore

// The module's one entry: a control under the parent reporting to the site, which is told
// `completed` when a page has loaded. The caller owns the control.
extern "C" __attribute__((visibility("default"))) HtmlControl*
lindral_make_web_engine_control(QWidget* parent, HtmlControlSite* site, const QString& completed)
{
    if (!QOpenGLContext::globalShareContext())
        QtWebEngineCore::initialize();
    return new WebEngineControl(parent, site, completed);
}
