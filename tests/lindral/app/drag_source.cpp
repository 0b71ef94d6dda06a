// A drag source of another program, as a file manager or a web browser is one: a small window
// at the bottom right corner of the screen that, pressed with the mouse, drags the URLs given on the
// command line as text/uri-list. It prints "ready" once its window is on screen and, when the
// drag ends, "dropped <action>": "link", "copy", "move" or "none" (refused).
//   lindral-test-drag-source <url>...
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace {

class DragSource : public QWidget
{
public:
    explicit DragSource(QList<QUrl> urls) : urls(std::move(urls))
    {
        setWindowTitle(QStringLiteral("Drag source"));
        const QRect screen = QApplication::primaryScreen()->geometry();
        setGeometry(screen.right() - 170, screen.bottom() - 130, 160, 120);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setUrls(urls);
        drag->setMimeData(data);
        const Qt::DropAction done =
            drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::LinkAction);
        const char* name = done == Qt::LinkAction   ? "link"
                           : done == Qt::CopyAction ? "copy"
                           : done == Qt::MoveAction ? "move"
                                                    : "none";
        std::printf("dropped %s\n", name);
        std::fflush(stdout);
    }

private:
    QList<QUrl> urls;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QList<QUrl> urls;
    for (int i = 1; i < argc; ++i)
        urls.push_back(QUrl(QString::fromLocal8Bit(argv[i])));
    DragSource source(urls);
    source.show();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (source.windowHandle() && source.windowHandle()->isExposed()) {
            poll.stop();
            std::printf("ready\n");
            std::fflush(stdout);
        }
    });
    poll.start(20);
    return application.exec();
}
