#pragma once
// What a start-up has built, told on the error output when LINDRAL_STARTUP_COUNTS is set: the
// widgets and the actions that exist, the widgets by class and the rows of every tree at every
// depth. Plain Qt, so that a program made to compare with this one can tell the same.
#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QTreeView>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

namespace startup_counts {

inline int rows_below(const QAbstractItemModel& model, const QModelIndex& parent)
{
    int count = 0;
    for (int row = 0; row < model.rowCount(parent); ++row)
        count += 1 + rows_below(model, model.index(row, 0, parent));
    return count;
}

inline void report()
{
    if (!std::getenv("LINDRAL_STARTUP_COUNTS"))
        return;
    const QWidgetList widgets = QApplication::allWidgets();
    std::set<QAction*> actions;
    std::map<std::string, int> classes;
    const auto note = [&](const QList<QAction*>& list) { actions.insert(list.begin(), list.end()); };
    for (QWidget* widget : widgets) {
        note(widget->actions());
        note(widget->findChildren<QAction*>(Qt::FindDirectChildrenOnly));
        ++classes[widget->metaObject()->className()];
        if (auto* tree = qobject_cast<QTreeView*>(widget); tree && tree->model())
            std::fprintf(stderr, "startup tree %s rows %d\n", widget->metaObject()->className(),
                         rows_below(*tree->model(), tree->rootIndex()));
    }
    note(qApp->findChildren<QAction*>(Qt::FindDirectChildrenOnly));
    std::fprintf(stderr, "startup counts: widgets %lld actions %zu\n",
                 static_cast<long long>(widgets.size()), actions.size());
    for (const auto& [name, count] : classes)
        std::fprintf(stderr, "startup class %s %d\n", name.c_str(), count);
}

} // namespace startup_counts
