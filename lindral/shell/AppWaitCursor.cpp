#include <shell/AppWaitCursor.h>

#include <QCursor>
#include <QGuiApplication>

AppWaitCursor::AppWaitCursor()
{
    cWaitCursor::SetCursorTarget(this);
}

AppWaitCursor::~AppWaitCursor()
{
    cWaitCursor::SetCursorTarget(nullptr);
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
