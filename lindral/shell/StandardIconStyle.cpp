#include <shell/StandardIconStyle.h>

#include <shell/PngIcon.h>

#include <QApplication>
#include <QFile>
#include <QStyleFactory>
#include <QStyleOption>

#include <vector>

namespace {

// The common style's bitmaps: its images folder, each name followed by -<side>.png.
const QString images = QStringLiteral(":/qt-project.org/styles/commonstyle/images/");

struct IconFiles
{
    QStyle::StandardPixmap icon;
    const char* name;
    const char* right_to_left_name; // the mirrored pictures; null where the same ones serve
    std::vector<PngIconFile> files;
};

const std::vector<IconFiles>& icon_files()
{
    // The extension buttons' arrows are wider than high across the bar and higher than wide
    // along it; their files are named by their width.
    static const std::vector<IconFiles> files = {
        {QStyle::SP_FileIcon, "file", nullptr, SquarePngFiles({16, 32, 128})},
        {QStyle::SP_DialogOpenButton, "standardbutton-open", nullptr,
         SquarePngFiles({16, 32, 128})},
        {QStyle::SP_DialogSaveButton, "standardbutton-save", nullptr,
         SquarePngFiles({16, 32, 128})},
        {QStyle::SP_ToolBarHorizontalExtensionButton,
         "toolbar-ext-h",
         "toolbar-ext-h-rtl",
         {{8, QSize(8, 5)}, {16, QSize(16, 10)}, {32, QSize(32, 20)}}},
        {QStyle::SP_ToolBarVerticalExtensionButton,
         "toolbar-ext-v",
         nullptr,
         {{5, QSize(5, 8)}, {10, QSize(10, 16)}, {20, QSize(20, 32)}}},
        {QStyle::SP_MediaPlay, "media-play", nullptr, SquarePngFiles({16, 32})},
        {QStyle::SP_FileLinkIcon, "filelink", nullptr, SquarePngFiles({16, 32, 128})},
        {QStyle::SP_TitleBarMaxButton, "titlebar-max", nullptr, SquarePngFiles({16, 32, 48})},
    };
    return files;
}

// A desktop's icon theme, which the base style prefers to its bitmaps. Without a desktop that
// names one, Qt's platform theme on X names "hicolor", the freedesktop base theme, which holds
// programs' own icons and none of these: the base style would read the same bitmaps then.
bool desktop_icon_theme()
{
    const QString theme = QIcon::themeName();
    return !theme.isEmpty() && theme != QLatin1String("hicolor");
}

bool right_to_left(const QStyleOption* option)
{
    return (option ? option->direction : QGuiApplication::layoutDirection()) == Qt::RightToLeft;
}

// The message boxes' pictures that the build drew with this style (lindral-render-style-pixmap).
const char* const drawn_style = "fusion";
constexpr int message_box_side = 32;
struct MessageBoxPicture
{
    QStyle::StandardPixmap icon;
    const char* name;
};
const MessageBoxPicture message_box_pictures[] = {
    {QStyle::SP_MessageBoxInformation, "information"},
    {QStyle::SP_MessageBoxWarning, "warning"},
    {QStyle::SP_MessageBoxCritical, "critical"},
    {QStyle::SP_MessageBoxQuestion, "question"},
};

} // namespace

StandardIconStyle::StandardIconStyle()
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
{
}

QIcon StandardIconStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                      const QWidget* widget) const
{
    if (!desktop_icon_theme()) {
        for (const IconFiles& files : icon_files()) {
            if (files.icon != icon)
                continue;
            const char* name = files.right_to_left_name && right_to_left(option)
                                   ? files.right_to_left_name
                                   : files.name;
            const QString pattern = images + QLatin1String(name) + QStringLiteral("-%1.png");
            // A Qt without these bitmaps has icons of its own.
            if (!QFile::exists(pattern.arg(files.files.front().number)))
                break;
            return PngIcon(pattern, files.files);
        }
    }
    // The message boxes' pictures are drawn by the style itself, which first asks the theme for
    // them: under the base theme that search walks the theme's folders on disk only to find none
    // (the main frame's About button asks before the window is first shown). The same pictures
    // of the style the build drew them with are compiled in.
    if (!desktop_icon_theme() && baseStyle() &&
        baseStyle()->name().compare(QLatin1String(drawn_style), Qt::CaseInsensitive) == 0) {
        for (const MessageBoxPicture& picture : message_box_pictures) {
            if (picture.icon != icon)
                continue;
            const QString pattern = QStringLiteral(":/lindral/style/messagebox-") +
                                    QLatin1String(picture.name) + QStringLiteral("-%1.png");
            if (!QFile::exists(pattern.arg(message_box_side)))
                break;
            return PngIcon(pattern, SquarePngFiles({message_box_side}));
        }
    }
    return QProxyStyle::standardIcon(icon, option, widget);
}

void StandardIconStyle::Install()
{
    if (!dynamic_cast<StandardIconStyle*>(QApplication::style()))
        QApplication::setStyle(new StandardIconStyle);
}
