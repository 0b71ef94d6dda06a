#pragma once

#include <QPixmap>
#include <QWidget>

class QTimerEvent;

// The start-up splash window: the bitmap "LXsplash" centred on the screen, without a caption,
// repainted by timer 4 every 25 ms, from ShowSplashScreen until HideSplashScreen. One at a time;
// showing needs the splash to be enabled.
class CSplashWnd : public QWidget
{
    Q_OBJECT

public:
    static constexpr int timer_ms = 25;

    static void EnableSplashScreen(bool enable);
    // Makes and shows the window over `parent` (not owned) when enabled and none exists; a
    // window whose bitmap cannot be loaded is not made.
    static void ShowSplashScreen(QWidget* parent);
    // Destroys the window when it exists and updates the main window in any case.
    static void HideSplashScreen();
    // The window, or null.
    static CSplashWnd* GetSplashWindow();

    // The running repaint timer's interval in ms; 0 when none runs.
    int timer_interval() const { return timer ? timer_ms : 0; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    CSplashWnd(QWidget* parent, QPixmap image);
    ~CSplashWnd() override;

    QPixmap image;
    int timer = 0; // Qt's id of the repaint timer
};
