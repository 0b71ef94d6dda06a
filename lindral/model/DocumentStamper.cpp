/*
 * Forwards the stamping of elements to the one installed stamper, shared by the whole program.
 * Without one, or for a null element, nothing is stamped.
 */
#include <model/DocumentStamper.h>

#include <model/Vocabulary.h>

#include <kesto/sAttributes.h>

namespace {

constinit DocumentStamper* in_use = nullptr; // not owned

} // namespace

DocumentStamper::~DocumentStamper()
{
    // A stamper that has been replaced must not uninstall its successor when it is destroyed.
    if (in_use == this)
        in_use = nullptr;
}

void DocumentStamper::install(DocumentStamper* stamper)
{
    in_use = stamper;
}

DocumentStamper* DocumentStamper::installed()
{
    return in_use;
}

void DocumentStamper::stamp_with_active(sElement* element)
{
    if (in_use && element)
        in_use->stamp(element);
}

void DocumentStamper::stamp_with(const OC_Document* record, sElement* element)
{
    if (!record)
        stamp_with_active(element);
    else if (in_use && element)
        in_use->stamp_for(record, element);
}

bool DocumentStamper::same_stamp(const sAttributes* a, const sAttributes* b)
{
    return a && b && a->get_value(keys::stamp) == b->get_value(keys::stamp);
}
