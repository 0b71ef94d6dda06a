#include <panes/LindralListView.h>

#include <shell/CommandIds.h>

#include <panes/LindralListItem.h>

#include <shell/PaneHost.h>

#include <model/document/OC_Document.h>
#include <model/document/ObjectCore.h>

#include <model/bus/Vocabulary.h>
#include <model/core/CoreObject.h>
#include <model/core/lxEvent.h>

#include <model/places/lxPlace.h>
#include <model/text/cResString.h>

#include <kesto/TaggedElementReceiver.h>
#include <kesto/TaggedFileReader.h>
#include <kesto/sElementFactory.h>

#include <platform/PopupMenu.h>

#include <QHeaderView>

#include <memory>

namespace {

LindralListView* instance = nullptr; // not owned; the one pane

QString text_of(const sElement* e, const sKey& key)
{
    return QString::fromUtf8(e->get_value(key).get_string());
}

const sType& defaults_type()
{
    static const sType type("defaults");
    return type;
}

// The field kind a definition's type derives from; string for any other.
int kind_of(const sElement& definition)
{
    const sType& type = definition.get_type();
    if (type.is_of_type(types::int_field))
        return LindralListItem::int_kind;
    if (type.is_of_type(types::bool_field))
        return LindralListItem::bool_kind;
    if (type.is_of_type(types::pmx_date_field))
        return LindralListItem::pmx_date_kind;
    if (type.is_of_type(types::wf_date_field))
        return LindralListItem::wf_date_kind;
    return LindralListItem::string_kind;
}

std::string string_of(const sElement& e, const sKey& key)
{
    const char* text = e.get_value(key).get_string();
    return text ? text : "";
}

} // namespace

LindralListView::LindralListView(QWidget* parent)
    : QTreeWidget(parent), defaults(std::make_unique<sElement>(defaults_type()))
{
    if (const std::string path = lxPlace("listview.tvm", keys::metafile).get_path();
        !path.empty()) {
        sElementFactory factory;
        TaggedElementReceiver receiver(&factory, defaults.get(), defaults.get(), 0, nullptr);
        TaggedFileReader reader(&receiver);
        static_cast<void>(reader.read(path.c_str()));
    }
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
    return dynamic_cast<LindralListView*>(PaneHost::active_pane(Pane::list, instance));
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
    rows = std::make_unique<sElement>(types::list_items);
    for (int i = 0; object && i < object->get_n_members(); ++i) {
        auto* core = dynamic_cast<CoreObject*>(object->get_member(i));
        if (!core)
            continue;
        auto* row = new LindralListItem(core);
        if (rows->insert(row) != 0) {
            delete row;
            continue;
        }
        auto* item = new QTreeWidgetItem();
        item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(row)));
        for (int c = 0; c < int(fields.size()); ++c)
            item->setText(c, text_of(core, fields[c]));
        addTopLevelItem(item);
    }
}

LindralListItem* LindralListView::row_of(const QTreeWidgetItem* item)
{
    return item ? static_cast<LindralListItem*>(item->data(0, Qt::UserRole).value<void*>())
                : nullptr;
}

void LindralListView::OnCreateShortcut()
{
    LindralListItem* row = row_of(currentItem());
    CoreObject* chosen = row ? row->get_core_object() : nullptr;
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

LindralListView::ColumnInfo LindralListView::make_column(const sElement& column,
                                                         const sElement* metamodel,
                                                         QString* heading)
{
    ColumnInfo info;
    QString title;
    if (const std::string field = string_of(column, keys::field); !field.empty()) {
        info.key = field;
        const sElement* definition =
            metamodel ? metamodel->get_member(0, sType(field.c_str()), 1) : nullptr;
        if (definition) {
            info.kind = kind_of(*definition);
            const std::string rid = string_of(*definition, keys::rid);
            if (!rid.empty())
                title = QString::fromUtf8(cResString(unsigned(std::atol(rid.c_str()))).get_text());
            info.value_is_string_id = !rid.empty() && string_of(*definition, keys::value) == rid;
        }
    } else if (const std::string name = string_of(column, keys::userdef); !name.empty()) {
        info.key = name;
        info.user_defined = true;
        title = QString::fromStdString(name);
    }
    const sValue& width = column.get_value(keys::width);
    if (!width.is_empty())
        info.width = int(width);
    if (heading)
        *heading = title;
    return info;
}

int LindralListView::insert_width(const ColumnInfo& column, const QString& heading) const
{
    if (column.width != -1)
        return column.width;
    return header()->fontMetrics().horizontalAdvance(heading) * 3 / 2;
}

sElement* LindralListView::find_layout(const sType& type) const
{
    if (ObjectCore::exists())
        if (OC_Document* document = ObjectCore::instance().get_active_document())
            if (sElement* own = document->get_settings(types::gct, {types::list_view}))
                if (sElement* layout = own->get_member(0, type, 1))
                    return layout;
    const sElement* built_in = defaults->get_member(0, types::list_view, 1);
    return built_in ? built_in->get_member(0, type, 1) : nullptr;
}
