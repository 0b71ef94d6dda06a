#include "DownloadList.h"

#include "CDownloadSink.h"
#include "DownloadHost.h"

#include <platform/AsciiText.h>
#include <sitewalker/core/PluginCore.h>
#include <sitewalker/core/UrlHelpers.h>
#include <sitewalker/core/WebMultiToolbar.h>
#include <sitewalker/ui/CLoginDialog.h>

#include <platform/Prompt.h>

#include <QNetworkAccessManager>
#include <QUrl>


#include <algorithm>

namespace {

bool is_web_url(const std::string& url)
{
    return ascii_starts_with_ignoring_case(url, "http://") ||
           ascii_starts_with_ignoring_case(url, "https://");
}

// What the login dialog names: the URL up to its path, scheme and port included.
std::string host_of(const std::string& url)
{
    const std::size_t scheme = url.find("://");
    if (scheme == std::string::npos)
        return {};
    const std::size_t path = url.find('/', scheme + 3);
    return path == std::string::npos ? std::string() : url.substr(0, path);
}

} // namespace

namespace {

int time_limit = 30000;

} // namespace

int DownloadList::TimeLimit()
{
    return time_limit;
}

void DownloadList::SetTimeLimit(int milliseconds)
{
    time_limit = milliseconds;
}

DownloadList::DownloadList(DownloadHost& download_host)
    : host(download_host), network(new QNetworkAccessManager(this))
{
    // Redirects are followed within the origin only (see CDownloadSink::Start).
    network->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

DownloadList::~DownloadList()
{
    AbortAll();
}

void DownloadList::AbortAll()
{
    std::vector<std::unique_ptr<CDownloadSink>> ending;
    ending.swap(running);
    // Deleted later: the list may die inside a call of one of its downloads.
    for (auto& sink : ending) {
        sink->Abort();
        sink.release()->deleteLater();
    }
}

HRESULT DownloadList::StartDownload(const std::string& url,
                                    std::unique_ptr<UrlNotification> notification,
                                    RequestLogin login)
{
    if (!is_web_url(url))
        return INET_E_UNKNOWN_PROTOCOL;
    DownloadRequest request;
    request.url = url;
    request.notification = std::move(notification);
    request.login = std::move(login);
    // A login goes in a header to its own origin, never in the URL.
    std::string address = url;
    SetUrlCredentials(address, "", "");
    if (address.size() >= MaxGetUrl) {
        const std::size_t query = address.find('?');
        if (query != std::string::npos && query < MaxGetUrl) {
            request.post_data = address.substr(query + 1);
            address.resize(query);
        } else {
            request.post_data = address.substr(MaxGetUrl - 3);
            address = address.substr(0, MaxGetUrl - 3) + "???";
        }
        request.get = false;
    }
    request.request_url = std::move(address);
    return Start(std::move(request));
}

HRESULT DownloadList::Start(DownloadRequest request)
{
    running.push_back(std::make_unique<CDownloadSink>(*this, std::move(request)));
    running.back()->Start();
    return S_OK;
}

void DownloadList::Finished(CDownloadSink* sink)
{
    const auto it = std::find_if(running.begin(), running.end(),
                                 [&](const auto& owned) { return owned.get() == sink; });
    if (it == running.end())
        return;
    // The download is still on the stack of its own notification.
    it->release()->deleteLater();
    running.erase(it);
}

void DownloadList::LoginRequired(CDownloadSink* sink)
{
    DownloadRequest retry = sink->TakeRequest();
    Finished(sink);
    std::string url = retry.url;
    SetUrlCredentials(url, "", "");

    // The dialog runs a modal loop: the control, and with it this list, may be destroyed in it.
    const QPointer<DownloadList> alive(this);
    std::string name, password;
    for (;;) {
        auto* dialog = new CLoginDialog(host.DialogParent());
        const QPointer<CLoginDialog> shown(dialog);
        dialog->m_strHost = host_of(url);
        const int answer = dialog->DoModal();
        const bool answered = shown && answer == IDOK;
        if (shown) {
            name = dialog->m_strUserName;
            password = dialog->m_strPassword;
            delete dialog;
        }
        if (!alive)
            return;
        if (!answered) {
            name.clear();
            break;
        }
        if (!name.empty())
            break;
    }
    // Found again: a toolbar may have gone while the user was asked.
    WebToolBar* toolbar = FindToolbar(url);
    if (name.empty()) {
        if (toolbar)
            host.ToolbarLoadFailed(toolbar, LoginCancelledText);
        return;
    }
    // The login answers this request; the toolbar whose definition it is keeps it for its own
    // requests. Another toolbar on the same server goes on with its own.
    retry.login = RequestLogin{name, password, retry.request_url};
    if (toolbar)
        host.SetToolbarCredentials(toolbar, name, password);
    (void)Start(std::move(retry));
}

void DownloadList::DefinitionFailed(const std::string& url)
{
    std::string address = url;
    SetUrlCredentials(address, "", "");
    PluginHandle* instance = host.PluginInstanceHandle();
    if (instance && instance->record && instance->record->toolbars)
        instance->record->toolbars->DefinitionFailed(address);
}

WebToolBar* DownloadList::FindToolbar(const std::string& url) const
{
    PluginHandle* instance = host.PluginInstanceHandle();
    if (!instance || !instance->record || !instance->record->toolbars)
        return nullptr;
    std::vector<WebToolBar*> found;
    instance->record->toolbars->CollectToolbars(url, found);
    return found.empty() ? nullptr : found.front();
}

bool DownloadList::OriginOf(const std::string& url, Origin& origin)
{
    const QUrl parsed = QUrl::fromEncoded(QByteArray::fromStdString(url));
    const QString scheme = parsed.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    origin = Origin{scheme.toStdString(), parsed.host().toLower().toStdString(),
                    parsed.port(scheme == QLatin1String("https") ? 443 : 80)};
    return true;
}

std::string DownloadList::AuthorizationFor(const std::string& url, const RequestLogin& login)
{
    Origin origin, login_origin;
    if (login.name.empty() || !OriginOf(url, origin) || !OriginOf(login.server_url, login_origin) ||
        origin != login_origin)
        return {};
    const QByteArray pair = QByteArray::fromStdString(login.name + ':' + login.password);
    return "Basic " + pair.toBase64().toStdString();
}
