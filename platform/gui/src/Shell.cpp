#include <platform/Shell.h>

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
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
