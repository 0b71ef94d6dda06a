// The desktop's list of recently used files, as the freedesktop desktop-bookmark format gives it:
// an <xbel> document of <bookmark href="file:///..."> elements whose <info><metadata
// owner="http://freedesktop.org"> holds the file's MIME type and the applications that used it.
// GLib and KDE programs write the same file, so everything this program does not set is kept as
// it was read, and a file that does not parse is never replaced.
// The file is read into a small tree of its own (Qt's stream reader and writer are part of Qt
// Core, so no XML library comes into the program for this list). Names are kept as written,
// prefixes included, and namespace declarations stay attributes of their elements. The layout
// is kept as read (the blanks between elements are text of the tree), and what this program
// adds is laid out as GLib lays out its own, so the file comes back no larger than it went in
// but for the new record. A list larger or deeper than any desktop writes is left as it is.
#include <platform/Shell.h>

#include <platform/Folders.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QMimeDatabase>
#include <QSaveFile>
#include <QString>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cstdio>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

const QString bookmark_namespace =
    QStringLiteral("http://www.freedesktop.org/standards/desktop-bookmarks");
const QString mime_namespace =
    QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info");
const QString metadata_owner = QStringLiteral("http://freedesktop.org");

// The lists read: GLib's own nests six deep and holds some thousand bookmarks at most.
constexpr qint64 max_list_bytes = 32 << 20;
constexpr std::size_t max_list_depth = 256;

// One node of the list's document: an element (its name as written, its attributes in their
// order, its children) or a piece of text, a comment, a processing instruction, a document type
// or an entity reference kept as it was read.
struct Node
{
    enum class Kind { Element, Text, CData, Comment, Instruction, DocumentType, Entity };
    Kind kind = Kind::Element;
    QString name; // element name, instruction target, entity name
    QString text; // text, comment, instruction data, document type declaration
    QList<std::pair<QString, QString>> attributes;
    std::vector<Node> children;

    QString attribute(const QString& key) const
    {
        for (const auto& [name, value] : attributes)
            if (name == key)
                return value;
        return {};
    }
    void set_attribute(const QString& key, const QString& value)
    {
        for (auto& attribute : attributes) {
            if (attribute.first == key) {
                attribute.second = value;
                return;
            }
        }
        attributes.append({key, value});
    }
    bool is_blank_text() const
    {
        return kind == Kind::Text && text.trimmed().isEmpty();
    }
    // A new last child element named `tag`, `depth` levels below the root: on a line of its own,
    // indented two blanks a level, before the blanks that close this element. The references to
    // this element's children taken before are no longer valid.
    Node& append(const QString& tag, int depth)
    {
        Node element;
        element.name = tag;
        Node indent;
        indent.kind = Kind::Text;
        indent.text = QLatin1Char('\n') + QString(2 * depth, QLatin1Char(' '));
        const bool closed = !children.empty() && children.back().is_blank_text();
        std::size_t at = closed ? children.size() - 1 : children.size();
        children.insert(children.begin() + std::ptrdiff_t(at), std::move(indent));
        children.insert(children.begin() + std::ptrdiff_t(++at), std::move(element));
        if (!closed) {
            Node closing;
            closing.kind = Kind::Text;
            closing.text = QLatin1Char('\n') + QString(2 * (depth - 1), QLatin1Char(' '));
            children.push_back(std::move(closing));
        }
        return children[at];
    }
    // The first child element named `tag`, made (see append) when missing.
    Node& child_or_new(const QString& tag, int depth)
    {
        for (Node& child : children)
            if (child.kind == Kind::Element && child.name == tag)
                return child;
        return append(tag, depth);
    }
};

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
QString prefix_of(Node& root, const QString& uri, const QString& wanted)
{
    for (const auto& [name, value] : root.attributes)
        if (name.startsWith(QLatin1String("xmlns:")) && value == uri)
            return name.mid(6);
    root.set_attribute(QStringLiteral("xmlns:") + wanted, uri);
    return wanted;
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
Node& bookmark_of(Node& root, const std::string& path, const QString& now)
{
    const QByteArray wanted(path.data(), qsizetype(path.size()));
    for (Node& e : root.children) {
        if (e.kind == Node::Kind::Element && e.name == QLatin1String("bookmark") &&
            path_of(e.attribute(QStringLiteral("href"))) == wanted)
            return e;
    }
    Node& bookmark = root.append(QStringLiteral("bookmark"), 1);
    bookmark.set_attribute(QStringLiteral("href"), file_uri(path));
    bookmark.set_attribute(QStringLiteral("added"), now);
    return bookmark;
}

// The freedesktop metadata of a bookmark, made when missing.
Node& metadata_of(Node& bookmark)
{
    Node& info = bookmark.child_or_new(QStringLiteral("info"), 2);
    for (Node& e : info.children) {
        if (e.kind == Node::Kind::Element && e.name == QLatin1String("metadata") &&
            e.attribute(QStringLiteral("owner")) == metadata_owner)
            return e;
    }
    Node& metadata = info.append(QStringLiteral("metadata"), 3);
    metadata.set_attribute(QStringLiteral("owner"), metadata_owner);
    return metadata;
}

void record_use(Node& root, const std::string& path)
{
    const QString bookmark_prefix = prefix_of(root, bookmark_namespace, QStringLiteral("bookmark"));
    const QString mime_prefix = prefix_of(root, mime_namespace, QStringLiteral("mime"));
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);

    Node& bookmark = bookmark_of(root, path, now);
    bookmark.set_attribute(QStringLiteral("modified"), now);
    bookmark.set_attribute(QStringLiteral("visited"), now);
    Node& metadata = metadata_of(bookmark);

    Node& mime = metadata.child_or_new(mime_prefix + QStringLiteral(":mime-type"), 4);
    if (mime.attribute(QStringLiteral("type")).isEmpty())
        mime.set_attribute(QStringLiteral("type"),
                           QMimeDatabase().mimeTypeForFile(QString::fromUtf8(path.c_str())).name());

    const QString application_tag = bookmark_prefix + QStringLiteral(":application");
    // Made after the MIME type's element: `mime` is not used past this point.
    Node& applications =
        metadata.child_or_new(bookmark_prefix + QStringLiteral(":applications"), 4);
    const QString name = this_program_name();
    Node* application = nullptr;
    for (Node& e : applications.children) {
        if (e.kind == Node::Kind::Element && e.name == application_tag &&
            e.attribute(QStringLiteral("name")) == name)
            application = &e;
    }
    int count = 0;
    if (!application) {
        application = &applications.append(application_tag, 5);
        application->set_attribute(QStringLiteral("name"), name);
    } else {
        count = application->attribute(QStringLiteral("count")).toInt();
    }
    application->set_attribute(QStringLiteral("exec"), this_program_command());
    application->set_attribute(QStringLiteral("modified"), now);
    application->set_attribute(QStringLiteral("count"), QString::number(count > 0 ? count + 1 : 1));
}

// Whether `name` can stand as an element's or an attribute's name when written back: the stream
// reader, reading names as written, lets through control characters that no reader takes.
bool writable_name(QStringView name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name)
        if (c.unicode() < 0x21 || c.unicode() == 0x7f || c == QLatin1Char('"') ||
            c == QLatin1Char('\'') || c == QLatin1Char('<') || c == QLatin1Char('>') ||
            c == QLatin1Char('=') || c == QLatin1Char('&') || c == QLatin1Char('/'))
            return false;
    return true;
}

// The document's top-level nodes; an empty list when `text` does not parse.
std::vector<Node> parse(const QByteArray& text, QXmlStreamReader& xml)
{
    xml.addData(text);
    // Names stay as written, so a prefix the file declares is the prefix written back.
    xml.setNamespaceProcessing(false);
    Node document;
    std::vector<Node*> open{&document};
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        Node& parent = *open.back();
        Node node;
        switch (token) {
        case QXmlStreamReader::StartElement:
            node.name = xml.qualifiedName().toString();
            if (!writable_name(node.name)) {
                xml.raiseError(QStringLiteral("an element name no reader takes"));
                return {};
            }
            for (const QXmlStreamAttribute& a : xml.attributes()) {
                if (!writable_name(a.qualifiedName())) {
                    xml.raiseError(QStringLiteral("an attribute name no reader takes"));
                    return {};
                }
                node.attributes.append({a.qualifiedName().toString(), a.value().toString()});
            }
            if (open.size() > max_list_depth) {
                xml.raiseError(QStringLiteral("nested more than %1 deep").arg(max_list_depth));
                return {};
            }
            parent.children.push_back(std::move(node));
            open.push_back(&parent.children.back());
            continue;
        case QXmlStreamReader::EndElement:
            open.pop_back();
            continue;
        case QXmlStreamReader::Characters:
            // The blanks around the root are the declaration's and the end's, written anew.
            if (xml.isWhitespace() && open.size() == 1)
                continue;
            node.kind = xml.isCDATA() ? Node::Kind::CData : Node::Kind::Text;
            node.text = xml.text().toString();
            break;
        case QXmlStreamReader::Comment:
            node.kind = Node::Kind::Comment;
            node.text = xml.text().toString();
            break;
        case QXmlStreamReader::ProcessingInstruction:
            node.kind = Node::Kind::Instruction;
            node.name = xml.processingInstructionTarget().toString();
            node.text = xml.processingInstructionData().toString();
            break;
        case QXmlStreamReader::DTD:
            node.kind = Node::Kind::DocumentType;
            node.text = xml.text().toString();
            break;
        case QXmlStreamReader::EntityReference:
            node.kind = Node::Kind::Entity;
            node.name = xml.name().toString();
            break;
        default:
            continue;
        }
        parent.children.push_back(std::move(node));
    }
    if (xml.hasError())
        return {};
    return std::move(document.children);
}

void write(QXmlStreamWriter& xml, const Node& node)
{
    switch (node.kind) {
    case Node::Kind::Element:
        xml.writeStartElement(node.name);
        for (const auto& [name, value] : node.attributes)
            xml.writeAttribute(name, value);
        for (const Node& child : node.children)
            write(xml, child);
        xml.writeEndElement();
        break;
    case Node::Kind::Text:
        xml.writeCharacters(node.text);
        break;
    case Node::Kind::CData:
        xml.writeCDATA(node.text);
        break;
    case Node::Kind::Comment:
        xml.writeComment(node.text);
        break;
    case Node::Kind::Instruction:
        xml.writeProcessingInstruction(node.name, node.text);
        break;
    case Node::Kind::DocumentType:
        xml.writeDTD(node.text);
        break;
    case Node::Kind::Entity:
        xml.writeEntityReference(node.name);
        break;
    }
}

// Writes the document to `out` as it goes, in the layout its text nodes hold.
void write_document(const std::vector<Node>& document, QIODevice& out)
{
    out.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    QXmlStreamWriter xml(&out);
    for (const Node& node : document) {
        write(xml, node);
        if (node.kind != Node::Kind::Text)
            out.write("\n");
    }
}

std::vector<Node> empty_list()
{
    Node root;
    root.name = QStringLiteral("xbel");
    root.set_attribute(QStringLiteral("version"), QStringLiteral("1.0"));
    root.set_attribute(QStringLiteral("xmlns:bookmark"), bookmark_namespace);
    root.set_attribute(QStringLiteral("xmlns:mime"), mime_namespace);
    Node end_of_root;
    end_of_root.kind = Node::Kind::Text;
    end_of_root.text = QStringLiteral("\n");
    root.children.push_back(std::move(end_of_root));
    std::vector<Node> document;
    document.push_back(std::move(root));
    return document;
}

Node* root_of(std::vector<Node>& document)
{
    for (Node& node : document)
        if (node.kind == Node::Kind::Element)
            return &node;
    return nullptr;
}

// One writer of the list at a time in this process: each reads, changes and replaces it whole.
std::mutex& list_writer()
{
    static std::mutex writer;
    return writer;
}

// The thread that makes the records asked for to be made soon.
struct LaterWrites
{
    std::mutex guard;
    std::thread writer;

    ~LaterWrites()
    {
        if (writer.joinable())
            writer.join();
    }
};

LaterWrites& later_writes()
{
    static LaterWrites writes;
    return writes;
}

} // namespace

void ShellAddToRecentDocumentsSoon(const std::string& path)
{
    LaterWrites& writes = later_writes();
    const std::lock_guard lock(writes.guard);
    if (writes.writer.joinable())
        writes.writer.join();
    writes.writer = std::thread([path] { static_cast<void>(ShellAddToRecentDocuments(path)); });
}

void ShellFinishRecentDocuments()
{
    LaterWrites& writes = later_writes();
    const std::lock_guard lock(writes.guard);
    if (writes.writer.joinable())
        writes.writer.join();
}

bool ShellAddToRecentDocuments(const std::string& path)
{
    const std::lock_guard writing(list_writer());
    const std::string list = Folders::recent_documents_file();
    if (path.empty() || path.front() != '/' || list.empty())
        return false;
    const QString list_path = QString::fromUtf8(list.c_str());
    std::vector<Node> document = empty_list();
    QFile existing(list_path);
    if (existing.exists()) {
        if (existing.size() > max_list_bytes) {
            std::fprintf(stderr,
                         "lindral: %s is larger than any list of recent files (%lld bytes); it "
                         "is left as it is\n",
                         list.c_str(), static_cast<long long>(existing.size()));
            return false;
        }
        if (!existing.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "lindral: %s cannot be read; the recent file is not recorded\n",
                         list.c_str());
            return false;
        }
        const QByteArray text = existing.read(max_list_bytes + 1);
        existing.close();
        // An empty file holds no one's bookmarks: it is started over.
        if (!text.trimmed().isEmpty()) {
            QXmlStreamReader xml;
            std::vector<Node> read = parse(text, xml);
            const Node* root = root_of(read);
            if (xml.hasError() || !root || root->name != QLatin1String("xbel") ||
                text.size() > max_list_bytes) {
                std::fprintf(stderr,
                             "lindral: %s is no list of recent files (line %lld, column %lld: "
                             "%s); it is left as it is\n",
                             list.c_str(), static_cast<long long>(xml.lineNumber()),
                             static_cast<long long>(xml.columnNumber()),
                             xml.hasError() ? xml.errorString().toUtf8().constData() : "no <xbel>");
                return false;
            }
            document = std::move(read);
        }
    }
    record_use(*root_of(document), path);
    const std::string folder = list.substr(0, list.find_last_of('/'));
    if (!Folders::create_folders(folder))
        return false;
    QSaveFile file(list_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    write_document(document, file);
    return file.commit();
}
