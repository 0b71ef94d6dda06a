#pragma once

#include <dialogs/DialogHost.h>

#include <model/bus/sPublisher.h>

class OC_Document;
class QComboBox;
class QPushButton;

// Starts an ERP session by its code and remembers the code first in the document's list of
// recently run programs, or puts a shortcut to it on the work bar
// ("create_erp_shortcut_event").
class RunProgram : public TopicDialog, public sPublisher
{
    Q_OBJECT

public:
    enum { IDD = 1034 };

    // `record` (borrowed): the document whose list and link the dialog uses.
    RunProgram(DialogHost& host, QWidget* parent, OC_Document* record);

    // Fills the box from the document's list; DoModal does it before the dialog shows.
    void OnInitDialog();
    int DoModal();
    // OK: starts the code; the dialog stays only without one.
    void OnOK();
    // Button 39255.
    void OnCreateShortcut();

    QComboBox* session_box() const { return sessions; }
    QPushButton* shortcut_button() const { return shortcut; }

private:
    OC_Document* record = nullptr;   // borrowed
    QComboBox* sessions = nullptr;   // control 1247
    QPushButton* shortcut = nullptr; // control 39255
};
