/*
 * Stores journal entries as text, one compact JSON object per line. append() writes an entry and
 * read() rebuilds the entries from the same key names, so a key changed in one must change in the
 * other. header() searches an entry already in memory.
 */
#include <standins/PortalJournal.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <strings.h>

namespace {

// The explicit size carries the text past a zero byte, where a C string would end.
QString text(const std::string& value)
{
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

} // namespace

// Ignores case, so content-type finds Content-Type. A missing header and one with an empty value
// both give an empty string.
std::string PortalJournalEntry::header(const std::string& name) const
{
    for (const auto& [key, value] : headers)
        if (::strcasecmp(key.c_str(), name.c_str()) == 0)
            return value;
    return {};
}

void PortalJournal::append(const PortalJournalEntry& entry) const
{
    if (path().empty())
        return;
    QJsonObject headers;
    for (const auto& [key, value] : entry.headers)
        headers.insert(text(key), text(value));
    QJsonArray writes;
    // JSON numbers are doubles, exact for whole sizes up to 2^53; read() casts them back.
    for (const long long size : entry.writes)
        writes.append(static_cast<double>(size));
    QJsonObject line;
    line.insert(QStringLiteral("method"), text(entry.method));
    line.insert(QStringLiteral("target"), text(entry.target));
    line.insert(QStringLiteral("path"), text(entry.path));
    line.insert(QStringLiteral("headers"), headers);
    line.insert(QStringLiteral("body"), text(entry.body));
    line.insert(QStringLiteral("body_size"), static_cast<double>(entry.body_size));
    line.insert(QStringLiteral("status"), entry.status);
    line.insert(QStringLiteral("writes"), writes);
    line.insert(QStringLiteral("complete"), entry.complete);
    // Compact output has no line breaks of its own and escapes those inside strings, so a body of
    // several lines still takes one journal line.
    append_line((QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n').toStdString());
}

std::vector<PortalJournalEntry> PortalJournal::read(const std::string& path)
{
    std::vector<PortalJournalEntry> entries;
    for (const QJsonObject& object : objects(path)) {
        PortalJournalEntry entry;
        entry.method = text_of(object, "method");
        entry.target = text_of(object, "target");
        entry.path = text_of(object, "path");
        const QJsonObject headers = object.value(QLatin1String("headers")).toObject();
        for (auto it = headers.begin(); it != headers.end(); ++it)
            entry.headers[it.key().toStdString()] = it.value().toString().toStdString();
        entry.body = text_of(object, "body");
        entry.body_size =
            static_cast<long long>(object.value(QLatin1String("body_size")).toDouble());
        entry.status = object.value(QLatin1String("status")).toInt();
        for (const QJsonValue& size : object.value(QLatin1String("writes")).toArray())
            entry.writes.push_back(static_cast<long long>(size.toDouble()));
        // A line without this key counts as complete.
        entry.complete = object.value(QLatin1String("complete")).toBool(true);
        entries.push_back(std::move(entry));
    }
    return entries;
}
