// Writes one of a style's standard pictures to a PNG file, as the style draws it where no icon
// theme is set: the application's style ships the message boxes' pictures drawn this way, so that
// showing one does not first search the base icon theme's folders for it.
// Usage: lindral-render-style-pixmap <style> <information|warning|critical|question> <side>
//        <out.png>   (fails unless the picture is <side> pixels square)
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QStyle>
#include <QStyleFactory>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <cstdlib>
#include <cstring>
#include <memory>

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <style> <message box picture> <side> <out.png>\n",
                     argv[0]);
        return 2;
    }
    const struct
    {
        const char* name;
        QStyle::StandardPixmap picture;
    } pictures[] = {{"information", QStyle::SP_MessageBoxInformation},
                    {"warning", QStyle::SP_MessageBoxWarning},
                    {"critical", QStyle::SP_MessageBoxCritical},
                    {"question", QStyle::SP_MessageBoxQuestion}};
    const auto* named = std::find_if(std::begin(pictures), std::end(pictures),
                                     [&](const auto& p) { return std::strcmp(p.name, argv[2]) == 0; });
    const int side = std::atoi(argv[3]);
    // No display, and so no platform theme that would name an icon theme.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::unique_ptr<QStyle> style(QStyleFactory::create(QString::fromLocal8Bit(argv[1])));
    const QPixmap picture = style && named != std::end(pictures)
                                ? style->standardPixmap(named->picture)
                                : QPixmap();
    if (picture.isNull() || picture.size() != QSize(side, side)) {
        std::fprintf(stderr, "%s: the style %s draws no %s picture of %s pixels\n", argv[0],
                     argv[1], argv[2], argv[3]);
        return 1;
    }
    return picture.toImage().save(QString::fromLocal8Bit(argv[4]), "PNG") ? 0 : 1;
}
