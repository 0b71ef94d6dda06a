#pragma once

#include <dialogs/DialogHost.h>

#include <model/bus/sPublisher.h>

#include <string>

class QPushButton;
class QTreeWidget;
class pxbSubApplications;
class sElement;

// The sub-applications (sessions) of a process-model object. View Roles asks the back end for
// the roles of the selected one and publishes them as "view_roles", so that the dialog
// controller shows them over this dialog.
class SubApplDialog : public TopicDialog, public sPublisher
{
    Q_OBJECT

public:
    enum { IDD = 1017 };

    SubApplDialog(DialogHost& host, const std::string& title, QWidget* parent);

    // Takes the object's sub-application list, which the object may fetch from the back end.
    void set_object(pxbSubApplications* object);
    // Fills the list; false when there is nothing to show. DoModal does it before the dialog
    // shows.
    bool OnInitDialog();
    int DoModal();
    // Button 1192.
    void OnViewRoles();

    QTreeWidget* list() const { return rows; }
    QPushButton* view_roles_button() const { return view_roles; }

private:
    QTreeWidget* rows = nullptr;       // control 1158
    QPushButton* view_roles = nullptr; // control 1192
    std::string title;
    sElement* subapplications = nullptr; // borrowed from the publishing object
};
