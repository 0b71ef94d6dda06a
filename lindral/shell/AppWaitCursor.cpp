/*
 * Turns the model's wait cursors into levels of Qt's override cursor stack, counting its own
 * levels so that it restores no more than it set.
 */
#include <shell/AppWaitCursor.h>

#include <QCursor>
#include <QGuiApplication>

AppWaitCursor::AppWaitCursor()
{
    cWaitCursor::cursor_target().install(this);
}

AppWaitCursor::~AppWaitCursor()
{
    // Uninstalled before the levels are taken back.
    cWaitCursor::cursor_target().install(nullptr);
    for (; levels > 0; --levels)
        QGuiApplication::restoreOverrideCursor();
}

void AppWaitCursor::wait_cursor_on()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    ++levels;
}

void AppWaitCursor::wait_cursor_off()
{
    if (levels == 0)
        return;
    --levels;
    QGuiApplication::restoreOverrideCursor();
}
