/*
 * Makes icons that put off reading their PNG files until a size is needed. Drawing and size
 * queries go through loaded_for, which picks a file by area, sees that it is loaded and returns an
 * ordinary QIcon that does the rest. With read-ahead, a thread decodes the named files at once,
 * and the first such query collects its images. The order set in the constructor must not change
 * afterwards, because the read flags, the named count and the thread's images all rely on the same
 * indexes.
 */
#include <shell/PngIcon.h>

#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <future>
#include <utility>

namespace {

class PngIconEngine final : public QIconEngine
{
public:
    PngIconEngine(QString pattern, std::vector<PngIconFile> files, bool read_ahead,
                  const QSize& largest_named)
        : pattern(std::move(pattern)), files(std::move(files)), read(this->files.size(), false)
    {
        std::stable_sort(
            this->files.begin(), this->files.end(),
            [](const PngIconFile& a, const PngIconFile& b) { return area(a.size) < area(b.size); });
        // The sort makes the counted files a prefix of the list. With sides 16, 32 and 128 and a
        // limit of 32 by 32, the areas 256 and 1024 pass and 16384 does not, so named is 2.
        named = this->files.size();
        if (largest_named.isValid())
            named = std::size_t(
                std::count_if(this->files.begin(), this->files.end(), [&](const PngIconFile& file) {
                    return area(file.size) <= area(largest_named);
                }));
        // The thread works on its own copies of the pattern and the files, so it never touches the
        // engine. The future is shared because clone copies the engine, and each copy must be able
        // to collect the images.
        if (read_ahead)
            ahead = std::async(std::launch::async, [pattern = this->pattern,
                                                    files = std::vector<PngIconFile>(
                                                        this->files.begin(),
                                                        this->files.begin() + named)] {
                        std::vector<QImage> images;
                        for (const PngIconFile& file : files)
                            images.push_back(read_file(pattern, file));
                        return images;
                    }).share();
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
        for (std::size_t i = 0; i < named; ++i)
            sizes.append(files[i].size);
        return sizes;
    }

    bool isNull() override { return files.empty(); }

    QIconEngine* clone() const override { return new PngIconEngine(*this); }

    QString key() const override { return QStringLiteral("lindral-png-icon"); }

private:
    // Widened before multiplying, so that large sides do not overflow int.
    static qint64 area(const QSize& size) { return qint64(size.width()) * size.height(); }

    // The icon holding the picture Qt's icon would pick for `size` (the smallest in area that
    // covers its area, else the largest), read now if it was not read before.
    const QIcon& loaded_for(const QSize& size)
    {
        if (files.empty())
            return icon;
        // With sides 16, 32 and 128, a request for 24 by 24 (area 576) picks 32, while 200 by 200
        // finds no match and keeps the last file.
        std::size_t pick = files.size() - 1;
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (area(files[i].size) >= area(size)) {
                pick = i;
                break;
            }
        }
        // This waits until the thread has read all its files, whichever one was picked.
        if (ahead.valid()) {
            // Pixmaps are made on the application's thread only. The named files come first.
            const std::vector<QImage>& images = ahead.get();
            for (std::size_t i = 0; i < images.size(); ++i)
                add(i, images[i]);
            // Dropped only after the loop, as images refers into the future's shared state.
            ahead = {};
        }
        if (!read[pick])
            add(pick, read_file(pattern, files[pick]));
        return icon;
    }

    static QImage read_file(const QString& pattern, const PngIconFile& file)
    {
        QImageReader reader(pattern.arg(file.number), "png");
        reader.setAutoDetectImageFormat(false);
        return reader.read();
    }

    void add(std::size_t file, const QImage& image)
    {
        if (read[file])
            return;
        // Set before the null check, so a file that cannot be read is not tried again.
        read[file] = true;
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }

    QString pattern;
    std::vector<PngIconFile> files; // by ascending area
    std::vector<bool> read;         // per side: read already
    std::size_t named = 0;          // the first files, those whose sizes the icon names to Qt
    QIcon icon;                     // the sizes read so far
    // Every size being read on a thread, until the first size is asked for.
    std::shared_future<std::vector<QImage>> ahead;
};

} // namespace

QIcon PngIcon(const QString& pattern, std::vector<PngIconFile> files)
{
    // The QIcon takes ownership of the engine.
    return QIcon(new PngIconEngine(pattern, std::move(files), false, QSize()));
}

QIcon PngIconReadAhead(const QString& pattern, std::vector<PngIconFile> files,
                       const QSize& largest_named)
{
    return QIcon(new PngIconEngine(pattern, std::move(files), true, largest_named));
}

std::vector<PngIconFile> SquarePngFiles(std::initializer_list<int> sides)
{
    std::vector<PngIconFile> files;
    for (const int side : sides)
        files.push_back({side, QSize(side, side)});
    return files;
}
