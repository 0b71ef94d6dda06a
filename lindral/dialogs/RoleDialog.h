#pragma once

#include <dialogs/DialogHost.h>

#include <string>
#include <vector>

class QTreeWidget;
class sElement;

// The roles of a process-model object with their authorisation and, unless the roles element
// says "dont_show_excluded_column", whether each is excluded.
class RoleDialog : public TopicDialog
{
    Q_OBJECT

public:
    enum { IDD = 1016 };

    RoleDialog(DialogHost& host, const std::string& caption, QWidget* parent);

    // `roles` (borrowed; the event that carried it owns it).
    void set_roles(sElement* roles) { this->roles = roles; }
    // Fills the list; DoModal does it before the dialog shows.
    void OnInitDialog();
    int DoModal();

    QTreeWidget* list() const { return rows; }
    bool shows_excluded() const { return show_excluded != 0; }

    // The column widths on a list `width` pixels wide: the columns keep their shares (ID and
    // Excluded half a share, the rest whole ones) and together fill the width.
    static std::vector<int> column_widths(int width, bool release4, bool show_excluded);

private:
    QTreeWidget* rows = nullptr; // control 1157
    int show_excluded = 1;
    sElement* roles = nullptr; // borrowed
    std::string caption;
};
