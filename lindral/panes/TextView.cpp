#include <panes/TextView.h>

#include <panes/CAddressBar.h>

#include <QResizeEvent>
#include <QTextBrowser>
#include <QUrl>

TextView::TextView(QWidget* parent)
    : QWidget(parent), browser(new QTextBrowser(this)), address_bar(new CAddressBar(this))
{
    browser->setOpenExternalLinks(false);
    // The view goes on without its address bar when the bar's box cannot be made.
    static_cast<void>(address_bar->AttachView(this));
    connect(browser, &QTextBrowser::sourceChanged, address_bar,
            [this](const QUrl& url) { address_bar->SetAddressText(url.toString()); });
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
    const int bar_height = address_bar->sizeHint().height();
    address_bar->setGeometry(0, 0, width(), bar_height);
    browser->setGeometry(rect().adjusted(0, bar_height, 0, 0));
}
