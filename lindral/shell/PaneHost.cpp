#include <shell/PaneHost.h>

#include <QWidget>

PaneHost* PaneHost::of(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* host = dynamic_cast<PaneHost*>(w))
            return host;
    return nullptr;
}
