#include <panes/HtmlControl.h>

#include <model/text/StringIds.h>
#include <model/text/cResString.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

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
        : browser(new QTextBrowser(parent)), network(new QNetworkAccessManager(browser)), site(site)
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
        if (pending)
            pending->abort();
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
            QNetworkReply* reply = network->get(QNetworkRequest(url));
            pending = reply;
            QObject::connect(reply, &QNetworkReply::finished, browser, [this, reply] {
                reply->deleteLater();
                if (pending == reply)
                    pending = nullptr;
                if (reply->error() == QNetworkReply::OperationCanceledError)
                    return;
                const QByteArray body = reply->readAll();
                if (reply->error() != QNetworkReply::NoError && body.isEmpty())
                    browser->setPlainText(reply->errorString());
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

    QTextBrowser* browser;           // Qt child of the parent
    QNetworkAccessManager* network;  // Qt child of the browser
    QPointer<QNetworkReply> pending; // the web page being fetched
    HtmlControlSite* site;           // not owned
    std::vector<QString> history;    // every URL visited, oldest first
    int position = -1;               // the page shown in history
};

} // namespace

std::unique_ptr<HtmlControl> MakeTextBrowserControl(QWidget* parent, HtmlControlSite* site)
{
    return std::make_unique<TextBrowserControl>(parent, site);
}

#if !LINDRAL_WEB_ENGINE
std::unique_ptr<HtmlControl> MakeWebEngineControl(QWidget*, HtmlControlSite*)
{
    return nullptr;
}

bool HasWebEngine()
{
    return false;
}
#endif
