#pragma once

#include <string>
#include <utility>
#include <vector>

class QTreeWidget;
class QWidget;
class sAttributes;

// The text of an attribute with its leading white space stripped; "" when missing.
std::string attribute_text(const sAttributes* element, const char* key);
// A report list: one row per item, full-row selection, no tree decoration.
QTreeWidget* make_report_list(QWidget* parent);
// Sets the columns: a string-table heading and a width each.
void set_columns(QTreeWidget* list, const std::vector<std::pair<unsigned, int>>& columns);
// The width of a list's rows once its dialog shows, taken before it does: the dialog's layout is
// applied, and as a list not yet shown lays out its viewport only when it is, the list's own size
// counts, without scroll bars.
int list_client_width(QWidget* dialog, QTreeWidget* list);
// Appends a row; answers its index.
int add_row(QTreeWidget* list, const std::vector<std::string>& texts);
// Widens each column of the list that is narrower than its heading or one of its cells to that
// text's width; answers the columns' total width.
int widen_to_texts(QTreeWidget* list);
