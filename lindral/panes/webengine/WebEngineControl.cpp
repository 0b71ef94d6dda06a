// The browser control over the web engine, a module of its own that the HTML view loads when it
// first shows a page: the web engine's libraries take longer to load than the rest of the
// program's start-up. It depends on Qt alone (and the control's interface, which is header-only).
#include <panes/HtmlControl.h>

#include <QAction>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

// The page reports each main-frame navigation before it begins, as the control's site expects.
class ReportingPage : public QWebEnginePage
{
public:
    ReportingPage(QObject* parent, HtmlControlSite* site) : QWebEnginePage(parent), site(site) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool main_frame) override
    {
        if (main_frame)
            site->OnBeforeNavigate2(url.toString());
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
    void navigate(const QString& url) override { view->setUrl(QUrl(url)); }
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

// The module's one entry: a control under the parent reporting to the site, which is told
// `completed` when a page has loaded. The caller owns the control.
extern "C" __attribute__((visibility("default"))) HtmlControl*
lindral_make_web_engine_control(QWidget* parent, HtmlControlSite* site, const QString& completed)
{
    return new WebEngineControl(parent, site, completed);
}
