#pragma once

#include <QIcon>
#include <QSize>
#include <QString>

#include <initializer_list>
#include <vector>

// One PNG file of an icon: the number that names it, and the size of its picture.
struct PngIconFile
{
    int number;
    QSize size;
};

// An icon of PNG files, one a size: `pattern` names them with %1 for the file's number. It shows
// as Qt's icon of the files added size by size would, but reads each file only when its size is
// first asked for, and reads it as PNG outright: a file named to QIcon or QPixmap is first
// offered to every image format plug-in, which loads them all (and the SVG library behind one).
QIcon PngIcon(const QString& pattern, std::vector<PngIconFile> files);
// The same icon with the files of the sizes it names read at once, on a thread of its own, from
// the moment it is made: for a top-level window's icon, every named size of which goes to the
// window manager when the window is first shown. With `largest_named` valid it names only the
// sizes up to that area (Qt hands a window manager every size an icon names, and converts each
// for it); a larger size still shows its own file, read when it is first asked for.
QIcon PngIconReadAhead(const QString& pattern, std::vector<PngIconFile> files,
                       const QSize& largest_named = QSize());
// The files of square pictures, each named by its side in pixels.
std::vector<PngIconFile> SquarePngFiles(std::initializer_list<int> sides);
