/*
 * Gives the dialogs flat tables built on QTreeWidget, and the attribute texts to put in them. A
 * list starts without columns; set_columns gives it headings and first widths, add_row appends to
 * it, and widen_to_texts comes last because it measures the cells already present.
 */
#include <dialogs/DialogText.h>

#include <model/text/ResText.h>

#include <kesto/sAttributes.h>
#include <kesto/sKey.h>

#include <QHeaderView>
#include <QLayout>
#include <QTreeWidget>

#include <cctype>

std::string attribute_text(const sAttributes* element, const char* key)
{
    if (!element)
        return {};
    // A missing value can come back as a null pointer, from which a std::string must not be built.
    const char* text = element->get_value(sKey(key)).get_string();
    std::string value = text ? text : "";
    std::size_t start = 0;
    // isspace is undefined for negative values, which bytes above 127 have where char is signed;
    // hence the cast.
    while (start < value.size() && std::isspace(static_cast<unsigned char>(value[start])))
        ++start;
    return value.substr(start);
}

QTreeWidget* make_report_list(QWidget* parent)
{
    auto* list = new QTreeWidget(parent);
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setColumnCount(0);
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(QHeaderView::Interactive);
    return list;
}

void set_columns(QTreeWidget* list, const std::vector<std::pair<unsigned, int>>& columns)
{
    QStringList headings;
    for (const auto& [id, width] : columns)
        headings << res_text(id);
    list->setColumnCount(static_cast<int>(columns.size()));
    list->setHeaderLabels(headings);
    for (std::size_t i = 0; i < columns.size(); ++i)
        list->setColumnWidth(static_cast<int>(i), columns[i].second);
}

int list_client_width(QWidget* dialog, QTreeWidget* list)
{
    if (QLayout* layout = dialog->layout())
        layout->activate();
    return list->maximumViewportSize().width();
}

int add_row(QTreeWidget* list, const std::vector<std::string>& texts)
{
    auto* item = new QTreeWidgetItem(list);
    for (std::size_t i = 0; i < texts.size(); ++i)
        item->setText(static_cast<int>(i), QString::fromStdString(texts[i]));
    return list->indexOfTopLevelItem(item);
}

int widen_to_texts(QTreeWidget* list)
{
    int total = 0;
    for (int column = 0; column < list->columnCount(); ++column) {
        const int given = list->columnWidth(column);
        // The width of the heading and of the widest cell.
        list->resizeColumnToContents(column);
        // resizeColumnToContents can also shrink a column, so the given width is put back: given
        // 120 with contents of 80 stays 120, with contents of 150 it becomes 150.
        if (list->columnWidth(column) < given)
            list->setColumnWidth(column, given);
        total += list->columnWidth(column);
    }
    return total;
}
