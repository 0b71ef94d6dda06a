#include "CMsgDlg.h"

#include <QLabel>
#include <QPalette>
#include <QResizeEvent>

namespace {

// The text's height: 70 dialog units of the 8-point dialog font.
int text_height(const QWidget& widget)
{
    return widget.fontMetrics().height() * 70 / 8;
}

} // namespace

CMsgDlg::CMsgDlg(QWidget* parent) : QDialog(parent, Qt::Widget), label(new QLabel(this))
{
    // A dialog without a window type is still made a window of its own: the notice stands
    // inside the control.
    setWindowFlags(Qt::Widget);
    setObjectName(QStringLiteral("CMsgDlg"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    label->setObjectName(QStringLiteral("208"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setText(QStringLiteral("Connecting to Weftline server. Please wait..."));
    label->setGeometry(0, 0, width(), text_height(*this));
    hide();
}

void CMsgDlg::SetText(const std::string& text)
{
    label->setText(QString::fromUtf8(text));
}

void CMsgDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    label->setGeometry(label->x(), label->y(), event->size().width() - label->x(), label->height());
}
