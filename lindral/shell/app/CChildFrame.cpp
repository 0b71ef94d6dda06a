#include <shell/app/CChildFrame.h>

#include <shell/app/CLindralDoc.h>

#include <model/bus/Vocabulary.h>
#include <model/document/OC_Document.h>

#include <kesto/sElement.h>

#include <QCloseEvent>
#include <QLabel>

CChildFrame::CChildFrame(CLindralDoc* doc, QWidget* parent) : QMdiSubWindow(parent), document(doc)
{
    setWidget(new QLabel(this));
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void CChildFrame::OnInitialUpdate()
{
    if (updated || !document)
        return;
    updated = true;
    OC_Document* record = document->GetCoreDocument();
    if (!record)
        return;
    sElement* connection = record->get_settings(types::sct, {types::erp, types::TevoConnection});
    const sValue& file = connection->get_value(keys::twc_filename);
    const sValue& server = connection->get_value(keys::twc);
    if ((!file.is_nill() && *file.get_string()) || (!server.is_nill() && *server.get_string()))
        static_cast<void>(document->ConnectBackEnd()); // an offline document shows all the same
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
