#pragma once

#include <model/bus/sSubscriber.h>

#include <kesto/sElement.h>

#include <memory>

class OC_Document;
class sAttributes;

// The subscriber base of the program's document-bound parts (controllers, starter, refresher,
// synchroniser, navigation pane). It remembers its workplace document (the record that made it,
// or the document active when it was made), so that its process() can ignore the events of
// other documents through is_same_document().
class lxSubscriber : public sSubscriber
{
public:
    // Stamps the context with the document active now (none: no stamp).
    lxSubscriber();
    // Stamps the context with the record's stamp, whichever document is active; null: as above.
    explicit lxSubscriber(const OC_Document* record);
    lxSubscriber(const lxSubscriber&) = delete;
    lxSubscriber& operator=(const lxSubscriber&) = delete;
    ~lxSubscriber() override;

    // True when the event's attributes carry the same stamp as this subscriber's context: the
    // event belongs to this subscriber's document.
    virtual bool is_same_document(const sAttributes* event_attributes) const;

protected:
    std::unique_ptr<sElement> context; // owned; untyped, carries the document stamp
};
