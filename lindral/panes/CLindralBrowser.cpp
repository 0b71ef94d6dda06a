#include <panes/CLindralBrowser.h>

#include <panes/TextView.h>

#include <document/ObjectCore.h>
#include <model/places/lxPlace.h>
#include <model/text/StringIds.h>
#include <model/text/cResString.h>

#include <QDir>
#include <QResizeEvent>
#include <QUrl>

namespace {

bool starts_with(const QString& text, const char* prefix)
{
    return text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

// A URL or a path as a cleaned local path; empty for what names no local file.
QString local_path(const QString& text)
{
    if (starts_with(text, "file:"))
        return QDir::cleanPath(QUrl(text).toLocalFile());
    if (text.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(text);
    return {};
}

bool is_built_in_page(const QString& url)
{
    const QString path = local_path(url);
    if (path.isEmpty())
        return false;
    const struct
    {
        const char* name;
        const char* kind;
    } pages[] = {{"startup.html", "lindraldoc"},
                 {"empty.html", "lindraldoc"},
                 {"welcome.html", "lindraldoc"},
                 {"temp.htm", "help_file"}};
    for (const auto& page : pages) {
        const QString built_in = QString::fromUtf8(lxPlace(page.name, page.kind).get_path());
        if (!built_in.isEmpty() && QDir::cleanPath(built_in) == path)
            return true;
    }
    return false;
}

} // namespace

CLindralBrowser::CLindralBrowser(QWidget* parent) : QWidget(parent) {}

CLindralBrowser::~CLindralBrowser() = default;

bool CLindralBrowser::create()
{
    const HtmlControlFactory& factory = html_control_factory().get();
    if (factory)
        control = factory(this, this);
    else if (HasWebEngine())
        control = MakeDeferredWebEngineControl(this, this);
    else
        control = MakeTextBrowserControl(this, this);
    if (!control)
        return false;
    control->widget()->setGeometry(rect());
    return true;
}

QString CLindralBrowser::complete_address(const QString& url)
{
    if (starts_with(url, "http:") || starts_with(url, "file:") || starts_with(url, "ftp:") ||
        url.startsWith(QLatin1String("\\\\")) || (url.size() > 1 && url[1] == QLatin1Char(':')) ||
        starts_with(url, "https:") || url.startsWith(QLatin1Char('/')))
        return url;
    return QStringLiteral("http://") + url;
}

void CLindralBrowser::navigate(const QString& url)
{
    navigate_unchanged(complete_address(url));
}

void CLindralBrowser::navigate_unchanged(const QString& url)
{
    if (control)
        control->navigate(url);
}

void CLindralBrowser::go_back()
{
    if (control)
        control->go_back();
}

void CLindralBrowser::go_forward()
{
    if (control)
        control->go_forward();
}

void CLindralBrowser::go_home()
{
    navigate_unchanged(TextView::start_page_url());
}

void CLindralBrowser::go_search()
{
    go_home();
}

void CLindralBrowser::refresh()
{
    if (control)
        control->refresh();
}

void CLindralBrowser::stop()
{
    if (control)
        control->stop();
}

void CLindralBrowser::OnBeforeNavigate2(const QString& url)
{
    if (!is_built_in_page(url)) {
        if (owner)
            owner->set_address_text(url);
    } else if (owner) {
        owner->set_address_text(QString());
    }
}

void CLindralBrowser::OnStatusTextChange(const QString& text)
{
    if (text.isEmpty() || text == QString::fromUtf8(cResString(string_ids::Completed).get_text()))
        ObjectCore::show_status(string_ids::Ready);
    else
        ObjectCore::show_status_text(text.toStdString());
}

void CLindralBrowser::OnCommandStateChange(int command, bool enable)
{
    if (command == navigate_forward)
        forward_enabled = enable;
    else if (command == navigate_back)
        back_enabled = enable;
    if (owner)
        owner->update_commands();
}

void CLindralBrowser::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (control)
        control->widget()->setGeometry(rect());
}
