// The application's style shows the bars' standard icons as the style it stands over shows them:
// the same sizes, and the same pixels at every size and mode a button asks for; under the base
// icon theme Qt names on X it reads them without the image format plug-ins.
#include <shell/StandardIconStyle.h>

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QIcon>
#include <QImage>
#include <QStyleFactory>
#include <QStyleOption>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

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
        {QStyle::SP_MessageBoxInformation, Qt::LeftToRight},
        {QStyle::SP_MessageBoxWarning, Qt::LeftToRight},
        {QStyle::SP_MessageBoxCritical, Qt::LeftToRight},
        {QStyle::SP_MessageBoxQuestion, Qt::LeftToRight},
        // An icon the style leaves to its base.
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

// Under the base theme Qt names on X the message boxes' pictures are the ones the base style draws
// without a theme, taken as they were drawn: a picture of that name put into the base theme is
// never searched for (the search walks the theme's folders on disk). A desktop theme's picture
// is shown, as the base style shows it.
TEST(StandardIconStyleTest, TheMessageBoxPicturesSearchNoBaseTheme)
{
    QTemporaryDir icons;
    ASSERT_TRUE(icons.isValid());
    QImage red(32, 32, QImage::Format_ARGB32);
    red.fill(Qt::red);
    for (const char* theme : {"hicolor", "desktop"}) {
        const QString folder = icons.path() + "/" + theme + "/32x32/status";
        ASSERT_TRUE(QDir().mkpath(folder));
        std::ofstream(icons.filePath(QString(theme) + "/index.theme").toStdString())
            << "[Icon Theme]\nName=" << theme << "\nDirectories=32x32/status\n\n"
            << "[32x32/status]\nSize=32\nType=Fixed\n";
        ASSERT_TRUE(red.save(folder + "/dialog-information.png"));
    }
    const QStringList paths_before = QIcon::themeSearchPaths();
    const QString theme_before = QIcon::themeName();
    QIcon::setThemeSearchPaths({icons.path()});
    const std::unique_ptr<QStyle> base(QStyleFactory::create(QApplication::style()->name()));
    StandardIconStyle style;
    QIcon::setThemeName(QStringLiteral("desktop"));
    const QImage desktop = pixels(style.standardIcon(QStyle::SP_MessageBoxInformation),
                                  QSize(32, 32), QIcon::Normal);
    QIcon::setThemeName(QStringLiteral("hicolor"));
    const QImage under_base = pixels(style.standardIcon(QStyle::SP_MessageBoxInformation),
                                     QSize(32, 32), QIcon::Normal);
    QIcon::setThemeName(theme_before);
    QIcon::setThemeSearchPaths(paths_before);
    const QImage drawn = pixels(base->standardIcon(QStyle::SP_MessageBoxInformation),
                                QSize(32, 32), QIcon::Normal);
    EXPECT_EQ(desktop, red.convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(under_base, drawn);
    EXPECT_NE(under_base, desktop);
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

// Whether an image format plug-in is mapped into this process.
bool image_plugin_loaded()
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("/imageformats/") != std::string::npos)
            return true;
    return false;
}

// On X without a desktop Qt names the freedesktop base theme, "hicolor", which has none of these
// icons: the bar icons are still read as PNG, without loading the image format plug-ins. Run in a
// fresh process of the test program, where nothing has loaded them yet.
TEST(StandardIconStyleTest, UnderTheBaseThemeOfXTheBarIconsLoadNoImagePlugin)
{
    if (std::getenv("ICON_STYLE_CHILD")) {
        QIcon::setThemeName(QStringLiteral("hicolor"));
        const bool before = image_plugin_loaded();
        StandardIconStyle style;
        bool drawn = true;
        for (const QStyle::StandardPixmap icon :
             {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton,
              QStyle::SP_TitleBarMaxButton, QStyle::SP_FileIcon}) {
            const QIcon shown = style.standardIcon(icon);
            drawn = drawn && !shown.pixmap(QSize(16, 16)).isNull();
        }
        std::_Exit(before ? 3 : !drawn ? 2 : image_plugin_loaded() ? 1 : 0);
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ICON_STYLE_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.start(QStringLiteral("/proc/self/exe"),
                {QStringLiteral("--gtest_filter=StandardIconStyleTest."
                                "UnderTheBaseThemeOfXTheBarIconsLoadNoImagePlugin")});
    ASSERT_TRUE(child.waitForFinished(30000));
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit);
    // 1: a plug-in was loaded; 2: an icon was not drawn; 3: loaded before the style was asked.
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
}

} // namespace
