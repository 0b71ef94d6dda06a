#pragma once

#include <QAccessible>

#include <map>

// The parts of a widget that paints them itself, as a screen reader asks for them: Qt's cache
// holds each part's interface under an id, and this keeps the id by the part's key. A part is
// made the first time it is asked for, and again once Qt has dropped it; the parts go with the
// widget's own interface that holds this.
template <class Key> class AccessibleParts
{
public:
    AccessibleParts() = default;
    AccessibleParts(const AccessibleParts&) = delete;
    AccessibleParts& operator=(const AccessibleParts&) = delete;
    ~AccessibleParts()
    {
        for (const auto& [key, id] : ids)
            QAccessible::deleteAccessibleInterface(id);
    }

    // The part for `key`, made by `make()` (a new interface, handed to Qt's cache) where there is
    // none.
    template <class Make> QAccessibleInterface* get(const Key& key, Make&& make)
    {
        if (const auto known = ids.find(key); known != ids.end())
            if (QAccessibleInterface* part = QAccessible::accessibleInterface(known->second))
                return part;
        QAccessibleInterface* part = make();
        ids[key] = QAccessible::registerAccessibleInterface(part);
        return part;
    }

private:
    std::map<Key, QAccessible::Id> ids;
};
