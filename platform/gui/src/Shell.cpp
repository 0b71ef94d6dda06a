#include <platform/Shell.h>

#include <platform/Folders.h>

#include <QByteArray>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace {

QUrl url_of(const std::string& path_or_url)
{
    const QString text = QString::fromUtf8(path_or_url.c_str());
    // A plain path is a local file, whatever characters it holds; only a scheme makes a URL.
    const QUrl url(text, QUrl::StrictMode);
    if (url.isValid() && url.scheme().size() > 1 && !QFileInfo::exists(text))
        return url;
    return QUrl::fromLocalFile(text);
}

// Writes `text` into `path` (its folder made) unless the file holds it already; `changed` tells
// whether it was written.
bool write_unless_same(const QString& path, const std::string& text, bool& changed)
{
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) &&
        existing.readAll() == QByteArray(text.data(), qsizetype(text.size())))
        return true;
    existing.close();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.data(), qint64(text.size()));
    changed = file.commit();
    return changed;
}

// Runs a cache tool of the desktop on a folder where it is installed; a tool that is missing or
// fails leaves the caches as they were, which desktops also read the files without.
void refresh_cache(const char* tool, const QString& folder)
{
    const QString program = QStandardPaths::findExecutable(QString::fromLatin1(tool));
    if (program.isEmpty())
        return;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, {folder});
    if (!process.waitForFinished(30000))
        process.kill();
}

} // namespace

std::string ShellExecArgument(const std::string& path)
{
    // A path without the characters the format reserves stays as it is: simple launchers (the
    // generic xdg-open among them) split the Exec key at blanks and know no quotes.
    if (!path.empty() && path.find_first_of(" \t\n\"'\\><~|&;$*?#()`%=") == std::string::npos)
        return path;
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += "\\\\";
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    return quoted + "\"";
}

namespace {

// Values of a desktop entry hold no line breaks.
std::string one_line(const std::string& text)
{
    std::string line;
    for (char c : text)
        line += c == '\n' || c == '\r' ? ' ' : c;
    return line;
}

} // namespace

Service<ShellService*>& shell_service()
{
    static Service<ShellService*> service(nullptr);
    return service;
}

bool ShellOpenDocument(const std::string& path_or_url)
{
    if (ShellService* service = shell_service().get())
        return service->open_document(path_or_url);
    return QDesktopServices::openUrl(url_of(path_or_url));
}

bool ShellStartProgram(const std::string& path)
{
    if (ShellService* service = shell_service().get())
        return service->start_program(path);
    return QProcess::startDetached(QString::fromUtf8(path.c_str()), QStringList());
}

bool ShellWriteProgramShortcut(const std::string& entry_path, const std::string& program,
                               const std::string& name, const std::string& icon)
{
    if (entry_path.empty() || program.empty())
        return false;
    std::string entry = "[Desktop Entry]\nType=Application\nName=" + one_line(name) +
                        "\nExec=" + one_line(ShellExecArgument(program)) + "\n";
    if (!icon.empty())
        entry += "Icon=" + one_line(icon) + "\n";
    const QString path = QString::fromUtf8(entry_path.c_str());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(entry.data(), qint64(entry.size()));
    if (!file.commit())
        return false;
    return QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner |
                                           QFileDevice::ExeGroup | QFileDevice::ExeOther);
}

bool ShellRegisterDocumentType(const std::string& name, const std::string& mime_package,
                               const std::string& desktop_entry)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty() || name.empty())
        return false;
    const QString file = QString::fromUtf8(name.c_str());
    bool mime_changed = false;
    bool entry_changed = false;
    const bool mime_written =
        write_unless_same(data + "/mime/packages/" + file + ".xml", mime_package, mime_changed);
    const bool entry_written = write_unless_same(data + "/applications/" + file + ".desktop",
                                                 desktop_entry, entry_changed);
    if (mime_changed)
        refresh_cache("update-mime-database", data + "/mime");
    if (entry_changed)
        refresh_cache("update-desktop-database", data + "/applications");
    return mime_written && entry_written;
}

bool ShellUnregisterDocumentType(const std::string& name)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty() || name.empty())
        return false;
    const QString file = QString::fromUtf8(name.c_str());
    const QString package = data + "/mime/packages/" + file + ".xml";
    const QString entry = data + "/applications/" + file + ".desktop";
    if (QFile::exists(package) && QFile::remove(package))
        refresh_cache("update-mime-database", data + "/mime");
    if (QFile::exists(entry) && QFile::remove(entry))
        refresh_cache("update-desktop-database", data + "/applications");
    return !QFile::exists(package) && !QFile::exists(entry);
}
