#include <shell/CBackgroundView.h>

#include <model/places/lxPlace.h>
#include <model/text/lxFileName.h>

#include <QPainter>

CBackgroundView::CBackgroundView(QWidget* parent) : CBackgroundView(SplashPath(), parent) {}

CBackgroundView::CBackgroundView(const std::string& bitmap_path, QWidget* parent) : QWidget(parent)
{
    // The bitmap covers every pixel, so erasing first would only make the area flicker; without
    // one the area is left to the background.
    if (image.LoadBitmapFile(bitmap_path, true))
        setAttribute(Qt::WA_OpaquePaintEvent);
}

std::string CBackgroundView::SplashPath()
{
    lxFileName name("LXsplash", "bitmap", 0);
    lxPlace place(name.get_path(), "bitmap");
    return place.get_path();
}

void CBackgroundView::paintEvent(QPaintEvent*)
{
    if (image.IsNull())
        return;
    QPainter painter(this);
    painter.drawImage(rect(), image.GetImage(), image.GetImage().rect());
}
