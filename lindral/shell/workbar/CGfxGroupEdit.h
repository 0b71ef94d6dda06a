#pragma once

#include <QTextEdit>

#include <string>

class WorkBarOwner;

// The edit that the work bar lays over a folder header or a shortcut label to rename it in place.
// It lives until it loses the focus (a click elsewhere, Enter or Escape): then it reports the new
// text to its owner, unless it was cancelled or the text is empty, and deletes itself later. The
// bar keeps no pointer to it. A shortcut's edit holds at most `text_limit` characters however
// they come (typed or pasted) and grows to fit its text within its parent.
class CGfxGroupEdit : public QTextEdit
{
    Q_OBJECT

public:
    static constexpr int folder_kind = 3;
    static constexpr int item_kind = 2;
    static constexpr int text_limit = 256;
    // The id the bar gives its child edit.
    static constexpr int control_id = 1;

    // A child of `parent` (the bar), reporting to `owner` (not owned; null: nobody is told).
    CGfxGroupEdit(QWidget* parent, WorkBarOwner* owner, int kind, int index);
    ~CGfxGroupEdit() override;

    // One line scrolling sideways, or centred and wrapped over several lines.
    void SetMultiLine(bool centred);
    // Fills in the text, selects all of it and takes the focus.
    void Start(const QString& label);

    int GetKind() const { return kind; }
    int GetIndex() const { return index; }
    // The text read when the edit lost the focus.
    const std::string& GetText() const { return text; }
    bool IsCancelled() const { return cancelled; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Ends the edit once: reports unless cancelled or empty, then goes.
    void finish();
    void on_text_changed();
    // Cuts what was just put in beyond the limit.
    void limit_text();
    // Widens the edit to its text up to the parent's right edge, then lets it grow downwards.
    void grow();

    WorkBarOwner* owner; // not owned
    bool cancelled = false;
    std::string text;
    int kind = folder_kind;
    int index = -1;
    bool centred = false;
    bool finished = false;
    bool changing = false; // limit_text is changing the text
};
