#include <shell/help/HelpWindow.h>

#include <QApplication>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// A guarded pointer: the window may be closed and deleted by whoever owns the screen at the end.
QPointer<HelpWindow>& the_window()
{
    static QPointer<HelpWindow> help;
    return help;
}

} // namespace

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Lindral Help"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    browser = new QTextBrowser(this);
    browser->setOpenLinks(true);
    layout->addWidget(browser);
    resize(640, 480);
}

HelpWindow& HelpWindow::instance()
{
    if (!the_window()) {
        // Closed, the window goes; made again on the next help.
        the_window() = new HelpWindow;
        the_window()->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, the_window(), &QObject::deleteLater);
    }
    return *the_window();
}

HelpWindow* HelpWindow::existing()
{
    return the_window();
}

void HelpWindow::show_page(const std::string& path)
{
    browser->setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
    show();
    raise();
    activateWindow();
}

std::string HelpWindow::current_page() const
{
    return browser->source().toLocalFile().toStdString();
}
