/*
 * Edits the column layout of one element type by moving entries between a list of available fields
 * and an ordered list of selected ones. Each list item carries an sElement pointer in its user
 * role, either a field definition or an element from user_entries made for a typed name, and
 * entry_of reads it back. The available list is derived: it is rebuilt from the current category
 * minus what is selected, so a removed field returns by refilling. Edits touch only the lists and
 * the changed flag until accept builds a new layout and hands it to the list pane.
 */
#include <panes/ShowFieldsDialog.h>

#include <model/core/Attributes.h>
#include <panes/LindralListView.h>

#include <document/OC_Document.h>
#include <model/bus/Vocabulary.h>
#include <model/core/CoreObject.h>
#include <model/text/cResString.h>

#include <kesto/sElement.h>

#include <QAbstractItemModel>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace {

// At most this many entries move with one Add or Remove.
constexpr int most_moved = 100;

QString string_table_text(const std::string& id)
{
    return QString::fromUtf8(cResString(unsigned(std::atol(id.c_str()))).get_text());
}

std::string type_name(const sElement& e)
{
    return static_cast<const char*>(e.get_type());
}

// Stored as void* because entry_of reads exactly that type back; a QVariant holding another
// pointer type would come back null there.
QVariant as_data(sElement* e)
{
    return QVariant::fromValue(static_cast<void*>(e));
}

// Rows of a list widget in list order.
std::vector<int> selected_rows(const QListWidget& list)
{
    std::vector<int> rows;
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i)->isSelected())
            rows.push_back(i);
    return rows;
}

} // namespace

Service<ShowFieldsDialog::HelpShower>& ShowFieldsDialog::help_shower()
{
    // Made on the first call, so it can be used at any point of program start, and shared by all
    // dialogs.
    static Service<HelpShower> service;
    return service;
}

ShowFieldsDialog::ShowFieldsDialog(sElement* metamodel, sElement* shown, LindralListView* list_pane)
    : QDialog(list_pane), metamodel(metamodel), shown(shown), list_pane(list_pane)
{
    setWindowTitle("Show Properties");
    QFont font("MS Sans Serif");
    font.setPointSize(8);
    setFont(font);

    categories = new QComboBox(this);
    available = new QListWidget(this);
    available->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Qt places added items by their text here; the selected list stays unsorted because its order
    // is the order of the columns.
    available->setSortingEnabled(true);
    selected = new QListWidget(this);
    selected->setSelectionMode(QAbstractItemView::ExtendedSelection);
    workflow_caption = new QLabel("&Workflow attributes:", this);
    workflow = new QLineEdit(this);
    workflow_caption->setBuddy(workflow);
    auto* add = new QPushButton("&Add ->", this);
    auto* remove = new QPushButton("<- &Remove", this);
    up = new QPushButton("Up", this);
    up->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    down = new QPushButton("Down", this);
    down->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok = buttons->button(QDialogButtonBox::Ok);
    ok->setDefault(true);

    auto* for_label = new QLabel("&Select available properties for:", this);
    for_label->setBuddy(categories);
    auto* available_label = new QLabel("A&vailable properties:", this);
    available_label->setBuddy(available);
    auto* selected_label = new QLabel("S&elected properties:", this);
    selected_label->setBuddy(selected);

    auto* grid = new QGridLayout(this);
    grid->addWidget(for_label, 0, 0);
    grid->addWidget(categories, 1, 0);
    grid->addWidget(available_label, 2, 0);
    grid->addWidget(available, 3, 0);
    grid->addWidget(workflow_caption, 4, 0);
    grid->addWidget(workflow, 5, 0);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(add);
    middle->addWidget(remove);
    middle->addStretch();
    grid->addLayout(middle, 3, 1);
    grid->addWidget(selected_label, 2, 2);
    grid->addWidget(selected, 3, 2, 3, 1);
    auto* order = new QVBoxLayout;
    order->addStretch();
    order->addWidget(up);
    order->addWidget(down);
    order->addStretch();
    grid->addLayout(order, 3, 3);
    grid->addWidget(buttons, 6, 0, 1, 4);

    connect(categories, &QComboBox::currentIndexChanged, this, [this] { OnCategoryChanged(); });
    connect(add, &QPushButton::clicked, this, &ShowFieldsDialog::OnAdd);
    connect(remove, &QPushButton::clicked, this, &ShowFieldsDialog::OnRemove);
    connect(up, &QPushButton::clicked, this, &ShowFieldsDialog::OnUp);
    connect(down, &QPushButton::clicked, this, &ShowFieldsDialog::OnDown);
    // textEdited reports typing but not clear(), so emptying the box from OnAvailableFocus does
    // not wipe the list's selection in return.
    connect(workflow, &QLineEdit::textEdited, this, [this] { OnWorkflowTextChanged(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &ShowFieldsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ShowFieldsDialog::reject);
    available->installEventFilter(this);

    // The categories fill the available list as the first one is selected: the selected list
    // comes first so that its fields are left out there.
    {
        // The first item put into an empty combo box becomes current, which would run
        // OnCategoryChanged too early.
        const QSignalBlocker quiet(categories);
        fill_categories();
    }
    fill_selected();
    fill_available();
    // A list without columns has no header, and a type that offers no category could not take
    // a column back: the user's layout keeps at least one.
    connect(selected->model(), &QAbstractItemModel::rowsInserted, this, [this] { update_ok(); });
    connect(selected->model(), &QAbstractItemModel::rowsRemoved, this, [this] { update_ok(); });
    update_ok();
}

ShowFieldsDialog::~ShowFieldsDialog() = default;

void ShowFieldsDialog::update_ok()
{
    ok->setEnabled(selected->count() > 0);
}

bool ShowFieldsDialog::is_release4() const
{
    // A null element, one that is no CoreObject and one without a document all count as not
    // release 4.
    auto* core = dynamic_cast<CoreObject*>(shown);
    OC_Document* document = core ? core->get_document() : nullptr;
    return document && document->is_release4();
}

void ShowFieldsDialog::fill_categories()
{
    const sElement* definition = shown ? shown->get_post_fallback() : nullptr;
    if (!definition)
        return;
    const bool release4 = is_release4();
    bool help_offered = false;
    for (int i = 0; i < definition->get_n_members(); ++i) {
        sElement* member = definition->get_member(i);
        if (member->get_type() == types::fields)
            continue;
        // Several help members may occur, but only the first one met can become a category.
        if (member->get_type() == types::help) {
            if (help_offered)
                continue;
            help_offered = true;
        }
        if (release4 && metamodel)
            if (const sElement* meta = metamodel->get_member(0, member->get_type(), 1))
                if (text_of(meta, keys::notint4) == "1")
                    continue;
        // The caption is a string table id held under a different key for release 4; a member
        // without one is not offered.
        const std::string label = text_of(member, release4 ? keys::lx_t4type : keys::lx_type);
        if (label.empty())
            continue;
        const QString text = string_table_text(label);
        // Inserts in text order, after equal texts: with "Block" and "Task" present, "Story"
        // passes "Block" and goes in at 1.
        int at = 0;
        while (at < categories->count() && categories->itemText(at) <= text)
            ++at;
        categories->insertItem(at, text, as_data(member));
    }
    // Without categories the index is -1, on which fill_available returns at once.
    categories->setCurrentIndex(categories->count() > 0 ? 0 : -1);
    const bool user_defined = bool(definition->get_value(keys::userdef));
    workflow_caption->setVisible(user_defined);
    workflow->setVisible(user_defined);
}

void ShowFieldsDialog::fill_selected()
{
    const sElement* layout =
        shown && list_pane ? list_pane->get_layout(shown->get_type()) : nullptr;
    // No layout means no loop: the selected list stays empty and update_ok disables OK.
    for (int i = 0; layout && i < layout->get_n_members(types::column); ++i) {
        const sElement* column = layout->get_member(i, types::column, 0);
        // A column names either a metamodel field or a user-defined attribute; the field wins when
        // both are set. Fields that the metamodel lacks, or that have no caption id, are not
        // listed.
        if (const std::string field = text_of(column, keys::field); !field.empty()) {
            sElement* definition =
                metamodel ? metamodel->get_member(0, sType(field.c_str()), 1) : nullptr;
            const std::string rid = definition ? text_of(definition, keys::rid) : "";
            if (rid.empty())
                continue;
            auto* item = new QListWidgetItem(string_table_text(rid));
            item->setData(Qt::UserRole, as_data(definition));
            selected->addItem(item);
        } else if (const std::string name = text_of(column, keys::userdef); !name.empty()) {
            // The result can be dropped: false only means that the name is already listed, so a
            // repeated column shows once.
            static_cast<void>(add_user_defined(name));
        }
    }
}

void ShowFieldsDialog::fill_available()
{
    // Leaves before the clear, so without a category the list keeps its contents.
    if (categories->currentIndex() < 0)
        return;
    available->clear();
    auto* category = static_cast<sElement*>(categories->currentData().value<void*>());
    const sElement* fields = category ? category->get_member(types::fields) : nullptr;
    const bool release4 = is_release4();
    for (int i = 0; fields && i < fields->get_n_members(); ++i) {
        sElement* field = fields->get_member(i);
        // Any value hides the field here, whereas fill_categories hides a type only on "1".
        if (release4 && !field->get_value(keys::notint4).is_empty())
            continue;
        bool chosen = false;
        for (int s = 0; s < selected->count() && !chosen; ++s) {
            const sElement* entry = entry_of(selected->item(s));
            // Compared by type name, not by pointer: entries from fill_selected come from the
            // metamodel, while these fields come from the type's definition, so one field can be
            // two elements.
            chosen = entry && !is_user_defined(entry) && type_name(*entry) == type_name(*field);
        }
        const std::string rid = text_of(field, keys::rid);
        if (chosen || rid.empty())
            continue;
        auto* item = new QListWidgetItem(string_table_text(rid));
        item->setData(Qt::UserRole, as_data(field));
        available->addItem(item);
    }
}

sElement* ShowFieldsDialog::entry_of(const QListWidgetItem* item)
{
    return item ? static_cast<sElement*>(item->data(Qt::UserRole).value<void*>()) : nullptr;
}

bool ShowFieldsDialog::is_user_defined(const sElement* entry) const
{
    // Membership in user_entries is the only mark of a user-defined entry, so an element must stay
    // there as long as its item is listed.
    return std::any_of(user_entries.begin(), user_entries.end(),
                       [entry](const std::unique_ptr<sElement>& e) { return e.get() == entry; });
}

bool ShowFieldsDialog::add_user_defined(const std::string& name)
{
    for (int i = 0; i < selected->count(); ++i) {
        const sElement* entry = entry_of(selected->item(i));
        // Only user-defined entries are compared, so a name may equal the caption of a field.
        if (entry && is_user_defined(entry) && text_of(entry, keys::userdef) == name)
            return false;
    }
    auto entry = std::make_unique<sElement>(types::userdef);
    set_attribute(entry.get(), keys::userdef, name);
    auto* item = new QListWidgetItem(QString::fromStdString(name));
    item->setData(Qt::UserRole, as_data(entry.get()));
    // Moving the pointer leaves the element at its address, so the one stored in the item stays
    // valid, also when the vector grows.
    user_entries.push_back(std::move(entry));
    selected->addItem(item);
    return true;
}

void ShowFieldsDialog::OnCategoryChanged()
{
    fill_available();
}

void ShowFieldsDialog::OnAdd()
{
    // Selected fields take precedence; the typed name is used only when none is selected.
    std::vector<int> rows = selected_rows(*available);
    // Of 130 selected entries the first 100 in list order move and 30 stay behind.
    if (int(rows.size()) > most_moved)
        rows.resize(most_moved);
    if (!rows.empty()) {
        for (int row : rows) {
            auto* item = new QListWidgetItem(available->item(row)->text());
            item->setData(Qt::UserRole, available->item(row)->data(Qt::UserRole));
            selected->addItem(item);
        }
        // Taken from the bottom up so that the remaining row numbers hold: with rows 1 and 3,
        // taking 1 first would turn 3 into 2. takeItem gives up ownership, hence the delete.
        for (auto row = rows.rbegin(); row != rows.rend(); ++row)
            delete available->takeItem(*row);
        changed = true;
        return;
    }
    const std::string name = workflow->text().toStdString();
    // A name already listed stays in the box and does not count as a change.
    if (!name.empty() && add_user_defined(name)) {
        workflow->clear();
        changed = true;
    }
}

void ShowFieldsDialog::OnRemove()
{
    std::vector<int> rows = selected_rows(*selected);
    if (int(rows.size()) > most_moved)
        rows.resize(most_moved);
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        // Frees the item at the end of each pass; going backwards keeps the smaller row numbers
        // valid.
        std::unique_ptr<QListWidgetItem> item(selected->takeItem(*row));
        const sElement* entry = entry_of(item.get());
        // Destroys the element of a user-defined entry. For a field nothing matches, and its
        // definition, owned elsewhere, is left alone.
        user_entries.erase(std::remove_if(user_entries.begin(), user_entries.end(),
                                          [entry](const std::unique_ptr<sElement>& e) {
                                              return e.get() == entry;
                                          }),
                           user_entries.end());
    }
    // Brings removed fields back if the current category offers them; entries of other categories
    // reappear when theirs is chosen.
    fill_available();
    changed = true;
}

void ShowFieldsDialog::move_selected(int by)
{
    const std::vector<int> rows = selected_rows(*selected);
    if (rows.size() != 1)
        return;
    const int from = rows.front();
    // At the ends the target is clamped to the start: row 0 moved by -1 stays 0 and the list is
    // not touched. The one selected row ensures a count of at least 1, so the upper bound is never
    // below 0.
    const int to = std::clamp(from + by, 0, selected->count() - 1);
    if (to != from) {
        // The target holds for the shortened list too: moving B from 1 to 2 in A B C D gives A C
        // D, then A C B D. Selecting B again lets repeated clicks carry it further.
        QListWidgetItem* item = selected->takeItem(from);
        selected->insertItem(to, item);
        selected->clearSelection();
        item->setSelected(true);
        selected->setCurrentItem(item);
    }
    changed = true;
}

void ShowFieldsDialog::OnUp()
{
    move_selected(-1);
}

void ShowFieldsDialog::OnDown()
{
    move_selected(1);
}

// Together with OnWorkflowTextChanged this keeps one source for OnAdd at a time: entering the list
// drops the typed name, and typing drops the list's selection.
void ShowFieldsDialog::OnAvailableFocus()
{
    workflow->clear();
}

void ShowFieldsDialog::OnWorkflowTextChanged()
{
    available->clearSelection();
}

void ShowFieldsDialog::OnHelp()
{
    if (const HelpShower& show = help_shower().get())
        show(HelpTopic);
}

void ShowFieldsDialog::accept()
{
    if (selected->count() == 0)
        return; // Enter while OK is disabled
    // Without a change the dialog closes and the pane's layout is left as it was.
    if (changed && shown && list_pane) {
        // The root takes the shown element's type, the same type by which fill_selected asks the
        // pane for a layout.
        auto layout = std::make_unique<sElement>(shown->get_type());
        for (int i = 0; i < selected->count(); ++i) {
            const sElement* entry = entry_of(selected->item(i));
            if (!entry)
                continue;
            auto* column = new sElement(types::column);
            // Names are written, not pointers, so the layout does not depend on user_entries,
            // which die with the dialog. fill_selected finds a field again by this type name.
            if (is_user_defined(entry))
                set_attribute(column, keys::userdef, entry->get_value(keys::userdef));
            else
                set_attribute(column, keys::field, sValue(type_name(*entry).c_str()));
            // A non-zero answer means the layout did not take the column, so it is freed here.
            if (layout->insert(column) != 0)
                delete column;
        }
        // release gives up ownership, so the dialog must not touch the layout after this call.
        list_pane->store_layout(layout.release());
    }
    QDialog::accept();
}

bool ShowFieldsDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == available && event->type() == QEvent::FocusIn)
        OnAvailableFocus();
    // The event is only observed; the base result lets the list handle its focus as usual.
    return QDialog::eventFilter(watched, event);
}

void ShowFieldsDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        OnHelp();
        // F1 stops here even when no help shower is set; other keys, such as Escape, keep their
        // QDialog meaning.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
