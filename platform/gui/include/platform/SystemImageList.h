#pragma once

#include <QIcon>

#include <string>
#include <vector>

class QPainter;
class QRect;

// The shell's file icons, one list per icon size for the whole process: each distinct icon that
// the shell gives for a file is kept once and named by its index. Icons come from Qt's file icon
// provider (the desktop's icon theme, else the style's standard icons). UI thread only.
class SystemImageList
{
public:
    SystemImageList(const SystemImageList&) = delete;
    SystemImageList& operator=(const SystemImageList&) = delete;

    // The list of 16-pixel icons and the list of 32-pixel icons; they live for the process.
    static SystemImageList& small_icons();
    static SystemImageList& large_icons();

    // The index of the icon of the file at `path`; -1 when the shell cannot describe it (no file
    // there, or no icon for it).
    int GetFileIconIndex(const std::string& path);
    int GetIconSize() const { return icon_size; }
    int GetImageCount() const { return int(icons.size()); }
    // Draws icon `index` (transparent where it is) into `target`; false for a bad index.
    bool Draw(QPainter* painter, int index, const QRect& target) const;

private:
    explicit SystemImageList(int size);
    ~SystemImageList();

    int icon_size;
    std::vector<QIcon> icons;
    std::vector<long long> keys; // the icons' cache keys, parallel to `icons`
};
