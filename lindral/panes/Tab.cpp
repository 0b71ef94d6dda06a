#include <panes/Tab.h>

Tab::Tab(const QString& name, QWidget* parent) : QWidget(parent), item{name, this} {}
