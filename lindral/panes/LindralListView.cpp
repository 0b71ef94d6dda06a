#include <panes/LindralListView.h>

#include <shell/CommandIds.h>

#include <panes/LindralListItem.h>

#include <shell/PaneHost.h>

#include <model/bus/Vocabulary.h>
#include <model/core/CoreObject.h>
#include <model/core/lxEvent.h>

#include <platform/PopupMenu.h>

#include <QHeaderView>

#include <memory>

namespace {

LindralListView* instance = nullptr; // not owned; the one pane

QString text_of(const sElement* e, const sKey& key)
{
    return QString::fromUtf8(e->get_value(key).get_string());
}

} // namespace

LindralListView::LindralListView(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    header()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { on_header_menu(at); });
    instance = this;
}

LindralListView::~LindralListView()
{
    if (instance == this)
        instance = nullptr;
}

LindralListView* LindralListView::get_instance()
{
    return instance;
}

void LindralListView::initialize(sElement* settings, sElement* shown)
{
    object = shown;
    setIconSize(QSize(16, 16));
    fields.clear();
    QStringList titles;
    std::vector<int> widths;
    for (int i = 0; settings && i < settings->get_n_members(types::column); ++i) {
        const sElement* column = settings->get_member(i, types::column, 0);
        const sValue& field = column->get_value(keys::field);
        fields.emplace_back(field.is_empty() ? nullptr : field.get_pointer());
        titles << text_of(column, keys::description);
        widths.push_back(int(column->get_value(keys::width)));
    }
    setColumnCount(int(fields.size()));
    setHeaderLabels(titles);
    for (int i = 0; i < int(widths.size()); ++i)
        if (widths[i] > 0)
            setColumnWidth(i, widths[i]);
    refresh();
}

void LindralListView::refresh()
{
    clear();
    for (int i = 0; object && i < object->get_n_members(); ++i) {
        sElement* member = object->get_member(i);
        auto* row = new LindralListItem(member);
        for (int c = 0; c < int(fields.size()); ++c)
            row->setText(c, text_of(member, fields[c]));
        addTopLevelItem(row);
    }
}

void LindralListView::OnCreateShortcut()
{
    auto* row = dynamic_cast<LindralListItem*>(currentItem());
    auto* chosen = row ? dynamic_cast<CoreObject*>(row->get_element()) : nullptr;
    std::unique_ptr<sAttributes> made(chosen ? chosen->make_activation_event() : nullptr);
    if (!dynamic_cast<sElement*>(made.get()))
        return;
    lxEvent::publish_with_member(
        *this, types::create_shortcut_event,
        std::unique_ptr<sElement>(static_cast<sElement*>(made.release())));
}

bool LindralListView::OnCommand(int id)
{
    switch (id) {
    case command_id::CreateShortcut:
        OnCreateShortcut();
        return true;
    case command_id::HidePropertiesPane:
        if (PaneHost* host = PaneHost::of(this))
            host->TogglePane(Pane::list);
        return true;
    default:
        return false;
    }
}

void LindralListView::on_header_menu(const QPoint& at)
{
    PopupMenu menu;
    menu.AppendMenu(command_id::HidePropertiesPane, "&Hide Properties Pane");
    const QPoint screen = header()->mapToGlobal(at);
    OnCommand(menu.TrackPopupMenu(screen.x(), screen.y()));
}
