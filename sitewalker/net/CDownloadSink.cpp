#include "CDownloadSink.h"

#include "DownloadHost.h"
#include "DownloadList.h"

#include <sitewalker/core/ComHelpers.h>
#include <sitewalker/core/UrlHelpers.h>

#include <com/Registration.h>

#include <QDir>
#include <QEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrl>

#include <utility>

namespace {

// The extension of the last segment of the URL's path, with its dot ("" when it has none), and
// where it stands in the URL. Neither the host nor the query can lend a URL an extension.
std::string_view path_extension(std::string_view url, std::size_t* at = nullptr)
{
    const std::size_t end = std::min(url.find('?'), url.find('#'));
    const std::string_view address = url.substr(0, end);
    const std::size_t scheme = address.find("://");
    const std::size_t path = address.find('/', scheme == std::string_view::npos ? 0 : scheme + 3);
    if (path == std::string_view::npos)
        return {};
    const std::size_t segment = address.rfind('/');
    const std::size_t dot = address.rfind('.');
    if (dot == std::string_view::npos || dot < segment)
        return {};
    if (at)
        *at = dot;
    return address.substr(dot);
}

bool is_definition(std::string_view url)
{
    const std::string_view ext = path_extension(url);
    return ext == ".kvdc" || ext == ".kvd" || ext == ".atom" || ext == ".atm";
}

} // namespace

CDownloadSink::CDownloadSink(DownloadList& owner, DownloadRequest what)
    : list(&owner), request(std::move(what))
{
    stream.url = request.url;
    stream.notification = request.notification.get();
}

CDownloadSink::~CDownloadSink()
{
    Abort();
}

CDownloadSink::InCall::InCall(CDownloadSink& sink) : sink(sink)
{
    ++sink.calls_on_stack;
}

CDownloadSink::InCall::~InCall()
{
    // The outermost call is about to return: a deletion asked for meanwhile may go ahead now.
    if (--sink.calls_on_stack == 0 && std::exchange(sink.deletion_deferred, false))
        sink.deleteLater();
}

bool CDownloadSink::event(QEvent* event)
{
    if (event->type() == QEvent::DeferredDelete && calls_on_stack > 0) {
        deletion_deferred = true;
        return true;
    }
    return QObject::event(event);
}

DownloadRequest CDownloadSink::TakeRequest()
{
    stream.notification = nullptr;
    return std::move(request);
}

void CDownloadSink::Abort()
{
    list = nullptr;
    if (deadline)
        deadline->stop();
    if (!reply)
        return;
    // Aborting reports the reply finished at once: nothing is listening any more by then.
    QObject::disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
    reply = nullptr;
}

void CDownloadSink::Start()
{
    QNetworkRequest wire(QUrl::fromEncoded(QByteArray::fromStdString(request.request_url)));
    // A redirect to another origin would carry the login elsewhere; a cache or a login the
    // network layer kept would answer for the user.
    wire.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                      QNetworkRequest::SameOriginRedirectPolicy);
    wire.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    wire.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    wire.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    wire.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    const std::string authorization =
        DownloadList::AuthorizationFor(request.request_url, request.login);
    if (!authorization.empty())
        wire.setRawHeader("Authorization", QByteArray::fromStdString(authorization));
    QNetworkAccessManager& network = list->Network();
    if (request.get) {
        reply = network.get(wire);
    } else {
        wire.setHeader(QNetworkRequest::ContentTypeHeader,
                       QByteArrayLiteral("application/x-www-form-urlencoded"));
        // The portal reads the body as a text with its terminating zero.
        QByteArray body = QByteArray::fromStdString(request.post_data);
        body.append('\0');
        reply = network.post(wire, body);
    }
    connect(reply, &QNetworkReply::readyRead, this, &CDownloadSink::OnReadyRead);
    connect(reply, &QNetworkReply::finished, this, &CDownloadSink::OnFinished);
    deadline = new QTimer(this);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, this, [this] {
        const InCall call(*this);
        Fail("took too long");
    });
    deadline->start(DownloadList::TimeLimit());
}

void CDownloadSink::Fail(const char* why)
{
    if (failed || !reply)
        return;
    failed = true;
    if (deadline)
        deadline->stop();
    std::string address = request.request_url;
    SetUrlCredentials(address, "", "");
    OutputDebugString("The download of " + address + " " + why + ": aborted\r\n");
    // Aborting finishes the reply at once, with an error: OnFinished fails the download.
    reply->abort();
}

bool CDownloadSink::Succeeded() const
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A body that ended before its announced length ends with an error of the network layer.
    return !failed && reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
}

void CDownloadSink::OnReadyRead()
{
    const InCall call(*this);
    if (!list || !reply)
        return;
    if (failed)
        return;
    const QByteArray chunk = reply->readAll();
    // A refusal's or failure's own page is not the document asked for.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (chunk.isEmpty() || status < 200 || status >= 300)
        return;
    received += chunk.size();
    const qint64 limit =
        path_extension(request.url) == ".bmp" || path_extension(request.url) == ".BMP"
            ? DownloadList::MaxImageBytes
            : DownloadList::MaxDocumentBytes;
    if (received > limit) {
        Fail("is larger than its limit");
        return;
    }
    (void)OnDownloadData(first_given ? IntermediateData : FirstData, chunk);
}

void CDownloadSink::OnFinished()
{
    const InCall call(*this);
    if (deadline)
        deadline->stop();
    if (!list || !reply)
        return;
    OnReadyRead();
    if (!list || !reply)
        return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool succeeded = Succeeded();
    if (status == 401 && !succeeded) {
        list->LoginRequired(this);
        return;
    }
    list->Finished(this);
    if (succeeded) {
        // An empty body is still a document: it is opened and closed like any other.
        (void)OnDownloadData(first_given ? LastData : FirstData | LastData, {});
        return;
    }
    if (first_given)
        (void)PluginDestroyStream(list->Host().PluginInstanceHandle(), &stream, NPRES_NETWORK_ERR);
    if (list && is_definition(request.url))
        list->DefinitionFailed(request.url);
}

bool CDownloadSink::OnDownloadData(int flags, const QByteArray& chunk)
{
    if (stream.url.empty())
        return true;
    if (flags & FirstData) {
        first_given = true;
        if (!OpenStream())
            return false;
    }
    if ((flags & (FirstData | IntermediateData)) && !chunk.isEmpty()) {
        PluginHandle* instance = list->Host().PluginInstanceHandle();
        if (stream.type != NP_ASFILE) {
            (void)PluginWriteReady(instance, &stream);
            const std::string_view piece(chunk.constData(), static_cast<std::size_t>(chunk.size()));
            (void)PluginWrite(instance, &stream, static_cast<long>(delivered), piece);
            if (!list)
                return false;
            delivered += static_cast<std::uint32_t>(chunk.size());
            text.append(piece);
        } else if (file && file->write(chunk) != chunk.size()) {
            file.reset(); // a file that cannot be written loses its data, not the download
        }
    }
    if (flags & LastData)
        CloseStream();
    return bool(list);
}

bool CDownloadSink::OpenStream()
{
    if (request.notification) {
        PluginUrlNotify(list->Host().PluginInstanceHandle(), stream.url, NPRES_DONE,
                        request.notification.get());
        if (!list)
            return false;
    }
    std::size_t at = 0;
    const char* mime = "image/bmp";
    if (path_extension(stream.url, &at) == ".kvdc") {
        std::string relations = stream.url;
        relations.replace(at, 5, ".rel");
        // The definition's companion, asked as the definition was: with its login.
        (void)list->StartDownload(relations, nullptr, request.login);
        mime = "application/KVDNComponent";
    }
    std::uint16_t type = NP_NORMAL;
    (void)PluginNewStream(list->Host().PluginInstanceHandle(), mime, &stream, false, &type);
    if (!list)
        return false;
    stream.type = type;
    if (stream.type == NP_ASFILE) {
        file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/ZLSXXXXXX"));
        if (!file->open())
            file.reset();
    }
    return true;
}

void CDownloadSink::CloseStream()
{
    if (stream.type == NP_ASFILE && file) {
        const QByteArray name = file->fileName().toLocal8Bit();
        file->close();
        PluginStreamAsFile(list->Host().PluginInstanceHandle(), &stream, name.constData());
        file.reset(); // removes the file
        if (!list)
            return;
    }
    if (is_definition(stream.url)) {
        list->Host().FlushRecords(stream.url);
        if (!list)
            return;
    }
    const auto answer = static_cast<std::uint16_t>(
        PluginDestroyStream(list->Host().PluginInstanceHandle(), &stream, NPRES_DONE) & 0xFFFF);
    if (!list)
        return;
    if (answer == static_cast<std::uint16_t>(PluginStreamServerActions)) {
        list->Host().OnServerActions(text);
    } else if (answer == static_cast<std::uint16_t>(PluginStreamToManager) &&
               request.notification && request.notification->manager) {
        (void)InvokeByName(request.notification->manager, "OnData", VT_EMPTY, nullptr,
                           {VARIANT::Bstr(text)});
    }
}
