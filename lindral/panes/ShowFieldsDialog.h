#pragma once

#include <platform/Service.h>

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class LindralListView;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class sElement;

// The Show Properties dialog behind the list pane's Customize command: for the type of the
// element the pane shows, the user picks the properties shown as columns, per category of the
// type's members, and in which order; types that allow it take user-defined workflow attributes
// by name. OK makes the choice the user's layout for that type.
//
// Ownership: the entries' field elements belong to the metamodel and the type definition; the
// dialog owns the user-defined entries it made.
class ShowFieldsDialog : public QDialog
{
    Q_OBJECT

public:
    // The dialog's help topic.
    static constexpr int HelpTopic = 20;

    // `metamodel`, `shown` and `list_pane` (the parent) are not owned and outlive the dialog.
    ShowFieldsDialog(sElement* metamodel, sElement* shown, LindralListView* list_pane);
    ~ShowFieldsDialog() override;

    // Appends a user-defined entry of that name to the selected list; false when it has one.
    bool add_user_defined(const std::string& name);

    void OnCategoryChanged();
    void OnAdd();
    void OnRemove();
    void OnUp();
    void OnDown();
    void OnAvailableFocus();
    void OnWorkflowTextChanged();
    void OnHelp();

    // Shows a help topic by its context number; empty: nothing.
    using HelpShower = std::function<void(int topic)>;
    static Service<HelpShower>& help_shower();

    QComboBox* category_box() const { return categories; }
    QListWidget* available_list() const { return available; }
    QListWidget* selected_list() const { return selected; }
    QLineEdit* workflow_box() const { return workflow; }
    QLabel* workflow_label() const { return workflow_caption; }
    bool is_changed() const { return changed; }

public slots:
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fill_categories();
    void fill_selected();
    void fill_available();
    bool is_release4() const;
    // The field or user-defined element an entry stands for.
    static sElement* entry_of(const QListWidgetItem* item);
    bool is_user_defined(const sElement* entry) const;
    void move_selected(int by);
    // OK only while the selected list has an entry.
    void update_ok();

    sElement* metamodel;                                 // not owned
    sElement* shown;                                     // not owned
    LindralListView* list_pane;                          // not owned; the parent
    std::vector<std::unique_ptr<sElement>> user_entries; // the user-defined entries made
    bool changed = false;

    QComboBox* categories = nullptr;
    QListWidget* available = nullptr;
    QListWidget* selected = nullptr;
    QLabel* workflow_caption = nullptr;
    QLineEdit* workflow = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* up = nullptr;
    QPushButton* down = nullptr;
};
