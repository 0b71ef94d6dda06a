#include <panes/SearchDialog.h>

#include <model/nodes/lxNode.h>

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVariant>

namespace {

QVariant as_data(cTreeNode* node)
{
    return QVariant::fromValue(static_cast<void*>(node));
}

} // namespace

SearchDialog::SearchDialog(QWidget* parent)
    : QDialog(parent), look_in(new QComboBox(this)), search_text(new QLineEdit(this))
{
    setModal(false);
    auto* layout = new QFormLayout(this);
    layout->addRow(tr("Fi&nd what:"), search_text);
    layout->addRow(tr("&Look in:"), look_in);
}

SearchDialog::~SearchDialog() = default;

void SearchDialog::reset_search()
{
    search_text->clear();
}

void SearchDialog::set_look_in(cTreeNode* node)
{
    if (!node)
        return;
    int index = look_in->findData(as_data(node));
    if (index < 0) {
        look_in->insertItem(0, QString::fromStdString(node->get_text()), as_data(node));
        index = 0;
    }
    auto* work_node = dynamic_cast<lxNode*>(node);
    look_in_object = work_node ? work_node->get_core_object() : nullptr;
    look_in->setCurrentIndex(index);
}

cTreeNode* SearchDialog::get_look_in() const
{
    return static_cast<cTreeNode*>(look_in->currentData().value<void*>());
}

QString SearchDialog::get_search_text() const
{
    return search_text->text();
}
