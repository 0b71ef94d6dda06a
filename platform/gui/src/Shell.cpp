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

// True when the cache file is missing or older than the file it is made from.
bool older_than(const QString& cache, const QString& source)
{
    const QFileInfo made(cache);
    return !made.exists() || made.lastModified() < QFileInfo(source).lastModified();
}

// The program that a desktop entry's Exec key starts: its first argument, unquoted.
std::string exec_program(const std::string& entry)
{
    std::size_t at = 0;
    while (at < entry.size() && entry.compare(at, 5, "Exec=") != 0) {
        at = entry.find('\n', at);
        at = at == std::string::npos ? entry.size() : at + 1;
    }
    if (at >= entry.size())
        return {};
    const std::string value = entry.substr(at + 5, entry.find('\n', at) - at - 5);
    if (value.empty() || value.front() != '"')
        return value.substr(0, value.find(' '));
    // A quoted argument: the string's own escapes (a doubled backslash) first, then the
    // argument's (a backslash before a quote, backquote, dollar or backslash).
    std::string unescaped;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == '\\')
            ++i;
        unescaped += value[i];
    }
    std::string program;
    for (std::size_t i = 1; i < unescaped.size(); ++i) {
        if (unescaped[i] == '"')
            return program;
        if (unescaped[i] == '\\' && i + 1 < unescaped.size())
            ++i;
        program += unescaped[i];
    }
    return {};
}

std::string file_text(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// True when one of the system's data folders ($XDG_DATA_DIRS, not the user's own) holds the
// same MIME package and a desktop entry of that name that starts the same program.
bool system_data_folder_holds(const QString& name, const std::string& mime_package,
                              const std::string& desktop_entry)
{
    const std::string program = exec_program(desktop_entry);
    const QString user = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    for (const QString& folder :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        if (folder == user)
            continue;
        const QString package = folder + "/mime/packages/" + name + ".xml";
        const QString entry = folder + "/applications/" + name + ".desktop";
        if (QFileInfo::exists(package) && QFileInfo::exists(entry) &&
            file_text(package) == mime_package && !program.empty() &&
            exec_program(file_text(entry)) == program)
            return true;
    }
    return false;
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
    // An installed package registers the type for every user: a copy of the user's own would
    // outlive the package and keep the type bound to a program that is gone.
    if (system_data_folder_holds(file, mime_package, desktop_entry))
        return true;
    const QString package = data + "/mime/packages/" + file + ".xml";
    const QString entry = data + "/applications/" + file + ".desktop";
    bool mime_changed = false;
    bool entry_changed = false;
    const bool mime_written = write_unless_same(package, mime_package, mime_changed);
    const bool entry_written = write_unless_same(entry, desktop_entry, entry_changed);
    // The files may be there already, put by an installation into this data folder (a prefix
    // of ~/.local) without the caches made: the desktop reads the types from the cache alone.
    if (mime_changed || older_than(data + "/mime/mime.cache", package))
        refresh_cache("update-mime-database", data + "/mime");
    if (entry_changed || older_than(data + "/applications/mimeinfo.cache", entry))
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
