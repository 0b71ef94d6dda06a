#pragma once

#include <QProxyStyle>

// The application's style with the standard icons of the bars read as PNG outright. The common
// style names its bitmaps to QIcon, which offers each file to every image format plug-in first,
// so that the menu bar's and the tool bars' extension buttons, the bars' buttons and a child
// window's Maximize item would load all the plug-ins (and the SVG library behind one) before the
// window is first shown. These icons are the same bitmaps, in the same sizes. Where a desktop icon
// theme is set (other than "hicolor", the base theme Qt names on X when no desktop names one) the
// base style is asked, as it prefers the theme's icons. Without such a theme the message boxes'
// pictures, which the base style draws itself once the theme has none, come drawn by the build
// from the same style; every other icon is the base style's.
class StandardIconStyle : public QProxyStyle
{
public:
    // Over a new style of the kind the application has (its default, or the one asked for).
    StandardIconStyle();

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

    // Makes this the application's style unless it is already.
    static void Install();
};
