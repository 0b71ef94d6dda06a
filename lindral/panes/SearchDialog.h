#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class cTreeNode;
class sAttributes;

// The modeless Find dialog of a document: what to look for and where ("Look in", the nodes the
// search starts from). The document creates it on first use and deletes it when it goes.
class SearchDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int TemplateId = 1019;

    explicit SearchDialog(QWidget* parent = nullptr);
    ~SearchDialog() override;

    // Clears the previous search (New Search) before the dialog shows again.
    void reset_search();
    // Puts the node at the top of the Look in box unless it is there already, remembers its core
    // object and selects it.
    void set_look_in(cTreeNode* node);

    // The node selected in the Look in box (not owned); null when none.
    cTreeNode* get_look_in() const;
    // The core object of the node last put into the Look in box (not owned); null when none.
    sAttributes* get_look_in_object() const { return look_in_object; }
    QString get_search_text() const;
    QComboBox* get_look_in_box() const { return look_in; }
    QLineEdit* get_search_box() const { return search_text; }

private:
    QComboBox* look_in;                    // Qt child; each entry holds its node
    QLineEdit* search_text;                // Qt child
    sAttributes* look_in_object = nullptr; // not owned
};
