#pragma once

#include <com/HResult.h>
#include <sitewalker/core/ToolbarListHost.h>

#include <QObject>
#include <QPointer>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

class CDownloadSink;
class DownloadHost;
class QNetworkAccessManager;
class WebToolBar;
struct DownloadRequest;
struct UrlNotification;

// The running downloads of one control, over one network access manager on the UI thread.
//
// Only http and https are requested. A URL of 1792 characters or more goes as a POST: the part
// behind its first "?" (when that stands below 1792) or else everything from character 1789 on
// (the URL then ends in "???") is the body, followed by a zero byte, as a form. When a server
// asks for a login (401) the user is asked over the control, and the request that was refused is
// sent again whole with that login. A login goes with the request that carries it (a toolbar's
// requests carry that toolbar's login, never another toolbar's) and only to the origin
// (scheme, host and port) it is for, as Authorization: Basic. It never goes into a URL, and the
// network layer caches none. Destroying the list aborts every running download;
// no data or callback of them reaches the control afterwards. A download is bounded in size and
// time (below); one that is aborted, or whose server closed it before its announced length,
// fails: its data never counts as a document.
class DownloadList : public QObject
{
public:
    // The limit of a GET URL.
    static constexpr std::size_t MaxGetUrl = 1792;
    // The most a download may bring: a definition, a server reply or a page 4 MiB, an atom's
    // image 1 MiB. A download that brings more is aborted and fails.
    static constexpr qint64 MaxDocumentBytes = 4 * 1024 * 1024;
    static constexpr qint64 MaxImageBytes = 1024 * 1024;
    // How long a download may take from its request to its last byte, in milliseconds; one
    // that takes longer (a server that hangs or trickles) is aborted and fails. Process-wide;
    // 30 s unless changed (tests shorten it).
    static int TimeLimit();
    static void SetTimeLimit(int milliseconds);
    // What a toolbar shows when the user cancels the login.
    static constexpr const char* LoginCancelledText =
        "Access request to the server was canceled by the user.\nIn order to re-connect to the "
        "server, please refresh the toolbar.";

    explicit DownloadList(DownloadHost& host); // not owned; outlives the list
    ~DownloadList() override;

    // Starts the download of `url` for the requester's record (taken over; may be null).
    // INET_E_UNKNOWN_PROTOCOL for a scheme other than http or https: nothing is requested.
    [[nodiscard]] HRESULT StartDownload(const std::string& url,
                                        std::unique_ptr<UrlNotification> notification = {},
                                        RequestLogin login = {});
    // Aborts every running download.
    void AbortAll();
    std::size_t RunningCount() const { return running.size(); }

    DownloadHost& Host() const { return host; }
    QNetworkAccessManager& Network() const { return *network; }
    // "Basic ..." of the login for a request to `url`, or "" when the login has no name or is
    // for another origin than the URL's.
    static std::string AuthorizationFor(const std::string& url, const RequestLogin& login);

    // Called by a download that has ended: it leaves the list (deleted later).
    void Finished(CDownloadSink* sink);
    // Called by a download the server refused for want of a login: asks the user and sends the
    // request again; a cancelled login makes the toolbars waiting for it fail to load.
    void LoginRequired(CDownloadSink* sink);
    // Called by a definition download that failed before any data came: the toolbars waiting
    // for it say so.
    void DefinitionFailed(const std::string& url);

private:
    using Origin = std::tuple<std::string, std::string, int>;
    static bool OriginOf(const std::string& url, Origin& origin);
    HRESULT Start(DownloadRequest request);
    WebToolBar* FindToolbar(const std::string& url) const;

    DownloadHost& host;
    QNetworkAccessManager* network; // a child of the list
    std::vector<std::unique_ptr<CDownloadSink>> running;
};

// The scheme names no protocol that the control requests.
inline constexpr HRESULT INET_E_UNKNOWN_PROTOCOL = com_detail::code(0x800C000D);
