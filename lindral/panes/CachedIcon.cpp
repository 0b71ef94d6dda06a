/*
 * Looks an icon up by file name and stores the result even when the file is missing, so later
 * calls skip the disk.
 */
#include <panes/CachedIcon.h>

#include <QFile>
#include <QString>

QIcon cached_icon(std::map<std::string, QIcon>& icons, const std::string& file)
{
    if (file.empty())
        return {};
    auto found = icons.find(file);
    if (found != icons.end())
        return found->second;
    const QString path = QString::fromStdString(file);
    QIcon icon = QFile::exists(path) ? QIcon(path) : QIcon();
    icons.emplace(file, icon);
    return icon;
}
