/*
 * Runs a web browser frame that is driven from two sides, its own toolbar and the events of the
 * program's bus. A toolbar button does not call the browser directly: OnCommand publishes an event
 * through the browser, and process handles it like one from elsewhere. Process filters events by
 * publisher and document stamp before it hands them to a handler. Help events pass through
 * TaggedRepHelpReceiver, whose HTML goes to a file the browser then opens and whose plain text
 * goes to the printer. The create method has to succeed in making the browser before events have
 * an effect, and the start page loads on the first show unless an event came earlier.
 */
#include <panes/TextView.h>

#include <model/core/Attributes.h>
#include <panes/CAddressBar.h>
#include <panes/CLindralBrowser.h>
#include <panes/TabView.h>
#include <panes/TaggedRepHelpReceiver.h>

#include <model/bus/Vocabulary.h>
#include <model/core/DocumentStamper.h>
#include <model/core/lxEvent.h>
#include <model/places/LogError.h>
#include <model/places/lxPlace.h>
#include <model/status/BrowserControl.h>
#include <model/text/ResText.h>
#include <model/text/StringIds.h>
#include <model/text/cResString.h>
#include <model/text/lxFileName.h>

#include <platform/PrintDialog.h>
#include <platform/Printing.h>
#include <platform/Prompt.h>

#include <kesto/TaggedFileReader.h>

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPagedPaintDevice>
#include <QPainterPath>
#include <QResizeEvent>
#include <QSaveFile>
#include <QTextDocument>
#include <QToolBar>

namespace {

constexpr int toolbar_failed = 20;

// Ties a toolbar command to the word its event carries and to its text resource. The words have to
// match those compared in explorer_command, or the button would only bring the tab to the front.
struct Button
{
    int id;
    const char* word;
    unsigned text_id;
};

const Button buttons[] = {
    {TextView::Back, "back", string_ids::BrowserBack},
    {TextView::Forward, "forward", string_ids::BrowserForward},
    {TextView::Home, "home", string_ids::BrowserHome},
    {TextView::Search, "search", string_ids::BrowserSearch},
    {TextView::Stop, "stop", string_ids::BrowserStop},
    {TextView::Refresh, "refresh", string_ids::BrowserRefresh},
};

// The toolbar's 16 by 15 pictures, drawn rather than loaded so that the frame needs no bitmap
// strip beside the program.
QIcon button_icon(int id)
{
    QPixmap picture(16, 15);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x1f, 0x4e, 0x9a);
    painter.setPen(QPen(ink, 1.6));
    painter.setBrush(ink);
    switch (id) {
    case TextView::Back:
        painter.drawPolygon(
            QPolygonF({{2, 7.5}, {8, 2}, {8, 5.5}, {14, 5.5}, {14, 9.5}, {8, 9.5}, {8, 13}}));
        break;
    case TextView::Forward:
        painter.drawPolygon(
            QPolygonF({{14, 7.5}, {8, 2}, {8, 5.5}, {2, 5.5}, {2, 9.5}, {8, 9.5}, {8, 13}}));
        break;
    case TextView::Home:
        painter.drawPolygon(
            QPolygonF({{8, 1.5}, {15, 7.5}, {13, 7.5}, {13, 13.5}, {3, 13.5}, {3, 7.5}, {1, 7.5}}));
        break;
    case TextView::Search:
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(2, 2, 8, 8));
        painter.setPen(QPen(ink, 2.4));
        painter.drawLine(QPointF(9, 9), QPointF(14, 14));
        break;
    case TextView::Stop:
        painter.setPen(QPen(QColor(0xb0, 0x20, 0x20), 2.4));
        painter.drawLine(QPointF(3, 2.5), QPointF(13, 12.5));
        painter.drawLine(QPointF(13, 2.5), QPointF(3, 12.5));
        break;
    case TextView::Refresh: {
        painter.setBrush(Qt::NoBrush);
        // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock: this one
        // starts at twelve o'clock and sweeps 270 degrees round to three, leaving the gap beside
        // the arrow head at the top.
        painter.drawArc(QRectF(2.5, 2, 11, 11), 90 * 16, 270 * 16);
        painter.setBrush(ink);
        painter.drawPolygon(QPolygonF({{8, 0.5}, {11.5, 2.5}, {8, 5}}));
        break;
    }
    }
    return QIcon(picture);
}

// Lays the second part of a command string ("Back\nBack") out as the button's tooltip.
QString tooltip_of(unsigned text_id)
{
    const QString text = res_text(text_id);
    const int line_end = text.indexOf(QLatin1Char('\n'));
    // A text without a line break serves whole as the tooltip.
    return line_end < 0 ? text : text.mid(line_end + 1);
}

QString status_tip_of(unsigned text_id)
{
    const QString text = res_text(text_id);
    // Without a line break indexOf gives -1, and left(-1) returns the whole text.
    return text.left(text.indexOf(QLatin1Char('\n')));
}

void tell_no_browser(QWidget* parent)
{
    static_cast<void>(Prompt::Message(cResString(string_ids::ProgramTitle).get_text(),
                                      cResString(string_ids::BrowserNotInstalled).get_text(),
                                      Prompt::Icon::warning)
                          .DoModal(parent));
}

// Every ".bmp" extension becomes ".gif": the help page shows the GIF form of the object's icon.
std::string gif_name(std::string name)
{
    static const std::string bmp = ".bmp";
    // The size test keeps the subtraction from wrapping round for names shorter than four
    // characters. "tree.bmp" has eight, so the last four are compared and it becomes "tree.gif"; a
    // name ending in ".BMP" stays as it is.
    if (name.size() >= bmp.size() && name.compare(name.size() - bmp.size(), bmp.size(), bmp) == 0)
        name.replace(name.size() - bmp.size(), bmp.size(), ".gif");
    return name;
}

// Fits the text to the printer's page width and prints page after page until all of it is out.
void print_text(const Printer& printer, const QString& text)
{
    QPainter painter;
    if (!painter.begin(printer.device()))
        return;
    QTextDocument document;
    // The layout measures with the printer's metrics, not the screen's, so the line and page
    // breaks fit the paper; it is set before the pages are counted.
    document.documentLayout()->setPaintDevice(printer.device());
    document.setPlainText(text);
    const QRect page = Printing()->page_rect(&printer.get());
    document.setPageSize(QSizeF(page.width(), page.height()));
    const int pages = std::max(1, document.pageCount());
    for (int index = 0; index < pages; ++index) {
        // Painting begins on a first page that already exists, so a new one is asked for only
        // between pages.
        if (index > 0)
            static_cast<QPagedPaintDevice*>(printer.device())->newPage();
        painter.save();
        // The document is one tall column, and each pass prints a slice of it. With a page height
        // of 1000, index 2 takes the slice from 2000 to 3000 and moves it up by 2000 to the top of
        // the sheet.
        const QRectF area(0, index * page.height(), page.width(), page.height());
        painter.translate(0, -area.top());
        document.drawContents(&painter, area);
        painter.restore();
    }
    painter.end();
}

} // namespace

TextView::TextView(QWidget* parent)
    : Tab(res_text(string_ids::InformationTab), parent), stamp(std::make_unique<sElement>())
{
    // The stamp is taken once, here; process compares events with it, so the frame stays with this
    // document when another becomes active later.
    DocumentStamper::stamp_with_active(stamp.get());
    for (const sType* type : {&types::open_url, &types::open_zl_url, &types::show_help_event,
                              &types::event_explorer, &types::print_helptext_event})
        subscribe(*type, nullptr);
}

TextView::~TextView()
{
    // Comes first so that no event reaches process while the frame is being taken apart.
    unsubscribeAll();
    if (TabItem* own = get_tab_item()) {
        set_tab_item(nullptr);
        own->clear_tab();
        own->release();
    }
}

QString TextView::start_page_url()
{
    QString url =
        QStringLiteral("file://") + QString::fromUtf8(lxPlace("startup.html", "bitmap").get_path());
    return url.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

int TextView::create(const QRect& area, QWidget* parent, TabView* pane)
{
    setParent(parent);
    setWindowTitle(QStringLiteral("Web Browser"));
    setGeometry(area);
    // The base class's show is named on purpose: the frame's own show() would use up the start
    // page before there is a browser to load it.
    QWidget::show();

    browser = new CLindralBrowser(this);
    // Tried before the tab is made, so a failure leaves no tab in the pane. The pointer goes back
    // to null, which the other methods take as having no browser.
    if (!browser->create()) {
        tell_no_browser(this);
        delete browser;
        browser = nullptr;
        return 0;
    }
    browser->setGeometry(area);
    browser->show();
    browser->set_owner(this);

    if (pane) {
        const std::string bitmap =
            lxPlace(lxFileName("infoview", "bitmap", 1).get_path(), "bitmap").get_path();
        auto* item = new TabItem(
            this, new TabLabel(res_text(string_ids::InformationTab), QString::fromUtf8(bitmap)));
        set_tab_item(item);
        // The pane moves the frame under itself, hides it and selects its tab 0. When that is this
        // frame, show() and lay_out() can run right here, with the browser made but the bars still
        // null.
        pane->add_tab(item);
    }

    rebar = new QWidget(this);
    navigation_bar = new QToolBar(rebar);
    navigation_bar->setIconSize(QSize(16, 15));
    navigation_bar->setMovable(false);
    address_bar = new CAddressBar(rebar);
    // Unlike the browser failure above, a failure here leaves the browser and the tab in place.
    if (!LoadToolBar(navigation_bar, navigation_bar_id) ||
        !LoadToolBar(address_bar, address_bar_id)) {
        LogError(toolbar_failed, 0);
        return 0;
    }
    // The frame goes on without the box when it cannot be made (the bar logs it).
    static_cast<void>(address_bar->AttachView(this));

    // The address band stands first, the navigation band after it, as in the browser's own strip.
    auto* bands = new QHBoxLayout(rebar);
    bands->setContentsMargins(0, 0, 0, 0);
    bands->addWidget(new QLabel(QStringLiteral("Address"), rebar));
    bands->addWidget(address_bar);
    bands->addWidget(navigation_bar);
    bands->addStretch(1);
    rebar->show();
    update_commands();
    lay_out();
    return 1;
}

bool TextView::LoadToolBar(QToolBar* bar, int id)
{
    if (id == address_bar_id)
        return true; // its one button is the address box, which the bar makes itself
    if (id != navigation_bar_id)
        return false;
    for (const Button& button : buttons) {
        QAction* action = bar->addAction(button_icon(button.id), status_tip_of(button.text_id));
        // The id stored here is what GetCommand searches for, and through it update_commands.
        action->setData(button.id);
        action->setToolTip(tooltip_of(button.text_id));
        action->setStatusTip(status_tip_of(button.text_id));
        const int command = button.id;
        connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
    }
    return true;
}

QAction* TextView::GetCommand(int id) const
{
    // The bar is null until create has made it, so callers have to expect a null action.
    if (!navigation_bar)
        return nullptr;
    for (QAction* action : navigation_bar->actions())
        if (action->data().toInt() == id)
            return action;
    return nullptr;
}

void TextView::OnCommand(int id)
{
    for (const Button& button : buttons) {
        if (button.id != id)
            continue;
        if (!browser)
            return;
        lxEvent event(types::event_explorer);
        set_attribute(&event, keys::command_explorer, sValue(button.word));
        // Published through the browser and not the frame, because process drops events whose
        // publisher is the frame itself.
        browser->publish(event);
        return;
    }
}

void TextView::update_commands()
{
    // Home, Search, Stop and Refresh follow this general state; Back and Forward depend on the
    // browser's history and are off without a browser.
    const bool installed = browser_usable().get();
    for (const Button& button : buttons) {
        QAction* action = GetCommand(button.id);
        if (!action)
            continue;
        if (button.id == Back)
            action->setEnabled(can_go_back());
        else if (button.id == Forward)
            action->setEnabled(can_go_forward());
        else
            action->setEnabled(installed);
    }
}

void TextView::navigate(const QString& text)
{
    if (browser)
        browser->navigate(text);
}

void TextView::set_address_text(const QString& text)
{
    if (address_bar)
        address_bar->SetAddressText(text);
}

bool TextView::can_go_back() const
{
    return browser && browser->can_go_back();
}

bool TextView::can_go_forward() const
{
    return browser && browser->can_go_forward();
}

QString TextView::get_address() const
{
    return browser && browser->get_control() ? browser->get_control()->location() : QString();
}

void TextView::lay_out()
{
    if (!browser)
        return;
    // The strip is still null when the pane lays the frame out during create; the browser then
    // takes the full height. Later, a height of 400 with a strip of 30 puts the browser at 30 with
    // a height of 370.
    const int bar_height = rebar ? rebar->sizeHint().height() : 0;
    if (rebar)
        rebar->setGeometry(0, 0, width(), bar_height);
    browser->setGeometry(0, bar_height, width(), std::max(0, height() - bar_height));
}

void TextView::resizeEvent(QResizeEvent* event)
{
    Tab::resizeEvent(event);
    lay_out();
}

void TextView::show()
{
    // Loaded on the first show only; later shows keep the page the browser already has.
    if (start_page) {
        navigate(start_page_url());
        start_page = false;
    }
    QWidget::show();
    setEnabled(true);
}

void TextView::hide()
{
    QWidget::hide();
    // A hidden frame is disabled too, and show() enables it again.
    setEnabled(false);
}

void TextView::set_parent(QWidget* parent)
{
    setParent(parent);
}

void TextView::set_window_pos(const QRect& area)
{
    setGeometry(area);
    // Again the base class's show, so that placing the frame neither loads the start page nor
    // enables a disabled frame.
    QWidget::show();
    lay_out();
}

void TextView::set_focus()
{
    // The frame takes the focus first and passes it on to the address bar when there is one.
    setFocus();
    if (address_bar)
        address_bar->setFocus();
}

void TextView::process(sEvent& event)
{
    // Cleared before a handler runs, so that a show() caused by bringing the tab to the front does
    // not load the start page ahead of the requested one. This happens even for events the checks
    // below turn away.
    start_page = false;
    // The handlers use the browser without testing it again and rely on this check.
    if (!browser)
        return;
    // The cast picks the frame's sPublisher base, so that two pointers to the same base class are
    // compared.
    if (event.getPublisher() == static_cast<sPublisher*>(this))
        return;
    if (!DocumentStamper::same_stamp(&event, stamp.get()))
        return;
    const sType type = event.getType();
    if (type == types::event_explorer)
        explorer_command(event);
    else if (event.is_of_type(types::show_help_event))
        show_help(event);
    else if (type == types::open_url || type == types::open_zl_url)
        open_url(event);
    else if (type == types::print_helptext_event)
        print_help_text(event);
}

void TextView::explorer_command(sEvent& event)
{
    const std::string word = text_of(&event, keys::command_explorer);
    if (word == "back")
        browser->go_back();
    else if (word == "forward")
        browser->go_forward();
    else if (word == "refresh")
        browser->refresh();
    else if (word == "search")
        browser->go_search();
    else if (word == "stop")
        browser->stop();
    else if (word == "home")
        browser->go_home();
    // Reached for an unknown word as well: the browser does nothing then, but the tab still comes
    // to the front.
    activate_tab();
}

void TextView::open_url(sEvent& event)
{
    const QString url = QString::fromStdString(text_of(&event, keys::url));
    // The address comes from the back end or the portal: what is not a web page or one of the
    // program's own pages is ignored, as an event for another document is.
    if (!CLindralBrowser::may_open(url))
        return;
    // Comes after the check, so a refused address does not bring the tab forward; only accepted
    // addresses reach the history.
    activate_tab();
    browser->navigate_unchanged(url);
    if (address_bar)
        address_bar->AddToHistory(url);
}

void TextView::show_help(sEvent& event)
{
    // The path is worked out once and kept, so each help page overwrites the one before it.
    if (help_file_name.isEmpty())
        help_file_name = QString::fromUtf8(lxPlace("temp.htm", "help_file").get_path());
    const std::string path = text_of(&event, keys::pathname);
    // The title comes from the element that published the event and the icon from that element's
    // parent; a publisher that is not an element leaves both pointers null.
    const auto* source = dynamic_cast<const sElement*>(event.getPublisher());
    const std::string title = text_of(source, keys::description);
    const sElement* parent = source ? source->get_parent() : nullptr;
    std::string bitmap = text_of(parent, keys::component_bitmap);
    // The parent's own component bitmap is preferred; only when that is empty is a path built from
    // its bitmap name.
    if (bitmap.empty()) {
        const std::string name = text_of(parent, keys::bitmap);
        bitmap = lxPlace(lxFileName(name.c_str(), "bitmap", 2).get_path(), "bitmap").get_path();
    }
    TaggedRepHelpReceiver receiver(title, gif_name(bitmap));
    TaggedFileReader reader(&receiver);
    static_cast<void>(reader.read(path.c_str()));

    // The place is a folder of the document's cache, which nothing may have made yet.
    QDir().mkpath(QFileInfo(help_file_name).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
    // leaves the former page whole. The commit has to come before the browser is sent to the file.
    QSaveFile file(help_file_name);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QByteArray::fromStdString(receiver.get_html()));
        static_cast<void>(file.commit());
    }
    activate_tab();
    browser->navigate(QStringLiteral("file://") + help_file_name);
}

void TextView::print_help_text(sEvent& event)
{
    const std::string path = text_of(&event, keys::pathname);
    const std::string description = text_of(&event, keys::description);
    // The title and the bitmap go only into the HTML, which is not used here, so both can be
    // empty.
    TaggedRepHelpReceiver receiver("", "");
    TaggedFileReader reader(&receiver);
    static_cast<void>(reader.read(path.c_str()));

    Printer printer;
    if (!printer)
        return;
    Printing()->set_page_range(&printer.get(), 0, 0);
    // When the prompt returns false, the method ends before anything is painted.
    if (!PromptPrinter(printer.get(), this))
        return;
    // Set before print_text starts the painter, since that begins the print job. Both texts go in
    // with one arg call, so a "%1" or "%2" inside the description is not taken for a placeholder.
    Printing()->set_document_name(
        &printer.get(), QStringLiteral("%1 - %2").arg(res_text(string_ids::PrintDocumentTitle),
                                                      QString::fromUtf8(description)));
    print_text(printer, QString::fromUtf8(receiver.get_plain_text()));
}
