// The desktop's list of recently used files, as the freedesktop desktop-bookmark format gives it:
// an <xbel> document of <bookmark href="file:///..."> elements whose <info><metadata
// owner="http://freedesktop.org"> holds the file's MIME type and the applications that used it.
// GLib and KDE programs write the same file, so everything this program does not set is kept as
// it was read, and a file that does not parse is never replaced.
#include <platform/Shell.h>

#include <platform/Folders.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QMimeDatabase>
#include <QSaveFile>
#include <QString>

#include <cstdio>

namespace {

const QString bookmark_namespace =
    QStringLiteral("http://www.freedesktop.org/standards/desktop-bookmarks");
const QString mime_namespace =
    QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info");
const QString metadata_owner = QStringLiteral("http://freedesktop.org");

// The file URI of an absolute path: every byte but the unreserved ones and "/" percent-encoded,
// so that blanks, non-ASCII letters in UTF-8 and bytes that are no UTF-8 all survive.
QString file_uri(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
                           c == '/';
        if (plain) {
            uri += char(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return QString::fromLatin1(uri.c_str());
}

// The local path a file URI names (its percent-encoding undone); empty for any other URI.
QByteArray path_of(const QString& href)
{
    QString rest = href;
    if (!rest.startsWith(QLatin1String("file://")))
        return {};
    rest.remove(0, 7);
    if (rest.startsWith(QLatin1String("localhost/")))
        rest.remove(0, 9);
    if (!rest.startsWith(QLatin1Char('/')))
        return {};
    return QByteArray::fromPercentEncoding(rest.toUtf8());
}

// The prefix the document declares for a namespace on its root, declaring `wanted` when it
// declares none.
QString prefix_of(QDomElement& root, const QString& uri, const QString& wanted)
{
    const QDomNamedNodeMap attributes = root.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomAttr attribute = attributes.item(i).toAttr();
        if (attribute.name().startsWith(QLatin1String("xmlns:")) && attribute.value() == uri)
            return attribute.name().mid(6);
    }
    root.setAttribute(QStringLiteral("xmlns:") + wanted, uri);
    return wanted;
}

QDomElement child_or_new(QDomDocument& document, QDomElement parent, const QString& tag)
{
    QDomElement found = parent.firstChildElement(tag);
    if (found.isNull()) {
        found = document.createElement(tag);
        parent.appendChild(found);
    }
    return found;
}

// A text as one word of a shell command line, as the format's "exec" attribute holds it.
QString shell_quoted(QString text)
{
    text.replace(QLatin1String("'"), QLatin1String("'\\''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

QString this_program_command()
{
    QString program = QCoreApplication::applicationFilePath();
    if (program.contains(QLatin1Char(' ')) || program.contains(QLatin1Char('\'')))
        program = shell_quoted(program);
    return shell_quoted(program + QLatin1String(" %u"));
}

QString this_program_name()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("lindral") : name;
}

// The bookmark of `path` in the list, made when missing.
QDomElement bookmark_of(QDomDocument& document, const std::string& path, const QString& now)
{
    QDomElement root = document.documentElement();
    const QByteArray wanted(path.data(), qsizetype(path.size()));
    for (QDomElement e = root.firstChildElement(QStringLiteral("bookmark")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("bookmark"))) {
        if (path_of(e.attribute(QStringLiteral("href"))) == wanted)
            return e;
    }
    QDomElement bookmark = document.createElement(QStringLiteral("bookmark"));
    bookmark.setAttribute(QStringLiteral("href"), file_uri(path));
    bookmark.setAttribute(QStringLiteral("added"), now);
    root.appendChild(bookmark);
    return bookmark;
}

// The freedesktop metadata of a bookmark, made when missing.
QDomElement metadata_of(QDomDocument& document, QDomElement bookmark)
{
    QDomElement info = child_or_new(document, bookmark, QStringLiteral("info"));
    for (QDomElement e = info.firstChildElement(QStringLiteral("metadata")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("metadata"))) {
        if (e.attribute(QStringLiteral("owner")) == metadata_owner)
            return e;
    }
    QDomElement metadata = document.createElement(QStringLiteral("metadata"));
    metadata.setAttribute(QStringLiteral("owner"), metadata_owner);
    info.appendChild(metadata);
    return metadata;
}

void record_use(QDomDocument& document, const std::string& path)
{
    QDomElement root = document.documentElement();
    const QString bookmark_prefix = prefix_of(root, bookmark_namespace, QStringLiteral("bookmark"));
    const QString mime_prefix = prefix_of(root, mime_namespace, QStringLiteral("mime"));
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);

    QDomElement bookmark = bookmark_of(document, path, now);
    bookmark.setAttribute(QStringLiteral("modified"), now);
    bookmark.setAttribute(QStringLiteral("visited"), now);
    QDomElement metadata = metadata_of(document, bookmark);

    const QString mime_tag = mime_prefix + QStringLiteral(":mime-type");
    QDomElement mime = child_or_new(document, metadata, mime_tag);
    if (mime.attribute(QStringLiteral("type")).isEmpty())
        mime.setAttribute(QStringLiteral("type"),
                          QMimeDatabase().mimeTypeForFile(QString::fromUtf8(path.c_str())).name());

    const QString application_tag = bookmark_prefix + QStringLiteral(":application");
    QDomElement applications =
        child_or_new(document, metadata, bookmark_prefix + QStringLiteral(":applications"));
    const QString name = this_program_name();
    QDomElement application;
    for (QDomElement e = applications.firstChildElement(application_tag); !e.isNull();
         e = e.nextSiblingElement(application_tag)) {
        if (e.attribute(QStringLiteral("name")) == name)
            application = e;
    }
    int count = 0;
    if (application.isNull()) {
        application = document.createElement(application_tag);
        application.setAttribute(QStringLiteral("name"), name);
        applications.appendChild(application);
    } else {
        count = application.attribute(QStringLiteral("count")).toInt();
    }
    application.setAttribute(QStringLiteral("exec"), this_program_command());
    application.setAttribute(QStringLiteral("modified"), now);
    application.setAttribute(QStringLiteral("count"), QString::number(count > 0 ? count + 1 : 1));
}

QDomDocument empty_list()
{
    QDomDocument document;
    document.appendChild(document.createProcessingInstruction(
        QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement root = document.createElement(QStringLiteral("xbel"));
    root.setAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    root.setAttribute(QStringLiteral("xmlns:bookmark"), bookmark_namespace);
    root.setAttribute(QStringLiteral("xmlns:mime"), mime_namespace);
    document.appendChild(root);
    return document;
}

} // namespace

bool ShellAddToRecentDocuments(const std::string& path)
{
    const std::string list = Folders::recent_documents_file();
    if (path.empty() || path.front() != '/' || list.empty())
        return false;
    const QString list_path = QString::fromUtf8(list.c_str());
    QDomDocument document = empty_list();
    QFile existing(list_path);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "lindral: %s cannot be read; the recent file is not recorded\n",
                         list.c_str());
            return false;
        }
        const QByteArray text = existing.readAll();
        existing.close();
        // An empty file holds no one's bookmarks: it is started over.
        if (!text.trimmed().isEmpty()) {
            QDomDocument read;
            QString error;
            int line = 0;
            int column = 0;
            if (!read.setContent(text, false, &error, &line, &column) ||
                read.documentElement().tagName() != QLatin1String("xbel")) {
                std::fprintf(stderr,
                             "lindral: %s is no list of recent files (line %d, column %d: %s); "
                             "it is left as it is\n",
                             list.c_str(), line, column,
                             error.isEmpty() ? "no <xbel>" : error.toUtf8().constData());
                return false;
            }
            document = read;
        }
    }
    record_use(document, path);
    const std::string folder = list.substr(0, list.find_last_of('/'));
    if (!Folders::create_folders(folder))
        return false;
    QSaveFile file(list_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(document.toByteArray(2));
    return file.commit();
}
