/*
 * Answers HTTP requests from a fixture folder and journals each answer. accept() gathers a
 * connection's bytes until head and body are complete, then answer() picks the reply from the
 * route, the state left by earlier answers and the folder. The body leaves in timed pieces, and
 * the journal entry is written when it is out or the connection ends first. A connection carries
 * one request. Everything runs on the event loop, so data kept between callbacks is held in shared
 * pointers and the socket is checked before each write.
 */
#include "PortalServer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <memory>

// What is known of a connection's request so far, shared by the successive readyRead calls.
struct PortalServer::Request
{
    PortalJournalEntry entry;
    // Stays 0 without a Content-Length header, so such a request is answered as soon as its head
    // is complete.
    qsizetype content_length = 0;
};

namespace {

// Larger requests are not the portal's: the connection is dropped.
constexpr qsizetype max_request = 1 << 20;

// The route of a decoded path; a route's key may write the stand-in's own address as
// "%PORTAL%", as the atoms' type paths hold it before it is filled in.
QJsonObject route_of(const QString& routes_file, const QString& path, const QString& address)
{
    // No file, an unreadable one, broken JSON or an unknown path all give an empty object, whose
    // values then read as their defaults.
    if (routes_file.isEmpty())
        return {};
    QFile in(routes_file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject routes =
        QJsonDocument::fromJson(in.readAll()).object().value(QLatin1String("routes")).toObject();
    if (routes.contains(path))
        return routes.value(path).toObject();
    QString general = path;
    general.replace(address, QLatin1String("%PORTAL%"));
    return routes.value(general).toObject();
}

// The name of the atom whose type path the server URL `path` ("/kvnp$<version>/<type path>")
// asks for, from the item lines of the fixture folder's definitions ("_" read as a blank);
// empty when no definition has such an atom.
QString atom_named_by(const QString& folder, const QString& path, const QString& address)
{
    static const QRegularExpression server_url(QStringLiteral("^/kvnp\\$[0-9a-fA-F]+/(.+)$"));
    const QRegularExpressionMatch match = server_url.match(path);
    if (!match.hasMatch())
        return {};
    const QString type_path = match.captured(1);
    QDirIterator files(folder,
                       {QStringLiteral("*.kvdc"), QStringLiteral("*.kvd"), QStringLiteral("*.atom"),
                        QStringLiteral("*.atm")},
                       QDir::Files, QDirIterator::Subdirectories);
    static const QRegularExpression separators(QStringLiteral("[\\x00-\\x20]+"));
    while (files.hasNext()) {
        QFile in(files.next());
        if (!in.open(QIODevice::ReadOnly))
            continue;
        QString text = QString::fromUtf8(in.readAll());
        // The request carries the real address, so the placeholder must be filled in before the
        // type paths are compared.
        text.replace(QLatin1String("%PORTAL%"), address);
        for (QString line : text.split(QRegularExpression(QStringLiteral("[\r\n]+")))) {
            // 12 is the length of "#FolderItem=", whose rest is read as an item line; other lines
            // starting with "#" or "@" are skipped.
            if (line.startsWith(QLatin1String("#FolderItem=")))
                line = line.mid(12);
            else if (line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char('@')))
                continue;
            // Runs of blanks and control characters count as one separator. The second field is
            // the name and the fourth the type path: "a My_Atom b x/y" answers "/kvnp$30000/x/y"
            // with "My Atom".
            const QStringList fields = line.trimmed().split(separators, Qt::SkipEmptyParts);
            if (fields.size() > 3 && fields[3] == type_path)
                return QString(fields[1]).replace(QLatin1Char('_'), QLatin1Char(' '));
        }
    }
    return {};
}

// The small page the stand-in shows for an atom's server URL: the atom and the query.
QByteArray atom_page(const QString& name, const QByteArray& query)
{
    const QString escaped_name = name.toHtmlEscaped();
    const QString escaped_query = QString::fromUtf8(query).toHtmlEscaped();
    // Both texts go in through one arg() call, so a "%2" inside the name is not taken for the
    // second placeholder.
    return QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title>"
                          "</head>\n<body><h1>%1</h1>\n<p>Called with: <code>%2</code></p>"
                          "</body></html>\n")
        .arg(escaped_name, escaped_query.isEmpty() ? QStringLiteral("(no query)") : escaped_query)
        .toUtf8();
}

const char* reason_of(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        // Clients go by the number, so a status without a text of its own gets a neutral word.
        return "Status";
    }
}

// The body of a route's action block: the kind's markers around its items, each in the
// length-prefixed form (an empty item is "10") after the placeholder is filled in.
QByteArray block_body(const QJsonObject& block, quint16 port)
{
    const bool redirect =
        block.value(QLatin1String("kind")).toString() == QLatin1String("redirect");
    QByteArray body = redirect ? "<START_NSREDIRECT>" : "<START_NSNOTIFY>";
    for (const QJsonValue& value : block.value(QLatin1String("items")).toArray()) {
        QByteArray item = value.toString().toUtf8();
        item.replace("%PORTAL%", "127.0.0.1:" + QByteArray::number(port));
        // The prefix is the count of digits in the length, then the length in UTF-8 bytes: "ORD"
        // becomes "13ORD", and an item of 12 bytes starts with "212". The length is taken after
        // the placeholder is filled in, which changes it.
        const QByteArray length = QByteArray::number(item.size());
        body +=
            item.isEmpty() ? QByteArray("10") : QByteArray::number(length.size()) + length + item;
    }
    body += redirect ? "<END_NSREDIRECT>" : "<END_NSNOTIFY>";
    return body;
}

// The fixture file a decoded path names, or "" when it leaves the folder or names none.
QString fixture_file(const QString& folder, const QString& path)
{
    // Empty segments are dropped, so a leading or doubled slash does not matter and the joined
    // path stays relative to the folder. One ".." segment refuses the whole path, even where it
    // would lead back inside.
    const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& segment : segments)
        if (segment == QLatin1String(".."))
            return {};
    const QString file = QDir(folder).filePath(segments.join(QLatin1Char('/')));
    return QFileInfo(file).isFile() ? file : QString();
}

// Fills the entry from the request line and headers. False means a request line of fewer than
// three parts or a body length out of range, and the caller then drops the connection.
bool parse_head(const QByteArray& head, PortalJournalEntry& entry, qsizetype& content_length)
{
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> request_line = lines.value(0).trimmed().split(' ');
    if (request_line.size() < 3)
        return false;
    entry.method = request_line[0].toStdString();
    entry.target = request_line[1].toStdString();
    const QByteArray target = request_line[1];
    const qsizetype query = target.indexOf('?');
    QByteArray path = query < 0 ? target : target.left(query);
    if (path.startsWith("http://")) {
        const qsizetype slash = path.indexOf('/', 7);
        path = slash < 0 ? QByteArray("/") : path.mid(slash);
    }
    // Decoded after the query is cut off, so that an encoded "%3F" stays part of the path.
    entry.path = QUrl::fromPercentEncoding(path).toStdString();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        // A header repeated in the same spelling keeps its last value.
        entry.headers[name.toStdString()] = value.toStdString();
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            content_length = value.toLongLong();
    }
    // A length that is no number has been read as 0 and passes.
    return content_length >= 0 && content_length <= max_request;
}

} // namespace

PortalServer::PortalServer(QString fixtures, QString routes, std::string journal_file,
                           QObject* parent)
    : QObject(parent), server(new QTcpServer(this)), fixture_folder(std::move(fixtures)),
      routes_file(std::move(routes)), journal(std::move(journal_file))
{
    connect(server, &QTcpServer::newConnection, this, &PortalServer::accept);
}

bool PortalServer::listen(quint16 port)
{
    // Listens on the loopback address alone. Port 0 lets the system choose, and port() then tells
    // which it took.
    return server->listen(QHostAddress::LocalHost, port);
}

quint16 PortalServer::port() const
{
    return server->serverPort();
}

void PortalServer::accept()
{
    // One signal can stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket* socket = server->nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        auto received = std::make_shared<QByteArray>();
        auto request = std::make_shared<Request>();
        auto head_read = std::make_shared<bool>(false);
        connect(socket, &QTcpSocket::readyRead, this, [=, this] {
            *received += socket->readAll();
            // Bounds what a connection can pile up: the largest body plus 64 KiB for the head.
            // Connections aborted here or for a bad head leave no journal entry.
            if (received->size() > max_request + 65536) {
                socket->abort();
                return;
            }
            if (!*head_read) {
                const qsizetype end = received->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                if (!parse_head(received->left(end), request->entry, request->content_length)) {
                    socket->abort();
                    return;
                }
                *head_read = true;
                // Removes the head and the four bytes of the blank line, so that what remains is
                // the start of the body.
                received->remove(0, end + 4);
            }
            if (received->size() < request->content_length)
                return;
            request->entry.body = received->left(request->content_length).toStdString();
            request->entry.body_size = request->content_length;
            // Further bytes from the client must not start a second answer on this socket.
            disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
            answer(socket, *request);
        });
    }
}

// Chooses the reply in a fixed order: challenge, action block, fixture file, atom page, and "Not
// Found" last. It returns before the body is sent; the timers set up at its end do that.
void PortalServer::answer(QTcpSocket* socket, const Request& request)
{
    PortalJournalEntry entry = request.entry;
    const QString path = QString::fromStdString(entry.path);
    const QString address = QStringLiteral("127.0.0.1:") + QString::number(port());
    const QJsonObject route = route_of(routes_file, path, address);

    QString file_name = route.value(QLatin1String("file")).toString();
    if (file_name.isEmpty())
        file_name = state.value(path);
    const QString file = fixture_file(fixture_folder, file_name.isEmpty() ? path : file_name);

    const QJsonObject block = route.value(QLatin1String("block")).toObject();
    // The route's status wins. Without one, 404 is assumed when there is neither a file nor a
    // block, which the atom page below corrects.
    int status =
        route.value(QLatin1String("status")).toInt(file.isEmpty() && block.isEmpty() ? 404 : 200);
    QByteArray extra_headers;
    QByteArray body;
    bool page = false;
    const QString realm = route.value(QLatin1String("challenge")).toString();
    const QByteArray expected =
        "Basic " + (route.value(QLatin1String("user")).toString() + QLatin1Char(':') +
                    route.value(QLatin1String("password")).toString())
                       .toUtf8()
                       .toBase64();
    const bool challenged =
        !realm.isEmpty() && QByteArray::fromStdString(entry.header("Authorization")) != expected;
    // The header must equal the expected text exactly, the word "Basic" included; a request
    // without the header gives an empty text and is challenged.
    if (challenged) {
        status = 401;
        extra_headers = "WWW-Authenticate: Basic realm=\"" + realm.toUtf8() + "\"\r\n";
        body = "Unauthorized";
    } else if (!block.isEmpty()) {
        body = block_body(block, port());
    } else if (file.isEmpty()) {
        const QString atom = atom_named_by(fixture_folder, path, address);
        if (atom.isEmpty()) {
            body = "Not Found";
        } else {
            const QByteArray target = QByteArray::fromStdString(entry.target);
            const qsizetype mark = target.indexOf('?');
            body = atom_page(atom, mark < 0 ? QByteArray() : target.mid(mark + 1));
            // Worked out again because the missing file had set the default to 404; a status in
            // the route still comes first.
            status = route.value(QLatin1String("status")).toInt(200);
            page = true;
        }
    } else {
        QFile in(file);
        if (in.open(QIODevice::ReadOnly))
            body = in.readAll();
        // Image bytes must stay as they are, so the placeholder is filled in elsewhere only.
        if (!file.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive))
            body.replace("%PORTAL%", "127.0.0.1:" + QByteArray::number(port()));
        // Reached only when a fixture file is the answer, so a request turned away with 401 leaves
        // the state as it was.
        const QJsonObject next = route.value(QLatin1String("then")).toObject();
        for (auto it = next.begin(); it != next.end(); ++it)
            state.insert(it.key(), it.value().toString());
    }
    entry.status = status;

    QByteArray content_type = route.value(QLatin1String("content_type")).toString().toUtf8();
    if (content_type.isEmpty())
        content_type = file.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive) ? "image/bmp"
                       : (page || file.endsWith(QLatin1String(".htm")) ||
                          file.endsWith(QLatin1String(".html")))
                           ? "text/html"
                           : "application/octet-stream";
    // Announces the full body size even when the route cuts the body off, so that the client can
    // notice the missing rest.
    const QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason_of(status) +
                            "\r\nContent-Type: " + content_type +
                            "\r\nContent-Length: " + QByteArray::number(body.size()) +
                            "\r\nConnection: close\r\n" + extra_headers + "\r\n";
    socket->write(head);
    // Sends the head ahead of the body, whose first piece waits for a timer.
    socket->flush();

    const qsizetype write_size = route.value(QLatin1String("write_size")).toInt(0);
    const int delay = route.value(QLatin1String("delay_ms")).toInt(0);
    // Without a write size the body goes out in one piece; the minimum of 1 keeps the step
    // positive for an empty body.
    const qsizetype step = write_size > 0 ? write_size : qMax<qsizetype>(body.size(), 1);
    // A body cut off after this many bytes: the connection closes with the rest unsent.
    const qsizetype cut_after = route.value(QLatin1String("cut_after")).toInt(0);

    // The body goes out write by write on timers, so that the client sees each one on its own
    // and a delayed body can be cut off by the client.
    struct Progress
    {
        PortalJournalEntry entry;
        QByteArray body;
        qsizetype sent = 0;
        bool logged = false;
    };
    // Both the entry and the body are moved away here, so the code after this must use the copies
    // in progress.
    auto progress = std::make_shared<Progress>(Progress{std::move(entry), std::move(body)});
    // Turns null when the socket is deleted, which can happen between two timers.
    QPointer<QTcpSocket> guarded(socket);
    // Both the disconnected signal and the writer can end an answer; the flag lets the first one
    // write the journal entry and the other do nothing.
    auto finish = [this, progress](bool complete) {
        if (progress->logged)
            return;
        progress->logged = true;
        progress->entry.complete = complete;
        journal.append(progress->entry);
    };
    // Covers a client that leaves between two writes. Whether the answer was complete is judged by
    // the bytes handed to the socket.
    connect(socket, &QTcpSocket::disconnected, this,
            [progress, finish] { finish(progress->sent >= progress->body.size()); });
    // The timers run copies of it; it holds itself, so it is emptied when the body ends.
    auto write_next = std::make_shared<std::function<void()>>();
    *write_next = [guarded, progress, step, delay, cut_after, finish, write_next] {
        if (!guarded || guarded->state() != QAbstractSocket::ConnectedState) {
            finish(false);
            *write_next = nullptr;
            return;
        }
        // Checked before the cut, so a cut at or beyond the body's size still counts as complete.
        if (progress->sent >= progress->body.size()) {
            finish(true);
            guarded->disconnectFromHost();
            *write_next = nullptr;
            return;
        }
        if (cut_after > 0 && progress->sent >= cut_after) {
            // Logged before the connection closes, since closing can raise the disconnected
            // signal.
            finish(false);
            guarded->disconnectFromHost();
            *write_next = nullptr;
            return;
        }
        // The last piece is shortened to end at the cut: with pieces of 7 and a cut at 40, five
        // full pieces make 35 and the sixth has 5 bytes.
        const QByteArray chunk = progress->body.mid(
            progress->sent, cut_after > 0 ? qMin(step, cut_after - progress->sent) : step);
        guarded->write(chunk);
        guarded->flush();
        progress->sent += chunk.size();
        progress->entry.writes.push_back(chunk.size());
        // After the last piece nothing is left to wait for. Between pieces at least 1 ms passes,
        // so the event loop runs and can notice a client that has gone.
        QTimer::singleShot(progress->sent >= progress->body.size() ? 0 : qMax(delay, 1),
                           guarded.data(), *write_next);
    };
    // The route's delay applies before the first piece too. The socket is the timer's context, so
    // the timer does not fire once the socket is deleted.
    QTimer::singleShot(delay, socket, *write_next);
}
