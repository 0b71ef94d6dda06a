#include <platform/Shell.h>

#include <platform/Folders.h>

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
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

// The Exec key's quoting: the whole path in double quotes, the characters the desktop entry
// format reserves there escaped, and "%" doubled so that no field code is read from the path.
std::string exec_argument(const std::string& path)
{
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

bool ShellAddToRecentDocuments(const std::string& path)
{
    const std::string folder = Folders::recent_folder();
    if (path.empty() || folder.empty() || !Folders::create_folders(folder))
        return false;
    const std::size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty())
        return false;
    const std::string entry = "[Desktop Entry]\nType=Application\nName=" + one_line(name) +
                              "\nExec=" + one_line(exec_argument(path)) + "\n";
    QSaveFile file(QString::fromStdString(folder + "/" + name + ".desktop"));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(entry.data(), qint64(entry.size()));
    return file.commit();
}
