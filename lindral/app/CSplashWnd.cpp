#include <app/CSplashWnd.h>

#include <app/CLindralApp.h>

#include <model/places/lxPlace.h>
#include <model/text/lxFileName.h>
#include <shell/CBitmap.h>
#include <shell/image/DibBlock.h>

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimerEvent>

namespace {
bool enabled = false;
CSplashWnd* the_window = nullptr; // owned by itself: deleted by HideSplashScreen

// The bitmap, read by the program's own BMP reader: a file named to QPixmap is first offered to
// every image format plug-in, which loads them all. A file that reader refuses is still offered
// to Qt's readers.
QPixmap splash_bitmap(const std::string& path)
{
    if (const DibHandle block = ReadBmpFile(path)) {
        const QImage image = DibToImage(*block);
        if (!image.isNull())
            return QPixmap::fromImage(image);
    }
    return QPixmap(QString::fromUtf8(path));
}
} // namespace

void CSplashWnd::EnableSplashScreen(bool enable)
{
    enabled = enable;
}

CSplashWnd* CSplashWnd::GetSplashWindow()
{
    return the_window;
}

void CSplashWnd::ShowSplashScreen(QWidget* parent)
{
    if (!enabled || the_window)
        return;
    lxFileName name("LXsplash", "bitmap", 4);
    lxPlace place(name.get_path(), "bitmap");
    const QPixmap image = splash_bitmap(place.get_path());
    if (image.isNull())
        return;
    the_window = new CSplashWnd(parent, image);
    the_window->show();
    the_window->repaint();
}

void CSplashWnd::HideSplashScreen()
{
    delete the_window;
    the_window = nullptr;
    if (CLindralApp* app = CLindralApp::instance())
        if (QWidget* main = app->GetMainWindow())
            main->update();
}

CSplashWnd::CSplashWnd(QWidget* parent, QPixmap bitmap)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), image(std::move(bitmap))
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setCursor(Qt::ArrowCursor);
    setFixedSize(image.size());
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.center() - QPoint(image.width() / 2, image.height() / 2));
    }
    timer = startTimer(timer_ms);
}

CSplashWnd::~CSplashWnd()
{
    if (timer)
        killTimer(timer);
}

void CSplashWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, image);
}

void CSplashWnd::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == timer)
        update();
}
