#include <shell/PngIcon.h>

#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <utility>

namespace {

class PngIconEngine final : public QIconEngine
{
public:
    PngIconEngine(QString pattern, std::vector<PngIconFile> files)
        : pattern(std::move(pattern)), files(std::move(files)), read(this->files.size(), false)
    {
        std::stable_sort(
            this->files.begin(), this->files.end(),
            [](const PngIconFile& a, const PngIconFile& b) { return area(a.size) < area(b.size); });
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return loaded_for(size).pixmap(size, mode, state);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        loaded_for(rect.size()).paint(painter, rect, Qt::AlignCenter, mode, state);
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return loaded_for(size).actualSize(size, mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const PngIconFile& file : files)
            sizes.append(file.size);
        return sizes;
    }

    bool isNull() override { return files.empty(); }

    QIconEngine* clone() const override { return new PngIconEngine(*this); }

    QString key() const override { return QStringLiteral("lindral-png-icon"); }

private:
    static qint64 area(const QSize& size) { return qint64(size.width()) * size.height(); }

    // The icon holding the picture Qt's icon would pick for `size` (the smallest in area that
    // covers its area, else the largest), read now if it was not read before.
    const QIcon& loaded_for(const QSize& size)
    {
        if (files.empty())
            return icon;
        std::size_t pick = files.size() - 1;
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (area(files[i].size) >= area(size)) {
                pick = i;
                break;
            }
        }
        if (!read[pick]) {
            read[pick] = true;
            QImageReader reader(pattern.arg(files[pick].number), "png");
            reader.setAutoDetectImageFormat(false);
            const QImage image = reader.read();
            if (!image.isNull())
                icon.addPixmap(QPixmap::fromImage(image));
        }
        return icon;
    }

    QString pattern;
    std::vector<PngIconFile> files; // by ascending area
    std::vector<bool> read;         // per side: read already
    QIcon icon;                     // the sizes read so far
};

} // namespace

QIcon PngIcon(const QString& pattern, std::vector<PngIconFile> files)
{
    return QIcon(new PngIconEngine(pattern, std::move(files)));
}

std::vector<PngIconFile> SquarePngFiles(std::initializer_list<int> sides)
{
    std::vector<PngIconFile> files;
    for (const int side : sides)
        files.push_back({side, QSize(side, side)});
    return files;
}
