// An icon of PNG files shows as Qt's icon of the same files added size by size, whether its files
// are read when a size is first asked for or all at once on a thread from the start, and also when
// it names to Qt (and so to a window manager) only its smaller sizes.
#include <shell/PngIcon.h>

#include <QIcon>
#include <QImage>

#include <gtest/gtest.h>

namespace {

QImage pixels(const QIcon& icon, const QSize& size, QIcon::Mode mode)
{
    return icon.pixmap(size, mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(PngIconTest, ShowsAsQtsIconOfTheSameFiles)
{
    // The common style's bitmaps that Qt's widgets library holds, named here largest first.
    const QString pattern = QStringLiteral(":/qt-project.org/styles/commonstyle/images/file-%1.png");
    const std::vector<PngIconFile> files = SquarePngFiles({128, 32, 16});
    QIcon qt;
    for (const int side : {16, 32, 128})
        qt.addFile(pattern.arg(side), QSize(side, side));
    ASSERT_FALSE(qt.pixmap(QSize(16, 16)).isNull());
    struct Case
    {
        const char* name;
        QIcon icon;
        QList<QSize> named;
    };
    const QList<QSize> all = {QSize(16, 16), QSize(32, 32), QSize(128, 128)};
    const Case cases[] = {
        {"read when asked", PngIcon(pattern, files), all},
        {"read ahead", PngIconReadAhead(pattern, files), all},
        {"read ahead, naming up to 32",
         PngIconReadAhead(pattern, files, QSize(32, 32)),
         {QSize(16, 16), QSize(32, 32)}},
        {"read ahead, naming up to 20",
         PngIconReadAhead(pattern, files, QSize(20, 20)),
         {QSize(16, 16)}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        QIcon icon = test.icon;
        EXPECT_EQ(icon.availableSizes(), test.named);
        for (const QSize& size : {QSize(12, 12), QSize(16, 16), QSize(24, 24), QSize(32, 32),
                                  QSize(64, 64), QSize(128, 128), QSize(300, 300)}) {
            for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
                SCOPED_TRACE(testing::Message()
                             << "size " << size.width() << ", mode " << int(mode));
                EXPECT_EQ(icon.actualSize(size, mode), qt.actualSize(size, mode));
                EXPECT_EQ(pixels(icon, size, mode), pixels(qt, size, mode));
            }
        }
    }
}

} // namespace
