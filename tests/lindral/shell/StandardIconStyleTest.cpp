// The application's style shows the bars' standard icons as the style it stands over shows them:
// the same sizes, and the same pixels at every size and mode a button asks for.
#include <shell/StandardIconStyle.h>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QStyleFactory>
#include <QStyleOption>

#include <gtest/gtest.h>

#include <memory>

namespace {

QImage pixels(const QIcon& icon, const QSize& size, QIcon::Mode mode)
{
    return icon.pixmap(size, mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(StandardIconStyleTest, BarIconsShowAsTheBaseStyleShowsThem)
{
    ASSERT_TRUE(QIcon::themeName().isEmpty());
    StandardIconStyle style;
    const std::unique_ptr<QStyle> base(QStyleFactory::create(QApplication::style()->name()));
    ASSERT_NE(base, nullptr);
    struct Case
    {
        QStyle::StandardPixmap icon;
        Qt::LayoutDirection direction;
    };
    const Case cases[] = {
        {QStyle::SP_FileIcon, Qt::LeftToRight},
        {QStyle::SP_DialogOpenButton, Qt::LeftToRight},
        {QStyle::SP_DialogSaveButton, Qt::LeftToRight},
        {QStyle::SP_ToolBarHorizontalExtensionButton, Qt::LeftToRight},
        {QStyle::SP_ToolBarHorizontalExtensionButton, Qt::RightToLeft},
        {QStyle::SP_ToolBarVerticalExtensionButton, Qt::LeftToRight},
        {QStyle::SP_MediaPlay, Qt::LeftToRight},
        {QStyle::SP_FileLinkIcon, Qt::LeftToRight},
        {QStyle::SP_TitleBarMaxButton, Qt::LeftToRight},
        // Icons the style leaves to its base.
        {QStyle::SP_MessageBoxInformation, Qt::LeftToRight},
        {QStyle::SP_ArrowUp, Qt::LeftToRight},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message()
                     << "icon " << int(test.icon) << ", direction " << int(test.direction));
        QStyleOption option;
        option.direction = test.direction;
        const QIcon ours = style.standardIcon(test.icon, &option);
        const QIcon theirs = base->standardIcon(test.icon, &option);
        ASSERT_FALSE(theirs.isNull());
        EXPECT_FALSE(ours.isNull());
        EXPECT_EQ(ours.availableSizes(), theirs.availableSizes());
        QList<QSize> sizes = theirs.availableSizes();
        sizes << QSize(12, 12) << QSize(24, 24) << QSize(64, 64) << QSize(300, 300);
        for (const QSize& size : sizes) {
            for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active}) {
                SCOPED_TRACE(testing::Message()
                             << "size " << size.width() << ", mode " << int(mode));
                EXPECT_EQ(ours.actualSize(size, mode), theirs.actualSize(size, mode));
                EXPECT_EQ(pixels(ours, size, mode), pixels(theirs, size, mode));
            }
        }
    }
}

// Asked without an option, the extension button follows the application's direction.
TEST(StandardIconStyleTest, WithoutAnOptionTheApplicationsDirectionServes)
{
    StandardIconStyle style;
    const std::unique_ptr<QStyle> base(QStyleFactory::create(QApplication::style()->name()));
    const Qt::LayoutDirection before = QGuiApplication::layoutDirection();
    for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
        QGuiApplication::setLayoutDirection(direction);
        const QIcon ours = style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
        const QIcon theirs = base->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
        EXPECT_EQ(pixels(ours, QSize(16, 16), QIcon::Normal),
                  pixels(theirs, QSize(16, 16), QIcon::Normal))
            << int(direction);
    }
    QGuiApplication::setLayoutDirection(before);
}

} // namespace
