#pragma once

#include <functional>

class QByteArray;
class QString;
class QUrl;

// Fetches web pages for the text browser over Qt's network access. It lives in the network
// module (liblindralnetwork.so, entry point lindral_make_page_fetcher), loaded when the first
// web page is fetched, so that the program starts without Qt's network library.
class PageFetcher
{
public:
    virtual ~PageFetcher() = default;
    // Fetches `url`, first stopping the fetch under way; `done` gets the page's bytes and, when
    // the fetch failed, the reason (else empty). A stopped fetch calls nothing.
    virtual void get(const QUrl& url,
                     std::function<void(const QByteArray& body, const QString& error)> done) = 0;
    virtual void stop() = 0;
};
