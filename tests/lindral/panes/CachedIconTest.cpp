// The icons of the trees' and lists' image files: read once, the null icon for no file or an
// unreadable one.
#include <panes/CachedIcon.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <filesystem>

TEST(CachedIconTest, NoFileAndAMissingFileGiveTheNullIcon)
{
    std::map<std::string, QIcon> icons;
    EXPECT_TRUE(cached_icon(icons, "").isNull());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_TRUE(cached_icon(icons, (dir.path() + "/none.bmp").toStdString()).isNull());
}

TEST(CachedIconTest, AFileIsReadOnceAndItsIconKept)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string file = (dir.path() + "/user16.bmp").toStdString();
    std::filesystem::copy_file(LINDRAL_TAB_BITMAP, file);
    std::map<std::string, QIcon> icons;
    const QIcon first = cached_icon(icons, file);
    ASSERT_FALSE(first.isNull());
    EXPECT_FALSE(first.pixmap(16, 16).isNull());
    // Gone from the disk: the kept icon still answers.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(file)));
    EXPECT_EQ(cached_icon(icons, file).cacheKey(), first.cacheKey());
}
