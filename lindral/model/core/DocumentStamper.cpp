/*
 * Passes stamping requests on to the stamper in the service slot and compares the stamps that
 * elements carry.
 */
#include <model/core/DocumentStamper.h>

#include <model/bus/Vocabulary.h>

#include <kesto/sAttributes.h>

DocumentStamper::~DocumentStamper()
{
    // A stamper that was already replaced must leave its successor installed.
    if (document_stamper().get() == this)
        document_stamper().install(nullptr);
}

void DocumentStamper::stamp_with_active(sElement* element)
{
    DocumentStamper* in_use = document_stamper().get();
    if (in_use && element)
        in_use->stamp(element);
}

void DocumentStamper::stamp_with(const OC_Document* record, sElement* element)
{
    DocumentStamper* in_use = document_stamper().get();
    // Without a record the active document decides; with one, the choice is left to the stamper's
    // stamp_for.
    if (!record)
        stamp_with_active(element);
    else if (in_use && element)
        in_use->stamp_for(record, element);
}

bool DocumentStamper::same_stamp(const sAttributes* a, const sAttributes* b)
{
    return a && b && a->get_value(keys::stamp) == b->get_value(keys::stamp);
}

Service<DocumentStamper*>& document_stamper()
{
    static Service<DocumentStamper*> stamper;
    return stamper;
}
