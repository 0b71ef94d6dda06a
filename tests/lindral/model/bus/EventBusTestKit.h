#pragma once
// Subscribers, publishers and event types shared by the event bus tests.

#include <model/bus/EventBus.h>

#include <kesto/sElement.h>

#include <functional>
#include <string>
#include <vector>

namespace bus_test {

// A chain of event types as the metamodel registers them (leaf derives from mid, mid from base)
// and an unrelated type. Names of their own: the program's vocabulary has no bases.
struct Types
{
    sType base{"bus_test_base_event"};
    sType mid{"bus_test_mid_event"};
    sType leaf{"bus_test_leaf_event"};
    sType other{"bus_test_other_event"};
};

inline const Types& types()
{
    static const Types t;
    return t;
}

// Registers the chain; 0 when it stands (registering the same base again is accepted).
inline int register_chain()
{
    const Types& t = types();
    return sElement::register_type(t.mid, t.base) | sElement::register_type(t.leaf, t.mid);
}

inline std::string join(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& w : words)
        text += (text.empty() ? "" : " ") + w;
    return text;
}

// A publisher whose list the tests may read.
class Publisher : public sPublisher
{
public:
    using sPublisher::subs;
};

// Logs its name for each event it receives (with the event type when with_type is set) and then
// runs the hook, which may delete this subscriber: the hook lives outside it.
class Recorder : public sSubscriber
{
public:
    using Hook = std::function<void(Recorder&, sEvent&)>;

    Recorder(std::string name, std::vector<std::string>* log) : name(std::move(name)), log(log) {}

    void process(sEvent& event) override
    {
        ++received;
        last_publisher = event.getPublisher();
        if (log)
            log->push_back(with_type ? name + ":" + static_cast<const char*>(event.getType())
                                     : name);
        if (const Hook* h = hook)
            (*h)(*this, event); // this may be gone afterwards
    }

    using sSubscriber::subs;

    std::string name;
    std::vector<std::string>* log; // not owned
    const Hook* hook = nullptr;    // not owned
    bool with_type = false;
    int received = 0;
    sPublisher* last_publisher = nullptr; // not owned
};

} // namespace bus_test
