#include <shell/CLindralStatusBar.h>

#include <model/places/lxPlace.h>
#include <model/text/StringIds.h>
#include <model/text/cResString.h>
#include <model/text/lxFileName.h>
#include <shell/CBitmap.h>
#include <shell/image/DibBlock.h>

#include <QBitmap>
#include <QColor>
#include <QFontMetrics>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace {

// Room for the connection icon in front of the connection text.
constexpr const char* IconSpace = "        ";

// The panes left to right with their widths; the connection pane's width follows from its texts,
// an information pane widens for a longer text.
struct PaneLayout
{
    int id;
    bool stretch;
    int width;
};
constexpr PaneLayout pane_layout[CLindralStatusBar::PaneCount] = {
    {status_pane::message, true, 130},   {status_pane::context, false, 130},
    {status_pane::identity, false, 95},  {status_pane::company, false, 130},
    {status_pane::connection, false, 0},
};

// One of the shell's bitmaps, light grey (192, 192, 192) transparent; null when the file is
// missing or unreadable. Read by our own BMP reader: Qt's reader would first load every image
// format plug-in to ask each whether it reads the file.
QPixmap load_bitmap(const char* name)
{
    lxFileName file_name(name, "bitmap", 0);
    lxPlace place(file_name.get_path(), "bitmap");
    const char* path = place.get_path();
    const DibHandle block = path ? ReadBmpFile(path) : DibHandle();
    QPixmap pixmap;
    if (block)
        pixmap = QPixmap::fromImage(DibToImage(*block));
    if (!pixmap.isNull())
        pixmap.setMask(pixmap.createMaskFromColor(QColor(192, 192, 192)));
    return pixmap;
}

} // namespace

// The connection pane: its text, and the connection icon drawn over the blanks in front of it,
// vertically centred.
class ConnectionPane : public QLabel
{
public:
    using QLabel::QLabel;

    // Drawn again only when the picture changes: the idle work sets it four times a second.
    void SetImage(const QPixmap& pixmap)
    {
        if (pixmap.cacheKey() == image.cacheKey())
            return;
        image = pixmap;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QLabel::paintEvent(event);
        if (image.isNull())
            return;
        const int margin = (height() - image.height()) / 2;
        const QRect area = rect().adjusted(2, margin, -2, -margin);
        QPainter painter(this);
        painter.drawPixmap(area.topLeft(), image);
    }

private:
    QPixmap image;
};

CLindralStatusBar::CLindralStatusBar(QWidget* parent)
    : QStatusBar(parent), connect_image(load_bitmap("connect")),
      disconnect_image(load_bitmap("disconnect"))
{
    for (int index = 0; index < PaneCount; ++index) {
        const PaneLayout& layout = pane_layout[index];
        QLabel* pane = layout.id == status_pane::connection
                           ? (connection_pane = new ConnectionPane(this))
                           : new QLabel(this);
        // Texts from the model and the back end are shown as they are, never as markup.
        pane->setTextFormat(Qt::PlainText);
        pane->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        panes[index] = pane;
        if (layout.stretch) {
            // A long message must not widen the frame: the pane only takes the room left.
            pane->setMinimumWidth(layout.width);
            pane->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            addWidget(pane, 1);
            continue;
        }
        if (layout.id == status_pane::connection) {
            const int offline = QString::fromUtf8(cResString(string_ids::Offline).get_text()).size();
            const int online = QString::fromUtf8(cResString(string_ids::Online).get_text()).size();
            pane->setFixedWidth(TextWidth(std::max(offline, online)) + 20);
        } else {
            // The information panes keep their width for short texts and widen for a longer
            // one, so that the model's texts are never cut.
            pane->setMinimumWidth(layout.width);
            pane->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        }
        addPermanentWidget(pane);
    }
    DrawItem();
    status_pane_target().install(this);
}

CLindralStatusBar::~CLindralStatusBar()
{
    if (status_pane_target().get() == this)
        status_pane_target().install(nullptr);
}

int CLindralStatusBar::CommandToIndex(int id) const
{
    for (int index = 0; index < PaneCount; ++index)
        if (pane_layout[index].id == id)
            return index;
    return -1;
}

int CLindralStatusBar::GetItemID(int index) const
{
    return index >= 0 && index < PaneCount ? pane_layout[index].id : 0;
}

QString CLindralStatusBar::GetPaneText(int index) const
{
    const QLabel* pane = GetPane(index);
    return pane ? pane->text() : QString();
}

bool CLindralStatusBar::SetPaneText(int index, const QString& text)
{
    QLabel* pane = GetPane(index);
    if (!pane)
        return false;
    if (pane->text() != text)
        pane->setText(text);
    return true;
}

QLabel* CLindralStatusBar::GetPane(int index) const
{
    return index >= 0 && index < PaneCount ? panes[index] : nullptr;
}

void CLindralStatusBar::DrawItem(int index)
{
    if (index < 0)
        index = CommandToIndex(status_pane::connection);
    if (GetItemID(index) != status_pane::connection)
        return;
    const ConnectionStateSource& source = connection_state_source().get();
    const bool online = source && source() == ConnectionOnline;
    const cResString state_text(online ? string_ids::Online : string_ids::Offline);
    SetPaneText(index, QString::fromUtf8(IconSpace) + QString::fromUtf8(state_text.get_text()));
    connection_pane->SetImage(online ? connect_image : disconnect_image);
}

void CLindralStatusBar::OnUpdateIndicators()
{
    for (int index = 0; index < PaneCount; ++index)
        DrawItem(index);
}

Service<CLindralStatusBar::ConnectionStateSource>& CLindralStatusBar::connection_state_source()
{
    static Service<ConnectionStateSource> source;
    return source;
}

void CLindralStatusBar::set_pane_text(int pane_id, const std::string& text)
{
    const int index = CommandToIndex(pane_id);
    if (index < 0)
        return;
    SetPaneText(index, QString::fromUtf8(text));
    DrawItem();
}

void CLindralStatusBar::refresh_connection_pane()
{
    DrawItem();
}

int CLindralStatusBar::TextWidth(int characters) const
{
    return ((characters == 0 ? 20 : characters) + 4) * fontMetrics().averageCharWidth();
}
