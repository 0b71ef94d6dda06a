/*
 * Stands between the frame and a browser control picked in create. Requests go down: navigate
 * completes an address and hands it to navigate_unchanged, while back, forward, refresh and stop
 * go through HtmlControl::run. Notifications come back through the HtmlControlSite overrides,
 * which set the owner's address text, the status bar and the two history flags. Navigation does
 * nothing until create has succeeded, and the owner may be null. The helpers at the top recognise
 * the program's own local pages, both for may_open and for blanking the address text.
 */
#include <panes/CLindralBrowser.h>

#include <panes/TextView.h>

#include <document/ObjectCore.h>
#include <model/places/lxPlace.h>
#include <model/text/StringIds.h>
#include <model/text/cResString.h>

#include <QDir>
#include <QResizeEvent>
#include <QUrl>

#include <initializer_list>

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

struct Page
{
    const char* name;
    const char* kind;
};

bool is_one_of(const QString& path, std::initializer_list<Page> pages)
{
    if (path.isEmpty())
        return false;
    for (const Page& page : pages) {
        // The known path is cleaned the same way as the one asked about, since the comparison is
        // by exact text. A place that yields no path is skipped.
        const QString file = QString::fromUtf8(lxPlace(page.name, page.kind).get_path());
        if (!file.isEmpty() && QDir::cleanPath(file) == path)
            return true;
    }
    return false;
}

bool is_built_in_page(const QString& url)
{
    return is_one_of(local_path(url), {{"startup.html", "lindraldoc"},
                                       {"empty.html", "lindraldoc"},
                                       {"welcome.html", "lindraldoc"},
                                       {"temp.htm", "help_file"}});
}

// The pages the program writes or ships itself: the built-in ones and those beside the bitmaps,
// where the frame finds its start page.
bool is_own_page(const QUrl& url)
{
    // QUrl lower-cases the scheme, so an exact comparison is enough. A file URL naming another
    // host is refused before its path is looked at.
    if (url.scheme() != QLatin1String("file") ||
        !(url.host().isEmpty() || url.host() == QLatin1String("localhost")))
        return false;
    const QString path = QDir::cleanPath(url.toLocalFile());
    return is_built_in_page(QStringLiteral("file://") + path) ||
           is_one_of(
               path,
               {{"startup.html", "bitmap"}, {"empty.html", "bitmap"}, {"welcome.html", "bitmap"}});
}

} // namespace

CLindralBrowser::CLindralBrowser(QWidget* parent) : QWidget(parent) {}

CLindralBrowser::~CLindralBrowser() = default;

bool CLindralBrowser::create()
{
    // A registered factory takes precedence over both built-in choices.
    const HtmlControlFactory& factory = html_control_factory().get();
    if (factory)
        control = factory(this, this);
    else if (HasWebEngine())
        control = MakeDeferredWebEngineControl(this, this);
    else
        control = MakeTextBrowserControl(this, this);
    if (!control)
        return false;
    // Resizes that came before the control existed passed it by, so it gets the view's current
    // size here.
    control->widget()->setGeometry(rect());
    return true;
}

bool CLindralBrowser::may_open(const QString& url)
{
    // Parsed as the controls parse what they are given, so that what is checked is what loads.
    const QUrl parsed(url);
    if (!parsed.isValid())
        return false;
    const QString scheme = parsed.scheme();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !parsed.host().isEmpty();
    return is_own_page(parsed);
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
    HtmlControl::run(control.get(), &HtmlControl::go_back);
}

void CLindralBrowser::go_forward()
{
    HtmlControl::run(control.get(), &HtmlControl::go_forward);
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
    HtmlControl::run(control.get(), &HtmlControl::refresh);
}

void CLindralBrowser::stop()
{
    HtmlControl::run(control.get(), &HtmlControl::stop);
}

void CLindralBrowser::OnBeforeNavigate2(const QString& url)
{
    // For a built-in page the address text is emptied, so its local path is not shown.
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
    // Other command codes leave both flags alone, yet the owner is still told to update.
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
