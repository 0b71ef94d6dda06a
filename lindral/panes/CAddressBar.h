#pragma once

#include <shell/CommandIds.h>

#include <QString>
#include <QToolBar>

class QComboBox;
class TextView;

// The web view's address toolbar: one editable combo box holding the addresses visited, the
// newest first. Enter in the box adds its text to the list and navigates there; choosing an item
// of the list navigates to it. The tabs' shortcuts of the main window (Alt+1 to Alt+5) still work
// while the box has the focus. The web view creates the bar, attaches itself and keeps the box's
// text up to date.
class CAddressBar : public QToolBar
{
    Q_OBJECT

public:
    // The combo box's id and width.
    static constexpr int combo_id = command_id::AddressBox;
    static constexpr int combo_width = 325;

    explicit CAddressBar(QWidget* parent = nullptr);
    ~CAddressBar() override;

    // Remembers the view (not owned; it owns the bar) and makes the combo box. False, with log
    // entry 21, when the box cannot be made: the bar then stays without it.
    bool AttachView(TextView* view);
    // Puts a non-empty text at the top of the list and selects it.
    void AddToHistory(const QString& text);
    // The text of the box's edit field.
    void SetAddressText(const QString& text);
    // Has the attached view navigate to the text; nothing without a view.
    void Navigate(const QString& text);

    // The box (a Qt child); null before AttachView or when it could not be made.
    QComboBox* GetComboBox() const { return combo; }

protected:
    // Makes the box, parented to the bar; null when it cannot be made.
    virtual QComboBox* CreateComboBox();
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void on_enter();
    void on_chosen(int index);

    QComboBox* combo = nullptr; // Qt child
    TextView* view = nullptr;   // not owned
};
