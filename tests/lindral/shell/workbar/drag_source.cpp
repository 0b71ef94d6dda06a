// Another program to drag a file from: a window at the screen's top-left corner that starts a
// drag of the file named on its command line once the left button moves it, as a file manager
// does. It prints "ready" when its window is shown, "dragging" once the drag runs, then "dropped"
// or "ignored" when the drag ends, and exits with 0 after a drop. It gives up after 20 seconds.
//   workbar_drag_source <file>
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

class DragSource : public QWidget
{
public:
    explicit DragSource(const QString& path) : path(path) {}

protected:
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!(event->buttons() & Qt::LeftButton) || dragging)
            return;
        dragging = true;
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(path)});
        drag->setMimeData(data);
        // Runs inside the drag's own loop, once the drag has taken the pointer.
        QTimer::singleShot(0, [] {
            std::printf("dragging\n");
            std::fflush(stdout);
        });
        const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::LinkAction);
        std::printf("%s\n", done == Qt::IgnoreAction ? "ignored" : "dropped");
        std::fflush(stdout);
        // Left to the loop: the drop's data may still be asked for.
        QTimer::singleShot(200, [done] { QCoreApplication::exit(done == Qt::IgnoreAction); });
    }

private:
    QString path;
    bool dragging = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc != 2)
        return 2;
    DragSource window(QString::fromLocal8Bit(argv[1]));
    window.setWindowTitle("drag source");
    window.setGeometry(0, 0, 120, 120);
    window.show();
    // Once the window is mapped and the server has placed it.
    QTimer::singleShot(300, [] {
        std::printf("ready\n");
        std::fflush(stdout);
    });
    QTimer::singleShot(20000, [] { QCoreApplication::exit(3); });
    return application.exec();
}
