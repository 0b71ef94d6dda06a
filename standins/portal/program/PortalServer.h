#pragma once

#include <standins/PortalJournal.h>

#include <QHash>
#include <QObject>
#include <QString>

class QTcpServer;
class QTcpSocket;

// The stand-in's server: answers each connection's one request from the fixture folder as its
// route says (see <standins/PortalStandin.h>), then closes the connection.
class PortalServer : public QObject
{
public:
    PortalServer(QString fixtures, QString routes, std::string journal, QObject* parent = nullptr);

    // Listens on 127.0.0.1; port 0 takes a free one. False when it cannot.
    bool listen(quint16 port);
    quint16 port() const;

private:
    struct Request;
    void accept();
    void answer(QTcpSocket* socket, const Request& request);

    QTcpServer* server;
    QString fixture_folder;
    QString routes_file;
    PortalJournal journal;
    QHash<QString, QString> state; // decoded path -> fixture file, set by "then"
};
