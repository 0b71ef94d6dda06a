/*
 * Appends lines to a journal file shared by several processes and reads them back as JSON objects,
 * opening the file anew for each operation.
 */
#include <standins/JournalFile.h>

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <unistd.h>

void JournalFile::append_line(const std::string& line) const
{
    if (file.empty())
        return;
    // O_APPEND puts each write at the file's current end, even when another process has written
    // since the open.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    std::size_t written = 0;
    while (written < line.size()) {
        // A short write goes on from where it stopped; an error gives up the rest.
        const ssize_t n = ::write(fd, line.data() + written, line.size() - written);
        if (n <= 0)
            break;
        written += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

std::vector<QJsonObject> JournalFile::objects(const std::string& path)
{
    std::vector<QJsonObject> found;
    QFile in(QString::fromStdString(path));
    if (!in.open(QIODevice::ReadOnly))
        return found;
    // The piece after the last newline is empty and drops out as no object.
    for (const QByteArray& line : in.readAll().split('\n')) {
        const QJsonDocument document = QJsonDocument::fromJson(line);
        if (document.isObject())
            found.push_back(document.object());
    }
    return found;
}

std::string JournalFile::text_of(const QJsonObject& object, const char* key)
{
    return object.value(QLatin1String(key)).toString().toStdString();
}
