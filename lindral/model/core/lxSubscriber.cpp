/*
 * Stamps a private element at construction and compares event attributes with it later, so a
 * change of the active document does not move the subscriber to another one.
 */
#include <model/core/lxSubscriber.h>

#include <model/core/DocumentStamper.h>

lxSubscriber::lxSubscriber() : context(std::make_unique<sElement>())
{
    DocumentStamper::stamp_with_active(context.get());
}

lxSubscriber::lxSubscriber(const OC_Document* record) : context(std::make_unique<sElement>())
{
    DocumentStamper::stamp_with(record, context.get());
}

lxSubscriber::~lxSubscriber() = default;

bool lxSubscriber::is_same_document(const sAttributes* event_attributes) const
{
    return DocumentStamper::same_stamp(event_attributes, context.get());
}
