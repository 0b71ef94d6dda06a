#include <shell/app/CChildFrame.h>

#include <shell/app/CLindralDoc.h>

#include <QCloseEvent>
#include <QLabel>

CChildFrame::CChildFrame(CLindralDoc* doc, QWidget* parent) : QMdiSubWindow(parent), document(doc)
{
    setWidget(new QLabel(this));
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    if (destroying || !document) {
        event->accept();
        return;
    }
    // Closing the document destroys this frame through the template; the close event itself
    // is refused so that Qt does not close it a second time.
    event->ignore();
    if (!document->SaveModified())
        return;
    CLindralDoc* doc = document;
    document = nullptr;
    doc->OnCloseDocument();
}
