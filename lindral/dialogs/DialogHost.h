#pragma once

#include <platform/Prompt.h>

#include <QDialog>

#include <string>

class OC_Document;
class QDialogButtonBox;
class QWidget;
class sElement;

// What the workplace's modal dialogs need of the program around them: the main window, the
// active workplace document and its connection state, help topics, the back-end calls they make
// and the main frame's run-program box. The main frame answers them; tests answer them
// themselves. The back-end calls go, by default, to the record's own links.
class DialogHost
{
public:
    virtual ~DialogHost() = default;

    // The parent of every dialog (not owned); may be null.
    virtual QWidget* main_window() = 0;
    // The active workplace document's record (not owned); null when none is open.
    virtual OC_Document* active_record() = 0;
    // 0 after a refused or cancelled connection, otherwise 1, 2 or 3.
    virtual int GetConnectionState() = 0;
    // Refills the main frame's run-program box from the active document's list.
    virtual void FillRunProgramBox() {}

    // Shows a help topic by number; by default through the program's help.
    virtual void ShowHelpTopic(int topic);
    // The roles of a sub-application into `target`, from the active document's back end; 0 on
    // success.
    virtual int get_roles(sElement* object, sElement* target);
    // Starts an ERP session by its code; false when it did not start (the link reports why).
    virtual bool run_session(OC_Document& record, const std::string& code);
};

// A message of the string table with one OK button, over `parent`, captioned with the
// program's title.
void show_message(unsigned string_id, Prompt::Icon icon, QWidget* parent);

// The dialogs have no caption help button here: each one has a Help button and F1, both
// showing its topic.
class TopicDialog : public QDialog
{
    Q_OBJECT

public:
    TopicDialog(DialogHost& host, int topic, QWidget* parent);

    void set_topic(int number) { topic = number; }

protected:
    // Adds the Help button to the box.
    void add_help_button(QDialogButtonBox* box);
    // Lays the dialog out as `content` above a box of an OK button, which accepts, and the Help
    // button.
    void lay_out_above_ok(QWidget* content);
    void keyPressEvent(QKeyEvent* event) override;

    DialogHost& host; // outlives the dialog

private:
    int topic = 0;
};
