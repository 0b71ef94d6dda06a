// The network module: the text browser's page fetches over one network access manager.
#include <panes/PageFetcher.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace {

class NetworkPageFetcher final : public PageFetcher
{
public:
    void get(const QUrl& url,
             std::function<void(const QByteArray& body, const QString& error)> done) override
    {
        stop();
        QNetworkReply* reply = network.get(QNetworkRequest(url));
        pending = reply;
        QObject::connect(reply, &QNetworkReply::finished, &network,
                         [this, reply, done = std::move(done)] {
                             reply->deleteLater();
                             if (pending == reply)
                                 pending = nullptr;
                             if (reply->error() == QNetworkReply::OperationCanceledError)
                                 return;
                             const QByteArray body = reply->readAll();
                             done(body, reply->error() == QNetworkReply::NoError
                                            ? QString()
                                            : reply->errorString());
                         });
    }

    void stop() override
    {
        if (pending)
            pending->abort();
    }

private:
    QNetworkAccessManager network;
    QPointer<QNetworkReply> pending; // the page being fetched
};

} // namespace

extern "C" __attribute__((visibility("default"))) PageFetcher* lindral_make_page_fetcher()
{
    return new NetworkPageFetcher;
}
