#include <platform/SystemImageList.h>

#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QPainter>
#include <QRect>
#include <QString>

SystemImageList::SystemImageList(int size) : icon_size(size) {}

SystemImageList::~SystemImageList() = default;

SystemImageList& SystemImageList::small_icons()
{
    // Never destroyed: icons must not outlive the application object, and exit order is unknown.
    static SystemImageList* list = new SystemImageList(16);
    return *list;
}

SystemImageList& SystemImageList::large_icons()
{
    static SystemImageList* list = new SystemImageList(32);
    return *list;
}

int SystemImageList::GetFileIconIndex(const std::string& path)
{
    const QFileInfo file(QString::fromUtf8(path.data(), qsizetype(path.size())));
    // Only a file that is there has an icon, as the shell describes only files it can see.
    if (path.empty() || !file.exists())
        return -1;
    static QFileIconProvider* provider = new QFileIconProvider;
    const QIcon icon = provider->icon(file);
    if (icon.isNull() || icon.pixmap(icon_size, icon_size).isNull())
        return -1;
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == icon.cacheKey())
            return int(i);
    icons.push_back(icon);
    keys.push_back(icon.cacheKey());
    return int(icons.size()) - 1;
}

bool SystemImageList::Draw(QPainter* painter, int index, const QRect& target) const
{
    if (!painter || index < 0 || index >= int(icons.size()))
        return false;
    icons[std::size_t(index)].paint(painter, target);
    return true;
}
