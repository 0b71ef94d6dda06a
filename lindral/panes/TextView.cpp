#include <panes/TextView.h>

#include <QResizeEvent>
#include <QTextBrowser>
#include <QUrl>

TextView::TextView(QWidget* parent) : QWidget(parent), browser(new QTextBrowser(this))
{
    browser->setOpenExternalLinks(false);
}

TextView::~TextView() = default;

void TextView::navigate(const QString& text)
{
    browser->setSource(QUrl::fromUserInput(text));
}

QString TextView::get_address() const
{
    return browser->source().toString();
}

void TextView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    browser->setGeometry(rect());
}
