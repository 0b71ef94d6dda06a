#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QMap>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

// A tiny HTTP/1.0 server on 127.0.0.1 (a free port) for tests that load web pages: each GET of a
// path it was given answers that page, any other path 404. Runs on the test's event loop.
class LoopbackHttpServer : public QTcpServer
{
public:
    LoopbackHttpServer() { listen(QHostAddress::LocalHost, 0); }

    // Serves `body` as HTML at `path` ("/page.html").
    void add_page(const QString& path, const QByteArray& body) { pages[path] = body; }
    // The page's full address.
    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
    }
    int requests = 0;

protected:
    void incomingConnection(qintptr handle) override
    {
        auto* socket = new QTcpSocket(this);
        socket->setSocketDescriptor(handle);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            received[socket] += socket->readAll();
            const QByteArray& request = received[socket];
            if (!request.contains("\r\n\r\n"))
                return;
            ++requests;
            const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
            const QString path = words.size() > 1 ? QString::fromUtf8(words[1]) : QString();
            const bool found = pages.contains(path);
            const QByteArray body = found ? pages[path] : QByteArray("<html>Not found</html>");
            socket->write(QByteArray(found ? "HTTP/1.0 200 OK\r\n" : "HTTP/1.0 404 Not Found\r\n") +
                          "Content-Type: text/html; charset=utf-8\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            received.remove(socket);
            socket->disconnectFromHost();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    QMap<QString, QByteArray> pages;
    QMap<QTcpSocket*, QByteArray> received;
};
