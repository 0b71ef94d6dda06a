// The shell's file icons: a file that is there gets an icon kept once, anything else none.

#include <platform/SystemImageList.h>

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

std::string make_file(const QTemporaryDir& dir, const char* name)
{
    const std::string path = dir.filePath(name).toStdString();
    std::ofstream(path) << "x";
    return path;
}

} // namespace

TEST(SystemImageListTest, FilesThatAreThereHaveAnIconKeptOnceAndDrawn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string one = make_file(dir, "one.txt");
    const std::string two = make_file(dir, "two.txt");

    for (SystemImageList* list :
         {&SystemImageList::small_icons(), &SystemImageList::large_icons()}) {
        SCOPED_TRACE(list->GetIconSize());
        const int index = list->GetFileIconIndex(one);
        ASSERT_GE(index, 0);
        // Two files of one kind share the icon: the list does not grow.
        const int count = list->GetImageCount();
        EXPECT_EQ(list->GetFileIconIndex(two), index);
        EXPECT_EQ(list->GetImageCount(), count);

        QImage image(40, 40, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        const int size = list->GetIconSize();
        EXPECT_TRUE(list->Draw(&painter, index, QRect(4, 4, size, size)));
        EXPECT_FALSE(list->Draw(&painter, list->GetImageCount(), QRect(4, 4, size, size)));
        painter.end();
        // Something is drawn inside the target and nothing outside it.
        bool inside = false;
        for (int y = 4; y < 4 + size; ++y)
            for (int x = 4; x < 4 + size; ++x)
                inside = inside || qAlpha(image.pixel(x, y)) != 0;
        EXPECT_TRUE(inside);
        EXPECT_EQ(qAlpha(image.pixel(4 + size, 4 + size)), 0);
    }
}

TEST(SystemImageListTest, WhatIsNotThereHasNoIcon)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const std::string& path : {std::string(), dir.filePath("missing.exe").toStdString()}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(SystemImageList::small_icons().GetFileIconIndex(path), -1);
        EXPECT_EQ(SystemImageList::large_icons().GetFileIconIndex(path), -1);
    }
}
