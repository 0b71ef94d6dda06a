#pragma once

#include "DownloadList.h"

#include <sitewalker/core/PluginCore.h>

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <string>

class QNetworkReply;
class QTemporaryFile;
class QTimer;

// What a download request is: kept whole so that a retry after a login sends the same request
// (target, body and the requester's record) again.
struct DownloadRequest
{
    std::string url;         // as the requester gave it; what the data is routed by
    std::string request_url; // as requested, after a long URL was split
    std::string post_data;   // the body of a split URL, without its terminating zero
    bool get = true;         // a plain GET, else a POST of post_data and a zero byte
    std::unique_ptr<UrlNotification> notification; // the requester's record, or null
    RequestLogin login; // what the request carries to its server; no name: no login
};

// One download: it owns its network reply, its stream record and, for a stream delivered as a
// file, its temporary file. It hands the data to the plug-in core as it arrives (first,
// intermediate and last data) and tells its list when it ends. Its list owns it and deletes it
// later, never inside one of its calls: whatever the data reaches may destroy the control, and
// with it the list, and the download then stops where it stands. What the data reaches may also
// wait for another process and serve events meanwhile, the download's own deadline and deferred
// deletions among them: a deletion that comes while one of the download's calls is on the stack
// waits until the outermost has returned.
class CDownloadSink : public QObject
{
public:
    // Data notification flags.
    static constexpr int FirstData = 1;
    static constexpr int IntermediateData = 2;
    static constexpr int LastData = 4;

    CDownloadSink(DownloadList& list, DownloadRequest request);
    ~CDownloadSink() override; // aborts a running reply without a word to anyone

    // Sends the request through the list's network access.
    void Start();
    // Ends the reply and forgets the list: nothing of this download reaches anyone any more.
    void Abort();

    const DownloadRequest& Request() const { return request; }
    // The request, for sending it again; the download keeps an empty one.
    DownloadRequest TakeRequest();

protected:
    bool event(QEvent* event) override;

private:
    // Counts the download's calls on the stack while it lives.
    class InCall
    {
    public:
        explicit InCall(CDownloadSink& sink);
        ~InCall();
        InCall(const InCall&) = delete;
        InCall& operator=(const InCall&) = delete;

    private:
        CDownloadSink& sink;
    };

    void OnReadyRead();
    void OnFinished();
    bool Succeeded() const;
    // The control's data router for one notification: opens the plug-in stream with the first
    // data, hands the chunks on, and closes the stream with the last.
    // False when the list went meanwhile.
    bool OnDownloadData(int flags, const QByteArray& chunk);
    // Ends the reply as a failure (too large, too slow): it finishes with an error.
    void Fail(const char* why);
    bool OpenStream();
    void CloseStream();

    QPointer<DownloadList> list; // not owned; null once the download was aborted or the list died
    DownloadRequest request;
    DownloadStream stream;
    QPointer<QNetworkReply> reply; // a child of the network access, ended with the download
    std::unique_ptr<QTemporaryFile> file;
    std::uint32_t delivered = 0;
    qint64 received = 0; // the body's bytes so far
    bool failed = false;
    QTimer* deadline = nullptr; // a child: ends with the download
    std::string text;
    bool first_given = false;
    int calls_on_stack = 0;
    bool deletion_deferred = false; // asked for while a call was on the stack
};
