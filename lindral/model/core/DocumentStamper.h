#pragma once

#include <model/bus/NonCopyable.h>

#include <platform/Service.h>

class OC_Document;
class sAttributes;
class sElement;

// What document stamps need of the application core: the workplace document active at the
// moment. The core implements it and installs itself while it lives; as long as none is
// installed no document is active, and stamping marks nothing.
//
// A stamp is the attribute "stamp" naming one open document; events and document-bound
// subscribers carry the stamp of their own document, or of the document active when they were
// made where they have none.
class DocumentStamper : NonCopyable
{
public:
    // Uninstalls itself when it is the one installed.
    virtual ~DocumentStamper();

    // Writes the active document's stamp into the element; nothing when no document is active.
    virtual void stamp(sElement* element) = 0;
    // Writes the record's stamp into the element when the record is open, else as stamp() does.
    // The base knows no records: it stamps as stamp() does.
    virtual void stamp_for(const OC_Document* record, sElement* element) { stamp(element); }

    // Stamps the element through the stamper in use; nothing without one.
    static void stamp_with_active(sElement* element);
    // Stamps the element with the record's stamp through the stamper in use (stamp_for); null
    // record: stamp_with_active. Nothing without a stamper.
    static void stamp_with(const OC_Document* record, sElement* element);
    // True when both sets exist and carry equal "stamp" values (two without a stamp are equal).
    static bool same_stamp(const sAttributes* a, const sAttributes* b);
};

// The stamper in use (not owned); null when none.
Service<DocumentStamper*>& document_stamper();
