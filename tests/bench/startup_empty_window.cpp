// The anchor of the start-up benchmark: a Qt program that shows an empty QMainWindow, paints it
// and notes that moment into the file LINDRAL_STARTUP_PROBE names (the monotonic clock in
// nanoseconds), and ends.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

namespace {

class Window : public QMainWindow
{
protected:
    void showEvent(QShowEvent* event) override
    {
        QMainWindow::showEvent(event);
        if (noted)
            return;
        noted = true;
        const char* probe = std::getenv("LINDRAL_STARTUP_PROBE");
        const std::string file = probe ? probe : "";
        QTimer::singleShot(0, this, [this, file] {
            repaint();
            timespec now{};
            ::clock_gettime(CLOCK_MONOTONIC, &now);
            if (!file.empty())
                std::ofstream(file)
                    << (std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec) << "\n";
            close();
        });
    }

private:
    bool noted = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Window window;
    window.setWindowTitle("Lindral");
    window.show();
    return app.exec();
}
