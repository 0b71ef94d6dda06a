#pragma once
// Stand-ins shared by the tests of core objects, element functions, factories and filters.

#include <model/bus/EventBus.h>
#include <model/bus/Vocabulary.h>
#include <model/core/DocumentStamper.h>
#include <model/core/lxEvent.h>

#include <kesto/sElement.h>

#include <memory>
#include <string>
#include <vector>

namespace core_test {

// Makes one document active for the life of the object: every stamp names `id`.
class ActiveDocument : public DocumentStamper
{
public:
    explicit ActiveDocument(long id) : id(id) { document_stamper().install(this); }

    void stamp(sElement* element) override
    {
        static_cast<void>(element->set_value(keys::stamp, sValue(id)));
    }

    long id;
};

// What a subscriber saw of one event; the event itself dies after delivery.
struct SeenEvent
{
    std::string type;
    bool is_lx_event = false;
    sPublisher* publisher = nullptr; // not owned
    std::unique_ptr<sElement> copy;  // owned; the event's tree as plain elements
};

// Records every event published at one publisher.
class EventLog : public sSubscriber
{
public:
    explicit EventLog(sPublisher* at) { subscribe(sType(), at); }

    void process(sEvent& event) override
    {
        SeenEvent seen;
        seen.type = static_cast<const char*>(event.getType());
        seen.is_lx_event = dynamic_cast<lxEvent*>(&event) != nullptr;
        seen.publisher = event.getPublisher();
        seen.copy = std::make_unique<sElement>(event);
        events.push_back(std::move(seen));
    }

    std::vector<SeenEvent> events;
};

inline std::string text(const sAttributes* a, const sKey& key)
{
    return a ? a->get_value(key).get_string() : "<none>";
}

// Sets a value; the elements of these tests veto nothing.
inline void set(sAttributes* a, const sKey& key, const sValue& value)
{
    static_cast<void>(a->set_value(key, value));
}

} // namespace core_test
