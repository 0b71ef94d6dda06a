#pragma once
// Stand-ins shared by the tests of the pane widgets.

#include <shell/PaneHost.h>

#include <model/bus/EventBus.h>
#include <model/bus/Vocabulary.h>
#include <model/core/DocumentStamper.h>
#include <model/core/lxEvent.h>

#include <platform/PopupMenu.h>

#include <kesto/sElement.h>

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace pane_test {

inline void set(sAttributes* a, const sKey& key, const sValue& value)
{
    static_cast<void>(a->set_value(key, value));
}

inline std::string text(const sAttributes* a, const sKey& key)
{
    return a ? a->get_value(key).get_string() : "<none>";
}

// Makes one document active while it lives.
class ActiveDocument : public DocumentStamper
{
public:
    explicit ActiveDocument(long id) : id(id) { document_stamper().install(this); }
    void stamp(sElement* element) override { set(element, keys::stamp, sValue(id)); }
    long id;
};

// What a subscriber saw of one event.
struct SeenEvent
{
    std::string type;
    sPublisher* publisher = nullptr; // not owned
    std::unique_ptr<sElement> copy;  // owned; the event's tree as plain elements
};

// Records every event of every publisher while it lives.
class EventLog : public sSubscriber
{
public:
    EventLog() { subscribe(sType(), nullptr); }
    explicit EventLog(sPublisher* at) { subscribe(sType(), at); }

    void process(sEvent& event) override
    {
        events.push_back({static_cast<const char*>(event.getType()), event.getPublisher(),
                          std::make_unique<sElement>(event)});
    }
    std::vector<std::string> types() const
    {
        std::vector<std::string> out;
        for (const auto& e : events)
            out.push_back(e.type);
        return out;
    }

    std::vector<SeenEvent> events;
};

// A child frame as the panes see it: records the toggled panes.
class Frame : public QWidget, public PaneHost
{
public:
    void TogglePane(Pane pane) override { toggled.push_back(pane); }
    std::vector<Pane> toggled;
};

// Answers popup menus without a modal loop: keeps their items, chooses `answer`.
class MenuAnswer : public PopupMenuTracker
{
public:
    int track(const PopupMenu& menu, int, int) override
    {
        std::string items;
        // GCC 12 warns falsely here (its bug 105651): std::string's operator+ on a literal, once
        // inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
        for (const PopupMenu::Item& item : menu.items())
            items += (items.empty() ? "" : "|") +
                     (item.separator ? "-" : item.text + "=" + std::to_string(item.id));
#pragma GCC diagnostic pop
        shown.push_back(items);
        return answer;
    }

    int answer = 0;
    std::vector<std::string> shown;

private:
    ScopedService<PopupMenuTracker*> in_use{popup_menu_tracker(), this};
};

} // namespace pane_test
