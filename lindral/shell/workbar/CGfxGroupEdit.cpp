/*
 * Edits one label in place and hands the result over once. Start fills in the text and takes the
 * focus; each later change of a shortcut's text passes through on_text_changed, which first cuts
 * it to the limit and then fits the edit around it. Enter, Escape and the loss of focus all end in
 * finish, which reports to the owner, hides the edit and schedules its deletion. Geometry and
 * SetMultiLine belong before Start, because filling in the text already measures against them.
 */
#include <shell/workbar/CGfxGroupEdit.h>

#include <shell/workbar/WorkBarOwner.h>

#include <QFocusEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QTextCursor>

#include <algorithm>

CGfxGroupEdit::CGfxGroupEdit(QWidget* parent, WorkBarOwner* owner, int kind, int index)
    : QTextEdit(parent), owner(owner), kind(kind), index(index)
{
    setObjectName(QString::number(control_id));
    setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    setAcceptRichText(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(1);
    SetMultiLine(false);
    connect(this, &QTextEdit::textChanged, this, &CGfxGroupEdit::on_text_changed);
}

CGfxGroupEdit::~CGfxGroupEdit() = default;

void CGfxGroupEdit::SetMultiLine(bool centre)
{
    centred = centre;
    setLineWrapMode(centre ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
}

void CGfxGroupEdit::Start(const QString& label)
{
    setPlainText(label);
    selectAll();
    // The alignment applies to the paragraphs in the selection, so selectAll has to come before
    // it.
    if (centred)
        setAlignment(Qt::AlignHCenter);
    show();
    setFocus(Qt::OtherFocusReason);
}

void CGfxGroupEdit::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        cancelled = true;
        [[fallthrough]];
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        finish();
        return;
    default:
        QTextEdit::keyPressEvent(event);
    }
}

void CGfxGroupEdit::focusOutEvent(QFocusEvent* event)
{
    QTextEdit::focusOutEvent(event);
    // The edit's own context menu takes the focus only while it shows.
    if (event->reason() != Qt::PopupFocusReason)
        finish();
}

void CGfxGroupEdit::finish()
{
    // Hiding the edit takes its focus away, and focusOutEvent then calls finish again. The flag is
    // set before the owner is told, so one edit reports at most once.
    if (finished)
        return;
    finished = true;
    if (!cancelled) {
        text = toPlainText().toStdString();
        if (!text.empty() && owner) {
            WorkBarNotifyRecord record;
            record.index = index;
            record.text = text;
            owner->OnWorkBarNotify(kind, &record);
        }
    }
    hide();
    deleteLater();
}

void CGfxGroupEdit::on_text_changed()
{
    if (changing || kind != item_kind)
        return;
    limit_text();
    grow();
}

void CGfxGroupEdit::limit_text()
{
    const int excess = int(toPlainText().size()) - text_limit;
    if (excess <= 0)
        return;
    // Removing text emits textChanged again; the flag makes on_text_changed ignore that, and grow
    // runs once on the final text.
    changing = true;
    QTextCursor cursor = textCursor();
    // What came in last ends at the cursor; cut from there back.
    const int end = cursor.position();
    // With 250 characters and 10 pasted at position 100, the excess is 4 and the cursor stands at
    // 110, so 106 to 110 is cut.
    const int start = std::max(0, end - excess);
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // A cursor too near the start leaves some excess: at position 10 with 14 too many, 10 go here
    // and the last 4 come off the end of the text.
    const int left = int(toPlainText().size()) - text_limit;
    if (left > 0) {
        cursor.movePosition(QTextCursor::End);
        cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, left);
        cursor.removeSelectedText();
    }
    setTextCursor(cursor);
    changing = false;
}

void CGfxGroupEdit::grow()
{
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    const QFontMetrics metrics(parent->font());
    const QString shown = toPlainText();
    const QRect bounds = parent->rect();
    QRect edit = geometry();
    const int tall = 1 << 20;
    const QRect words = metrics.boundingRect(QRect(0, 0, edit.width(), tall),
                                             Qt::AlignHCenter | Qt::TextWordWrap, shown);
    const int room_right = bounds.width() - edit.left();
    // A measured width beyond the edit's means that a single word does not fit. In a parent 100
    // wide with the edit at 10, the room is 90: a word of 75 gives width 75, one of 120 gives 90.
    if (words.width() > edit.width() && edit.width() < room_right) {
        edit.setWidth(std::min(words.width(), room_right));
    } else {
        // At the parent's right edge a word too long for the line wraps as the edit shows it.
        const QRect lines =
            metrics.boundingRect(QRect(0, 0, edit.width(), tall),
                                 Qt::AlignHCenter | Qt::TextWordWrap | Qt::TextWrapAnywhere, shown);
        if (lines.height() > edit.height())
            edit.setHeight(std::min(lines.height(), bounds.height() - edit.top()));
    }
    if (edit != geometry())
        setGeometry(edit);
}
